/*
 * Checks the platform layer by what a caller can observe: stored settings, files, bundled
 * resources, dates, identifiers, network state and the crash hook. Tests that touch disk work in a
 * temporary folder and often open a second object on the same path, because only a fresh reader
 * shows what really reached the disk. Several subjects keep process-wide state, such as the data
 * folder, the main bundle, the fixed clock, the network override and the exception handler. Tests
 * that change such state in the test process put it back at their end, so that they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/foundation/bundle.h"
#include "platform/foundation/crash_hook.h"
#include "platform/foundation/date.h"
#include "platform/foundation/device.h"
#include "platform/foundation/files.h"
#include "platform/foundation/network_status.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace fs = std::filesystem;

namespace {

TEST(UserDefaultsTest, AbsentIsNotEmptyAndValuesSurviveAReload) {
  testsupport::TempDir dir;
  phone::UserDefaults d(dir.path() / "defaults.txt");
  EXPECT_FALSE(d.stringForKey("logLevel").has_value());
  d.setString("empty", "");
  d.setString("multi", "line one\nline\ttwo \\ end");
  d.setString("键", "值");
  // A new object on the same path has only the saved text to go by, so it shows whether newline,
  // tab, backslash and non-ASCII keys survive the escaping.
  phone::UserDefaults again(dir.path() / "defaults.txt");
  // ASSERT, because the next line dereferences the optional. An empty value must come back
  // present, unlike the key that was never set.
  ASSERT_TRUE(again.stringForKey("empty").has_value());
  EXPECT_EQ(*again.stringForKey("empty"), "");
  EXPECT_EQ(*again.stringForKey("multi"), "line one\nline\ttwo \\ end");
  EXPECT_EQ(*again.stringForKey("键"), "值");
  again.remove("multi");
  phone::UserDefaults third(dir.path() / "defaults.txt");
  EXPECT_FALSE(third.hasKey("multi"));
  // The mask leaves just the read bit for other users, which must be clear: settings are private
  // to the account.
  EXPECT_EQ(fs::status(dir.path() / "defaults.txt").permissions() & fs::perms::others_read, fs::perms::none);
}

// Batches nest: changes show in the store at once but reach the disk only when the outermost batch
// ends or commits.
TEST(UserDefaultsTest, ABatchWritesItsChangesOnceAtItsEnd) {
  testsupport::TempDir dir;
  fs::path file = dir.path() / "defaults.txt";
  phone::UserDefaults d(file);
  d.setString("kept", "before");
  {
    phone::UserDefaults::Batch outer(d);
    d.setString("a", "1");
    d.remove("kept");
    {
      phone::UserDefaults::Batch inner(d);
      d.setString("b", "2");
      // True here means that nothing failed, not that the file is up to date. The checks on onFile
      // below show it still has its old contents.
      EXPECT_TRUE(d.synchronize());  // held too: the outer batch writes
    }
    // Readable at once from the store, not on file yet.
    EXPECT_EQ(d.stringForKey("b").value_or(""), "2");
    // Opened after the inner batch has ended and while the outer one is open, so it catches an
    // inner batch that writes too soon.
    phone::UserDefaults onFile(file);
    EXPECT_FALSE(onFile.hasKey("a"));
    EXPECT_FALSE(onFile.hasKey("b"));
    EXPECT_EQ(onFile.stringForKey("kept").value_or(""), "before");
  }
  phone::UserDefaults after(file);
  EXPECT_EQ(after.stringForKey("a").value_or(""), "1");
  EXPECT_EQ(after.stringForKey("b").value_or(""), "2");
  EXPECT_FALSE(after.hasKey("kept"));

  // A batch that changed nothing leaves the file as it is; one committed
  // early writes then, and its end writes nothing more.
  auto stamp = fs::last_write_time(file);
  { phone::UserDefaults::Batch idle(d); }
  // An equal modification time shows that the idle batch did not rewrite the file, even with
  // identical contents.
  EXPECT_EQ(fs::last_write_time(file), stamp);
  // Declared after d and so destroyed before it, which keeps the store alive until the batch has
  // ended.
  phone::UserDefaults::Batch early(d);
  d.setString("c", "3");
  EXPECT_TRUE(early.commit());
  EXPECT_EQ(phone::UserDefaults(file).stringForKey("c").value_or(""), "3");
  d.setString("d", "4");  // the batch is over: written through
  EXPECT_EQ(phone::UserDefaults(file).stringForKey("d").value_or(""), "4");
}

// A failed write must not lose the change: the value stays in memory, and a later synchronize
// writes everything still owed.
TEST(UserDefaultsTest, AWriteThatFailedIsMadeBySynchronizeLater) {
  testsupport::TempDir dir;
  // The folder of the file is a file: no write can succeed.
  fs::path blocker = dir.path() / "blocker";
  ASSERT_TRUE(phone::writeFileAtomically(blocker, "x", fs::perms::owner_read | fs::perms::owner_write));
  phone::UserDefaults d(blocker / "defaults.txt");
  d.setString("k", "v");
  {
    phone::UserDefaults::Batch batch(d);
    d.setString("j", "w");
    EXPECT_FALSE(batch.commit());
  }
  EXPECT_FALSE(d.synchronize());
  // Frees the name "blocker", so the next write can create a folder there. Nothing in the test
  // makes that folder itself.
  fs::remove(blocker);
  // One call must deliver both k, set outside a batch, and j, whose commit failed.
  EXPECT_TRUE(d.synchronize());
  phone::UserDefaults again(blocker / "defaults.txt");
  EXPECT_EQ(again.stringForKey("k").value_or(""), "v");
  EXPECT_EQ(again.stringForKey("j").value_or(""), "w");
  // Nothing changed since, but the file went: synchronize writes it again.
  fs::remove(blocker / "defaults.txt");
  EXPECT_TRUE(d.synchronize());
  EXPECT_TRUE(fs::exists(blocker / "defaults.txt"));
}

TEST(UserDefaultsTest, StandardFollowsTheDataFolder) {
  testsupport::TempDir a, b;
  phone::setDataFolder(a.path());
  phone::UserDefaults::standard().setString("k", "a");
  phone::setDataFolder(b.path());
  // Fails if standard() keeps answering from the store it opened for the first folder.
  EXPECT_FALSE(phone::UserDefaults::standard().hasKey("k"));
  phone::setDataFolder(a.path());
  EXPECT_EQ(phone::UserDefaults::standard().stringForKey("k").value_or(""), "a");
  // The data folder is shared by the whole process, so it must not go on pointing into this test's
  // temporary folders.
  phone::setDataFolder({});
  phone::UserDefaults::resetStandard();
}

TEST(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  testsupport::TempDir dir;
  // "sub" does not exist yet, so the first write also has to create the parent folder.
  fs::path f = dir.path() / "sub" / "f.txt";
  ASSERT_TRUE(phone::writeFileAtomically(f, "first", fs::perms::owner_read | fs::perms::owner_write));
  ASSERT_TRUE(phone::writeFileAtomically(f, "second", fs::perms::owner_read | fs::perms::owner_write));
  EXPECT_EQ(phone::readFile(f).value_or(""), "second");
  // Exactly one entry after two writes: a leftover temporary file would make it two.
  EXPECT_EQ(phone::listFolder(f.parent_path())->size(), 1u);
  EXPECT_FALSE(phone::listFolder(dir.path() / "missing").has_value());
  EXPECT_FALSE(phone::removeFile(dir.path() / "missing"));
  std::string error;
  EXPECT_FALSE(phone::copyFile(dir.path() / "missing", dir.path() / "to", &error));
  EXPECT_FALSE(error.empty());
}

TEST(FilesTest, CreateFolderMakesParentsWithTheGivenMode) {
  testsupport::TempDir dir;
  fs::path p = dir.path() / "a" / "b" / "logs";
  ASSERT_TRUE(phone::createFolder(p, fs::perms::owner_all));
  EXPECT_TRUE(fs::is_directory(p));
  EXPECT_EQ(fs::status(p).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(BundleTest, ResourcesByNameAndTypeNeverLeaveTheFolder) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "skins");
  phone::writeFileAtomically(dir.path() / "sys_parameter.xml", "<parameters/>", fs::perms::owner_all);
  phone::writeFileAtomically(dir.path() / "skins" / "a.png", "x", fs::perms::owner_all);
  auto& b = phone::Bundle::main();
  // A copy, since the main bundle is shared and its folder must be restored. The checks use
  // EXPECT, which does not leave the test on failure, so the restoring line still runs.
  fs::path old = b.resourcesFolder();
  b.setResourcesFolder(dir.path());
  EXPECT_TRUE(b.pathForResource("sys_parameter", "xml").has_value());
  // The file lies in a subfolder, which the caller names in the third argument.
  EXPECT_TRUE(b.pathForResource("a", "png", "skins").has_value());
  EXPECT_FALSE(b.pathForResource("missing", "xml").has_value());
  EXPECT_FALSE(b.pathForResource("../etc/passwd", "").has_value());
  EXPECT_FALSE(b.pathForResource("a", "png", "../skins").has_value());
  b.setResourcesFolder(old);
}

TEST(BundleTest, StringTablesAnswerTheKeyWhenTheyHaveNoText) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "zh-Hans.lproj");
  fs::create_directories(dir.path() / "en.lproj");
  // After C++ unescaping, the file itself still holds backslashes before the inner quotes and the
  // n. The table reader has to turn them into a quote and a newline.
  phone::writeFileAtomically(dir.path() / "zh-Hans.lproj" / "Localizable.strings",
                             "/* tips */\n\"systemTip\" = \"系统提示\";\n// x\n\"q\" = \"say \\\"hi\\\"\\n\";\n",
                             fs::perms::owner_all);
  phone::writeFileAtomically(dir.path() / "en.lproj" / "Localizable.strings", "\"systemTip\" = \"Notice\";",
                             fs::perms::owner_all);
  auto& b = phone::Bundle::main();
  fs::path old = b.resourcesFolder();
  b.setResourcesFolder(dir.path());
  b.setLocalization("zh-Hans");
  EXPECT_EQ(b.localizedString("systemTip", "", "Localizable"), "系统提示");
  EXPECT_EQ(b.localizedString("q", "", "Localizable"), "say \"hi\"\n");
  EXPECT_EQ(b.localizedString("noSuchKey", "", "Localizable"), "noSuchKey");
  b.setLocalization("en");
  // The same key must now give the other text, so a table loaded for the previous language may not
  // be reused.
  EXPECT_EQ(b.localizedString("systemTip", "", "Localizable"), "Notice");
  b.setLocalization("");
  b.setResourcesFolder(old);
}

