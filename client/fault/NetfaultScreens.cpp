/*
 * Ties the network-fault classes to strings equal to their class names, so that they can be
 * created by name. Screens go into ScreenRegistry, while the list's row class goes into
 * TierCellRegistry, a separate table.
 */
#include "client/fault/NetfaultScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultBillListCell.h"
#include "client/fault/NetfaultBillListVC.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/fault/NetfaultRevertVC.h"

namespace kiv {

void registerNetfaultScreens() {
  ScreenRegistry::registerClass<NetfaultBillListVC>("NetfaultBillListVC");
  TierCellRegistry::registerClass<NetfaultBillListCell>("NetfaultBillListCell");
  ScreenRegistry::registerClass<NetfaultDetailVC>("NetfaultDetailVC");
  ScreenRegistry::registerClass<NetfaultRevertVC>("NetfaultRevertVC");
  ScreenRegistry::registerClass<NetFeedbackVC>("NetFeedbackVC");
}

}  // namespace kiv
