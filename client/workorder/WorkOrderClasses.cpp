/*
 * Puts FaultCauseBO into the BaseBO registry under its kClassName; a function-local static limits
 * this to one run.
 */
#include "client/workorder/WorkOrderClasses.h"

#include "KivSDK/core/ClassRegistry.h"
#include "client/workorder/FaultCauseBO.h"

namespace kiv {

void registerWorkOrderClasses() {
  static const bool once = [] {
    ClassRegistry<BaseBO>::registerClass<FaultCauseBO>(FaultCauseBO::kClassName);
    return true;
  }();
  (void)once;
}

}  // namespace kiv