TEST(DateTest, TextsRoundTripAndOnlyTheFullFormParses) {
  auto d = phone::parseDateTime("2013-05-01 23:59:07");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(phone::formatDate(*d), "2013-05-01 23:59:07");
  // Each text breaks one rule: no time, no seconds, a one-digit month, 30 February, hour 24, a
  // trailing or leading character, nothing at all, and letters in the right layout.
  for (const char* bad : {"2013-05-01", "2013-05-01 23:59", "2013-5-01 23:59:07", "2013-02-30 10:00:00",
                          "2013-05-01 24:00:00", "2013-05-01 23:59:07x", " 2013-05-01 23:59:07", "",
                          "abcd-ef-gh ij:kl:mn"})
    EXPECT_FALSE(phone::parseDateTime(bad).has_value()) << bad;
}

using testsupport::TimeZone;

TEST(DateTest, EveryFourDigitYearIsHeldAndComparedWithoutOverflow) {
  using namespace std::chrono;
  // The POSIX sign is reversed: "CST-8" is ahead of UTC. The expected values below subtract the
  // same 8 hours, so the two must change together.
  TimeZone tz("CST-8");  // a fixed eight hours east of UTC
  struct Case {
    const char* text;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"0001-01-01 00:00:00", 1, 1, 1, 0, 0, 0},        // the back offices' "no date"
      {"9999-12-31 23:59:59", 9999, 12, 31, 23, 59, 59},  // and "no deadline"
      {"1677-09-21 00:12:43", 1677, 9, 21, 0, 12, 43},    // just before a nanosecond clock begins
      {"2262-04-11 23:47:17", 2262, 4, 11, 23, 47, 17},   // just after it ends
      {"1970-01-01 07:59:59", 1970, 1, 1, 7, 59, 59},     // one second before 1970 in UTC
      {"1600-02-29 12:00:00", 1600, 2, 29, 12, 0, 0},     // a leap day of a century divisible by 400
      {"2026-12-19 08:00:00", 2026, 12, 19, 8, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto date = phone::parseDateTime(c.text);
    ASSERT_TRUE(date.has_value());
    // The hour may go negative and borrow from the day before: local 0001-01-01 00:00:00 becomes
    // 16:00 UTC on the previous day, and 1970-01-01 07:59:59 becomes -1 second.
    sys_seconds expected = sys_days{year{c.y} / c.mo / c.d} + hours{c.h - 8} + minutes{c.mi} + seconds{c.s};
    // floor rounds towards the past, so it is also right for times before 1970, where truncation
    // would round up.
    EXPECT_EQ(floor<seconds>(*date), expected);
    EXPECT_EQ(phone::formatDate(*date), c.text);
    EXPECT_EQ(phone::makeLocalDate(c.y, c.mo, c.d, c.h, c.mi, c.s), date);
  }
  auto first = *phone::parseDateTime("0001-01-01 00:00:00");
  auto last = *phone::parseDateTime("9999-12-31 23:59:59");
  auto today = *phone::parseDateTime("2026-12-19 08:00:00");
  EXPECT_LT(first, today);
  EXPECT_GT(last, today);
  // 3652059 days of 86400 seconds, less one second. In nanoseconds the span would be about 3.2e20,
  // far beyond the 9.2e18 a signed 64-bit count can hold.
  EXPECT_EQ(duration_cast<seconds>(last - first).count(), 315537897599LL);
  // duration_cast drops the remaining 15:59:59 and leaves whole days.
  EXPECT_EQ(duration_cast<days>(last - today).count(), 2912090);
  EXPECT_EQ(phone::formatDate(first, "%Y"), "0001");
  // Not dates: days past the month's end, leap days of years that have none.
  for (const char* bad : {"1900-02-29 00:00:00", "2100-02-29 00:00:00", "9999-12-32 00:00:00", "0001-13-01 00:00:00"})
    EXPECT_FALSE(phone::parseDateTime(bad).has_value()) << bad;
  // Milliseconds since 1970 (as archived values carry them) within the
  // four-digit years, and nothing beyond them.
  EXPECT_EQ(phone::dateFromMilliseconds(253402300799000LL), sys_days{year{9999} / 12 / 31} + 23h + 59min + 59s);
  EXPECT_EQ(phone::dateFromMilliseconds(-62135596800000LL), sys_days{year{1} / 1 / 1});
  EXPECT_FALSE(phone::dateFromMilliseconds(INT64_MAX).has_value());
  EXPECT_FALSE(phone::dateFromMilliseconds(INT64_MIN).has_value());
}

