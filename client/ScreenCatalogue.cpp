#include "client/ScreenCatalogue.h"

#include "KivSDK/core/ScreenRegistry.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
}

}  // namespace kiv
