// The broadband bill list against the test back office as zhangwei: the
// page query and its title, the rows with their status, badges and buttons,
// tabs that ask for the same page, the search panel and the sort, the row
// actions in the list's own pop-up form (an accept and a close-out recorded
// by the back office), the call with its confirmation and operation record,
// and the way from a row to the detail.
#include <gtest/gtest.h>

#include "KivSDK/core/ScreenRegistry.h"
#include "platform/foundation/bundle.h"
#include "client/broadband/BnetBillListVC.h"
#include "client/broadband/BnetDetailVC.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "screens/bnet_support.h"

namespace {

using kiv::BnetBillListVC;

// Drives the bill list on a simulated phone screen and checks each step twice: in the widgets, and
// in the requests or actions that the test back office received. A test that needs altered bills
// calls changeBills before open(), because open() loads the first page and returns once that page
// is in. Tests then find rows by bill number, reach a row's buttons by tag, and answer alerts
// before going on. Requests run asynchronously, so checks on their results follow a waitFor, while
// checks on purely local steps follow a settle.
class BnetList : public bnetsupport::BnetScreenTest {
 protected:
  // Builds the screen by its registered name, as the app's navigation would, and shows it inside a
  // navigation controller. The wait requires at least one loaded bill, so this helper suits only
  // users who have bills; NoBillsIsSaid sets up its own screen for that reason. It may be called
  // more than once in a test, and each call makes a new list and replaces nav.
  std::shared_ptr<BnetBillListVC> open() {
    auto list = std::dynamic_pointer_cast<BnetBillListVC>(kiv::createScreen("BnetBillListVC"));
    EXPECT_TRUE(list);
    nav = std::make_shared<kiv::CommonNC>(list);
    ui->show(nav);
    EXPECT_TRUE(waitFor([&] { return list->loadedCount() > 0 && !list->isPagePending(); }));
    ui->wait(1.6);
    return list;
  }
  // Gives null when the table has no cell for the row or when the cell is of another type, so
  // callers assert the pointer before they read from it.
  kiv::BnetCell* cellOf(BnetBillListVC& list, int row) {
    return dynamic_cast<kiv::BnetCell*>(list.baseTableView()->cellForRow({0, row}));
  }
  // Searches only the loaded bills, so a bill on a page not yet fetched gives -1, as does an
  // unknown number. The row depends on the current sort and page, so tests look it up again after
  // a reload instead of keeping an old index.
  int rowOf(BnetBillListVC& list, const std::string& mainSn) {
    for (int i = 0; i < list.loadedCount(); ++i)
      if (list.billAt(i)->mainSn == mainSn) return i;
    return -1;
  }
  // Opens or closes the row, brought into view whole.
  void toggle(BnetBillListVC& list, const std::string& mainSn) {
    // Selecting flips the row's state, so calls must be paired: a second call for the same bill
    // closes it. Scrolling the row to the top afterwards gives its sub-rows and the buttons
    // beneath them room on the screen, which a simulated tap needs.
    ui->selectRow(*list.baseTableView(), {0, rowOf(list, mainSn)});
    ui->settle();
    list.baseTableView()->scrollToRow({0, rowOf(list, mainSn)}, phone::TableViewScrollPosition::Top, false);
    ui->settle();
  }
  kiv::BnetCell* cellOfAnyRow(BnetBillListVC& list) { return cellOf(list, 0); }
  // Null means that the row doesn't offer the button. The tests rely on this for their checks that
  // an action is absent.
  phone::Button* buttonIn(kiv::BnetCell& cell, int tag) { return dynamic_cast<phone::Button*>(cell.viewWithTag(tag)); }
  // Held by the fixture so that the navigation controller, and the list inside it, outlive open().
  std::shared_ptr<kiv::CommonNC> nav;
};

TEST_F(BnetList, ThePageQueryTheTitleAndTheRows) {
  auto list = open();
  // lastService gives the parameters of the latest request for a service code, so this must be
  // read before anything triggers another page query.
  auto sent = lastService(BnetBillListVC::kListCode);
  EXPECT_EQ(sent["loginName"].string, "zhangwei");
  EXPECT_EQ(sent["PAGESIZE"].string, "15");
  EXPECT_EQ(sent["PAGE"].string, "1");
  EXPECT_EQ(sent["begin"].string, "0");
  EXPECT_EQ(sent["length"].string, "15");
  EXPECT_EQ(sent["orderCode"].string, "firstrecepttime");
  EXPECT_EQ(sent["billSn"].string, "");
  EXPECT_EQ(lastService(BnetBillListVC::kCountCode)["USERID"].string, "U1001");
  EXPECT_EQ(list->loadedCount(), 6);
  EXPECT_EQ(list->totalCount(), 6);
  // The pending counts of the same bills: five ordinary ones and one hung up.
  // They come with a request of their own, which may answer after the page.
  waitFor([&] { return ui->navigationTitle() == "普通工单-(5)"; }, 10);
  // A wait that runs out above isn't a failure in itself; this comparison fails instead and prints
  // the title that was found. The title's 5 differs from the total of 6 because the hung-up bill
  // isn't counted among the ordinary ones.
  EXPECT_EQ(ui->navigationTitle(), "普通工单-(5)");
  EXPECT_EQ(list->tabList("comm").size(), 6u);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(list->view()));

