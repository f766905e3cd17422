#include "client/ScreenCatalogue.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/user/UserScreens.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerUserScreens();
}

}  // namespace kiv
