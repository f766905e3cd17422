/*
 * Shows each fix from its own GpsLocation as text in a fixed grid of captions and values.
 * viewDidLoad builds the labels before it creates the GPS source, so the callbacks find their
 * labels in place. From then on locationAllResult overwrites the values and locationError changes
 * only the state and shows an alert, which leaves the last good numbers on screen.
 */
#include "KivSDK/system/SystemLocationVC.h"

#include <cstdio>
#include <chrono>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/foundation/date.h"

namespace kiv {

namespace {
// "%f" gives six decimals, so 1.5 becomes "1.500000".
std::string fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}
}  // namespace

std::shared_ptr<phone::Label> SystemLocationVC::label(double x, double y, double w, const std::string& text) {
  auto l = std::make_shared<phone::Label>(phone::Rect{x, y, w, 30});
  l->setTextColor(phone::Color::white());
  l->setFont(phone::Font::system(12));
  l->setBackgroundColor(phone::Color::clear());
  l->setText(text);
  view()->addSubview(l);
  // Captions and values alike are kept here so that updateOtherView can recolour them; the white
  // set above is only the starting colour.
  labels_.push_back(l);
  return l;
}

void SystemLocationVC::updateOtherView() {
  auto color = SkinEngine::sharedSkinEngine()->getFontColor().value_or(phone::Color::white());
  for (const auto& l : labels_) l->setTextColor(color);
}

void SystemLocationVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  auto L = [](const char* key) { return Global::lang(key); };
  label(20, 10, 50, L("stateTitle"));
  state_ = label(60, 10, 80, L("locationing"));
  label(20, 40, 50, L("longitudeTitle"));
  longitude_ = label(60, 40, 80, "0.0");
  label(180, 40, 50, L("latitudeTitle"));
  latitude_ = label(220, 40, 80, "0.0");
  label(20, 70, 50, L("heightTitle"));
  height_ = label(60, 70, 80, "0.0");
  label(180, 70, 50, L("precisionTitle"));
  precision_ = label(220, 70, 80, "0");
  label(20, 100, 50, L("timeTitle"));
  time_ = label(60, 100, 80, "00:00:00");
  label(180, 100, 50, L("speedTitle"));
  speed_ = label(220, 100, 80, "0.0");
  gps_ = std::make_unique<GpsLocation>();
  gps_->setDelegate(this);
  gps_->startGps();
}

void SystemLocationVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  setViewBackground();
}

void SystemLocationVC::viewDidUnload() {
  // The source is null until viewDidLoad has run. Destroying it also stops the updates.
  if (gps_) gps_->stopGps();
}

std::string SystemLocationVC::timeText(double timestamp) {
  // The timestamp counts seconds from the Date clock's epoch; the cast drops whatever is finer
  // than the clock's tick.
  auto when = phone::Date(std::chrono::duration_cast<phone::Date::duration>(std::chrono::duration<double>(timestamp)));
  return phone::formatDate(when, "%H:%M:%S");
}

void SystemLocationVC::locationAllResult(const phone::LocationFix& location) {
  state_->setText(Global::lang("locationed"));
  latitude_->setText(fixed(location.latitude));
  longitude_->setText(fixed(location.longitude));
  height_->setText(fixed(location.altitude));
  // The precision label starts as "0" but takes the same six decimals as the others after the
  // first fix.
  precision_->setText(fixed(location.horizontalAccuracy));
  speed_->setText(fixed(location.speed));
  time_->setText(timeText(location.timestamp));
}

void SystemLocationVC::locationError(const phone::LocationError& error) {
  state_->setText(Global::lang("locationfalied"));
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), error.description);
}

}  // namespace kiv