  // Accept state: status image, accept and feedback buttons, the accept call icon.
  auto* waiting = cellOf(*list, rowOf(*list, "BN20261201006"));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->mainSnLabel()->text(), "BN20261201006");
  EXPECT_EQ(waiting->specialtyNameLabel()->text(), "宽带/互联网专线");
  EXPECT_EQ(waiting->dealLineTimeLabel()->text(), "已超时：0天1小时5分");
  EXPECT_TRUE(buttonIn(*waiting, BnetBillListVC::kAcceptTag));
  EXPECT_TRUE(buttonIn(*waiting, BnetBillListVC::kRemarkTag));
  EXPECT_FALSE(buttonIn(*waiting, BnetBillListVC::kRevertTag));
  auto* call = buttonIn(*waiting, BnetBillListVC::kCallTag);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->currentImage()->name(), "ic_bill_receive");

  // Close-out state with two hang-ups, an alarm (in lower case), three repeats
  // and an urging flag without urgings.
  auto* closing = cellOf(*list, rowOf(*list, "BN20261201005"));
  ASSERT_TRUE(closing);
  EXPECT_TRUE(buttonIn(*closing, BnetBillListVC::kRevertTag));
  EXPECT_FALSE(buttonIn(*closing, BnetBillListVC::kAcceptTag));
  // Flattens the badge strip to pairs of x position and text, in subview order, with "image"
  // standing for whatever isn't a label. The slots are 35 points apart: the count (2) at 35,
  // images at 70 and 105, and the count (3) at 140. A badge without a count has no label, so only
  // two labels appear. The order of the pairs matters too, since the vectors are compared element
  // by element.
  std::vector<std::pair<double, std::string>> strip;
  for (auto& v : closing->imgView()->subviews()) {
    if (auto* l = dynamic_cast<phone::Label*>(v.get())) strip.emplace_back(l->frame().x(), l->text());
    else strip.emplace_back(v->frame().x(), "image");
  }
  EXPECT_EQ(strip, (std::vector<std::pair<double, std::string>>{
                       {0, "image"}, {0, "image"}, {35, "(2)"}, {70, "image"}, {105, "image"}, {140, "(3)"}}));

  // Hung up: only feedback.
  auto* hung = cellOf(*list, rowOf(*list, "BN20261201003"));
  ASSERT_TRUE(hung);
  EXPECT_TRUE(buttonIn(*hung, BnetBillListVC::kRemarkTag));
  EXPECT_FALSE(buttonIn(*hung, BnetBillListVC::kAcceptTag));
  EXPECT_EQ(buttonIn(*hung, BnetBillListVC::kCallTag)->currentImage()->name(), "ic_bill_hangup");
  snapshot("bnet_list_first_page");

  // A row opens on a tap: its four sub-rows and its buttons.
  int row = rowOf(*list, "BN20261201005");
  ui->selectRow(*list->baseTableView(), {0, row});
  ui->settle();
  // The height is asked of the list itself, so this checks that the selection changed the row's
  // state and not merely what is drawn.
  EXPECT_EQ(*list->heightForRow(*list->baseTableView(), {0, row}), BnetBillListVC::kExpandedHeight);
  EXPECT_TRUE(ui->findLabel("钱经理"));
  EXPECT_TRUE(ui->findLabel("057188006600"));
  snapshot("bnet_list_row_open");
}

