// The settings area's screens, registered by class name.
#pragma once

namespace kiv {

void registerSettingScreens();

}  // namespace kiv
