// The network-fault task detail against the test back office: its two pages,
// the menu the task's state and the user's rights allow, the accept and the
// close-out started from it (which leads back past the detail), and its
// failures.
#include <gtest/gtest.h>

#include "KivSDK/core/BaseVC.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/fault/NetfaultRevertVC.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_field.h"
#include "screens/netfault_support.h"

using netfaultsupport::RevertProbeVC;

namespace {

// Runs the detail screen on top of a probe controller that stands for the list, against the test
// back office. A test makes a list row with row(), hands it to open(), and then works through the
// menu with menuTitles() followed by choose(), in that order, because choose() needs the menu
// already open. The row is shared with the screen, so a status changed by an accepted task is
// visible in the test's own pointer. Results are read from the screen, from its data sources and
// from the actions and requests the back office recorded.
std::shared_ptr<kiv::NetfaultBillListModel> row(const std::string& taskSn, std::optional<std::string> status,
                                                const std::string& specialty = "NET_TRANS") {
  auto t = std::make_shared<kiv::NetfaultBillListModel>();
  t->taskSn = taskSn;
  t->taskStatus = std::move(status);
  t->specialty = specialty;
  return t;
}

class NetfaultDetail : public netfaultsupport::NetfaultScreenTest {
 protected:
  void SetUp() override {
    NetfaultScreenTest::SetUp();
    // The probe is the root of the navigation stack and the controller each detail is pushed from,
    // so "back at the list" can be tested as the probe being visible.
    probe = std::make_shared<RevertProbeVC>();
    probe->setTitle("网络故障");
    ui->show(std::make_shared<kiv::CommonNC>(probe));
  }
  std::shared_ptr<kiv::NetfaultDetailVC> open(std::shared_ptr<kiv::NetfaultBillListModel> task) {
    auto detail = kiv::BaseVC::initWithData<kiv::NetfaultDetailVC>(kiv::ScreenInput(task));
    detail->pushViewControllerFromSuperVC(*probe, false);
    ui->settle();
    // Returns only once the loading overlay has been hidden, so callers can read the pages at
    // once. It is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(waitFor([&] { return detail->overlay() && !detail->overlay()->isShown(); }));
    return detail;
  }
  std::vector<std::string> menuTitles(kiv::NetfaultDetailVC& detail) {
    // The tap leaves the menu open for a following choose(). Without a menu bar the result is an
    // empty list, so a missing menu shows up in the caller's comparison.
    ui->tap(*detail.rightButton());
    ui->settle();
    std::vector<std::string> out;
    if (detail.menuBar())
      for (const auto& item : detail.menuBar()->items()) out.push_back(item->title());
    return out;
  }
  void choose(kiv::NetfaultDetailVC& detail, const std::string& title) {
    // Fails early when the menu is not open, as the items could not be tapped then. The ASSERT and
    // FAIL here end only this helper, so the caller goes on to its own checks.
    ASSERT_TRUE(detail.menuBar() && detail.menuBar()->isShown());
    for (const auto& item : detail.menuBar()->items())
      if (item->title() == title) {
        ASSERT_TRUE(ui->tap(*item->containView())) << title;
        ui->settle();
        return;
      }
    FAIL() << "no menu item " << title;
  }
  std::vector<std::string> captions(phone::TableView& table) {
    std::vector<std::string> out;
    for (int s = 0; s < table.numberOfSections(); ++s)
      for (int r = 0; r < table.numberOfRows(s); ++r) {
        // The cells are asked of the data source and not of the table, so rows outside the visible
        // area are covered too. Tag 1 is the caption label; the value sits under tag 2.
        auto cell = table.dataSource()->cellForRow(table, {s, r});
        out.push_back(dynamic_cast<phone::Label*>(cell->contentView()->viewWithTag(1))->text());
      }
    return out;
  }
  std::shared_ptr<RevertProbeVC> probe;
};

TEST_F(NetfaultDetail, AcceptThenCloseOutFromTheDetailLeadsBackToTheList) {
  // The pointer is kept because the checks after the accept read the new status from this very
  // row.
  auto task = row("NFT-001", "ACCEPT");
  auto detail = open(task);
  EXPECT_EQ(ui->navigationTitle(), "工单详情");
  ASSERT_TRUE(detail->detailBill());
  EXPECT_EQ(detail->detailBill()->billSn, "WL-2026-1219-001");
  auto names = detail->detailRowNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "billSn");
  EXPECT_EQ(names.back(), "subBillStatus");  // subTaskStatus is empty in the back office
  // These two fields belong to the record but must not show up as rows.
  EXPECT_EQ(std::count(names.begin(), names.end(), "specialty"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "taskId"), 0);
  EXPECT_EQ(captions(*detail->tableView0()).front(), "工单编号");
  snapshot("netfault_detail_fields");

