// Screens created by name: a menu entry's linkUri or the "IndexModel" setting
// names a screen class; only classes registered here can be made, so a name
// from data never creates anything else. Each area registers its screens in
// one function of its own (register<Area>Screens), called from the client's
// screen catalogue (client/ScreenCatalogue.cpp).
#pragma once

#include <memory>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/ClassRegistry.h"

namespace kiv {

using ScreenRegistry = ClassRegistry<phone::ViewController>;

// The screen registered under `name`, or null (logged) when there is none.
std::shared_ptr<phone::ViewController> createScreen(const std::string& name);

// The screen registered under `name`, handed `input` through initData() when
// it is a base screen; null (logged) when there is none.
std::shared_ptr<phone::ViewController> createScreen(const std::string& name, const ScreenInput& input);

}  // namespace kiv
