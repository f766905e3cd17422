// The network-fault task list against the test back office, for the fixture
// user zhangwei: what each row shows (icons, deadline text, title, left
// image, buttons), paging, and the row actions: accept, close-out and
// feedback, with what the back office records; a user without the rights.
#include <gtest/gtest.h>

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuModel.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultBillListCell.h"
#include "client/fault/NetfaultBillListVC.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/fault/NetfaultRevertVC.h"
#include "platform/foundation/date.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "screens/netfault_support.h"

namespace {

// Opens the list as the signed-in user and works it through taps. Rows are reached by index,
// opened to get at their buttons, and checked against both the list's own records and the back
// office's log. The two can be made to differ: upsertTasks changes the back office only, and the
// list keeps its loaded records until it fetches again.
class NetfaultList : public netfaultsupport::NetfaultScreenTest {
 protected:
  void SetUp() override {
    NetfaultScreenTest::SetUp();
    // The rows' times are read against a fixed present.
    phone::setNowForTesting(phone::makeLocalDate(2026, 12, 19, 8, 0, 0));
  }
  void TearDown() override {
    // The fixed present is process-wide test state; clearing it gives later tests the real clock
    // back.
    phone::setNowForTesting(std::nullopt);
    NetfaultScreenTest::TearDown();
  }
  // The list as the home grid opens it: made by the menu's name, titled by it.
  std::shared_ptr<kiv::NetfaultBillListVC> openList() {
    auto entry = kiv::MenuBO().getMenu("IDM_PDA_IPHONE_ZUR40_NETBILL", kiv::Global::user()->userId);
    EXPECT_TRUE(entry);
    // A missing menu entry has already failed the expectation above; the fallback name merely lets
    // the function go on without dereferencing null.
    auto screen = kiv::createScreen(entry ? entry->linkUri.value_or("") : "NetfaultBillListVC",
                                    kiv::ScreenInput(entry));
    auto list = std::dynamic_pointer_cast<kiv::NetfaultBillListVC>(screen);
    EXPECT_TRUE(list);
    // Callers assert on the result, since an EXPECT here does not stop them.
    if (!list) return nullptr;
    list->setTitle(entry ? entry->menuName.value_or("") : "");
    ui->show(std::make_shared<kiv::CommonNC>(list));
    waitForPage(*list);
    return list;
  }
  // Returns quickly when no page is pending, so it has to be called after the action that starts a
  // fetch. The short wait afterwards moves the virtual clock on for what the reply set going on
  // screen.
  void waitForPage(kiv::NetfaultBillListVC& list) {
    EXPECT_TRUE(waitFor([&] { return !list.isPagePending(); }));
    ui->wait(0.2);
  }
  // Scrolls first so the row is on screen when its cell is asked for. The pointer belongs to the
  // table: ask again after a reload or after opening a row. Null if there is no cell or it is of
  // another type.
  kiv::NetfaultBillListCell* rowCell(kiv::NetfaultBillListVC& list, int row) {
    auto* table = list.baseTableView().get();
    table->scrollToRow({0, row}, phone::TableViewScrollPosition::Top, false);
    ui->settle();
    return dynamic_cast<kiv::NetfaultBillListCell*>(table->cellForRow({0, row}));
  }
  static std::vector<std::string> iconNames(kiv::NetfaultBillListCell& cell) {
    std::vector<std::string> out;
    for (const auto& v : cell.imgView()->subviews())
      if (auto* image = dynamic_cast<phone::ImageView*>(v.get()))
        out.push_back(image->currentImage() ? image->currentImage()->name() : "<none>");
    return out;
  }
  // The buttons of an opened row's last sub-row.
  std::vector<phone::Button*> rowButtons(kiv::NetfaultBillListCell& cell) {
    std::vector<phone::Button*> out;
    // Sub-rows 0 to 3 hold the four facts, 4 the buttons.
    auto* sub = cell.subTable()->cellForRow({0, 4});
    if (!sub) return out;
    // Tag 2 marks the box around the buttons; the fact rows carry their label under tag 1.
    if (auto* box = sub->contentView()->viewWithTag(2))
      for (const auto& v : box->subviews())
        if (auto* b = dynamic_cast<phone::Button*>(v.get())) out.push_back(b);
    return out;
  }
  static std::vector<std::string> titles(const std::vector<phone::Button*>& buttons) {
    std::vector<std::string> out;
    for (auto* b : buttons) out.push_back(b->currentTitle());
    return out;
  }
  // Selects the row only while it is closed, so calling this for an open row leaves it open. The
  // cell is fetched a second time because opening may have given the row another one.
  kiv::NetfaultBillListCell* openRow(kiv::NetfaultBillListVC& list, int row) {
    auto* cell = rowCell(list, row);
    if (!cell) return nullptr;
    if (!cell->isExpanded()) {
      ui->selectRow(*list.baseTableView(), {0, row});
      ui->settle();
    }
    return rowCell(list, row);
  }
  phone::Button* button(kiv::NetfaultBillListCell& cell, const std::string& title) {
    for (auto* b : rowButtons(cell))
      if (b->currentTitle() == title) return b;
    return nullptr;
  }
};

TEST_F(NetfaultList, EachRowShowsItsOwnStateAndButtons) {
  auto list = openList();
  ASSERT_TRUE(list);
  // 1 stands for a right the user has; the user without rights gets 0 for both.
  EXPECT_EQ(list->rightType(), 1);
  EXPECT_EQ(list->rightType2(), 1);
  EXPECT_EQ(ui->navigationTitle(), "网络故障");
  ASSERT_EQ(list->loadedCount(), 5);
  EXPECT_EQ(list->totalCount(), 5);
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 5);  // no load-more row
  auto first = requestsOf(kiv::NetfaultBillListVC::kListCode)[0]["request"]["service"];
  EXPECT_EQ(first["begin"].string, "0");
  EXPECT_EQ(first["length"].string, "15");
  EXPECT_EQ(first["loginName"].string, "zhangwei");
  snapshot("netfault_list");