  ASSERT_TRUE(detail->tabs());
  ASSERT_TRUE(ui->tap(*detail->tabs()->buttons()[1]));
  ui->settle();
  // One recorded step makes five captions on the second page, in the order compared below.
  ASSERT_EQ(detail->actionListArray().size(), 1u);
  EXPECT_EQ(captions(*detail->tableView1()),
            (std::vector<std::string>{"序号：", "处理动作：", "操作人/部门：", "操作时间：", "操作描述："}));
  snapshot("netfault_detail_steps");

  EXPECT_EQ(menuTitles(*detail), (std::vector<std::string>{"反馈", "接单"}));
  snapshot("netfault_detail_menu");
  choose(*detail, "接单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "已接单！");
  snapshot("netfault_detail_accepted");
  ui->pressAlertButton("确定");
  EXPECT_EQ(task->taskStatus, "REVERT");  // the list's row, shared
  EXPECT_EQ(taskStatus("NFT-001"), "REVERT");

  // The menu is opened afresh and now follows the changed status: the accept entry has given way
  // to the close-out entry, while feedback stays.
  EXPECT_EQ(menuTitles(*detail), (std::vector<std::string>{"反馈", "回单"}));
  choose(*detail, "回单");
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::NetfaultRevertVC>() != nullptr; }));
  auto* form = ui->visible<kiv::NetfaultRevertVC>();
  EXPECT_EQ(form->reasonRow()->options(), (std::vector<std::string>{"板卡故障", "光缆中断"}));
  // The form works on the same row object as the detail and the list, not on a copy.
  EXPECT_EQ(form->billModel(), task);
  // The text view is tapped first so that it has the focus when the typing starts.
  ui->tap(*ui->find<phone::TextView>());
  ui->type("更换板卡，业务恢复");
  ui->selectRow(*form->tableView0(), {1, 0});
  ui->pressAlertButton("确定");
  // A successful close-out removes both the form and the detail: the stack shrinks to the probe
  // alone, which is what the size of 1 confirms.
  ASSERT_TRUE(waitFor([&] { return ui->visibleController() == probe.get(); }));
  EXPECT_EQ(detail->successFlag(), 1);
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  snapshot("netfault_detail_back_to_list");

  // The order matters here: the accept has to be recorded before the close-out, and nothing else
  // may have been sent.
  auto done = actions();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0]["action"].string, "accept");
  EXPECT_EQ(done[0]["params"]["taskSn"].string, "NFT-001");
  EXPECT_EQ(done[1]["action"].string, "close");
  EXPECT_EQ(done[1]["params"]["faultCause"].string, "NC_BOARD_2");
  EXPECT_EQ(taskStatus("NFT-001"), "FINISH");
}

