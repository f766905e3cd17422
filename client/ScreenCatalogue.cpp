#include "client/ScreenCatalogue.h"

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/core/ScreenRegistry.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerPhotoScreens();
}

}  // namespace kiv
