// The way in as a technician goes it, for the screen tests that start at the
// splash: the login form the splash presents, a name and a password typed,
// the button tapped, and the home screen the launcher opens.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"

namespace signinsupport {

// Answers the home screen (null, with a test failure, when it did not come).
inline phone::ViewController* signInFromSplash(phone::UiDriver& ui, kiv::RootVC& root, const std::string& name,
                                               const std::string& password) {
  auto& loop = phone::RunLoop::main();
  EXPECT_TRUE(loop.runUntil([&] { return dynamic_cast<kiv::LoginVC*>(root.presentedViewController()) != nullptr; }, 5));
  ui.settle();
  auto* form = dynamic_cast<kiv::LoginVC*>(root.presentedViewController());
  if (!form) return nullptr;
  // The form offers the last user's name (and password): type over them.
  form->loginNameText()->setText("");
  form->passwordText()->setText("");
  EXPECT_TRUE(ui.typeInto(*form->loginNameText(), name));
  EXPECT_TRUE(ui.typeInto(*form->passwordText(), password));
  ui.pressReturn();
  EXPECT_TRUE(ui.tap(*form->loginBtn()));
  EXPECT_TRUE(loop.runUntil([&] { return dynamic_cast<kiv::LauncherVC*>(form->presentedViewController()) != nullptr; }, 30));
  auto* launcher = dynamic_cast<kiv::LauncherVC*>(form->presentedViewController());
  if (!launcher) return nullptr;
  EXPECT_TRUE(loop.runUntil([&] { return launcher->presentedViewController() != nullptr; }, 60));
  ui.settle();
  return launcher->presentedViewController();
}

}  // namespace signinsupport
