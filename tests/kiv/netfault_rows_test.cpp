// What a network-fault list row shows of its task, as pure rules: the status
// icons in slot order (a time equal to now counts as passed), the collapsed
// height from the icons and the title's length, and the sub-row texts with
// the buttons that the task's state and the two rights allow.
#include <gtest/gtest.h>

#include "client/fault/NetfaultBillListVC.h"
#include "platform/foundation/date.h"
#include "support/kiv_fixture.h"

using kiv::NetfaultBillListModel;
using kiv::NetfaultBillListVC;

namespace {

class NetfaultRows : public testsupport::KivTest {
 protected:
  void SetUp() override {
    testsupport::KivTest::SetUp();
    phone::setNowForTesting(phone::makeLocalDate(2026, 12, 19, 8, 0, 0));
  }
  void TearDown() override {
    phone::setNowForTesting(std::nullopt);
    testsupport::KivTest::TearDown();
  }
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(NetfaultRows, IconsAndHeights) {
  struct Case {
    const char* what;
    std::optional<std::string> billStatus, warn, deadline, title;
    std::vector<std::string> icons;
    int height;
  } cases[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 80},
      {"hung up in lower case", "hangup", std::nullopt, std::nullopt, std::nullopt, {"sys_o2"}, 90},
      {"warning and deadline passed", "RUNNING", "2026-12-19 07:00:00", "2026-12-19 07:59:59", std::nullopt,
       {"sys_o4", "sys_o5"}, 90},
      {"all three", "HANGUP", "2026-12-01 00:00:00", "2026-12-02 00:00:00", "短标题", {"sys_o2", "sys_o4", "sys_o5"}, 100},
      {"a deadline of this very moment", std::nullopt, std::nullopt, "2026-12-19 08:00:00", std::nullopt, {"sys_o5"}, 90},
      {"one second ahead", std::nullopt, "2026-12-19 08:00:01", "2026-12-19 08:00:01", std::nullopt, {}, 80},
      {"unreadable times", std::nullopt, "2026-12-19", "yesterday", std::nullopt, {}, 80},
      {"an empty title is none", std::nullopt, std::nullopt, std::nullopt, "", {}, 80},
      {"24 characters", std::nullopt, std::nullopt, std::nullopt, repeat("告", 24), {}, 90},
      {"25 characters", std::nullopt, std::nullopt, std::nullopt, repeat("告", 25), {}, 110},
      {"25 characters and an icon", "HANGUP", std::nullopt, std::nullopt, repeat("a", 25), {"sys_o2"}, 120},
  };
  for (const auto& c : cases) {
    NetfaultBillListModel bill;
    bill.billStatus = c.billStatus;
    bill.billWarnTime = c.warn;
    bill.dealLineTime = c.deadline;
    bill.title = c.title;
    EXPECT_EQ(NetfaultBillListVC::iconsOf(bill), c.icons) << c.what;
    EXPECT_EQ(NetfaultBillListVC::rowHeightOf(bill), c.height) << c.what;
  }
}

TEST_F(NetfaultRows, WithoutEitherRightEveryStateOffersFeedbackOnly) {
  // Without a signed-in user the list holds neither right.
  NetfaultBillListVC list;
  ASSERT_EQ(list.rightType(), 0);
  NetfaultBillListModel bill;
  bill.complaintCausecomplaintcause = "设备告警";
  bill.bigSpecialty = "传输";
  bill.alarmStatus = "活动告警";
  for (std::optional<std::string> status : {std::optional<std::string>("ACCEPT"), std::optional<std::string>("REVERT"),
                                            std::optional<std::string>("HANGUP"), std::optional<std::string>()}) {
    bill.taskStatus = status;
    auto rows = list.subBillItemData(bill);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "故障类型：设备告警");
    EXPECT_EQ(rows[2], "子专业：");  // a missing field: the caption alone
    EXPECT_EQ(rows[4], "反馈button") << status.value_or("<none>");
  }
}

}  // namespace