  // Expected values in list order. Icons push the title from y 50 down to 75; a two-line title is
  // 50 high instead of 25. A row is 90 high if it lacks either icons or title, 100 with icons and
  // one line, 120 with icons and two lines. For hidden titles the zeros are fillers that are not
  // compared.
  struct Case {
    const char* sn;
    std::vector<std::string> icons;
    double height;
    std::string leftImage;
    bool titleShown;
    double titleY, titleHeight;
    std::vector<std::string> buttons;
    // Counted from the fixed present, 2026-12-19 08:00. A deadline of 2026-12-01 10:10 is 17 days,
    // 21 hours and 50 minutes past; one of 2036-12-31 18:00 leaves 3665 days and 10 hours.
    std::string deadline;
  } cases[] = {
      {"WL-2026-1219-001", {"sys_o4"}, 100, "sys_icback", true, 75, 25, {"接单", "反馈"}, "剩余：3665天10小时0分"},
      {"WL-2026-1219-002", {"sys_o4", "sys_o5"}, 120, "icrecive", true, 75, 50, {"回单", "反馈"}, "已超时：17天21小时50分"},
      {"WL-2026-1219-003", {"sys_o2"}, 90, "sys_icback", false, 0, 0, {"反馈"}, "剩余：3665天1小时0分"},
      {"WL-2026-1219-004", {}, 90, "sys_icback", true, 50, 25, {"接单", "反馈"}, "剩余：3665天1小时0分"},
      // "revert" in lower case: not the accepted image, but the close-out button.
      {"WL-2026-1219-005", {}, 90, "sys_icback", true, 50, 25, {"回单", "反馈"}, "剩余：3665天1小时0分"},
  };
  for (int row = 0; row < 5; ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(c.sn);
    auto* cell = rowCell(*list, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->mainSnLabel()->text(), c.sn);
    EXPECT_EQ(iconNames(*cell), c.icons);
    // Icons are 33 wide and set 35 apart, so the second begins at x 35, leaving a gap of 2.
    for (size_t i = 0; i < cell->imgView()->subviews().size(); ++i)
      EXPECT_EQ(cell->imgView()->subviews()[i]->frame(), (phone::Rect{35.0 * i, 0, 33, 16}));
    // The list answers this height to the table while the cell lays itself out from singleHeight.
    // They have to match, because the sub-table begins exactly where the closed part ends.
    EXPECT_EQ(*list->heightForRow(*list->baseTableView(), {0, row}), c.height);
    EXPECT_EQ(cell->singleHeight(), c.height);
    EXPECT_EQ(cell->subTable()->frame().y(), c.height);
    EXPECT_EQ(cell->bottomLine()->frame().y(), c.height + 1);
    EXPECT_EQ(cell->expandBtn()->currentImage()->name(), c.leftImage);
    // The button carries its row number in the tag, so the number has to change with the row the
    // cell is showing.
    EXPECT_EQ(cell->expandBtn()->tag(), row);
    EXPECT_EQ(cell->titleLable()->isHidden(), !c.titleShown);
    if (c.titleShown) EXPECT_EQ(cell->titleLable()->frame(), (phone::Rect{40, c.titleY, 250, c.titleHeight}));
    EXPECT_EQ(cell->dealLineTimeLabel()->text(), c.deadline);
    // The last sub-row entry holds the word button whatever the state, since feedback is offered
    // on all five tasks.
    EXPECT_EQ(list->subBillItemData(*list->billAt(row)).back().find("button") != std::string::npos, true);
  }
  // Opened rows: the four facts and the buttons.
  auto* opened = openRow(*list, 0);
  ASSERT_TRUE(opened && opened->isExpanded());
  // The closed height of 100, five sub-rows of 28 and 1 more: 241.
  EXPECT_EQ(*list->heightForRow(*list->baseTableView(), {0, 0}), 100 + 28 * 5 + 1);
  auto text = [&](int sub) {
    auto* cell = opened->subTable()->cellForRow({0, sub});
    auto* label = cell ? dynamic_cast<phone::Label*>(cell->contentView()->viewWithTag(1)) : nullptr;
    return label ? label->text() : std::string("<none>");
  };
  EXPECT_EQ(text(0), "故障类型：设备告警");
  EXPECT_EQ(text(1), "主专业：传输");
  EXPECT_EQ(text(2), "子专业：NET_TRANS");
  EXPECT_EQ(text(3), "告警状态：活动告警");
  EXPECT_EQ(titles(rowButtons(*opened)), cases[0].buttons);
  for (int row = 1; row < 5; ++row) {
    auto* cell = openRow(*list, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(titles(rowButtons(*cell)), cases[row].buttons) << cases[row].sn;
  }
  rowCell(*list, 0);
  snapshot("netfault_list_opened");
}

// Feeds one cell three bills through mainTableSetItem. The order matters: each bill has fewer
// icons than the one before, and the hidden title has to come back for the third, so anything left
// over shows up.
TEST_F(NetfaultList, AReusedRowKeepsNothingOfTheBillItShowedBefore) {
  auto list = openList();
  ASSERT_TRUE(list);
  // Made by hand, so the reuse is certain and does not depend on which cells the table recycles.
  auto cell = std::make_shared<kiv::NetfaultBillListCell>();
  auto& table = *list->baseTableView();
  list->mainTableSetItem(table, cell, {0, 1});  // two icons, a long title
  EXPECT_EQ(iconNames(*cell).size(), 2u);
  list->mainTableSetItem(table, cell, {0, 2});  // hung up, no title
  EXPECT_EQ(iconNames(*cell), (std::vector<std::string>{"sys_o2"}));
  EXPECT_TRUE(cell->titleLable()->isHidden());
  EXPECT_EQ(cell->singleHeight(), 90);
  list->mainTableSetItem(table, cell, {0, 3});  // no icon, a short title
  EXPECT_TRUE(iconNames(*cell).empty());
  EXPECT_FALSE(cell->titleLable()->isHidden());
  EXPECT_EQ(cell->titleLable()->frame().y(), 50);
  // The cell's frame is 1 higher than singleHeight: 90 + 1.
  EXPECT_EQ(cell->frame().height(), 91);
}

TEST_F(NetfaultList, AcceptThenCloseOutFromARowAndTheListReloads) {
  auto list = openList();
  ASSERT_TRUE(list);
  auto* cell = openRow(*list, 0);
  ASSERT_TRUE(cell);
  auto* accept = button(*cell, "接单");
  ASSERT_TRUE(accept);
  ASSERT_TRUE(ui->tap(*accept));
  // Read straight after the tap, before the loop is pumped for the reply; a missing overlay
  // compares as an empty text.
  EXPECT_EQ(list->messageView() ? list->messageView()->labelText() : "", "系统处理中...");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "接单成功！");
  // The tapped button is renamed in place and the loaded record changes with it, without a new
  // fetch of the list.
  EXPECT_EQ(accept->currentTitle(), "回单");
  EXPECT_EQ(list->billAt(0)->taskStatus, "REVERT");
  EXPECT_EQ(list->serviceType(), 2);
  snapshot("netfault_list_accepted");
  ui->pressAlertButton("确定");
  // Drawn again, the row follows its new state.
  list->baseTableView()->reloadData();
  // Fetched again, because the reload may have replaced the cell and its buttons. From here on
  // accept is reassigned to the redrawn 回单 button.
  cell = openRow(*list, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->expandBtn()->currentImage()->name(), "icrecive");
  EXPECT_EQ(titles(rowButtons(*cell)), (std::vector<std::string>{"回单", "反馈"}));
  accept = button(*cell, "回单");
  ASSERT_TRUE(accept);
  auto done = actions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["action"].string, "accept");
  EXPECT_EQ(done[0]["params"]["taskSn"].string, "NFT-001");
  EXPECT_EQ(done[0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(done[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(done[0]["params"]["loginName"].string, "zhangwei");

  // The renamed button closes the task out.
  ASSERT_TRUE(ui->tap(*accept));
  // The form comes up only once the cause query has been answered, hence the wait instead of a
  // plain settle.
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::NetfaultRevertVC>() != nullptr; }));
  auto* form = ui->visible<kiv::NetfaultRevertVC>();
  // Compares pointers: the form works on the list's own record, not on a copy.
  EXPECT_EQ(form->billModel(), list->billAt(0));
  auto causes = requestsOf(kiv::NetfaultRevertVC::kCauseCode)[0]["request"]["service"];
  // The causes are asked for by the task's own specialty, the one shown as 子专业 in the opened row.
  EXPECT_EQ(causes["specialtyId"].string, "NET_TRANS");
  EXPECT_EQ(causes["codeType"].string, "FAULTCAUSE");
  EXPECT_EQ(causes["operateWay"].string, "PDA");
  ui->tap(*ui->find<phone::TextView>());
  ui->type("板卡更换完毕");
  ui->selectRow(*form->tableView0(), {1, 0});
  ui->pressAlertButton("确定");
  // The close-out makes the form leave and the list fetch again, so the test first waits for the
  // list to be on top, then for its page.
  ASSERT_TRUE(waitFor([&] { return ui->visibleController() == list.get(); }));
  waitForPage(*list);
  // Back on the list, page 1 again: the closed task is gone.
  EXPECT_EQ(list->loadedCount(), 4);
  EXPECT_EQ(list->billAt(0)->taskSn, "NFT-002");
  EXPECT_EQ(taskStatus("NFT-001"), "FINISH");
  snapshot("netfault_list_after_close_out");
}