TEST_F(BnetList, TabsAskForTheSamePageAndRetitle) {
  // Two more bills are hung up before the list opens. With BN20261201003, which is hung up
  // already, that makes the 3 in the title below.
  ASSERT_TRUE(changeBills(R"({"module": "bnet", "upsert": [{"mainSn": "BN20261201005",
      "pendType": "IDB_SVR_BUSNAVIGATE_HANGUP"}, {"mainSn": "BN20261201006", "pendType": "IDB_SVR_BUSNAVIGATE_HANGUP"}]})"));
  auto list = open();
  auto first = lastService(BnetBillListVC::kListCode);
  list->tabBar()->tapItem(list->tabBar()->items()[2].get());
  // The model is part of the condition because the first tab's page is already loaded and would
  // otherwise satisfy the wait at once.
  EXPECT_TRUE(waitFor([&] { return list->model() == "hangup" && list->loadedCount() > 0 && !list->isPagePending(); }));
  ui->wait(1.6);
  auto second = lastService(BnetBillListVC::kListCode);
  // Equal sizes together with equal values for every key of the first query show that switching
  // the tab adds no field and changes none. The choice of tab therefore shows in the title and the
  // model, not in the request.
  EXPECT_EQ(first.object.size(), second.object.size());
  for (const auto& [key, value] : first.object) EXPECT_EQ(second[key].string, value.string) << key;
  EXPECT_EQ(ui->navigationTitle(), "挂起工单-(3)");  // the hung-up bill and the two changed
  EXPECT_EQ(list->tabList("hangup").size(), 6u);
  snapshot("bnet_list_hangup_tab");
  list->tabBar()->tapItem(list->tabBar()->items()[1].get());
  // This wait doesn't ask for loaded bills, because the count expected for this tab is 0.
  EXPECT_TRUE(waitFor([&] { return list->model() == "bloc" && !list->isPagePending(); }));
  ui->wait(1.6);
  EXPECT_EQ(ui->navigationTitle(), "集团工单-(0)");
}

TEST_F(BnetList, SearchWithThePanelAndTheSort) {
  auto list = open();
  list->showSearchButtonPressed(nullptr);
  ui->settle();
  ASSERT_TRUE(list->billSearchBar());
  EXPECT_EQ(list->billSearchBar()->placeholder(), kiv::Global::lang("bnet_clogCode"));
  // With the panel closed the bar's text is the circuit code and nothing else narrows.
  list->billSearchBar()->setText("CIR-0571-0002");
  // Runs the search directly with the bar's text instead of going through the keyboard. The checks
  // below show where the text goes: into clogCode, while billSn and SUBNAME stay empty in the
  // query.
  list->doSearch(list->billSearchBar()->text());
  EXPECT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() > 0; }));
  ui->wait(1.6);
  EXPECT_EQ(list->clogCode(), "CIR-0571-0002");
  EXPECT_EQ(lastService(BnetBillListVC::kListCode)["billSn"].string, "");
  EXPECT_EQ(lastService(BnetBillListVC::kListCode)["SUBNAME"].string, "");

  list->showSearchButtonPressed(nullptr);
  ui->settle();
  // Opens the panel with the further criteria. From here on a search also takes the panel's fields
  // and its sort choice into account.
  list->searchMoreView();
  ui->settle();
  ASSERT_TRUE(list->searchPanel());
  auto* sort = dynamic_cast<phone::DropDownList*>(list->searchPanel()->viewWithTag(BnetBillListVC::kSortBox));
  ASSERT_TRUE(sort);
  EXPECT_EQ(sort->entries(), (std::vector<std::string>{"按申告时间", "按催修次数", "按挂起次数"}));
  EXPECT_EQ(sort->displayedText(), "按申告时间");
  ui->typeInto(*dynamic_cast<phone::TextField*>(list->searchPanel()->viewWithTag(BnetBillListVC::kSubNameField)),
               "物流");
  snapshot("bnet_list_search_panel");
  // The index counts from zero, so 2 is the third entry, "按挂起次数", and gives the order code
  // hangupnum. The code changes on selection, before any search is sent.
  sort->selectIndex(2);
  EXPECT_EQ(list->orderCode(), "hangupnum");
  list->doSearch(list->billSearchBar()->text());
  EXPECT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() > 0; }));
  ui->wait(1.6);
  // The search also closes the panel, yet its values must have reached the query, as the next
  // checks show.
  EXPECT_FALSE(list->searchPanel());
  auto sent = lastService(BnetBillListVC::kListCode);
  EXPECT_EQ(sent["orderCode"].string, "hangupnum");
  EXPECT_EQ(sent["SUBNAME"].string, "物流");
  EXPECT_EQ(list->loadedCount(), 2);
  EXPECT_EQ(list->billAt(0)->mainSn, "BN20261201002");  // one hang-up before none
  snapshot("bnet_list_searched");
}

