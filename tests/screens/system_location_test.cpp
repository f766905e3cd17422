// The location screen over a scripted location source: the first values
// before a fix, a fix with its local time, a failure of the service, and the
// updates ending with the screen.
#include <gtest/gtest.h>

#include <chrono>

#include "KivSDK/system/SystemLocationVC.h"
#include "platform/foundation/date.h"
#include "platform/media/location.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Plays timed fixes and errors into SystemLocationVC and reads its labels, its log lines and the
// message box. A test calls script() before pushing the screen, because the factory must be in
// place when the location source is made, and then waits just long enough for the step it wants.
// The factory sets the fixture's source pointer and Probe's destructor clears it, so a test can
// tell whether the source still exists.
class Location : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    kiv::Global::setDebugLevel(3);
  }
  void TearDown() override {
    // The factory holds this fixture's address, so it is removed while the fixture still exists.
    phone::setLocationSourceFactory(nullptr);
    SettingsScreens::TearDown();
  }
  // A scripted source that says when it goes.
  struct Probe : phone::ScriptedLocationSource {
    Probe(std::vector<Step> steps, Location* test) : ScriptedLocationSource(std::move(steps)), test(test) {}
    ~Probe() override { test->source = nullptr; }
    Location* test;
  };
  // New managers play these steps; the source is kept for the test to read.
  void script(std::vector<phone::ScriptedLocationSource::Step> steps) {
    // The steps are captured by copy, so each source made by the factory plays the script from the
    // start.
    phone::setLocationSourceFactory([this, steps] {
      auto s = std::make_unique<Probe>(steps, this);
      // Noted before ownership passes to the caller; from then on only Probe's destructor tells
      // when the pointer ends.
      source = s.get();
      return s;
    });
  }
  static phone::LocationFix fixAt(double timestamp) {
    phone::LocationFix f;
    f.latitude = 30.274085;
    f.longitude = 120.15507;
    f.altitude = 12.5;
    f.horizontalAccuracy = 65;
    f.speed = 1.25;
    f.timestamp = timestamp;
    return f;
  }
  phone::ScriptedLocationSource* source = nullptr;
};

TEST_F(Location, ShowsLocatingThenTheLatestFixWithItsLocalTime) {
  // Built from a local date, so the expected "12:05:09" holds in whatever time zone the test runs.
  auto noon = std::chrono::duration_cast<std::chrono::seconds>(
                  phone::makeLocalDate(2026, 12, 19, 12, 5, 9)->time_since_epoch())
                  .count();
  script({{1.0, fixAt(double(noon)), std::nullopt}});
  auto* screen = push(std::make_shared<kiv::SystemLocationVC>());
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->running());
  EXPECT_EQ(source->desiredAccuracy(), phone::kLocationAccuracyBest);
  // The first step is due after one second, so these are the texts shown before any fix. They
  // differ in form from the six decimals that follow.
  EXPECT_EQ(screen->stateLabel()->text(), "定位中…");
  EXPECT_EQ(screen->latitudeLabel()->text(), "0.0");
  EXPECT_EQ(screen->longitudeLabel()->text(), "0.0");
  EXPECT_EQ(screen->heightLabel()->text(), "0.0");
  EXPECT_EQ(screen->precisionLabel()->text(), "0");
  EXPECT_EQ(screen->timeLabel()->text(), "00:00:00");
  EXPECT_EQ(screen->speedLabel()->text(), "0.0");
  snapshot("system_location_locating");

  ui->wait(1.1);
  EXPECT_EQ(screen->stateLabel()->text(), "已定位");
  EXPECT_EQ(screen->latitudeLabel()->text(), "30.274085");
  EXPECT_EQ(screen->longitudeLabel()->text(), "120.155070");
  EXPECT_EQ(screen->heightLabel()->text(), "12.500000");
  EXPECT_EQ(screen->precisionLabel()->text(), "65.000000");
  EXPECT_EQ(screen->speedLabel()->text(), "1.250000");
  EXPECT_EQ(screen->timeLabel()->text(), "12:05:09");
  EXPECT_NE(logText().find("latitude:30.274085,longitude:120.155070"), std::string::npos);
  snapshot("system_location_fixed");

  // The screen gone, the updates end.
  nav->popViewController(false);
  ui->settle();
  // Lets work still queued on the main loop finish, since the source may be released there. Either
  // a destroyed source or a stopped one is accepted.
  phone::RunLoop::main().drain();
  EXPECT_TRUE(source == nullptr || !source->running());
}

TEST_F(Location, AFailureSaysSoAndKeepsTheLastValues) {
  phone::LocationError unavailable;
  unavailable.code = phone::kLocationErrorUnavailable;
  unavailable.description = "no location service is reachable";
  // The delays add up: the fix comes at 0.5 seconds and the error at 1.0. Waiting 0.6 stops
  // between them, and another 0.5 goes past the error.
  script({{0.5, fixAt(1'800'000'000), std::nullopt}, {0.5, std::nullopt, unavailable}});
  auto* screen = push(std::make_shared<kiv::SystemLocationVC>());
  ui->wait(0.6);
  EXPECT_EQ(screen->stateLabel()->text(), "已定位");
  ui->wait(0.5);
  EXPECT_EQ(screen->stateLabel()->text(), "定位失败");
  // The failure changes the state text but leaves the position from the last fix.
  EXPECT_EQ(screen->latitudeLabel()->text(), "30.274085");
  EXPECT_EQ(alertMessage(), "no location service is reachable");
  EXPECT_NE(logText().find("GPS ERROR"), std::string::npos);
  EXPECT_NE(logText().find("Can not get GPS Location,ERROR:no location service is reachable"), std::string::npos);
  snapshot("system_location_failed");
}

}  // namespace
