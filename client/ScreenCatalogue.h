// Every screen that a menu entry or the home-screen setting may name.
#pragma once

namespace kiv {

// Registers the screens of every area (idempotent).
void registerAllScreens();

}  // namespace kiv