TEST_F(NetfaultList, FeedbackDetailAndARefusedAccept) {
  auto list = openList();
  ASSERT_TRUE(list);
  auto* cell = openRow(*list, 2);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui->tap(*button(*cell, "反馈")));
  ui->settle();
  auto* feedback = ui->visible<kiv::NetFeedbackVC>();
  ASSERT_TRUE(feedback);
  // The feedback form is handed the taskSn of the row whose button was tapped, here index 2.
  EXPECT_EQ(feedback->taskSn(), "NFT-003");
  ui->tapBackButton();
  waitForPage(*list);

  // The detail button of a row opens its detail, handed the same record.
  cell = rowCell(*list, 1);
  ASSERT_TRUE(ui->tap(*cell->detailBtn()));
  ui->settle();
  auto* detail = ui->visible<kiv::NetfaultDetailVC>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->listbBill(), list->billAt(1));
  ui->tapBackButton();
  waitForPage(*list);

  // The task was taken meanwhile: the accept is refused.
  upsertTasks(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219004", "taskStatus": "REVERT"}]})");
  // The list has not fetched since the change, so row 3 still offers 接单 for a task that is already
  // in REVERT.
  cell = openRow(*list, 3);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui->tap(*button(*cell, "接单")));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "接单失败！");
  // A refused accept leaves the loaded record as it was.
  EXPECT_EQ(list->billAt(3)->taskStatus, "ACCEPT");
  EXPECT_FALSE(list->messageView() && list->messageView()->isShown());
  ui->pressAlertButton("确定");

  // The cause query fails on the way: one box says so, the overlay goes; no form.
  upsertTasks(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219002", "taskStatus": "REVERT"}]})");
  auto* reverting = openRow(*list, 1);
  ASSERT_TRUE(reverting);
  // Makes just one cause query fail; the later one in this test is answered normally.
  server->control(R"({"code": "codeExtensionWSBO.findCauses_iphone", "mode": "fault", "times": 1})");
  ASSERT_TRUE(ui->tap(*button(*reverting, "回单")));
  // Both parts are needed: the count shows the query went out, and the missing message view shows
  // its reply was dealt with.
  ASSERT_TRUE(waitFor([&] { return requestsOf(kiv::NetfaultRevertVC::kCauseCode).size() == 1 && !list->messageView(); }));
  EXPECT_EQ(ui->visibleController(), list.get());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(alertMessage(), "加载失败！");
  // One failure, one box: a second message from another handler would be counted here.
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  ui->pressAlertButton("确定");

  // Its specialty has no causes: no form.
  upsertTasks(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219004", "taskStatus": "ACCEPT"}]})");
  cell = openRow(*list, 3);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui->tap(*button(*cell, "接单")));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  ui->pressAlertButton("确定");
  // The cell is not fetched again: the accept renamed its button in place, so 回单 is found in the
  // same row.
  ASSERT_TRUE(ui->tap(*button(*cell, "回单")));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  // An answer with an empty cause list has its own message, different from the 加载失败！ of a failed
  // query.
  EXPECT_EQ(alertMessage(), "未查到到修复原因，请联系综调管理员！");
  snapshot("netfault_list_no_causes");
  ui->pressAlertButton("确定");
  EXPECT_EQ(ui->visibleController(), list.get());
}

