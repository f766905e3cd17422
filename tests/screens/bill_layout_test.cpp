// How the bill screens use the height of the 568-point screen: a detail's
// pages scroll their last rows above the slide-up bar's handle, and the
// forms, laid out at their base's starting size, reach down to the screen's
// foot with their last row in reach.
#include <gtest/gtest.h>

#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/CusfaultRevertVC.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/fault/NetfaultRevertVC.h"
#include "client/workorder/ChangeDispatchVC.h"
#include "cusfault_support.h"
#include "screens/netfault_support.h"

namespace {

// Without a target view the conversion goes to window points, the space in which coverTop and the
// 568-point screen foot are given.
phone::Rect onScreen(phone::View& v) { return v.convertRectTo(v.bounds(), nullptr); }

// Scrolls the table to its end with the finger and checks that its last row
// lies whole in what shows of the table above `coverTop` (window points).
void expectLastRowReachable(phone::UiDriver& ui, phone::TableView& table, double coverTop, const std::string& what) {
  // A failed ASSERT ends just this helper, so the calling test runs on after it.
  int sections = table.numberOfSections();
  ASSERT_GT(sections, 0) << what;
  // Empty sections at the end are skipped: with 3, 2 and 0 rows, last goes from 2 to 1 and the end
  // is section 1, row 1.
  int last = sections - 1;
  while (last > 0 && table.numberOfRows(last) == 0) --last;
  ASSERT_GT(table.numberOfRows(last), 0) << what;
  phone::IndexPath end{last, table.numberOfRows(last) - 1};
  // Ten drags of 400 points ask for up to 4000 points of travel, so a longer table would not reach
  // its end here.
  for (int i = 0; i < 10; ++i) ui.scrollBy(table, 0, 400);
  phone::Rect row = table.convertRectTo(table.rectForRow(end), nullptr);
  phone::Rect shown = onScreen(table);
  // Half a point is allowed for rounding; with the bar's top at 520 the row may end at 520.5.
  EXPECT_LE(row.maxY(), coverTop + 0.5) << what << ": the last row ends at " << row.maxY();
  EXPECT_GE(row.minY(), shown.minY()) << what;
  EXPECT_TRUE(table.cellForRow(end)) << what;
}

class CusfaultLayout : public cusfaulttest::CusfaultScreenTest {
 protected:
  // Opens the menu with the right button first, because the items are looked up in the menu bar
  // that this brings up. A missing title fails here but does not stop the calling test.
  void chooseMenu(kiv::CusfaultDetailVC& detail, const std::string& name) {
    ASSERT_TRUE(ui->tap(*detail.rightButton()));
    ASSERT_TRUE(detail.menuBar());
    for (const auto& item : detail.menuBar()->items())
      if (item->title() == name) {
        ASSERT_TRUE(ui->tap(*item->containView())) << name;
        return;
      }
    FAIL() << "no menu entry " << name;
  }
};

TEST_F(CusfaultLayout, TheDetailPagesScrollTheirLastRowsAboveTheBar) {
  auto* detail = openDetail("CT20261201002");
  ASSERT_TRUE(detail);
  auto* bar = detail->swipeBar();
  ASSERT_TRUE(bar);
  double barTop = onScreen(*bar).minY();
  EXPECT_EQ(barTop, 568 - 48);
  auto* table = detail->pageTable(0);
  ASSERT_TRUE(table);
  // The table reaches under the handle; its inset keeps the rows above it.
  EXPECT_GT(onScreen(*table).maxY(), barTop);
  expectLastRowReachable(*ui, *table, barTop, "bill page");
  snapshot("cusfault_detail_page_end_above_bar");
  // The steps page, opened by its tab.
  ASSERT_TRUE(ui->tap(*detail->tabs()->buttons()[2]));
  // Waiting for sections matters, as expectLastRowReachable fails on a table that has none yet.
  ASSERT_TRUE(waitFor([&] { return detail->pageTable(2) && detail->pageTable(2)->numberOfSections() > 0; }));
  expectLastRowReachable(*ui, *detail->pageTable(2), onScreen(*detail->swipeBar()).minY(), "steps page");
  snapshot("cusfault_detail_steps_end_above_bar");
}

TEST_F(CusfaultLayout, TheCloseOutAndTransferFormsFillTheScreen) {
  auto* detail = openDetail("CT20261201002");
  ASSERT_TRUE(detail);
  chooseMenu(*detail, "回单");
  // The form is looked up again once it is visible; until then the lookup gives null.
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::CusfaultRevertVC>() != nullptr; }));
  auto* form = ui->visible<kiv::CusfaultRevertVC>();
  auto* table = form->manager()->tableView();
  // Laid out at 416 and pushed: the form follows the view down to the foot.
  EXPECT_EQ(onScreen(*form->view()).maxY(), 568);
  EXPECT_EQ(onScreen(*table).maxY(), 568 - 5);
  expectLastRowReachable(*ui, *table, 568 - 5, "close-out form");
  // This is the first row of the last section, and it carries the name of the close-out action
  // chosen in the menu.
  EXPECT_EQ(table->cellForRow({table->numberOfSections() - 1, 0})->textLabel()->text(), "回单");
  snapshot("cusfault_revert_form_end");
  // Back to the detail, whose right button has to be in reach for the next menu choice.
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();

  chooseMenu(*detail, "转派");
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::ChangeDispatchVC>() != nullptr; }));
  auto* transfer = ui->visible<kiv::ChangeDispatchVC>();
  auto* tableView = ui->find<phone::TableView>(transfer->contentSuperView());
  ASSERT_TRUE(tableView);
  // Here the table stops 10 points short of the foot, at 558, where the close-out form leaves 5
  // and ends at 563.
  EXPECT_EQ(onScreen(*tableView).maxY(), 568 - 10);
  expectLastRowReachable(*ui, *tableView, 568 - 10, "transfer form");
  snapshot("cusfault_transfer_form_end");
}

