// How a service-opening row is laid out from its record: the icons in order,
// the lines left out and where the rest stand, the sub-rows and the buttons
// a bill offers, the call button's icon by kind of work, and the requests'
// texts of the call.
#include <gtest/gtest.h>

#include "client/opening/OpenBillListVC.h"
#include "client/opening/OpenBillRequests.h"
#include "platform/foundation/date.h"

using kiv::OpenBillListVC;
using kiv::OpenListModel;

namespace {

// Seconds are fixed at 0 and the result is dereferenced unchecked, so the parts must form a real
// date.
phone::Date at(int y, int mo, int d, int h, int mi) { return *phone::makeLocalDate(y, mo, d, h, mi, 0); }

// The moment is handed to rowLayout as an argument, so these tests need no clock override. The
// icons keep one fixed order: suspended, warning passed, deadline passed, related, reminders.
TEST(OpeningRows, IconsComeInTheirOrderWhenTheirTestHolds) {
  const phone::Date now = at(2026, 12, 19, 9, 0);
  struct Case {
    const char* what;
    std::function<void(OpenListModel&)> set;
    std::vector<std::string> icons;
    std::optional<int> hasten;
  } cases[] = {
      {"nothing", [](OpenListModel&) {}, {}, std::nullopt},
      {"every icon",
       [](OpenListModel& r) {
         // The warning time equals now exactly and still gives its icon; one minute later, as in
         // the case of times still to come, it gives none. The lower-case "suspend" and "y" count
         // too, and the next case shows that billStatus alone is enough for the first icon.
         r.taskStatus = "suspend", r.billWarnTime = "2026-12-19 09:00", r.dealLineTime = "2026-12-18 10:00";
         r.isReleate = "y", r.hastenNum = "2";
       },
       {"sys_o2", "sys_o4", "sys_o5", "sys_o3", "sys_o0"},
       2},
      {"a suspended bill", [](OpenListModel& r) { r.billStatus = "Suspend"; }, {"sys_o2"}, std::nullopt},
      {"times still to come",
       [](OpenListModel& r) { r.billWarnTime = "2026-12-19 09:01", r.dealLineTime = "2030-01-01 00:00"; },
       {},
       std::nullopt},
      {"times in another form give no icon",
       [](OpenListModel& r) { r.billWarnTime = "2026-12-18 09:00:00", r.dealLineTime = "2026/12/18 09:00"; },
       {},
       std::nullopt},
      {"the farthest deadline is still to come, the earliest warning long past",
       [](OpenListModel& r) { r.billWarnTime = "0001-01-01 00:00", r.dealLineTime = "9999-12-31 23:59"; },
       {"sys_o4"},
       std::nullopt},
      {"three reminders alone", [](OpenListModel& r) { r.hastenNum = "3"; }, {"sys_o0"}, 3},
      {"no reminder", [](OpenListModel& r) { r.hastenNum = "0"; }, {}, std::nullopt},
      {"a reminder count that is no number", [](OpenListModel& r) { r.hastenNum = "x"; }, {}, std::nullopt},
      {"related only in Y", [](OpenListModel& r) { r.isReleate = "N"; }, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenListModel r;
    c.set(r);
    auto layout = OpenBillListVC::rowLayout(r, now);
    EXPECT_EQ(layout.icons, c.icons);
    EXPECT_EQ(layout.hastenCount, c.hasten);
  }
}

TEST(OpeningRows, LinesLeftOutMoveTheRestUp) {
  const phone::Date now = at(2026, 12, 19, 9, 0);
  const std::string longAddress = "杭州市西湖区文三路四百七十八号华星时代广场A座一千二百零三室";  // 30 characters
  struct Case {
    const char* what;
    std::string deadline, address, terminal, hasten;
    // Counts the 25-point lines the row does without, the icon line included; a two-line address
    // takes one off. With no icon, deadline or terminal but a long address that is 3 - 1 = 2, and
    // with everything present under a long address it is -1.
    int leftOut;
    std::optional<double> addressY, addressHeight, terminalY;
    // In these cases the strip follows the deadline line: with a deadline it sits at y 55 and is
    // 250 wide, without one it moves up to y 30 and widens to 300.
    phone::Rect strip;
  } cases[] = {
      {"every line, no icon", "2030-01-01 00:00", "文三路 1 号", "光猫", "", 1, 50, 25, 75, {40, 55, 250, 20}},
      {"every line and an icon", "2030-01-01 00:00", "文三路 1 号", "光猫", "1", 0, 75, 25, 100, {40, 55, 250, 20}},
      {"no deadline, no icon, a long address, no terminal", "", longAddress, "", "", 2, 25, 50, std::nullopt,
       {40, 30, 300, 20}},
      {"nothing but the number", "", "", "", "", 4, std::nullopt, std::nullopt, std::nullopt, {40, 30, 300, 20}},
      {"a long address under an icon", "2026-01-01 00:00", longAddress, "光猫", "", -1, 75, 50, 125,
       {40, 55, 250, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenListModel r;
    r.dealLineTime = c.deadline, r.instAddr = c.address, r.presentDevice = c.terminal, r.hastenNum = c.hasten;
    auto layout = OpenBillListVC::rowLayout(r, now);
    EXPECT_EQ(layout.leftOut, c.leftOut);
    EXPECT_EQ(layout.strip, c.strip);
    // A line that is left out has no rectangle, so it is turned into an empty optional before
    // comparing; reading y or height from it directly would dereference nothing.
    EXPECT_EQ(layout.address ? std::optional<double>(layout.address->y()) : std::nullopt, c.addressY);
    EXPECT_EQ(layout.address ? std::optional<double>(layout.address->height()) : std::nullopt, c.addressHeight);
    EXPECT_EQ(layout.terminal ? std::optional<double>(layout.terminal->y()) : std::nullopt, c.terminalY);
    // Both values come from the full row less the missing lines. With 4 left out the sub-table
    // starts at 24 and the row is 25 high; with -1 they grow to 149 and 150.
    EXPECT_EQ(layout.subTableY(), 124 - 25 * c.leftOut);
    EXPECT_EQ(layout.height(), 125 - 25 * c.leftOut);
  }
  // The address of 24 characters keeps one line.
  OpenListModel r;
  // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, yet 24 of
  // them, 72 bytes, still fit one line of 25, and the next one doubles the height to 50.
  for (int i = 0; i < 24; ++i) r.instAddr += "路";
  EXPECT_EQ(OpenBillListVC::rowLayout(r, now).address->height(), 25);
  r.instAddr += "路";
  EXPECT_EQ(OpenBillListVC::rowLayout(r, now).address->height(), 50);
}

// The full record gives nine text rows and then the buttons. The blank record further down keeps
// four text rows, so five of the nine disappear when their fields are empty, while the phone row
// stays with its caption alone.
TEST(OpeningRows, SubRowsAndTheButtonsABillOffers) {
  OpenListModel full;
  full.linkPhone = "13500008888", full.linkMan = "郑先生", full.billStatusName = "施工中";
  full.disFlowStatus = "C", full.disFlowStatusName = "外线施工", full.specialtyName = "光纤宽带";
  full.brandAccessType = "GPON", full.workTypeName = "移机", full.workActionName = "跨区移机";
  full.bookStartTime = "2026-12-19 14:00", full.bookEndTime = "2026-12-19 16:00", full.taskStatus = "accept";
  EXPECT_EQ(OpenBillListVC::subItemData(full),
            (std::vector<std::string>{"联系电话：13500008888", "联系人：郑先生", "工单状态：施工中", "所处环节：外线施工",
                                      "专业类型：光纤宽带", "PON类型：GPON", "工程性质/标志：移机/跨区移机",
                                      "预约开始时间：2026-12-19 14:00", "预约结束时间：2026-12-19 16:00",
                                      "接单button反馈button"}));
  // The buttons depend on the state without regard to case: ACCEPT offers accepting, REVERT offers
  // replying, and feedback is offered in each case here. A suspended billStatus takes the accept
  // button away even though taskStatus is ACCEPT.
  struct Case {
    std::string taskStatus, billStatus, buttons;
  } cases[] = {
      {"ACCEPT", "", "接单button反馈button"},     {"Revert", "", "回单button反馈button"},
      {"ACCEPT", "suspend", "反馈button"},        {"suspend", "", "反馈button"},
      {"", "", "反馈button"},                     {"other", "", "反馈button"},
  };
  for (const auto& c : cases) {
    OpenListModel r;
    r.taskStatus = c.taskStatus, r.billStatus = c.billStatus;
    auto rows = OpenBillListVC::subItemData(r);
    ASSERT_EQ(rows.size(), 5u) << "four text rows without the optional ones, then the buttons";
    EXPECT_EQ(rows.back(), c.buttons) << c.taskStatus << "/" << c.billStatus;
    EXPECT_EQ(rows[0], "联系电话：");
  }
}

// Codes are looked up as exact texts and not as numbers: "7" and "07" have different images, and "
// 7" with a blank is unknown. An unknown or empty code falls back to the add image, which "1" also
// uses.
TEST(OpeningRows, TheCallButtonShowsTheKindOfWork) {
  OpenBillListVC list;
  struct Case {
    std::string workType, image;
  } cases[] = {
      {"7", "openbill_list_move"},        {"07", "openbill_list_worktype07"}, {"1", "openbill_list_add"},
      {"2", "openbill_list_remove"},      {"7-WXSGC", "openbill_list_move"},  {"1259", "openbill_list_worktype1259"},
      {"99", "openbill_list_add"},        {"", "openbill_list_add"},          {" 7", "openbill_list_add"},
  };
  for (const auto& c : cases) EXPECT_EQ(list.imageForWorkType(c.workType), c.image) << c.workType;
  EXPECT_EQ(list.workType2Img().size(), 38u);
}

// The URL dials the first number, adds two commas, "5,", the customer's number and a closing "#".
// Digits, "+", "," and "#" pass isDialable, and so does the empty text; blanks, letters,
// semicolons and full-width digits are refused.
TEST(OpeningRows, TheTracedCallAndItsNumber) {
  EXPECT_EQ(kiv::openbill::callTraceText("95000", "13500008888"), "通过95000拨过电话13500008888");
  EXPECT_EQ(kiv::openbill::dialURL("95000", "13500008888"), "tel://95000,,5,13500008888#");
  for (std::string ok : {"13500008888", "+8613500008888", "95000,,1#", ""}) EXPECT_TRUE(kiv::openbill::isDialable(ok));
  for (std::string bad : {"135 0000", "1350000x", "135;rm", "１３５"}) EXPECT_FALSE(kiv::openbill::isDialable(bad));
}

}  // namespace