// Feedback is offered in every state tested; an accept or a close-out entry comes on top only for
// its own state. Lower-case "accept" and "hangup" give the same menu as the upper-case forms, and
// a row without a status is treated like one with nothing further to do.
TEST_F(NetfaultDetail, TheMenuFollowsTheTaskStateAndTheRights) {
  struct Case {
    std::optional<std::string> status;
    std::vector<std::string> codes;
  } cases[] = {
      {"ACCEPT", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK", "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIVE"}},
      {"accept", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK", "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIVE"}},
      {"REVERT", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK", "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIPT"}},
      {"HANGUP", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK"}},
      {"hangup", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK"}},
      {std::nullopt, {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK"}},
      {"FINISH", {"IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK"}},
  };
  for (const auto& c : cases) {
    // The controller is not pushed here; being given the row is enough for the codes to be worked
    // out.
    auto detail = std::make_shared<kiv::NetfaultDetailVC>();
    detail->initData(kiv::ScreenInput(row("NFT-003", c.status)));
    EXPECT_EQ(detail->getMenuItemCodes(), c.codes) << c.status.value_or("<none>");
  }
  // A hung-up task offers feedback, which opens the form for its task.
  auto detail = open(row("NFT-003", "HANGUP"));
  EXPECT_EQ(menuTitles(*detail), (std::vector<std::string>{"反馈"}));
  choose(*detail, "反馈");
  auto* form = ui->visible<kiv::NetFeedbackVC>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->taskSn(), "NFT-003");
  // Choosing an entry also closes the menu.
  EXPECT_FALSE(detail->menuBar()->isShown());
}

TEST_F(NetfaultDetail, RowsGrowWithTheirValuesAndStepsAreNumbered) {
  // Has to come before open(), since the page shows what the query returned. It fills fields that
  // would otherwise be empty and left out, and makes faultInfo long enough to wrap.
  upsertTasks(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219001",
      "alarmEndTime": "2026-12-19 08:10:00", "subTaskStatus": "处理中",
      "faultInfo": "OLT-03 槽位 5 板卡离线，下挂 32 个 PON 口中断，影响城东片区约一千二百户宽带及 IPTV 业务，需现场更换板卡"}]})");
  auto detail = open(row("NFT-001", "ACCEPT"));
  EXPECT_EQ(menuTitles(*detail).size(), 2u);
  // Accepting the task adds a second step to its history, which the numbering checks at the end
  // depend on.
  choose(*detail, "接单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  ui->pressAlertButton("确定");
  ui->wait(2);
  // Reload page 0 (a new query) and read the rows.
  detail->initloadData(0);
  ASSERT_TRUE(waitFor([&] { return !detail->overlay()->isShown(); }));
  // Every field filled: sixteen rows, the five hidden ones left out.
  auto names = detail->detailRowNames();
  ASSERT_EQ(names.size(), 16u);
  // The record has 21 filled properties; taking off the 5 that are not shown leaves the 16 rows.
  EXPECT_EQ(detail->notNullProperties()->size(), 21u);
  EXPECT_EQ(names.front(), "billSn");
  EXPECT_EQ(names.back(), "subTaskStatus");
  EXPECT_EQ(detail->tableView0()->numberOfRows(0), 16);
  // The row is looked up by name, so the height check does not depend on where faultInfo stands in
  // the list.
  auto at = std::find(names.begin(), names.end(), "faultInfo");
  ASSERT_NE(at, names.end());
  phone::TableView& table = *detail->tableView0();
  double tall = *detail->heightForRow(table, {0, int(at - names.begin())});
  double oneLine = *detail->heightForRow(table, {0, 0});
  EXPECT_EQ(oneLine, 35);
  EXPECT_GT(tall, 35);
  auto cell = table.dataSource()->cellForRow(table, {0, int(at - names.begin())});
  auto* value = cell->contentView()->viewWithTag(2);
  EXPECT_EQ(value->frame().x(), 85);
  // The row is the value label plus 15: a label 80 high would give a row of 95. If the two were
  // computed differently, long text would be cut off or leave a gap.
  EXPECT_EQ(tall, value->frame().height() + 15);
  // The label starts at 85 and may take the table width less 130; in a table 320 wide that is 190,
  // so it ends at 275 at the latest.
  EXPECT_LE(value->frame().width(), table.bounds().width() - 130);
  snapshot("netfault_detail_tall_row");

  ASSERT_EQ(detail->actionListArray().size(), 2u);
  ASSERT_TRUE(ui->tap(*detail->tabs()->buttons()[1]));
  ui->settle();
  phone::TableView& steps = *detail->tableView1();
  ASSERT_EQ(steps.numberOfSections(), 2);
  // Each step is a section of its own and the numbers count from one, so section 1 shows "2".
  auto number = steps.dataSource()->cellForRow(steps, {1, 0});
  EXPECT_EQ(dynamic_cast<phone::Label*>(number->contentView()->viewWithTag(2))->text(), "2");
  auto action = steps.dataSource()->cellForRow(steps, {1, 1});
  EXPECT_EQ(dynamic_cast<phone::Label*>(action->contentView()->viewWithTag(2))->text(), "接单");
  auto who = steps.dataSource()->cellForRow(steps, {1, 2});
  // Person and department share one row, joined by a slash.
  EXPECT_EQ(dynamic_cast<phone::Label*>(who->contentView()->viewWithTag(2))->text(), "张伟/城东维护中心");
  snapshot("netfault_detail_two_steps");
}

TEST_F(NetfaultDetail, AnUnknownTaskShowsEmptyPagesAndAFailedQueryBuildsNone) {
  // An unknown task is a successful query without content: the bill object exists but has no rows,
  // and no message appears. The failed query further down leaves no bill and no table at all.
  auto unknown = open(row("NOPE", "ACCEPT"));
  ASSERT_TRUE(unknown->detailBill());
  EXPECT_TRUE(unknown->detailRowNames().empty());
  EXPECT_EQ(unknown->tableView0()->numberOfRows(0), 0);
  EXPECT_EQ(unknown->tableView1()->numberOfSections(), 0);
  EXPECT_FALSE(ui->alert());
  ui->tapBackButton();
  ui->settle();

  server->control(R"({"code": "monBillDealService.queryTasksn_iphone", "mode": "http_error", "status": 500, "times": 1})");
  // Pushed by hand instead of through open(), because here the message is awaited and not the end
  // of loading.
  auto detail = kiv::BaseVC::initWithData<kiv::NetfaultDetailVC>(kiv::ScreenInput(row("NFT-001", "ACCEPT")));
  detail->pushViewControllerFromSuperVC(*probe, false);
  // One box says the query failed; the overlay goes and the menu offers nothing.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), kiv::Global::lang("loadFailed"));
  EXPECT_EQ(ui->alert()->title(), "系统提示");
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  snapshot("netfault_detail_load_failed");
  ui->pressAlertButton("确定");
  // Leaves time for a second message or a lingering overlay to show itself before both are ruled
  // out.
  ui->wait(1.6);
  EXPECT_FALSE(ui->alert());
  EXPECT_FALSE(detail->overlay()->isShown());
  EXPECT_FALSE(detail->detailBill());
  EXPECT_FALSE(detail->tableView0());
  // No codes at all, even though the row's status is "ACCEPT", which offers two entries once a
  // query has succeeded.
  EXPECT_FALSE(detail->getMenuItemCodes());
}

TEST_F(NetfaultDetail, ACloseOutWithoutCausesOpensNoForm) {
  // The specialty is one for which the back office returns no causes; the status still allows the
  // close-out, so the menu offers it.
  auto detail = open(row("NFT-004", "REVERT", "NET_NONE"));
  EXPECT_EQ(menuTitles(*detail), (std::vector<std::string>{"反馈", "回单"}));
  choose(*detail, "回单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "没有查询到相应数据！");
  ui->pressAlertButton("确定");
  EXPECT_EQ(ui->visibleController(), detail.get());
  // The causes are asked for once, with the row's specialty as the key. With an empty answer the
  // user stays on the detail.
  auto sent = requestsOf(kiv::NetfaultRevertVC::kCauseCode);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["service"]["specialtyId"].string, "NET_NONE");
  EXPECT_EQ(sent[0]["request"]["service"]["propertyCode"].string, "WAP");
  EXPECT_EQ(sent[0]["request"]["service"]["value"].string, "Y");
}

}  // namespace
