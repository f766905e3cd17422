// The system area's screens, registered by class name.
#pragma once

namespace kiv {

void registerSystemScreens();

}  // namespace kiv