TEST_F(BnetList, MoreBillsThanAPageGiveALoadMoreRowForThePageAfter) {
  std::string upsert;
  // Adds 14 bills, for i from 10 to 23, which with the 6 existing ones makes 20. Starting at 10
  // keeps i at two digits, so it fits both the bill number and the minute: i = 10 gives
  // BN20261201010 received at 12:10:00. It also keeps the new numbers clear of the existing ones,
  // since an upsert with a known number would change that bill instead of adding one.
  for (int i = 10; i < 24; ++i)
    upsert += std::string(upsert.empty() ? "" : ",") + R"({"mainSn": "BN202612010)" + std::to_string(i) +
              R"(", "billState": "DEALING", "userId": "U1001", "firstrecepttime": "2026-12-18 12:)" +
              std::to_string(i) + R"(:00"})";
  ASSERT_TRUE(changeBills(R"({"module": "bnet", "upsert": [)" + upsert + "]}"));
  auto list = open();
  EXPECT_EQ(list->totalCount(), 20);
  EXPECT_EQ(list->loadedCount(), 15);
  auto* table = list->baseTableView().get();
  // One row more than the 15 loaded bills: the last, at index 15, is the load-more row and has no
  // bill behind it. Code that maps rows to bills must leave it out.
  ASSERT_EQ(list->mainTableNumberOfItemsInSection(*table, 0), 16);
  EXPECT_TRUE(list->isLoadMoreRow({0, 15}));
  // The load-more row has nothing to open. The cell of row 0 only fills the parameter; the index
  // path is what selects the row being asked about.
  EXPECT_EQ(list->mainTableNumberOfSubItemsforItem(*table, *cellOfAnyRow(*list), {0, 15}), 0);
  table->scrollToRow({0, 15}, phone::TableViewScrollPosition::Bottom, false);
  ui->settle();
  snapshot("bnet_list_load_more");
  auto* more = ui->findButton(kiv::Global::lang("loadMore"));
  ASSERT_TRUE(more);
  ui->tap(*more);
  EXPECT_TRUE(waitFor([&] { return list->loadedCount() == 20 && !list->isPagePending(); }));
  ui->wait(1.6);
  auto sent = lastService(BnetBillListVC::kListCode);
  // Only PAGE moves on; begin stays 0 and length 15 on the second page as well. The page brings
  // the remaining 5 bills, and 15 + 5 = 20.
  EXPECT_EQ(sent["PAGE"].string, "2");
  EXPECT_EQ(sent["begin"].string, "0");
  EXPECT_EQ(sent["length"].string, "15");
  // With all 20 bills loaded the extra row is gone, so the row count equals the bill count again.
  EXPECT_EQ(list->mainTableNumberOfItemsInSection(*table, 0), 20);
}

