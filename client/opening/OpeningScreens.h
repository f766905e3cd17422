// The screens of the service-opening bills, created by name from the menus.
#pragma once

namespace kiv {

void registerOpeningScreens();

}  // namespace kiv
