// Network checks made before every request: is there a network path, and
// can the endpoint's host be reached.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>

namespace kiv {

class SoapReachability {
 public:
  // Reachable and no connection needs to be made first.
  static bool connectedToNetwork();
  // Resolves the host (blocking) and asks whether its address is reachable.
  static bool hostAvailable(const std::string& host);
  // The first IPv4 address of the host as dotted text.
  static std::optional<std::string> getIPAddressForHost(const std::string& host);
  // False for an absent, empty or invalid text.
  static bool addressFromString(const std::optional<std::string>& text, sockaddr_in* address);
  // The device's host name with ".local", resolved.
  static std::optional<std::string> localIPAddress();
};

// The host part of an http or https address ("" when there is none).
std::string hostOfUrl(const std::string& url);

}  // namespace kiv
