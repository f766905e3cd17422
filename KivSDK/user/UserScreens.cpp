/*
 * Ties names to screen classes and gives BaseVC a callback that forwards the screen logging out to
 * LoginVC.
 */
#include "KivSDK/user/UserScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"

namespace kiv {

void registerUserScreens() {
  ScreenRegistry::registerClass<RootVC>("RootVC");
  ScreenRegistry::registerClass<LoginVC>("LoginVC");
  BaseVC::setLogoutHandler([](BaseVC& from) { LoginVC::logoutPressed(from); });
}

}  // namespace kiv