TEST_F(NetfaultList, PagesOfFifteenWithALoadMoreRow) {
  // 35 new tasks and the 5 of the fixture make 40, which come as pages of 15, 15 and 10.
  std::string upsert = R"({"module": "netfault", "upsert": [)";
  for (int i = 0; i < 35; ++i)
    upsert += std::string(i ? "," : "") + R"({"taskId": "NTP)" + std::to_string(i) + R"(", "taskSn": "P)" +
              std::to_string(i) + R"(", "billSn": "WL-P-)" + std::to_string(i) +
              R"(", "title": "巡检发现告警", "taskStatus": "ACCEPT", "dealLoginName": "zhangwei"})";
  upsertTasks(upsert + "]}");
  auto list = openList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->totalCount(), 40);
  EXPECT_EQ(list->loadedCount(), 15);
  // Fifteen tasks and the load-more row, which sits at index 15 with its own height of 50.
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 16);
  EXPECT_EQ(*list->heightForRow(*list->baseTableView(), {0, 15}), 50);
  for (int page = 2; page <= 3; ++page) {
    // The load-more row follows the last loaded task, so its index equals loadedCount: 15 for page
    // 2, 30 for page 3.
    list->baseTableView()->scrollToRow({0, list->loadedCount()}, phone::TableViewScrollPosition::Bottom, false);
    ui->settle();
    if (page == 2) snapshot("netfault_list_load_more");
    auto* more = ui->findButton(kiv::Global::lang("loadMore"));
    ASSERT_TRUE(more) << ui->dump();
    ASSERT_TRUE(ui->tap(*more));
    waitForPage(*list);
  }
  auto sent = requestsOf(kiv::NetfaultBillListVC::kListCode);
  ASSERT_EQ(sent.size(), 3u);
  // begin is the number of tasks already loaded, (page - 1) * 15.
  EXPECT_EQ(sent[1]["request"]["service"]["begin"].string, "15");
  EXPECT_EQ(sent[2]["request"]["service"]["begin"].string, "30");
  EXPECT_EQ(list->currentPage(), 3);
  EXPECT_EQ(list->loadedCount(), 40);
  // With 40 of 40 loaded the extra row is gone.
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 40);
}

