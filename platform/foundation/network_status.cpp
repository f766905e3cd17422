#include "platform/foundation/network_status.h"

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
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


// The last scan, kept while the kernel reports no change. A netlink socket
// subscribed to link, address and route changes is drained at each question:
// any message (or a lost one, ENOBUFS) means the snapshot is stale. Reading
// it at the question rather than on the run loop means that a change is
// never missed by a question asked before the loop turned. Where no netlink
// socket can be had, every question scans, as it always did.
class Watcher {
 public:
  static Watcher& shared() {
    static Watcher* watcher = new Watcher;  // used by static destructors too
    return *watcher;
  }

  // Calls f with the interfaces as they are now.
  template <class F>
  auto with(F&& f) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!enabled_ || fd_ < 0) {
      Interfaces fresh = scan();
      return f(fresh);
    }
    if (changed() || !valid_) {
      ++generation_;
      snapshot_ = scan();
      valid_ = true;
    }
    return f(snapshot_);
  }

  uint64_t generation() {
    std::lock_guard<std::mutex> guard(lock_);
    if (enabled_ && fd_ >= 0 && changed()) {
      ++generation_;
      valid_ = false;
    }
    return generation_;
  }

  bool watching() {
    std::lock_guard<std::mutex> guard(lock_);
    return enabled_ && fd_ >= 0;
  }

  void setEnabled(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    enabled_ = on;
    valid_ = false;
    ++generation_;
  }

 private:
  Watcher() {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                        RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return;
    }
    fd_ = fd;
  }

  // Reads every queued notification; true when there was any (or the socket
  // failed, after which every question scans).
  bool changed() {
    bool any = false;
    char buffer[8192];
    while (true) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        any = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == ENOBUFS) {  // notifications were lost
        any = true;
        continue;
      }
      if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return any;
      ::close(fd_);
      fd_ = -1;
      return true;
    }
  }

  std::mutex lock_;
  int fd_ = -1;
  bool enabled_ = true;
  bool valid_ = false;
  Interfaces snapshot_;
  uint64_t generation_ = 0;
};
}  // namespace

NetworkKind currentNetworkKind() {
  if (overrideKind()) return *overrideKind();
  return Watcher::shared().with([](const Interfaces& ifs) { return ifs.kind; });
}

void setNetworkKindOverride(std::optional<NetworkKind> kind) { overrideKind() = kind; }

uint64_t networkStatusGeneration() { return Watcher::shared().generation(); }

bool networkStatusWatched() { return Watcher::shared().watching(); }

void setNetworkWatchingForTesting(bool on) { Watcher::shared().setEnabled(on); }

ReachabilityFlags reachabilityForAddress(const std::string& ipv4) {
  ReachabilityFlags f;
  in_addr addr{};
  if (inet_pton(AF_INET, ipv4.c_str(), &addr) != 1) return f;
  uint32_t host = ntohl(addr.s_addr);
  bool loopback = (host >> 24) == 127;
  NetworkKind kind = NetworkKind::None;
  bool own = Watcher::shared().with([&](const Interfaces& ifs) {
    kind = ifs.kind;
    return loopback || (addr.s_addr != 0 && ifs.ownAddresses.count(addr.s_addr) > 0);
  });
  if (overrideKind()) kind = *overrideKind();
  if (own) {
    // The device's own addresses need no network at all.
    f.reachable = true;
    f.isLocalAddress = true;
    f.isDirect = true;
    return f;
  }
  if (kind == NetworkKind::None) return f;
  f.reachable = true;
  f.isWWAN = kind == NetworkKind::Cellular;
  return f;
}

}  // namespace phone
