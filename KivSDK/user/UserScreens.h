// The screens of the way in: the splash and the login form.
#pragma once

namespace kiv {

// Registers RootVC and LoginVC and installs the login form's logout as the
// logout of every base screen.
void registerUserScreens();

}  // namespace kiv
