// The location manager: fixes and failures from a scripted source reach the
// delegate on the main run loop, in order, only while the updates run; the
// GeoClue2 source reports "location unavailable" where no service answers.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/media/location.h"
#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// gets the environment of this process.
extern char** environ;

using namespace phone;

namespace {

// Records what the delegate hears. Each callback adds one entry to events, at and threads, so the
// same index in the three means the same callback; fixes can grow faster, since one callback may
// carry several.
struct Heard : LocationManagerDelegate {
  std::vector<std::string> events;
  std::vector<LocationFix> fixes;
  std::vector<LocationError> errors;
  std::vector<double> at;  // run-loop time of each event
  std::vector<std::thread::id> threads;
  void locationManagerDidUpdateLocations(LocationManager&, const std::vector<LocationFix>& f) override {
    for (auto& x : f) fixes.push_back(x);
    events.push_back("fix");
    note();
  }
  void locationManagerDidFail(LocationManager&, const LocationError& e) override {
    errors.push_back(e);
    events.push_back("error " + std::to_string(e.code));
    note();
  }
  void note() {
    at.push_back(RunLoop::main().now());
    threads.push_back(std::this_thread::get_id());
  }
};

// Altitude, accuracy and speed are the same for every fix; the first test looks for these very
// values at the delegate.
LocationFix fixAt(double lat, double lon, double time) {
  LocationFix f;
  f.latitude = lat;
  f.longitude = lon;
  f.altitude = 42.5;
  f.horizontalAccuracy = 5;
  f.speed = 1.25;
  f.timestamp = time;
  return f;
}

LocationError errorWith(int code) { return LocationError{kLocationErrorDomain, code, "scripted"}; }

// A source the test drives by hand: it reports when told.
struct HandSource : LocationSource {
  // Replaced on each start. A test that wants to report through an earlier run's sink has to copy
  // it first.
  Sink sink;
  // Filled by start() and by setDesiredAccuracy(), so back() is the latest accuracy the source was
  // told.
  std::vector<double> accuracies;
  int starts = 0, stops = 0;
  void start(double accuracy, Sink s) override {
    sink = std::move(s);
    accuracies.push_back(accuracy);
    ++starts;
  }
  void stop() override { ++stops; }
  void setDesiredAccuracy(double a) override { accuracies.push_back(a); }
};

// The scripted delays run on the loop's virtual clock. The loop is shared by the process, so the
// clock is switched back afterwards.
struct LocationTest : ::testing::Test {
  void SetUp() override {
    RunLoop::main().reset();
    RunLoop::main().setVirtualClock(true);
  }
  void TearDown() override {
    // The factory lambdas capture this fixture, so the factory must be cleared before the fixture
    // is destroyed.
    setLocationSourceFactory(nullptr);
    RunLoop::main().reset();
    RunLoop::main().setVirtualClock(false);
  }
  // Managers made from now on use this script; the source stays readable.
  ScriptedLocationSource* script(std::vector<ScriptedLocationSource::Step> steps) {
    // The returned pointer only observes. Ownership goes from pending_ through the factory to
    // whoever asks it for a source, so the pointer is good only as long as that owner keeps the
    // source.
    auto* out = new ScriptedLocationSource(std::move(steps));
    pending_.reset(out);
    // Moves the source out, so it serves one request; a second would get null. Call script() again
    // before making another manager.
    setLocationSourceFactory([this]() -> std::unique_ptr<LocationSource> { return std::move(pending_); });
    return out;
  }
  HandSource* hand() {
    auto* out = new HandSource;
    pendingHand_.reset(out);
    setLocationSourceFactory([this]() -> std::unique_ptr<LocationSource> { return std::move(pendingHand_); });
    return out;
  }
  std::unique_ptr<ScriptedLocationSource> pending_;
  std::unique_ptr<HandSource> pendingHand_;
  Heard heard;
};

TEST_F(LocationTest, ScriptedFixesArriveInOrderAtTheirTimes) {
  auto* source = script({{1.0, fixAt(31.2304, 121.4737, 1000), {}},
                         {2.0, fixAt(31.2310, 121.4740, 1002), {}}});
  auto start = RunLoop::main().now();
  LocationManager manager;
  manager.setDelegate(&heard);
  manager.setDesiredAccuracy(kLocationAccuracyBest);
  manager.startUpdatingLocation();
  EXPECT_TRUE(manager.isUpdating());
  EXPECT_EQ(source->desiredAccuracy(), kLocationAccuracyBest);
  // Starting only queues work: the delegate hears nothing until the loop runs.
  EXPECT_TRUE(heard.events.empty());
  RunLoop::main().runFor(5);
  ASSERT_EQ(heard.fixes.size(), 2u);
  EXPECT_DOUBLE_EQ(heard.fixes[0].latitude, 31.2304);
  EXPECT_DOUBLE_EQ(heard.fixes[0].longitude, 121.4737);
  EXPECT_DOUBLE_EQ(heard.fixes[1].latitude, 31.2310);
  EXPECT_DOUBLE_EQ(heard.fixes[1].altitude, 42.5);
  EXPECT_DOUBLE_EQ(heard.fixes[1].horizontalAccuracy, 5);
  EXPECT_DOUBLE_EQ(heard.fixes[1].speed, 1.25);
  EXPECT_DOUBLE_EQ(heard.fixes[1].timestamp, 1002);
  EXPECT_NEAR(heard.at[0] - start, 1.0, 0.01);
  // Each step's delay counts from the step before: 1.0 and then 2.0 put the second fix 3.0 after
  // the start.
  EXPECT_NEAR(heard.at[1] - start, 3.0, 0.01);
  // The manager keeps the latest fix, here the one stamped 1002.
  ASSERT_TRUE(manager.location());
  EXPECT_DOUBLE_EQ(manager.location()->timestamp, 1002);
}

// An unknown location is a passing failure, so the fix after it still arrives; after a refusal or
// an unavailable service it must not.
TEST_F(LocationTest, FailuresAreReportedAndOnlyRefusalsEndTheUpdates) {
  struct Case {
    int code;
    bool ends;
  } cases[] = {{kLocationErrorLocationUnknown, false}, {kLocationErrorDenied, true}, {kLocationErrorUnavailable, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh listener for each case, so the counts start from zero.
    Heard h;
    // The error is due at 0.5 and the fix at 1.0, both inside the two seconds run below. Whether
    // the fix arrives therefore depends only on whether the updates went on.
    script({{0.5, {}, errorWith(c.code)}, {0.5, fixAt(1, 2, 3), {}}});
    LocationManager manager;
    manager.setDelegate(&h);
    manager.startUpdatingLocation();
    RunLoop::main().runFor(2);
    ASSERT_FALSE(h.errors.empty());
    EXPECT_EQ(h.errors[0].domain, kLocationErrorDomain);
    EXPECT_EQ(h.errors[0].code, c.code);
    EXPECT_EQ(manager.isUpdating(), !c.ends);
    EXPECT_EQ(h.fixes.size(), c.ends ? 0u : 1u);
  }
}

TEST_F(LocationTest, NothingArrivesAfterStopOrOnceTheManagerIsGone) {
  auto* source = hand();
  auto manager = std::make_unique<LocationManager>();
  manager->setDelegate(&heard);
  manager->startUpdatingLocation();
  manager->startUpdatingLocation();  // already running: no second start
  EXPECT_EQ(source->starts, 1);
  // Reported, then stopped before the loop turned.
  source->sink.fix(fixAt(1, 1, 1));
  EXPECT_TRUE(heard.events.empty());
  // The fix is already waiting in the loop at this point, so stopping has to invalidate reports
  // that are queued as well as later ones.
  manager->stopUpdatingLocation();
  EXPECT_EQ(source->stops, 1);
  RunLoop::main().runFor(1);
  EXPECT_TRUE(heard.events.empty());
  // Started again: the new updates are heard, the old sink's are not.
  auto oldSink = source->sink;
  // The same source is started again with a new sink. The factory has no second one to give.
  manager->startUpdatingLocation();
  oldSink.fix(fixAt(2, 2, 2));
  source->sink.fix(fixAt(3, 3, 3));
  RunLoop::main().runFor(1);
  // Both sinks reported, the old one first; the single fix with latitude 3 shows that a sink
  // counts only for the run it was made for.
  ASSERT_EQ(heard.fixes.size(), 1u);
  EXPECT_DOUBLE_EQ(heard.fixes[0].latitude, 3);
  // Changing the accuracy while running reaches the source.
  manager->setDesiredAccuracy(kLocationAccuracyHundredMeters);
  EXPECT_EQ(source->accuracies.back(), kLocationAccuracyHundredMeters);
  // A report posted just before the manager went away is dropped.
  auto sink = source->sink;
  sink.fix(fixAt(4, 4, 4));
  // The manager took over the source, so the source pointer must not be used from here on.
  manager.reset();
  RunLoop::main().runFor(1);
  EXPECT_EQ(heard.fixes.size(), 1u);
}

TEST_F(LocationTest, DelegateThatGoesAwayHearsNothing) {
  script({{0.5, fixAt(1, 2, 3), {}}});
  LocationManager manager;
  {
    auto gone = std::make_shared<Heard>();
    // Held weakly: the listener dies at the end of the block while the updates are still running.
    manager.setDelegate(WeakRef<LocationManagerDelegate>(gone));
    manager.startUpdatingLocation();
  }
  RunLoop::main().runFor(1);
  // The fix was taken in all the same; only its delivery had no one to go to.
  EXPECT_TRUE(manager.location());
}

// The real source: where no location service can be reached, and with one
// that answers.
struct GeoClueService : ::testing::Test {
  void SetUp() override {
    RunLoop::main().reset();
    const char* old = getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // An empty optional means the variable was not set, so that TearDown unsets it again and does
    // not leave an empty value.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
  }
  void TearDown() override {
    if (saved_) setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_->c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (fakePid_ > 0) {
      // The service was spawned directly by this process, so it is also waited for and leaves no
      // zombie.
      kill(fakePid_, SIGTERM);
      waitpid(fakePid_, nullptr, 0);
    }
    // This daemon put itself in the background with --fork and is not a child of the test, so it
    // is signalled but cannot be waited for.
    if (daemonPid_ > 0) kill(daemonPid_, SIGTERM);
    RunLoop::main().reset();
  }
  // The stand-in GeoClue2 service on the bus; false when it did not come up.
  bool startFakeService(const std::string& bus) {
    std::string script = std::string(KIV_SOURCE_DIR) + "/tests/support/fake_geoclue.py";
    std::vector<std::string> args = {"python3", script, bus, log()};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&fakePid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Polls the log for the ready mark, 500 times with 10 ms between: about five seconds before
    // giving up.
    for (int i = 0; i < 500; ++i) {
      if (calls().find("\"ready\"") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string log() const { return (dir_.path() / "geoclue.log").string(); }
  // Reads the whole log afresh on each call. A log that does not exist yet gives an empty string,
  // so polling can begin before the service has written anything.
  std::string calls() const {
    std::ifstream in(log());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A private message bus (without GeoClue2 on it); its address.
  std::string privateBus() {
    // Address and pid both go to standard output, one line each and in that order. Without
    // dbus-daemon the shell prints nothing there, the address stays empty and the callers skip
    // their test.
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return "";
    char line[512] = {};
    std::string address;
    if (fgets(line, sizeof line, out)) address = line;
    if (fgets(line, sizeof line, out)) daemonPid_ = atoi(line);
    pclose(out);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
    return address;
  }
  void expectUnavailable(const std::string& busAddress, const std::string& why) {
    // Must be set before the updates start, so that the source finds this bus. TearDown restores
    // the old value.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.c_str(), 1);
    Heard heard;
    LocationManager manager;
    manager.setDelegate(&heard);
    manager.setDesiredAccuracy(kLocationAccuracyBest);
    manager.startUpdatingLocation();
    // Even a failure that is known at once has to come through the loop, not from inside the start
    // call.
    EXPECT_TRUE(heard.events.empty());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !heard.events.empty(); }, 20)) << busAddress;
    ASSERT_EQ(heard.errors.size(), 1u);
    EXPECT_EQ(heard.errors[0].domain, kLocationErrorDomain);
    EXPECT_EQ(heard.errors[0].code, kLocationErrorUnavailable);
    EXPECT_NE(heard.errors[0].description.find(why), std::string::npos) << heard.errors[0].description;
    EXPECT_EQ(heard.threads[0], std::this_thread::get_id());
    EXPECT_FALSE(manager.isUpdating());
  }
  std::optional<std::string> saved_;
  int daemonPid_ = 0;
  pid_t fakePid_ = 0;
  testsupport::TempDir dir_;
};

TEST_F(GeoClueService, NoBusAtTheAddress) {
  expectUnavailable("unix:path=/nonexistent/kiv-no-bus-here", "system bus");
}

TEST_F(GeoClueService, BusWithoutGeoClue) {
  std::string address = privateBus();
  if (address.empty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  expectUnavailable(address, "GeoClue2 does not answer");
}

// The whole exchange with a GeoClue2 service (a stand-in on a private bus):
// the fix it reports reaches the delegate on the main thread; stopping the
// updates stops the service's client.
TEST_F(GeoClueService, ServiceThatAnswersGivesFixes) {
  std::string address = privateBus();
  if (address.empty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  ASSERT_TRUE(startFakeService(address)) << calls();
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
  Heard heard;
  LocationManager manager;
  manager.setDelegate(&heard);
  manager.setDesiredAccuracy(kLocationAccuracyBest);
  manager.startUpdatingLocation();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !heard.events.empty(); }, 20)) << calls();
  ASSERT_EQ(heard.fixes.size(), 1u) << (heard.errors.empty() ? "" : heard.errors[0].description);
  const LocationFix& f = heard.fixes[0];
  EXPECT_DOUBLE_EQ(f.latitude, 31.2304);
  EXPECT_DOUBLE_EQ(f.longitude, 121.4737);
  EXPECT_DOUBLE_EQ(f.horizontalAccuracy, 12.5);
  EXPECT_DOUBLE_EQ(f.altitude, 8.25);
  EXPECT_DOUBLE_EQ(f.speed, 0.75);
  EXPECT_DOUBLE_EQ(f.timestamp, 1766146509.25);
  EXPECT_EQ(heard.threads[0], std::this_thread::get_id());
  // By the time a fix has arrived, the client has been set up and started, so the log already
  // holds those calls.
  std::string seen = calls();
  EXPECT_NE(seen.find("\"DesktopId\", [\"s\", \"kivclient\"]"), std::string::npos) << seen;
  // The best accuracy is asked for as level 8, which GeoClue2 names EXACT.
  EXPECT_NE(seen.find("\"RequestedAccuracyLevel\", [\"u\", 8]"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"member\": \"Start\""), std::string::npos) << seen;

  manager.stopUpdatingLocation();
  // The stop reaches the service after the call has returned, so the loop keeps running while the
  // log is polled, for up to ten seconds.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return calls().find("\"member\": \"Stop\"") != std::string::npos; }, 10))
      << calls();
}

}  // namespace
