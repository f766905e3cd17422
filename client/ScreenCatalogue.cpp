/*
 * Calls the registration function of each area in turn, so that a single call makes the screens of
 * all the areas listed here known.
 */
#include "client/ScreenCatalogue.h"

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/audio/AudioScreens.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuScreens.h"
#include "KivSDK/setting/SettingScreens.h"
#include "KivSDK/system/SystemScreens.h"
#include "KivSDK/sign/SignScreens.h"
#include "KivSDK/user/UserScreens.h"
#include "client/broadband/BnetScreens.h"
#include "client/fault/CusfaultScreens.h"
#include "client/knowledge/KnowledgeScreens.h"
#include "client/opening/OpeningScreens.h"
#include "client/workorder/WorkOrderScreens.h"
#include "client/fault/NetfaultScreens.h"

namespace kiv {

// A new area needs two changes in step: the include of its header above and its call in this list.
// Without the call, this function leaves the area's screens unregistered.
void registerAllScreens() {
  // One line per area: register<Area>Screens();
  registerPhotoScreens();
  registerMenuScreens();
  registerUserScreens();
  registerBnetScreens();
  registerSettingScreens();
  registerSystemScreens();
  registerWorkOrderScreens();
  registerCusfaultScreens();
  registerSignScreens();
  registerAudioScreens();
  registerKnowledgeScreens();
  registerOpeningScreens();
  registerNetfaultScreens();
}

}  // namespace kiv
