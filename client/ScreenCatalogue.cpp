#include "client/ScreenCatalogue.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuScreens.h"
#include "KivSDK/setting/SettingScreens.h"
#include "KivSDK/system/SystemScreens.h"
#include "KivSDK/user/UserScreens.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerMenuScreens();
  registerUserScreens();
  registerSettingScreens();
  registerSystemScreens();
}

}  // namespace kiv
