// Network status: whether a path to an address exists and of which kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace phone {

struct ReachabilityFlags {
  bool reachable = false;
  bool connectionRequired = false;
  bool connectionOnTraffic = false;
  bool connectionOnDemand = false;
  bool interventionRequired = false;
  bool isWWAN = false;          // the path is a cellular one
  bool isLocalAddress = false;  // the address is one of this device's
  bool isDirect = false;        // no gateway is involved
};

enum class NetworkKind { None = 0, Cellular = 1, WiFi = 2 };

// The kind of the device's network: any non-loopback interface that is up,
// has an address and a route. Interfaces named wwan*, rmnet*, ppp* or usb*
// count as cellular, the others as Wi-Fi. The interfaces are scanned again
// only after the kernel reported a change of links, addresses or routes
// (netlink); where it cannot report them, every question scans.
NetworkKind currentNetworkKind();

// Flags for an IPv4 address text ("0.0.0.0" asks for any network). Loopback
// and the device's own addresses are reachable without a network.
ReachabilityFlags reachabilityForAddress(const std::string& ipv4);

// Tests and the demo may fix the network kind ($KIV_NETWORK = none, wifi,
// cellular does the same); nothing returns to the real status.
void setNetworkKindOverride(std::optional<NetworkKind> kind);

// A number that grows whenever the kernel reported a change of the network
// (what depends on the network, cached resolved addresses say, is then stale).
uint64_t networkStatusGeneration();
// Whether changes are heard of (else every question scans the interfaces).
bool networkStatusWatched();
// Tests may turn the notifications off, so that every question scans.
void setNetworkWatchingForTesting(bool on);

}  // namespace phone