class NetfaultLayout : public netfaultsupport::NetfaultScreenTest {
 protected:
  // The probe is the root of the navigation controller, so the tests can push a detail or a form
  // from it and return to it with the back button.
  void SetUp() override {
    NetfaultScreenTest::SetUp();
    probe = std::make_shared<netfaultsupport::RevertProbeVC>();
    probe->setTitle("网络故障");
    ui->show(std::make_shared<kiv::CommonNC>(probe));
  }
  std::shared_ptr<kiv::NetfaultBillListModel> task(const std::string& taskSn, const std::string& status) {
    auto t = std::make_shared<kiv::NetfaultBillListModel>();
    t->taskSn = taskSn;
    t->taskStatus = status;
    t->specialty = "NET_POWER";
    return t;
  }
  std::shared_ptr<netfaultsupport::RevertProbeVC> probe;
};

TEST_F(NetfaultLayout, TheDetailPagesScrollTheirLastRowsAboveTheBar) {
  upsertTasks(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219001",
      "alarmEndTime": "2026-12-19 08:10:00", "subTaskStatus": "处理中",
      "faultInfo": "OLT-03 槽位 5 板卡离线，下挂 32 个 PON 口中断，影响城东片区约一千二百户宽带及 IPTV 业务，需现场更换板卡"}]})");
  // The task is handed over before the push, so the detail knows its bill when its view loads.
  auto detail = kiv::BaseVC::initWithData<kiv::NetfaultDetailVC>(kiv::ScreenInput(task("NFT-001", "ACCEPT")));
  detail->pushViewControllerFromSuperVC(*probe, false);
  ui->settle();
  ASSERT_TRUE(waitFor([&] { return detail->tableView0() && detail->swipeBar(); }));
  ui->wait(2);
  double barTop = onScreen(*detail->swipeBar()).minY();
  EXPECT_EQ(barTop, 568 - 48);
  EXPECT_GT(onScreen(*detail->tableView0()).maxY(), barTop);
  expectLastRowReachable(*ui, *detail->tableView0(), barTop, "task page");
  snapshot("netfault_detail_page_end_above_bar");
  ASSERT_TRUE(ui->tap(*detail->tabs()->buttons()[1]));
  ui->settle();
  expectLastRowReachable(*ui, *detail->tableView1(), barTop, "steps page");
  snapshot("netfault_detail_steps_end_above_bar");
}

TEST_F(NetfaultLayout, TheCloseOutAndFeedbackFormsFillTheScreen) {
  auto form = std::make_shared<kiv::NetfaultRevertVC>();
  auto cause = std::make_shared<kiv::CodeExtModel>();
  cause->name = "市电停电";
  cause->code = "NC_MAINS";
  // Causes and task come first, then the content, then the push: the rows exist by the time the
  // table is measured.
  form->initRevertData({cause}, task("NFT-002", "REVERT"));
  form->initContentView(0);
  form->pushViewControllerFromSuperVC(*probe, false);
  ui->settle();
  auto* table = form->tableView0();
  // This table goes right down to 568, without the 10-point margin of the feedback form below.
  EXPECT_EQ(onScreen(*table).maxY(), 568);
  expectLastRowReachable(*ui, *table, 568, "close-out form");
  snapshot("netfault_revert_form_end");
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();

  auto feedback = std::make_shared<kiv::NetFeedbackVC>();
  feedback->setTaskSn("NFT-003");
  feedback->pushViewControllerFromSuperVC(*probe, false);
  ui->settle();
  ASSERT_TRUE(feedback->tableView0());
  EXPECT_EQ(onScreen(*feedback->tableView0()).maxY(), 568 - 10);
  expectLastRowReachable(*ui, *feedback->tableView0(), 568 - 10, "feedback form");
  snapshot("netfault_feedback_form_end");
}

}  // namespace
