// The device's position, read continuously at the best accuracy and handed to
// a delegate: the coordinate, the whole fix, or the failure.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/location.h"

namespace kiv {

struct LocationCoordinate {
  double latitude = 0;
  double longitude = 0;
};

class GpsLocationProtocol : public virtual phone::Trackable {
 public:
  virtual ~GpsLocationProtocol() = default;
  virtual void locationResult(const LocationCoordinate& coordinate) = 0;
  virtual void locationAllResult(const phone::LocationFix& location) = 0;
  virtual void locationError(const phone::LocationError& error) = 0;
};

class GpsLocation : public phone::LocationManagerDelegate {
 public:
  // Makes the manager and starts the updates at once.
  GpsLocation();
  ~GpsLocation() override;

  void startGps();
  void stopGps();

  GpsLocationProtocol* delegate() const { return delegate_.get(); }
  void setDelegate(phone::WeakRef<GpsLocationProtocol> delegate) { delegate_ = std::move(delegate); }
  phone::LocationManager& manager() { return *manager_; }

  void locationManagerDidUpdateLocations(phone::LocationManager& manager,
                                         const std::vector<phone::LocationFix>& fixes) override;
  void locationManagerDidFail(phone::LocationManager& manager, const phone::LocationError& error) override;

 private:
  std::unique_ptr<phone::LocationManager> manager_;
  phone::WeakRef<GpsLocationProtocol> delegate_;
};

}  // namespace kiv