TEST_F(BnetList, NoBillsIsSaid) {
  // Hands all six of the signed-in user's bills to another user, which leaves the list empty
  // without deleting a record.
  ASSERT_TRUE(changeBills(R"({"module": "bnet", "upsert": [
      {"mainSn": "BN20261201001", "userId": "U9"}, {"mainSn": "BN20261201002", "userId": "U9"},
      {"mainSn": "BN20261201003", "userId": "U9"}, {"mainSn": "BN20261201005", "userId": "U9"},
      {"mainSn": "BN20261201006", "userId": "U9"}, {"mainSn": "BN20261201007", "userId": "U9"}]})"));
  auto list = std::dynamic_pointer_cast<BnetBillListVC>(kiv::createScreen("BnetBillListVC"));
  ui->show(std::make_shared<kiv::CommonNC>(list));
  // The alert is the sign that the empty answer has arrived. Waiting for loaded bills, as open()
  // does, would run into its time limit here.
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "没有工单数据!");
  EXPECT_EQ(list->mainTableNumberOfItemsInSection(*list->baseTableView(), 0), 0);
  snapshot("bnet_list_no_bills");
  dismissAlert();
}

TEST_F(BnetList, AcceptAndCloseOutFromTheRowsAreRecordedAndTheListStays) {
  auto list = open();
  // The buttons show below the sub-rows of an opened row.
  toggle(*list, "BN20261201006");
  auto* waiting = cellOf(*list, rowOf(*list, "BN20261201006"));
  // Accepting needs no form: the tap sends the request, and the next thing to appear is the
  // result.
  ui->tap(*buttonIn(*waiting, BnetBillListVC::kAcceptTag));
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  EXPECT_EQ(lastService("iphone_bnetBill_accept")["MAINSN"].string, "BN20261201006");
  snapshot("bnet_list_accepted");
  dismissAlert();
  // Gives the screen time to move away or reload after the alert, so that the checks below would
  // notice either.
  ui->wait(1.1);
  EXPECT_EQ(ui->visibleController(), list.get());
  // Not reloaded: the row still offers accept.
  ASSERT_TRUE(cellOf(*list, rowOf(*list, "BN20261201006")));
  EXPECT_TRUE(buttonIn(*cellOf(*list, rowOf(*list, "BN20261201006")), BnetBillListVC::kAcceptTag));

  // Closes the accepted row before opening the next one, so that only one row is expanded at a
  // time.
  toggle(*list, "BN20261201006");
  toggle(*list, "BN20261201005");
  auto* closing = cellOf(*list, rowOf(*list, "BN20261201005"));
  ASSERT_TRUE(closing);
  ui->tap(*buttonIn(*closing, BnetBillListVC::kRevertTag));
  ui->settle();
  // The list's action object, which also holds the pop-up form. The same pointer is used through
  // the rest of the test, also after the form has gone and for the next form.
  auto* bi = list->rowActions();
  ASSERT_TRUE(bi && bi->containerView());
  EXPECT_FALSE(bi->maskView());
  EXPECT_EQ(bi->containerView()->frame(), (phone::Rect{0, 0, 320, 450}));
  // The card is as high as its contents, 150 + 120 = 270, and so smaller than the 450 of its
  // container.
  EXPECT_EQ(bi->card()->frame().height(), 270);  // the content's 150 and 120
  EXPECT_EQ(bi->currentCode(), kiv::bnetcode::kRevert);
  auto* remark = dynamic_cast<phone::TextField*>(bi->field(kiv::BnetBI::kRevertRemark));
  ASSERT_TRUE(remark);
  EXPECT_EQ(remark->placeholder(), kiv::Global::lang("bill_remark"));
  // Confirming with an empty remark is stopped on the client: the alert is there without a wait,
  // and no action is recorded for it, since only two are counted further down. The form stays
  // open, so the same text field can be filled in afterwards.
  ui->tap(*bi->confirmButton());
  EXPECT_EQ(alertMessage(), "请输入内容！");
  dismissAlert();
  ui->typeInto(*remark, "光模块已更换，业务恢复");
  snapshot("bnet_list_close_out_form");
  ui->tap(*bi->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  dismissAlert();
  // Accepts either outcome of closing: the container has been released, or it still exists but is
  // no longer attached to a parent view.
  EXPECT_FALSE(bi->containerView() && bi->containerView()->superview());
  EXPECT_FALSE(bi->currentCode());
  auto done = actions();
  // The back office keeps the actions in order of arrival, so index 0 is the accept and index 1
  // the close-out. A size other than 2 ends the test here, before the indexes are used.
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0]["action"].string, "accept");
  EXPECT_EQ(done[0]["params"]["LOGINNAME"].string, "zhangwei");
  EXPECT_EQ(done[0]["params"]["DISPSN"].string, "BN20261201006-01");
  EXPECT_EQ(done[1]["params"]["LOGINNAME"].string, "zhangwei");
  EXPECT_EQ(done[1]["action"].string, "close");
  EXPECT_EQ(done[1]["params"]["REMARK"].string, "光模块已更换，业务恢复");
  EXPECT_EQ(done[1]["stateAfter"].string, "CLOSED");

  // "取消" forgets the form and its code.
  toggle(*list, "BN20261201005");
  list->baseTableView()->scrollToRow({0, rowOf(*list, "BN20261201003")}, phone::TableViewScrollPosition::Top, false);
  ui->settle();
  auto* hung = cellOf(*list, rowOf(*list, "BN20261201003"));
  ASSERT_TRUE(hung);
  // Calls the handler directly with the row's button instead of tapping, since this row is closed
  // and its buttons show only below an opened row's sub-rows.
  list->actionRemarkButtonEven(*buttonIn(*hung, BnetBillListVC::kRemarkTag));
  ui->settle();
  EXPECT_EQ(bi->currentCode(), kiv::bnetcode::kFeedback);
  // Cancelling must clear the code as a success does; otherwise the action object would still hold
  // the feedback code after its form had gone.
  ui->tap(*bi->closeButton());
  ui->settle();
  EXPECT_FALSE(bi->currentCode());
}

