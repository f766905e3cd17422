/*
 * Ties screen names to their classes; this has to run before menu links are checked, since
 * openableMenus drops entries whose name is not registered.
 */
#include "KivSDK/menu/MenuScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/MoreTabItemVC.h"

namespace kiv {

void registerMenuScreens() {
  ScreenRegistry::registerClass<LauncherVC>("LauncherVC");
  ScreenRegistry::registerClass<KivMainVC>("KivMainVC");
  ScreenRegistry::registerClass<MoreTabItemVC>("MoreTabItemVC");
}

}  // namespace kiv
