// How tall a customer-fault list row is and how many status icons it shows,
// from its record: the address length in characters (not bytes), the icons'
// tests (exact texts, times at or before now, counts of at least 1).
#include <gtest/gtest.h>

#include "client/fault/CusfaultBillListVC.h"
#include "platform/foundation/date.h"

using kiv::CusfaultBillListModel;
using kiv::CusfaultBillListVC;

// The rows add up from parts: 80 with no address text, 90 with up to 24 characters and 110 above
// that, and 10 more when an icon shows. So 24 characters with an icon give 90 + 10 = 100, and 30
// with an icon give 110 + 10 = 120. An empty address counts as no address: 80 + 10 = 90.
TEST(CusfaultRows, HeightsByAddressAndIcons) {
  // Each of these characters takes three bytes in UTF-8, so the text is 72 bytes long; a height
  // taken from the byte count would put it over the 24 limit. The row of 24 ASCII letters has to
  // come out at the same height.
  const std::string short24 = std::string("一二三四五六七八九十一二三四五六七八九十一二三四");  // 24 characters
  struct Case {
    const char* name;
    std::optional<std::string> address;
    bool icon;
    int height;
  } cases[] = {
      {"no address, no icon", std::nullopt, false, 80},
      {"empty address, an icon", std::string(""), true, 90},
      {"24 characters, no icon", short24, false, 90},
      {"24 characters, an icon", short24, true, 100},
      {"25 characters, no icon", short24 + "五", false, 110},
      {"30 characters, an icon", short24 + "五六七八九十", true, 120},
      {"24 ASCII characters", std::string(24, 'a'), false, 90},
  };
  for (const auto& c : cases) {
    CusfaultBillListModel bill;
    bill.faultAddress = c.address;
    // One icon is enough to add the icon height, and the spelling does not matter because this
    // text is compared without regard to case.
    if (c.icon) bill.subTaskStatus = "HangUp";
    EXPECT_EQ(CusfaultBillListVC::singleHeightFor(&bill), c.height) << c.name;
  }
  EXPECT_EQ(CusfaultBillListVC::singleHeightFor(nullptr), 0);  // the load-more row
}

TEST(CusfaultRows, WhichTestsGiveAnIcon) {
  // The clock is held here because the two time icons compare against now: a time equal to it
  // counts, one second later does not.
  phone::setNowForTesting(phone::parseDateTime("2026-12-19 08:00:00"));
  struct Case {
    const char* name;
    std::function<void(CusfaultBillListModel&)> set;
    int icons;
  } cases[] = {
      {"nothing", [](CusfaultBillListModel&) {}, 0},
      {"hung up in small letters", [](CusfaultBillListModel& b) { b.subTaskStatus = "hangup"; }, 1},
      {"warning time now", [](CusfaultBillListModel& b) { b.billWarnTime = "2026-12-19 08:00:00"; }, 1},
      {"deadline in a second", [](CusfaultBillListModel& b) { b.billDeallineTime = "2026-12-19 08:00:01"; }, 0},
      {"deadline of another form", [](CusfaultBillListModel& b) { b.billDeallineTime = "2026-12-19 07:00"; }, 0},
      {"two reminders", [](CusfaultBillListModel& b) { b.hurryNum = "2"; }, 1},
      {"no reminder", [](CusfaultBillListModel& b) { b.hurryNum = "0"; }, 0},
      {"repeated three times", [](CusfaultBillListModel& b) { b.repeatFaultNum = "3"; }, 1},
      {"new install Y", [](CusfaultBillListModel& b) { b.isNewInstall = "Y"; }, 1},
      {"new install 是", [](CusfaultBillListModel& b) { b.isNewInstall = "是"; }, 1},
      {"new install y", [](CusfaultBillListModel& b) { b.isNewInstall = "y"; }, 0},
      {"everything",
       [](CusfaultBillListModel& b) {
         b.subTaskStatus = "HANGUP";
         // Both times lie in the past and each adds its own icon, so they make two of the six.
         b.billWarnTime = b.billDeallineTime = "2026-12-01 00:00:00";
         b.hurryNum = "1";
         b.repeatFaultNum = "1";
         b.isNewInstall = "Y";
       },
       6},
  };
  for (const auto& c : cases) {
    CusfaultBillListModel bill;
    c.set(bill);
    EXPECT_EQ(CusfaultBillListVC::iconCount(bill), c.icons) << c.name;
  }
  // Gives the clock back to real time, so that the fixed date does not reach tests that run later
  // in the same process.
  phone::setNowForTesting(std::nullopt);
}
