/*
 * Ties each of the system area's view controllers to a text key in ScreenRegistry, the key being
 * the class's own name.
 */
#include "KivSDK/system/SystemScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/system/FeedBackVC.h"
#include "KivSDK/system/SystemLocationVC.h"
#include "KivSDK/system/SystemLogUploadVC.h"
#include "KivSDK/system/SystemMainVC.h"
#include "KivSDK/system/SystemPasswordVC.h"
#include "KivSDK/system/SystemTrafficVC.h"
#include "KivSDK/system/WebViewVC.h"

namespace kiv {

// The compiler does not check that type and text agree, so renaming a class means editing both.
void registerSystemScreens() {
  ScreenRegistry::registerClass<SystemMainVC>("SystemMainVC");
  ScreenRegistry::registerClass<SystemLocationVC>("SystemLocationVC");
  ScreenRegistry::registerClass<SystemLogUploadVC>("SystemLogUploadVC");
  ScreenRegistry::registerClass<SystemPasswordVC>("SystemPasswordVC");
  ScreenRegistry::registerClass<SystemTrafficVC>("SystemTrafficVC");
  ScreenRegistry::registerClass<FeedBackVC>("FeedBackVC");
  ScreenRegistry::registerClass<WebViewVC>("WebViewVC");
}

}  // namespace kiv