TEST(DateTest, NowCanBeFixedForTests) {
  auto fixed = *phone::makeLocalDate(2013, 5, 8, 0, 0, 1);
  phone::setNowForTesting(fixed);
  EXPECT_EQ(phone::formatDate(phone::now()), "2013-05-08 00:00:01");
  // An empty optional brings back the real clock, and the next line would fail if the fixed time
  // stayed.
  phone::setNowForTesting(std::nullopt);
  EXPECT_NE(phone::formatDate(phone::now()), "2013-05-08 00:00:01");
}

TEST(UuidTest, UpperCaseGroupsAndNeverTheSameTwice) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string u = phone::newUUID();
    // 32 hex digits and 4 hyphens. Groups of 8, 4, 4, 4 and 12 put the hyphens at 8, 13, 18 and
    // 23.
    ASSERT_EQ(u.size(), 36u);
    for (size_t k = 0; k < u.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) EXPECT_EQ(u[k], '-');
      else EXPECT_TRUE(isdigit(u[k]) || (u[k] >= 'A' && u[k] <= 'F')) << u;
    }
    seen.insert(u);
  }
  // The set drops duplicates, so a single repeat would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(DeviceTest, PlatformVersionIsEight) {
  EXPECT_EQ(phone::systemVersion(), "8.0");
  EXPECT_FALSE(phone::systemName().empty());
}