TEST_F(BnetList, CallingAsksFirstDialsAndRecordsTheCall) {
  auto list = open();
  auto& app = phone::Application::shared();
  // The application object is shared by the whole process and may already hold opened addresses,
  // so the test compares against this starting count instead of zero.
  size_t opened = app.openedURLs().size();

  // Twelve characters: the dial form first; the corrected number is dialled.
  ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201005")), BnetBillListVC::kCallTag));
  ui->settle();
  auto* bi = list->rowActions();
  ASSERT_TRUE(bi);
  auto* number = dynamic_cast<phone::TextField*>(bi->field(kiv::BnetBI::kDialNumber));
  ASSERT_TRUE(number);
  EXPECT_EQ(number->text(), "057188006600");
  EXPECT_TRUE(ui->findLabel("拨号"));
  snapshot("bnet_list_dial_form");
  // Replaces the prefilled number. The dialled address must contain the field's text at the time
  // of confirming, not the number stored with the bill.
  number->setText("88006600");
  ui->tap(*bi->confirmButton());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(alertMessage(), "是否呼叫该用户（直接拨主叫号码，主叫号码不存在则拨联系号码） 注：本次呼叫会被录音！");
  // The form has to be gone by the time the confirmation shows, so that the two don't lie on top
  // of each other.
  EXPECT_FALSE(bi->containerView() && bi->containerView()->superview());
  snapshot("bnet_list_call_confirmation");
  // Button 1 confirms and button 0 cancels.
  ui->pressAlertButton(1);
  ui->settle();
  ASSERT_EQ(app.openedURLs().size(), opened + 1);
  EXPECT_NE(app.openedURLs().back().find("88006600"), std::string::npos);
  // rfind with position 0 can match only at the very start, which makes this a test for the
  // prefix.
  EXPECT_EQ(app.openedURLs().back().rfind("telprompt://", 0), 0u);
  // The parameters are empty until the record has been sent. It goes out separately from the
  // dialling, so it needs a wait of its own.
  EXPECT_TRUE(waitFor([&] { return !lastService("iphone_insertOperateRecord").object.empty(); }));
  auto record = lastService("iphone_insertOperateRecord");
  EXPECT_EQ(record["MAINSN"].string, "BN20261201005");
  EXPECT_EQ(record["Dispatchsn"].string, "BN20261201005-01");
  EXPECT_EQ(record["ACTIONTYPE"].string, "ONE_CALL");
  EXPECT_EQ(record["ProcDesc"].string, "IPHONE客户端记录");

  // Five characters: the dial form; "取消" on the confirmation dials nothing.
  ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201006")), BnetBillListVC::kCallTag));
  ui->settle();
  // The action object serves the second call too, so its form must have been built afresh with a
  // number field.
  ASSERT_TRUE(bi->field(kiv::BnetBI::kDialNumber));
  ui->tap(*bi->confirmButton());
  ui->settle();
  ui->pressAlertButton(0);
  ui->settle();
  // Still one more than at the start: the first call counted and the cancelled one didn't.
  EXPECT_EQ(app.openedURLs().size(), opened + 1);

  // No number at all.
  ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201007")), BnetBillListVC::kCallTag));
  ui->settle();
  EXPECT_EQ(alertMessage(), "未找到该联系人号码！");
  dismissAlert();
}

