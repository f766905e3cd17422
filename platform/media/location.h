// Location: a manager that reports the device's position to its delegate.
//
//   auto manager = std::make_shared<phone::LocationManager>();
//   manager->setDelegate(this);                       // a LocationManagerDelegate
//   manager->setDesiredAccuracy(phone::kLocationAccuracyBest);
//   manager->startUpdatingLocation();                 // fixes (or a failure) follow
//   ...
//   manager->stopUpdatingLocation();
//
// The fixes come from a location source: by default GeoClue2 over the system
// D-Bus (location_geoclue.cpp). Where no location service answers (no system
// bus, no GeoClue2 on it) the delegate hears a failure with kLocationErrorDomain
// and kLocationErrorUnavailable; where the service refuses this application,
// kLocationErrorDenied. Tests put a source of their own in place
// (setLocationSourceFactory, ScriptedLocationSource).
//
// Everything the delegate hears arrives on the main run loop, on a later turn
// than the call that started the updates, and never after the updates were
// stopped or the manager went away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/trackable.h"

namespace phone {

// One position of the device.
struct LocationFix {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  double altitude = 0;   // metres above sea level (0 when unknown)
  // Radius of uncertainty in metres; negative: the fix is not valid.
  double horizontalAccuracy = -1;
  double speed = -1;     // metres per second; negative: unknown
  double timestamp = 0;  // when the fix was taken, seconds since 1970-01-01 UTC
};

// The location service's failures.
constexpr const char* kLocationErrorDomain = "phone.location";
enum LocationErrorCode {
  // No position could be had for now; the updates go on.
  kLocationErrorLocationUnknown = 0,
  // The location service refused this application.
  kLocationErrorDenied = 1,
  // No location service is reachable on this device (no system bus, or no
  // GeoClue2 on it). The updates end.
  kLocationErrorUnavailable = 2,
};

struct LocationError {
  std::string domain = kLocationErrorDomain;
  int code = kLocationErrorLocationUnknown;
  std::string description;
};

// Desired accuracies, in metres.
constexpr double kLocationAccuracyBestForNavigation = -2;
constexpr double kLocationAccuracyBest = -1;
constexpr double kLocationAccuracyNearestTenMeters = 10;
constexpr double kLocationAccuracyHundredMeters = 100;
constexpr double kLocationAccuracyKilometer = 1000;
constexpr double kLocationAccuracyThreeKilometers = 3000;

class LocationManager;

class LocationManagerDelegate : public virtual Trackable {
 public:
  // New fixes, oldest first (the last one is the current position).
  virtual void locationManagerDidUpdateLocations(LocationManager& manager, const std::vector<LocationFix>& fixes) {}
  virtual void locationManagerDidFail(LocationManager& manager, const LocationError& error) {}
};

// Where fixes come from. A source calls its sink on the main run loop only;
// after stop() it calls nothing more.
class LocationSource {
 public:
  struct Sink {
    std::function<void(const LocationFix&)> fix;
    std::function<void(const LocationError&)> error;
  };
  virtual ~LocationSource() = default;
  virtual void start(double desiredAccuracy, Sink sink) = 0;
  virtual void stop() = 0;
  // The accuracy changed while started.
  virtual void setDesiredAccuracy(double accuracy) {}
};
using LocationSourceFactory = std::function<std::unique_ptr<LocationSource>()>;
// The source new managers use; nullptr: GeoClue2.
void setLocationSourceFactory(LocationSourceFactory factory);
// The GeoClue2 source (what managers use by default).
std::unique_ptr<LocationSource> makeGeoClueLocationSource();

class LocationManager : public Trackable {
 public:
  LocationManager();
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  void setDelegate(WeakRef<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  LocationManagerDelegate* delegate() const { return delegate_.get(); }

  double desiredAccuracy() const { return accuracy_; }
  void setDesiredAccuracy(double metres);

  // Starts the updates (again: nothing more while they run).
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

  // The last fix heard (nothing before the first).
  const std::optional<LocationFix>& location() const { return last_; }

 private:
  std::unique_ptr<LocationSource> source_;
  WeakRef<LocationManagerDelegate> delegate_;
  double accuracy_ = kLocationAccuracyBest;
  bool updating_ = false;
  uint64_t generation_ = 0;
  std::optional<LocationFix> last_;
};

// A source that plays a script: each step after its delay (run-loop time,
// counted from the start or the step before), a fix or a failure. Started
// again it plays from the first step. A failure with kLocationErrorDenied or
// kLocationErrorUnavailable ends the script, as the real service would.
class ScriptedLocationSource : public LocationSource {
 public:
  struct Step {
    double delay = 0;
    std::optional<LocationFix> fix;
    std::optional<LocationError> error;
  };
  explicit ScriptedLocationSource(std::vector<Step> steps);
  ~ScriptedLocationSource() override;
  void start(double desiredAccuracy, Sink sink) override;
  void stop() override;
  void setDesiredAccuracy(double accuracy) override { accuracy_ = accuracy; }
  double desiredAccuracy() const { return accuracy_; }
  bool running() const { return running_; }
  int startCount() const { return starts_; }

 private:
  void playFrom(size_t index);
  std::vector<Step> steps_;
  Sink sink_;
  double accuracy_ = 0;
  bool running_ = false;
  int starts_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace phone
