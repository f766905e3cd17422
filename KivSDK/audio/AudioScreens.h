// The screens of the audio recorder, by class name.
#pragma once

namespace kiv {
void registerAudioScreens();
}
