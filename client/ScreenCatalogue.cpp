#include "client/ScreenCatalogue.h"

#include "KivSDK/audio/AudioScreens.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/sign/SignScreens.h"
#include "client/knowledge/KnowledgeScreens.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerSignScreens();
  registerAudioScreens();
  registerKnowledgeScreens();
}

}  // namespace kiv