TEST_F(BnetList, TheCallConfirmationsButtonsAreTheStringTablesCancelAndConfirm) {
  struct Case {
    const char* localization;
    std::vector<std::string> buttons;
  } cases[] = {{"zh-Hans", {"取消", "确定"}}, {"en", {"Cancel", "OK"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    // Sets the language for one pass of the loop and resets it in the destructor. That also
    // happens when an ASSERT leaves the test early, so the choice can't leak into the next pass or
    // a later test.
    struct Localization {
      explicit Localization(const char* name) { phone::Bundle::main().setLocalization(name); }
      ~Localization() { phone::Bundle::main().setLocalization(""); }
    } use(c.localization);
    // Opened only after the language is set, and anew in each pass, so that the screen and its
    // pop-up are created under the language being tested.
    auto list = open();
    ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201005")), BnetBillListVC::kCallTag));
    ui->settle();
    auto* bi = list->rowActions();
    ASSERT_TRUE(bi);
    ui->tap(*bi->confirmButton());
    ui->settle();
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->buttonTitles(), c.buttons);
    snapshot(std::string("bnet_list_call_confirmation_") + c.localization);
    // Cancels, so that nothing is dialled and no alert is left over when the next pass opens its
    // list.
    ui->pressAlertButton(0);
    ui->settle();
  }
}

TEST_F(BnetList, ADetailButtonOpensTheBillAndASuccessComesBackToAFreshList) {
  auto list = open();
  int row = rowOf(*list, "BN20261201001");
  auto* cell = cellOf(*list, row);
  ASSERT_TRUE(cell);
  ui->tap(*cell->detailBtn());
  ui->settle();
  auto* detail = dynamic_cast<kiv::BnetDetailVC*>(ui->visibleController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->listbBill()->mainSn, "BN20261201001");
  // The detail screen fetches its bill by itself. The action below waits for that, so that it
  // works on a loaded bill.
  EXPECT_TRUE(waitFor([&] { return detail->detailBill() != nullptr; }));
  ui->wait(1.6);
  // Starts the accept through the detail's own entry point for action codes instead of tapping a
  // button.
  detail->dealCode(kiv::bnetcode::kAccept);
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  dismissAlert();
  ui->wait(0.5);
  // Compares the pointer: coming back must reveal the same list object, not a newly created one.
  EXPECT_EQ(ui->visibleController(), list.get());
  // The list reloads its first page on coming back: the accepted bill now waits for its close-out.
  EXPECT_TRUE(waitFor([&] { return list->loadedCount() > 0 && !list->isPagePending(); }));
  ui->wait(1.6);
  // Looks the row up again, because the index taken before the reload may no longer belong to this
  // bill.
  auto bill = list->billAt(rowOf(*list, "BN20261201001"));
  EXPECT_EQ(bill->processFlag, "REVERT");
  snapshot("bnet_list_after_detail");
}

}  // namespace

namespace {

TEST_F(BnetList, ANumberThePlatformRefusesLeavesNoCallRecord) {
  // The number has ten characters, hyphen included. Unlike the numbers of twelve and five
  // characters in the calling test, it goes straight to the confirmation without the dial form.
  ASSERT_TRUE(changeBills(R"({"module": "bnet", "upsert": [{"mainSn": "BN20261201007", "telNo": "0571-88006"}]})"));
  auto list = open();
  auto& app = phone::Application::shared();
  size_t opened = app.openedURLs().size();
  ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201007")), BnetBillListVC::kCallTag));
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(alertMessage(), "是否呼叫该用户（直接拨主叫号码，主叫号码不存在则拨联系号码） 注：本次呼叫会被录音！");
  ui->pressAlertButton(1);
  // The refusal comes only after the user has confirmed, so a second alert replaces the first.
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(alertMessage(), "电话号码无效，不能拨打！");
  snapshot("bnet_list_number_refused");
  dismissAlert();
  ui->wait(1.0);  // a record would have reached the back office by now
  // The count of opened addresses is unchanged, and the record is missing as well: a call is
  // recorded only if the platform took the number.
  EXPECT_EQ(app.openedURLs().size(), opened);
  EXPECT_TRUE(lastService("iphone_insertOperateRecord").object.empty());
  // Asks the back office itself for its records, so the check doesn't rest only on the requests
  // seen for one service code.
  phone::HttpRequest req;
  req.method = "GET";
  req.url = server->url("/control/bills?module=bnet");
  auto state = testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or("{}"));
  EXPECT_EQ(state["records"].size(), 0u);
}

