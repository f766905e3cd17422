// The device's current position: state, coordinate, altitude, accuracy, time
// and speed of the latest fix, read continuously while the screen lives.
#pragma once

#include <memory>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/system/GpsLocation.h"
#include "platform/ui/label.h"

namespace kiv {

class SystemLocationVC : public BaseVC, public GpsLocationProtocol {
 public:
  const char* className() const override { return "SystemLocationVC"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  // The labels take the skin's text colour (white where it names none), so
  // they read on the skin's background.
  void updateOtherView() override;

  void locationResult(const LocationCoordinate& coordinate) override {}
  void locationAllResult(const phone::LocationFix& location) override;
  void locationError(const phone::LocationError& error) override;

  // The time of a fix as "HH:mm:ss" in the device's time zone.
  static std::string timeText(double timestamp);

  phone::Label* stateLabel() const { return state_.get(); }
  phone::Label* latitudeLabel() const { return latitude_.get(); }
  phone::Label* longitudeLabel() const { return longitude_.get(); }
  phone::Label* heightLabel() const { return height_.get(); }
  phone::Label* precisionLabel() const { return precision_.get(); }
  phone::Label* timeLabel() const { return time_.get(); }
  phone::Label* speedLabel() const { return speed_.get(); }
  GpsLocation* gps() const { return gps_.get(); }

 private:
  std::shared_ptr<phone::Label> label(double x, double y, double w, const std::string& text);
  std::unique_ptr<GpsLocation> gps_;
  std::vector<std::shared_ptr<phone::Label>> labels_;
  std::shared_ptr<phone::Label> state_, latitude_, longitude_, height_, precision_, time_, speed_;
};

}  // namespace kiv
