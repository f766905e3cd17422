/*
 * Counts the checks made on one shared checker and reports no newer version.
 */
#include "platform/foundation/store_update_checker.h"

namespace phone {

StoreUpdateChecker& StoreUpdateChecker::shared() {
  static StoreUpdateChecker checker;
  return checker;
}

bool StoreUpdateChecker::checkForNewVersion() {
  ++checks_;
  return false;
}

}  // namespace phone
