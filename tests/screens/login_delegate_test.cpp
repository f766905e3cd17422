// The application delegate: the launch steps, the window on the first
// activation only, the two background timers, the new-version notice, the
// URL hand-over and the end of the run.
#include <gtest/gtest.h>

#include "KivSDK/core/SqlDataManager.h"

#include <chrono>

#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/log/LogUtil.h"
#include "login_fixture.h"
#include "platform/foundation/files.h"

using namespace logintest;
using namespace std::chrono_literals;

namespace {

// The fixture adds one thing to the shared launch steps: the traffic saver is set through a static
// call and so outlasts a test, and it is taken out again after each one.
class Delegate : public LoginScreens {
 protected:
  void TearDown() override {
    // One test installs a saver that captures a local vector by reference. If an ASSERT leaves
    // that test early, the saver must be gone before the base teardown, which drains the run loop
    // while closing boxes.
    kiv::CommonServices::setTrafficSaver(nullptr);
    LoginScreens::TearDown();
  }
  // Builds the notice the delegate reacts to. The link travels in userInfo under "itms-apps", and
  // "noticeType" decides whether a box is shown at all.
  static phone::LocalNotification versionNotice(const std::string& link) {
    phone::LocalNotification n;
    n.alertAction = "有新版本可用";
    n.alertBody = "修复了若干问题";
    n.applicationIconBadgeNumber = 1;
    n.userInfo = {{"noticeType", "version"}, {"itms-apps", link}};
    return n;
  }
};

TEST(HandOverURL, IsReadWithBoundsChecks) {
  struct Case {
    const char* url;
    bool scheme;
    std::optional<std::string> name, password;
  } cases[] = {
      {"kivClientApp:loginName=lina&password=Ln#field2026", true, "lina", "Ln#field2026"},
      {"kivClientApp:u=a%20b&p=c+d", true, "a%20b", "c+d"},             // no percent-decoding
      {"kivClientApp:u=ab=c&p=x=y", true, "ab", "x"},                   // cut at the next "="
      {"kivClientApp:=a&=b", true, "a", "b"},                           // what stands before "=" is not read
      {"kivClientApp:u=&p=", true, "", ""},                             // empty values (the splash: absent)
      {"kivClientApp:u=a&p=b&x=c", true, std::nullopt, std::nullopt},  // three parts
      {"kivClientApp:u=a", true, std::nullopt, std::nullopt},           // one part
      {"kivClientApp:u=a&", true, std::nullopt, std::nullopt},          // an empty second part has no "="
      {"kivClientApp:ua&p=b", true, std::nullopt, std::nullopt},        // a part without "="
      {"kivClientApp:", true, std::nullopt, std::nullopt},              // 13 characters
      {"kivClientApp:&", true, std::nullopt, std::nullopt},
      {"kivclientapp:u=a&p=b", false, std::nullopt, std::nullopt},      // the scheme is case-sensitive
      {"kivClientAppX:u=a&p=b", false, std::nullopt, std::nullopt},
      {"http://example.org/?u=a&p=b", false, std::nullopt, std::nullopt},
      {"kivClientApp", false, std::nullopt, std::nullopt},              // no scheme at all
      {"", false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    kiv::HandOver h = kiv::parseHandOverURL(c.url);
    // The scheme is judged apart from the form: "kivClientApp:u=a" matches and still yields
    // neither value. In these cases name and password are both present or both absent.
    EXPECT_EQ(h.schemeMatches, c.scheme);
    EXPECT_EQ(h.loginName, c.name);
    EXPECT_EQ(h.password, c.password);
  }
  // A long text is read without trouble.
  std::string longURL = "kivClientApp:u=" + std::string(100000, 'a') + "&p=" + std::string(100000, 'b');
  kiv::HandOver h = kiv::parseHandOverURL(longURL);
  // Must be an ASSERT, because the next line dereferences the optional name.
  ASSERT_TRUE(h.complete());
  EXPECT_EQ(h.loginName->size(), 100000u);
}

TEST_F(Delegate, LaunchesOnceAndMakesOneWindowWithTheSplash) {
  // Read before the launch replaces it, so that the end of the test can tell whether termination
  // put the same handler back.
  auto previous = phone::getUncaughtExceptionHandler();
  launch();
  ui->settle();
  EXPECT_NE(phone::getUncaughtExceptionHandler(), previous) << "crash logging installed";
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "1");
  EXPECT_EQ(phone::Application::shared().remoteRegistrations(), 1);
  ASSERT_TRUE(delegate->viewController());
  EXPECT_EQ(ui->window().rootViewController(), delegate->viewController().get());
  EXPECT_EQ(delegate->window(), &ui->window());
  EXPECT_TRUE(ui->window().isKeyWindow());
  EXPECT_EQ(ui->window().backgroundColor(), phone::Color::white());

  // Back from the background: no second window, no second splash.
  auto splash = delegate->viewController();
  // This activates the delegate a second time. The test holds its own reference to the splash, so
  // a newly made one could not pass for it by landing at the same address.
  phone::Application::shared().enterBackground();
  phone::Application::shared().enterForeground();
  ui->settle();
  EXPECT_EQ(delegate->viewController(), splash);
  EXPECT_EQ(ui->window().rootViewController(), splash.get());

  phone::Application::shared().terminate();
  EXPECT_EQ(phone::getUncaughtExceptionHandler(), previous) << "the saved handler is back";
  EXPECT_FALSE(delegate->comService()->trafficTimer());
}

TEST_F(Delegate, TheLaunchKeepsTheTrafficTotalsInTheDatabase) {
  // With no saver set beforehand, the one found after the launch must come from the launch itself.
  kiv::CommonServices::setTrafficSaver(nullptr);
  launch();
  ASSERT_TRUE(kiv::CommonServices::hasTrafficSaver());
  kiv::Global::addtoDownTraffic(4096);
  // Sixty seconds is the timer's interval, so this fires it once: the 4096 bytes go to the table
  // and the counter returns to 0.
  phone::RunLoop::main().advance(60);
  EXPECT_EQ(kiv::Global::downTrafficdata(), 0);
  auto db = kiv::Global::DB();
  // The connection is opened and closed by hand around the query, and closed before the rows are
  // checked so that a failed check does not leave it open.
  ASSERT_TRUE(db && db->open());
  auto rows = db->query("SELECT * FROM KIV_CL_NETTRAFFIC");
  db->close();
  ASSERT_TRUE(rows);
  EXPECT_FALSE(rows->empty());
  kiv::CommonServices::setTrafficSaver(nullptr);
}

TEST_F(Delegate, TheTrafficTimerSavesWhatWasCountedEveryMinute) {
  std::vector<std::pair<long long, std::string>> saved;
  // Set before the launch, which leaves an existing saver in place: the pairs below arrive in this
  // vector and not in the database.
  kiv::CommonServices::setTrafficSaver([&](long long bytes, const std::string& type) { saved.emplace_back(bytes, type); });
  // The counters are global, so bytes left by earlier work would otherwise be saved by the firing
  // at launch.
  kiv::Global::resetTraffic();
  launch();
  // Fired at once at launch: nothing counted, nothing saved, still reset.
  EXPECT_TRUE(saved.empty());
  ASSERT_TRUE(delegate->comService()->trafficTimer());
  EXPECT_TRUE(delegate->comService()->trafficTimer()->repeats());
  EXPECT_EQ(delegate->comService()->trafficTimer()->interval(), 60);

  kiv::Global::addtoUpTraffic(120);
  phone::RunLoop::main().advance(60);
  // Only one pair arrives: "0" marks upward traffic, and the downward count of zero is skipped.
  // With both counted, as below, upward comes first and downward follows as "1".
  EXPECT_EQ(saved, (std::vector<std::pair<long long, std::string>>{{120, "0"}}));
  EXPECT_EQ(kiv::Global::upTrafficdata(), 0);

  saved.clear();
  kiv::Global::addtoUpTraffic(7);
  kiv::Global::addtoDownTraffic(3000);
  phone::RunLoop::main().advance(60);
  EXPECT_EQ(saved, (std::vector<std::pair<long long, std::string>>{{7, "0"}, {3000, "1"}}));
  EXPECT_EQ(kiv::Global::downTrafficdata(), 0);

  // Without a saver the counts are kept for later, not thrown away.
  kiv::CommonServices::setTrafficSaver(nullptr);
  kiv::Global::addtoDownTraffic(55);
  phone::RunLoop::main().advance(60);
  EXPECT_EQ(kiv::Global::downTrafficdata(), 55);
}

TEST_F(Delegate, OldLogFilesGoTwentySecondsAfterLaunch) {
  struct Case {
    const char* name;
    std::optional<std::string> days;
    bool keepsTenDaysOld;
  } cases[] = {
      {"unset", std::nullopt, false},
      {"empty", "", false},
      {"not a number", "abc", false},
      {"thirty", "30", true},
  };
  // Fixes the clock so that the two files are ten and three days old. Both are really written now,
  // so only the date in the name can set them apart.
  phone::Date today = *kiv::FormatUtil::stringToDate("2026-12-19 12:00:00");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a launch of its own, since the clean-up timer fires once and is then
    // invalid.
    restart();
    phone::setNowForTesting(today);
    // The settings live in the data folder, which restart() keeps, so the unset case has to remove
    // the key explicitly.
    if (c.days) defaults().setString("logSaveDays", *c.days);
    else defaults().remove("logSaveDays");
    auto logs = std::filesystem::path(kiv::LogUtil::getLogPath());
    for (const char* day : {"2026-12-09", "2026-12-16"}) phone::appendToFile(logs / (std::string(day) + ".log"), "x\n");
    launch();
    // The clock goes to 19 seconds and then to 21, on either side of the 20-second delay. Unset,
    // empty and unreadable settings all fall back to a limit that drops ten days and keeps three.
    phone::RunLoop::main().advance(19);
    EXPECT_TRUE(std::filesystem::exists(logs / "2026-12-09.log")) << "not before 20 seconds";
    phone::RunLoop::main().advance(2);
    EXPECT_EQ(std::filesystem::exists(logs / "2026-12-09.log"), c.keepsTenDaysOld);
    EXPECT_TRUE(std::filesystem::exists(logs / "2026-12-16.log"));
    EXPECT_FALSE(delegate->comService()->logTimer()->isValid()) << "once per launch";
  }
  // The fixed time is process-wide and would otherwise reach later tests.
  phone::setNowForTesting(std::nullopt);
}

