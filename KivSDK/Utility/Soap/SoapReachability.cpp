/*
 * Answers whether there is a network path and whether a host can be reached, and cuts the host out
 * of a URL. hostAvailable() chains the helpers: it resolves the name to IPv4 text, checks that the
 * text parses, then asks the platform about that address. No state is kept between calls.
 */
#include "KivSDK/Utility/Soap/SoapReachability.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/foundation/http.h"
#include "platform/foundation/network_status.h"

namespace kiv {

bool SoapReachability::connectedToNetwork() {
  phone::ReachabilityFlags f = phone::reachabilityForAddress("0.0.0.0");
  return f.reachable && !f.connectionRequired;
}

std::optional<std::string> SoapReachability::getIPAddressForHost(const std::string& host) {
  return phone::resolveIPv4(host);
}

bool SoapReachability::addressFromString(const std::optional<std::string>& text, sockaddr_in* address) {
  if (!text || text->empty() || !address) return false;
  // Cleared before parsing, so a false result for a bad text still overwrites the caller's
  // structure. The port stays 0.
  std::memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  return inet_pton(AF_INET, text->c_str(), &address->sin_addr) == 1;
}

bool SoapReachability::hostAvailable(const std::string& host) {
  auto ip = getIPAddressForHost(host);
  if (!ip) {
    std::fprintf(stderr, "Error recovering IP address from host name\n");
    return false;
  }
  sockaddr_in address;
  if (!addressFromString(ip, &address)) {
    std::fprintf(stderr, "Error recovering sockaddr address from %s\n", ip->c_str());
    return false;
  }
  return phone::reachabilityForAddress(*ip).reachable;
}

std::optional<std::string> SoapReachability::localIPAddress() {
  char name[256] = {0};
  // One byte less than the zeroed buffer, so the name ends in a zero even when it is cut.
  if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  return getIPAddressForHost(std::string(name) + ".local");
}

std::string hostOfUrl(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return "";
  size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Drops user information: "u:p@host:8080" becomes "host:8080", and the colon step below leaves
  // "host". Done first, since the colon in "u:p" would otherwise end the host.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    // A bracketed IPv6 host has colons of its own, so it is taken before the port search.
    size_t close = authority.find(']');
    return close == std::string::npos ? "" : authority.substr(1, close - 1);
  }
  size_t colon = authority.find(':');
  return colon == std::string::npos ? authority : authority.substr(0, colon);
}

}  // namespace kiv
