// The back offices' "no deadline" (9999-12-31 23:59:59) and a deadline of the
// year 0001 on the customer-fault list: each is the moment it names, so the
// first leaves thousands of years and no overdue badge, the second is long past.
#include <gtest/gtest.h>

#include "cusfault_support.h"
#include "platform/foundation/date.h"
#include "platform/ui/image_view.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

class BillDates : public CusfaultScreenTest {
 protected:
  void TearDown() override {
    phone::setNowForTesting(std::nullopt);
    CusfaultScreenTest::TearDown();
  }
  std::vector<std::string> icons(int row) {
    std::vector<std::string> out;
    for (const auto& v : cell(row)->imgView()->subviews())
      if (auto* image = dynamic_cast<phone::ImageView*>(v.get())) out.push_back(image->image() ? image->image()->name() : "?");
    return out;
  }
};

TEST_F(BillDates, TheFarthestAndEarliestDeadlinesReadAsTheMomentsTheyName) {
  ASSERT_TRUE(testsupport::postControl(*server, "/control/bills", R"({"module": "cusfault", "upsert": [
      {"taskId": "CT20261201005", "billDeallineTime": "9999-12-31 23:59:59"},
      {"taskId": "CT20261201002", "billDeallineTime": "0001-01-01 00:00:00"}]})"));
  phone::setNowForTesting(phone::parseDateTime("2026-12-19 08:00:00"));
  showList();
  int far = rowOf("CT20261201005");  // hung up; its deadline was past before
  ASSERT_GE(far, 0);
  EXPECT_EQ(icons(far), (std::vector<std::string>{"sys_o2"})) << "no overdue badge";
  EXPECT_EQ(cell(far)->dealLineTimeLabel()->text(), "剩余：2912090天15小时59分");
  int early = rowOf("CT20261201002");
  ASSERT_GE(early, 0);
  EXPECT_EQ(icons(early), (std::vector<std::string>{"sys_o5"}));
  EXPECT_EQ(cell(early)->dealLineTimeLabel()->text(), "已超时：739968天8小时0分");
  list->baseTableView()->scrollToRow({0, 0}, phone::TableViewScrollPosition::Top, false);
  snapshot("bill_dates_far_and_early_deadlines");
}

}  // namespace
