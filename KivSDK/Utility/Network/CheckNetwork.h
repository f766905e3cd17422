// Whether any network is available, and of which kind.
#pragma once
namespace kiv {
class CheckNetwork {
 public:
  static bool isExistenceNetwork();
  // 2 Wi-Fi, 1 cellular, 0 none.
  static int getNetworkType();
};
}  // namespace kiv
