/*
 * Reduces the platform's reachability flags for the zero address to one number.
 */
#include "KivSDK/Utility/Network/CheckNetwork.h"

#include "platform/foundation/network_status.h"

namespace kiv {

int CheckNetwork::getNetworkType() {
  phone::ReachabilityFlags f = phone::reachabilityForAddress("0.0.0.0");
  if (!f.reachable) return 0;
  if (f.isWWAN) return 1;
  if (!f.connectionRequired) return 2;
  // A connection still to be made counts when it can start without the user stepping in.
  if ((f.connectionOnDemand || f.connectionOnTraffic) && !f.interventionRequired) return 2;
  return 0;
}

bool CheckNetwork::isExistenceNetwork() { return getNetworkType() != 0; }

}  // namespace kiv