TEST_F(Delegate, VersionNoticeInTheForegroundOffersTheUpdate) {
  launch();
  ui->settle();
  // Scheduled by the sign-in service, delivered on the run loop.
  phone::NotificationCenter::shared().scheduleLocalNotification(versionNotice("itms-services://first"));
  ui->settle();
  auto* alert = ui->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "有新版本可用");
  EXPECT_EQ(alert->message(), "修复了若干问题");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "升级"}));
  snapshot("login_version_notice");

  // A second notice before the answer: its link is the one opened.
  phone::NotificationCenter::shared().scheduleLocalNotification(versionNotice("itms-services://second"));
  ui->settle();
  // Two boxes are up and the upper one is answered. The delegate keeps a single pending link,
  // which the second notice overwrote and this press uses up.
  ASSERT_TRUE(ui->pressAlertButton("升级"));
  ui->settle();
  EXPECT_EQ(phone::Application::shared().openedURLs(), std::vector<std::string>{"itms-services://second"});
  // The other box: "升级" now has nothing stored, "取消" opens nothing.
  ASSERT_TRUE(ui->alert());
  ASSERT_TRUE(ui->pressAlertButton("升级"));
  ui->settle();
  EXPECT_EQ(phone::Application::shared().openedURLs().size(), 1u);

  // A fresh link is stored here, so the unchanged count below shows that cancelling opens nothing
  // even when there is something to open.
  phone::NotificationCenter::shared().scheduleLocalNotification(versionNotice("itms-services://third"));
  ui->settle();
  ASSERT_TRUE(ui->pressAlertButton("取消"));
  ui->settle();
  EXPECT_EQ(phone::Application::shared().openedURLs().size(), 1u);
}

