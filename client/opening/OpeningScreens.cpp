#include "client/opening/OpeningScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/opening/OpenBillListVC.h"
#include "client/opening/OpenListCell.h"

namespace kiv {

void registerOpeningScreens() {
  ScreenRegistry::registerClass<OpenBillListVC>("OpenBillListVC");
  TierCellRegistry::registerClass<OpenListCell>("OpenListCell");
}

}  // namespace kiv
