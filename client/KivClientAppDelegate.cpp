#include "client/KivClientAppDelegate.h"

#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/log/LogUtil.h"
#include "client/workorder/WorkOrderClasses.h"

namespace kiv {

void KivClientAppDelegate::didFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  savedHandler_ = UncaughtExceptionHandler::getHandler();
  UncaughtExceptionHandler::setDefaultHandler();
  ConfigInitialize config;
  config.initGlobalData(kInternalVersion);
  config.initDatabase(kInternalVersion);
  config.updateVersion(kInternalVersion);
  registerWorkOrderClasses();
}

void KivClientAppDelegate::willTerminate() { phone::setUncaughtExceptionHandler(savedHandler_); }

}  // namespace kiv
