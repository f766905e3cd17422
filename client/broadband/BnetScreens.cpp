#include "client/broadband/BnetScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/broadband/BnetBillListVC.h"
#include "client/broadband/BnetBillMonitoringVC.h"
#include "client/broadband/BnetCell.h"
#include "client/broadband/BnetDetailVC.h"

namespace kiv {

void registerBnetScreens() {
  ScreenRegistry::registerClass<BnetBillListVC>("BnetBillListVC");
  TierCellRegistry::registerClass<BnetCell>("BnetCell");
  ScreenRegistry::registerClass<BnetBillMonitoringVC>("BnetBillMonitoringVC");
  ScreenRegistry::registerClass<BnetDetailVC>("BnetDetailVC");
}

}  // namespace kiv
