/*
 * Registers the settings root and its sub-screens with ScreenRegistry, pairing each class with a
 * text name under which it can be looked up.
 */
#include "KivSDK/setting/SettingScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/setting/DataUpdateVC.h"
#include "KivSDK/setting/SettingMainVC.h"
#include "KivSDK/setting/SettingScreensVC.h"

namespace kiv {

void registerSettingScreens() {
  // The text has to stay equal to what className() returns, so a renamed class needs both changed.
  ScreenRegistry::registerClass<SettingMainVC>("SettingMainVC");
  ScreenRegistry::registerClass<SettingServerVC>("SettingServerVC");
  ScreenRegistry::registerClass<SettingSystemVC>("SettingSystemVC");
  ScreenRegistry::registerClass<SettingShowVC>("SettingShowVC");
  ScreenRegistry::registerClass<IndexModelSelectVC>("IndexModelSelectVC");
  ScreenRegistry::registerClass<SettingLogVC>("SettingLogVC");
  ScreenRegistry::registerClass<SettingSkinVC>("SettingSkinVC");
  ScreenRegistry::registerClass<DataUpdateVC>("DataUpdateVC");
}

}  // namespace kiv