TEST_F(NetfaultList, AUserWithoutTheRightsSeesFeedbackOnlyAndAnEmptyListIsSaid) {
  signIn("lina", "Ln#field2026");
  // Made after the second sign-in and read before it is shown: the rights are settled without any
  // reply from the back office.
  auto list = std::make_shared<kiv::NetfaultBillListVC>();
  EXPECT_EQ(list->rightType(), 0);
  EXPECT_EQ(list->rightType2(), 0);
  ui->show(std::make_shared<kiv::CommonNC>(list));
  waitForPage(*list);
  EXPECT_EQ(alertMessage(), "没有工单数据!");
  EXPECT_EQ(list->loadedCount(), 0);
  snapshot("netfault_list_empty");
  ui->pressAlertButton("确定");

  // One task to accept and one to close out, both dealt with by this user, so a missing button
  // comes from the missing right and not from the status.
  upsertTasks(R"({"module": "netfault", "upsert": [
      {"taskId": "NTL1", "taskSn": "L1", "billSn": "WL-L-1", "taskStatus": "ACCEPT", "dealLoginName": "lina"},
      {"taskId": "NTL2", "taskSn": "L2", "billSn": "WL-L-2", "taskStatus": "REVERT", "dealLoginName": "lina"}]})");
  list->showSearchButtonPressed(nullptr);  // the search bar comes and goes
  list->showSearchButtonPressed(nullptr);
  auto* refresh = list->rightControl();
  ASSERT_TRUE(refresh);
  // Segment 1 is the refresh: with it selected and the control passed as sender, the handler
  // fetches the list again, while the nullptr calls above only toggle the search bar.
  refresh->setSelectedSegmentIndex(1);
  list->showSearchButtonPressed(refresh);
  waitForPage(*list);
  ASSERT_EQ(list->loadedCount(), 2);
  for (int row = 0; row < 2; ++row) {
    auto* cell = openRow(*list, row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(titles(rowButtons(*cell)), (std::vector<std::string>{"反馈"}));
  }
}

}  // namespace