TEST(NetworkStatusTest, LoopbackIsReachableWithoutANetworkAndAnyAddressFollowsTheKind) {
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  EXPECT_FALSE(phone::reachabilityForAddress("0.0.0.0").reachable);
  // The override still says there is no network, so loopback has to be answered without regard to
  // it.
  auto lo = phone::reachabilityForAddress("127.0.0.1");
  EXPECT_TRUE(lo.reachable);
  EXPECT_TRUE(lo.isLocalAddress);
  phone::setNetworkKindOverride(phone::NetworkKind::Cellular);
  auto cell = phone::reachabilityForAddress("0.0.0.0");
  EXPECT_TRUE(cell.reachable);
  EXPECT_TRUE(cell.isWWAN);
  phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
  auto wifi = phone::reachabilityForAddress("10.1.2.3");
  EXPECT_TRUE(wifi.reachable);
  EXPECT_FALSE(wifi.isWWAN);
  // Asked while the override is WiFi, so the refusal can come only from the unreadable address.
  EXPECT_FALSE(phone::reachabilityForAddress("not an address").reachable);
  phone::setNetworkKindOverride(std::nullopt);
}

// Only its address matters: the test compares pointers and never lets an exception reach it.
void recordingHandler(const phone::Exception&) {}

TEST(CrashHookTest, HandlerGetAndSetAndTheCurrentExceptionIsDescribed) {
  auto before = phone::getUncaughtExceptionHandler();
  phone::setUncaughtExceptionHandler(recordingHandler);
  EXPECT_EQ(phone::getUncaughtExceptionHandler(), &recordingHandler);
  phone::setUncaughtExceptionHandler(before);
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    // Has to run inside the catch block, because the current exception exists only while it is
    // being handled.
    auto e = phone::describeCurrentException();
    // The readable type name is expected, not the mangled one that typeid gives with GCC and
    // Clang.
    EXPECT_EQ(e.name, "std::runtime_error");
    EXPECT_EQ(e.reason, "boom");
    EXPECT_FALSE(e.callStackSymbols.empty());
  }
}

// Writes to stderr because EXPECT_DEATH matches its pattern against what the dying process prints
// there.
void writeMarker(const phone::Exception& e) {
  fprintf(stderr, "handled:%s:%s\n", e.name.c_str(), e.reason.c_str());
}

// GoogleTest runs suites whose names end in DeathTest before the others. The hook and handler are
// installed only in the child process, so nothing needs restoring here.
TEST(CrashHookDeathTest, AnUncaughtExceptionReachesTheHandlerBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        phone::installCrashHook();
        phone::setUncaughtExceptionHandler(writeMarker);
        try {
          // Caught on the spot, since GoogleTest itself catches an exception that escapes the
          // statement and the process would not die from it. Calling terminate within the handler
          // keeps the exception current, so it can still be described.
          throw std::logic_error("left uncaught");
        } catch (...) {
          std::terminate();  // what the runtime does with an exception nobody catches
        }
      },
      "handled:std::logic_error:left uncaught");
}

}  // namespace