TEST_F(Delegate, NoticesOutsideTheForegroundOrOfAnotherTypeShowNothing) {
  launch();
  ui->settle();
  phone::Application::shared().enterBackground();
  phone::NotificationCenter::shared().scheduleLocalNotification(versionNotice("itms-services://x"));
  ui->settle();
  EXPECT_FALSE(ui->alert());
  // Back in the foreground, only the type can keep the next notice from showing. The check after
  // it also covers the background notice turning up late.
  phone::Application::shared().enterForeground();
  ui->settle();
  auto other = versionNotice("itms-services://x");
  other.userInfo["noticeType"] = "message";
  phone::NotificationCenter::shared().scheduleLocalNotification(other);
  ui->settle();
  EXPECT_FALSE(ui->alert());
  delegate->handlerNotification(std::nullopt);
  EXPECT_FALSE(ui->alert());
}

TEST_F(Delegate, ANoticeThatStartedTheProcessIsShownAtLaunch) {
  // The steps of launch() are repeated by hand because the notice has to be given to the delegate
  // before the application launches.
  delegate = std::make_shared<kiv::KivClientAppDelegate>();
  delegate->useWindow(std::static_pointer_cast<phone::Window>(ui->window().self()));
  delegate->setLaunchNotification(versionNotice("itms-services://launch"));
  phone::Application::shared().setDelegate(delegate);
  phone::Application::shared().launch();
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "修复了若干问题");
}

TEST_F(Delegate, TheHandOverAnswersByScheme) {
  launch();
  auto& app = phone::Application::shared();
  EXPECT_FALSE(app.handleOpenURL("http://example.org/"));
  EXPECT_FALSE(app.handleOpenURL("kivclientapp:u=a&p=b"));
  EXPECT_FALSE(kiv::Global::user());
  // The return value says only that the scheme is the application's own. Three parts are accepted
  // here and yet set no user.
  EXPECT_TRUE(app.handleOpenURL("kivClientApp:u=a&p=b&c=d"));
  EXPECT_FALSE(kiv::Global::user()) << "the wrong form is ignored";
  // The first of two hand-overs before the splash decides is replaced.
  EXPECT_TRUE(app.handleOpenURL("kivClientApp:u=first&p=Pw#handed-1"));
  EXPECT_TRUE(app.handleOpenURL("kivClientApp:u=second&p=Pw#handed-2"));
  // The user is set during the hand-over itself, before the run loop turns, so the second URL can
  // replace the first at once.
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, "second");
  EXPECT_TRUE(kiv::Global::isOuterLogin());
  // Nothing of it reaches the log.
  waitFor([&] { return form() != nullptr; }, 10);
  // The search covers every file in the data folder, not just the log, and runs after the form has
  // appeared so that what the splash wrote is included.
  EXPECT_EQ(filesHolding({"Pw#handed-1", "Pw#handed-2"}), std::vector<std::string>{});
}

}  // namespace
