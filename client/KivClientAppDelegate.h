// The application delegate: the launch steps of the client.
#pragma once

#include "platform/foundation/crash_hook.h"

namespace kiv {

class KivClientAppDelegate {
 public:
  // The application's internal version.
  static constexpr int kInternalVersion = 1;

  // Installs crash logging, reads the configuration and opens the database.
  void didFinishLaunching();
  // Puts back the uncaught-exception handler found at launch.
  void willTerminate();

 private:
  phone::UncaughtExceptionHandler savedHandler_ = nullptr;
  bool launched_ = false;
};

}  // namespace kiv
