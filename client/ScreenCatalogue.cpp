#include "client/ScreenCatalogue.h"

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/audio/AudioScreens.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuScreens.h"
#include "KivSDK/sign/SignScreens.h"
#include "KivSDK/user/UserScreens.h"
#include "client/broadband/BnetScreens.h"
#include "client/knowledge/KnowledgeScreens.h"
#include "client/workorder/WorkOrderScreens.h"

namespace kiv {

void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerPhotoScreens();
  registerMenuScreens();
  registerUserScreens();
  registerBnetScreens();
  registerWorkOrderScreens();
  registerSignScreens();
  registerAudioScreens();
  registerKnowledgeScreens();
}

}  // namespace kiv
