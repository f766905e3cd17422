// The screens of the menu area: the launcher and the home screens.
#pragma once

namespace kiv {

void registerMenuScreens();

}  // namespace kiv
