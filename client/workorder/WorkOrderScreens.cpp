/*
 * Enters BillMainVC in the screen registry under the text "BillMainVC", on each call.
 */
#include "client/workorder/WorkOrderScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/workorder/BillMainVC.h"

namespace kiv {

void registerWorkOrderScreens() { ScreenRegistry::registerClass<BillMainVC>("BillMainVC"); }

}  // namespace kiv
