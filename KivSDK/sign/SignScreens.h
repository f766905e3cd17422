// The screens of the signature pad, by class name.
#pragma once

namespace kiv {
void registerSignScreens();
}
