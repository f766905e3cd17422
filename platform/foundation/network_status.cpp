#include "platform/foundation/network_status.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace phone {

namespace {
std::optional<NetworkKind>& overrideKind() {
  static std::optional<NetworkKind> kind = []() -> std::optional<NetworkKind> {
    const char* env = std::getenv("KIV_NETWORK");
    if (!env) return std::nullopt;
    std::string v = env;
    if (v == "none") return NetworkKind::None;
    if (v == "wifi") return NetworkKind::WiFi;
    if (v == "cellular") return NetworkKind::Cellular;
    return std::nullopt;
  }();
  return kind;
}

bool cellularName(const std::string& name) {
  for (const char* prefix : {"wwan", "rmnet", "ppp", "usb"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// Interfaces that carry at least one route (IPv4 or IPv6).
std::set<std::string> routedInterfaces() {
  std::set<std::string> out;
  std::ifstream v4("/proc/net/route");
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream in(line);
    std::string iface;
    if (in >> iface) out.insert(iface);
  }
  std::ifstream v6("/proc/net/ipv6_route");
  while (std::getline(v6, line)) {
    std::istringstream in(line);
    std::string f, iface;
    for (int i = 0; i < 10 && in >> f; ++i) iface = f;
    if (!iface.empty() && iface != "lo") out.insert(iface);
  }
  return out;
}

struct Interfaces {
  NetworkKind kind = NetworkKind::None;
  std::set<uint32_t> ownAddresses;  // network order
};

Interfaces scan() {
  Interfaces result;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  auto routed = routedInterfaces();
  bool wifi = false, cellular = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    if (family == AF_INET)
      result.ownAddresses.insert(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    if (!routed.count(a->ifa_name)) continue;
    if (cellularName(a->ifa_name)) cellular = true;
    else wifi = true;
  }
  freeifaddrs(list);
  result.kind = wifi ? NetworkKind::WiFi : cellular ? NetworkKind::Cellular : NetworkKind::None;
  return result;
}
}  // namespace

NetworkKind currentNetworkKind() {
  if (overrideKind()) return *overrideKind();
  return scan().kind;
}

void setNetworkKindOverride(std::optional<NetworkKind> kind) { overrideKind() = kind; }

ReachabilityFlags reachabilityForAddress(const std::string& ipv4) {
  ReachabilityFlags f;
  in_addr addr{};
  if (inet_pton(AF_INET, ipv4.c_str(), &addr) != 1) return f;
  uint32_t host = ntohl(addr.s_addr);
  bool loopback = (host >> 24) == 127;
  Interfaces ifs = scan();
  if (overrideKind()) ifs.kind = *overrideKind();
  bool own = loopback || (addr.s_addr != 0 && ifs.ownAddresses.count(addr.s_addr));
  if (own) {
    // The device's own addresses need no network at all.
    f.reachable = true;
    f.isLocalAddress = true;
    f.isDirect = true;
    return f;
  }
  if (ifs.kind == NetworkKind::None) return f;
  f.reachable = true;
  f.isWWAN = ifs.kind == NetworkKind::Cellular;
  return f;
}

}  // namespace phone
