// The broadband screens, created by the names the menus give them.
#pragma once

namespace kiv {

void registerBnetScreens();

}  // namespace kiv
