#include "client/ScreenCatalogue.h"

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuScreens.h"
#include "KivSDK/user/UserScreens.h"
#include "client/broadband/BnetScreens.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerPhotoScreens();
  registerMenuScreens();
  registerUserScreens();
  registerBnetScreens();
}

}  // namespace kiv
