/*
 * Puts the bill list screen and its row class in two separate registries, each under its own class
 * name.
 */
#include "client/fault/CusfaultScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/fault/CusfaultBillListCell.h"
#include "client/fault/CusfaultBillListVC.h"

namespace kiv {

void registerCusfaultScreens() {
  ScreenRegistry::registerClass<CusfaultBillListVC>("CusfaultBillListVC");
  TierCellRegistry::registerClass<CusfaultBillListCell>("CusfaultBillListCell");
}

}  // namespace kiv