TEST_F(BnetList, TheRowsOfferOnlyTheActionsWhoseCodesTheUserHolds) {
  // lina holds the broadband list and its close-out, neither the accept nor the feedback.
  ASSERT_TRUE(changeBills(R"({"module": "bnet", "upsert": [{"mainSn": "BN20261201008", "dispSn": "BN20261201008-01",
      "clogCode": "CIR-0571-0008", "billState": "DEALING", "userId": "U1002", "customerName": "某小学",
      "telNo": "13600008888", "firstrecepttime": "2026-12-18 15:00:00"}]})"));
  auto outcome = std::make_shared<bnetsupport::SignInOutcome>();
  auto bo = std::make_shared<kiv::LoginBO>();
  bo->setDelegate(outcome);
  bo->login("lina", "Ln#field2026", kiv::LoginBO::deviceIdentifier(), "");
  // The test lets go of its own reference while the sign-in is still running; the outcome object
  // must nevertheless be told the result.
  bo.reset();
  // Ends on a success or a fault, whichever comes first, so a refused sign-in doesn't use up the
  // 30 seconds. The login name checked next shows which it was.
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
  ASSERT_EQ(kiv::Global::user()->loginName, "lina");
  auto list = open();
  ASSERT_EQ(list->loadedCount(), 2);
  auto* waiting = cellOf(*list, rowOf(*list, "BN20261201004"));
  ASSERT_TRUE(waiting);
  // None of the three actions is offered on this bill: the state alone doesn't bring up a button,
  // the user must hold its code too.
  EXPECT_FALSE(buttonIn(*waiting, BnetBillListVC::kAcceptTag));
  EXPECT_FALSE(buttonIn(*waiting, BnetBillListVC::kRemarkTag));
  EXPECT_FALSE(buttonIn(*waiting, BnetBillListVC::kRevertTag));
  auto* dealing = cellOf(*list, rowOf(*list, "BN20261201008"));
  ASSERT_TRUE(dealing);
  // The close-out is the one action that fits both the bill's state and lina's codes.
  EXPECT_TRUE(buttonIn(*dealing, BnetBillListVC::kRevertTag));
  EXPECT_FALSE(buttonIn(*dealing, BnetBillListVC::kRemarkTag));
  EXPECT_FALSE(buttonIn(*dealing, BnetBillListVC::kAcceptTag));
  toggle(*list, "BN20261201008");
  snapshot("bnet_list_few_rights");
  // What is offered works: the close-out is sent with lina's name.
  ui->tap(*buttonIn(*cellOf(*list, rowOf(*list, "BN20261201008")), BnetBillListVC::kRevertTag));
  ui->settle();
  auto* bi = list->rowActions();
  ASSERT_TRUE(bi);
  auto* remark = dynamic_cast<phone::TextField*>(bi->field(kiv::BnetBI::kRevertRemark));
  ASSERT_TRUE(remark);
  ui->typeInto(*remark, "线路恢复");
  ui->tap(*bi->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  dismissAlert();
  auto done = actions();
  // Exactly one action, the close-out; signing in and opening the list leave none behind.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["action"].string, "close");
  EXPECT_EQ(done[0]["params"]["LOGINNAME"].string, "lina");
  EXPECT_EQ(done[0]["params"]["DISPSN"].string, "BN20261201008-01");
  EXPECT_EQ(done[0]["params"]["REMARK"].string, "线路恢复");
}

}  // namespace
