/*
 * Runs the platform's location manager and passes its results on through a weak delegate
 * reference. Updates start in the constructor, before a delegate can be set; a fix or failure that
 * finds no delegate is only logged.
 */
#include "KivSDK/system/GpsLocation.h"

#include <cstdio>

#include "KivSDK/log/LogUtil.h"

namespace kiv {

GpsLocation::GpsLocation() : manager_(std::make_unique<phone::LocationManager>()) {
  manager_->setDelegate(this);
  manager_->setDesiredAccuracy(phone::kLocationAccuracyBest);
  manager_->startUpdatingLocation();
}

GpsLocation::~GpsLocation() { manager_->stopUpdatingLocation(); }

void GpsLocation::startGps() { manager_->startUpdatingLocation(); }

void GpsLocation::stopGps() { manager_->stopUpdatingLocation(); }

void GpsLocation::locationManagerDidUpdateLocations(phone::LocationManager&,
                                                    const std::vector<phone::LocationFix>& fixes) {
  if (fixes.empty()) return;
  // Of several fixes delivered together, only the last is logged and passed on.
  const phone::LocationFix fix = fixes.back();
  char text[96];
  std::snprintf(text, sizeof text, "latitude:%f,longitude:%f", fix.latitude, fix.longitude);
  LogUtil::debug(text, "GPS");
  // The delegate may let go of this object while it hears the fix.
  phone::WeakRef<GpsLocationProtocol> delegate = delegate_;
  if (auto* d = delegate.get()) d->locationResult({fix.latitude, fix.longitude});
  // The reference is asked again because the first call may have destroyed the delegate; the local
  // copy stays valid even if this object went with it.
  if (auto* d = delegate.get()) d->locationAllResult(fix);
}

void GpsLocation::locationManagerDidFail(phone::LocationManager&, const phone::LocationError& error) {
  LogUtil::error("Can not get GPS Location,ERROR:" + error.description, "GPS ERROR");
  phone::WeakRef<GpsLocationProtocol> delegate = delegate_;
  if (auto* d = delegate.get()) d->locationError(error);
}

}  // namespace kiv