namespace {

// Opened rows mark their button entry with the word button. Here two facts contain that word next
// to real button titles, so code that picked buttons by searching the text would draw extra ones.
TEST_F(NetfaultList, TextsOfAReplyStayTextAndMakeNoButtons) {
  // A hung-up task whose fields read like the list's own button row.
  upsertTasks(R"({"module": "netfault", "upsert": [
      {"taskId": "NTB1", "taskSn": "B1", "billSn": "WL-B-1", "title": "告警", "taskStatus": "HANGUP",
       "dealLoginName": "zhangwei", "complaintcause": "button接单button", "alarmStatus": "回单button",
       "dealLineTime": "2030-12-31 10:00:00"}]})");
  auto list = openList();
  ASSERT_TRUE(list);
  // Found by taskSn, as the task's place in the list is not given; -1 stops the test at the
  // assertion.
  int row = -1;
  for (int i = 0; i < list->loadedCount(); ++i)
    if (list->billAt(i)->taskSn == "B1") row = i;
  ASSERT_GE(row, 0);
  auto* cell = openRow(*list, row);
  ASSERT_TRUE(cell);
  std::vector<std::string> all;
  // Searches the whole sub-table, not just the last sub-row as rowButtons does, so a button drawn
  // inside a fact row would be caught as well.
  for (auto* v : ui->findAll([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; },
                             cell->subTable()))
    all.push_back(static_cast<phone::Button*>(v)->currentTitle());
  EXPECT_EQ(all, (std::vector<std::string>{"反馈"}));
  // The facts have to appear word for word, with nothing cut out of them.
  EXPECT_TRUE(ui->isShown("故障类型：button接单button"));
  EXPECT_TRUE(ui->isShown("告警状态：回单button"));
  snapshot("netfault_list_reply_texts_as_text");
}

}  // namespace
