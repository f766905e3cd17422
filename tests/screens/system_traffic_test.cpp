// The traffic totals: the timer's tick adds each direction's bytes to the
// day's row (64-bit counts), a tick whose write fails keeps its bytes for the
// next one, and the screen sums today and the month in kilobytes.
#include <gtest/gtest.h>

#include <chrono>

#include "KivSDK/system/SystemTrafficVC.h"
#include "KivSDK/system/TrafficBO.h"
#include "client/KivClientAppDelegate.h"
#include "platform/foundation/date.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Follows bytes from the global counters to the table and on to the screen. tick() adds to the
// counters and fires the timer's method, which hands them to the saver installed in SetUp; a
// successful write empties the counters. The date comes from a clock the tests set, so day and
// month limits can be crossed at will, and addRow() bypasses the counters where only the sums
// matter.
class Traffic : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    kiv::CommonServices::setTrafficSaver(&kiv::TrafficBO::saveTrafficOfTick);
    at(2026, 12, 19, 10, 0);
  }
  void TearDown() override {
    // The saver is a static hook that outlives the fixture, so it is taken out before the base
    // class tears down what it writes to.
    kiv::CommonServices::setTrafficSaver(nullptr);
    SettingsScreens::TearDown();
  }
  void at(int y, int mo, int d, int h, int mi) { phone::setNowForTesting(*phone::makeLocalDate(y, mo, d, h, mi, 0)); }
  // One tick of the application's traffic timer with these counts.
  void tick(long long up, long long down) {
    // Adds to whatever is still pending, which is how bytes from a failed tick get into the next
    // one.
    kiv::Global::addtoUpTraffic(up);
    kiv::Global::addtoDownTraffic(down);
    kiv::CommonServices services;
    services.timerFired();
    // Runs the work already queued on the main loop, so the table can be read as soon as tick()
    // returns.
    phone::RunLoop::main().drain();
  }
  std::map<std::string, std::string> totals(const std::string& type) {
    std::map<std::string, std::string> out;
    for (auto& r : rows("SELECT recordDate, total FROM KIV_CL_NETTRAFFIC WHERE type = ?", {type}))
      out[r["recordDate"]] = r["total"];
    return out;
  }
  void addRow(const std::string& day, const std::string& type, const std::string& total) {
    // Static, so record ids stay distinct over all calls in the process.
    static int n = 0;
    ASSERT_TRUE(sql("INSERT INTO KIV_CL_NETTRAFFIC (recordId, recordDate, total, type) VALUES (?, ?, ?, ?)",
                    {"r" + std::to_string(++n), day, total, type}));
  }
};

TEST_F(Traffic, TicksAddUpPerDayAndDirectionAndCountPastFourGigabytes) {
  tick(0, 500);
  // A direction that counted nothing gets no row, not a row with zero.
  EXPECT_TRUE(totals("0").empty());
  EXPECT_EQ(totals("1"), (std::map<std::string, std::string>{{"2026-12-19", "500"}}));
  tick(300, 200);
  EXPECT_EQ(totals("0"), (std::map<std::string, std::string>{{"2026-12-19", "300"}}));
  // 500 from the first tick plus 200 from the second, in the same row.
  EXPECT_EQ(totals("1"), (std::map<std::string, std::string>{{"2026-12-19", "700"}}));
  EXPECT_EQ(kiv::Global::upTrafficdata(), 0);
  EXPECT_EQ(kiv::Global::downTrafficdata(), 0);

  // The first tick after midnight starts a new row; the old one stays.
  at(2026, 12, 20, 0, 0);
  // One such count is already more than 32 bits hold (4,294,967,295), and the second tick makes
  // the stored total 10,000,000,000.
  tick(5'000'000'000LL, 0);
  tick(5'000'000'000LL, 0);
  EXPECT_EQ(totals("0"), (std::map<std::string, std::string>{{"2026-12-19", "300"}, {"2026-12-20", "10000000000"}}));
  auto all = kiv::TrafficBO().getAllData();
  ASSERT_TRUE(all);
  int64_t biggest = 0;
  // Takes the largest count, so the order of the rows does not matter. This reads the number
  // through TrafficBO, where the map above compared the stored text.
  for (auto& r : *all) biggest = std::max(biggest, r->count);
  EXPECT_EQ(biggest, 10'000'000'000LL);
}

TEST_F(Traffic, ATickWhoseWriteFailsKeepsItsBytesForTheNextTick) {
  // With the table renamed the write fails, while its layout is kept for the rename back.
  ASSERT_TRUE(sql("ALTER TABLE KIV_CL_NETTRAFFIC RENAME TO KIV_CL_NETTRAFFIC_AWAY"));
  tick(700, 900);
  EXPECT_EQ(kiv::Global::upTrafficdata(), 700);
  EXPECT_EQ(kiv::Global::downTrafficdata(), 900);
  ASSERT_TRUE(sql("ALTER TABLE KIV_CL_NETTRAFFIC_AWAY RENAME TO KIV_CL_NETTRAFFIC"));
  tick(1, 0);
  // 700 kept from the failed tick plus 1 new. The 900 the other way is written too, although this
  // tick added nothing to it.
  EXPECT_EQ(totals("0"), (std::map<std::string, std::string>{{"2026-12-19", "701"}}));
  EXPECT_EQ(totals("1"), (std::map<std::string, std::string>{{"2026-12-19", "900"}}));
  EXPECT_EQ(kiv::Global::upTrafficdata(), 0);
  EXPECT_EQ(kiv::Global::downTrafficdata(), 0);
}

TEST_F(Traffic, TheScreenShowsTodayAndTheMonthInKilobytes) {
  addRow("2026-12-19", "0", "2048");
  addRow("2026-12-03", "0", "3072");
  addRow("2026-11-30", "0", "999999");  // the month before counts nowhere
  addRow("2026-12-19", "1", "1023");
  addRow("2026-12-01", "1", "2049");
  addRow("2026-12-19", "2", "99999");  // another type counts nowhere
  auto* screen = push(std::make_shared<kiv::SystemTrafficVC>());
  ASSERT_EQ(screen->rows().size(), 2u);
  EXPECT_EQ(screen->rows()[0].caption, "上行");
  EXPECT_EQ(screen->rows()[0].today, "2K");
  // 2048 + 3072 = 5120 bytes, which is 5 K; November's row would have added far more.
  EXPECT_EQ(screen->rows()[0].month, "5K");
  EXPECT_EQ(screen->rows()[1].caption, "下行");
  // 1023 bytes are less than one kilobyte, and the rest is dropped, not rounded up.
  EXPECT_EQ(screen->rows()[1].today, "0K");
  // The bytes are summed before the division: 1023 + 2049 = 3072 gives 3, while dividing day by
  // day would give 0 + 2. The small k belongs to the expected text of this one cell.
  EXPECT_EQ(screen->rows()[1].month, "3k");
  EXPECT_TRUE(ui->isShown("本月"));
  snapshot("system_traffic");
}

TEST_F(Traffic, AnEmptyTableShowsZeroes) {
  auto* screen = push(std::make_shared<kiv::SystemTrafficVC>());
  ASSERT_EQ(screen->rows().size(), 2u);
  // Both rows exist without any records, and each sum falls back to zero instead of an empty text.
  EXPECT_EQ(screen->rows()[0].today + screen->rows()[0].month, "0K0K");
  EXPECT_EQ(screen->rows()[1].today + screen->rows()[1].month, "0K0k");
  snapshot("system_traffic_empty");
}

}  // namespace
