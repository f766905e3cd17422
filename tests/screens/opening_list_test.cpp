// The service-opening list against the test back office, signed in as
// zhangwei: the rows of the first page with their lines, icons and call
// buttons; accepting a bill and closing it out from its row; feedback with a
// reason; the traced call; the local filter and the server search; a page
// that fails.
#include <gtest/gtest.h>

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuModel.h"
#include "client/ScreenCatalogue.h"
#include "client/opening/OpenReverView2.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "screens/opening_support.h"

using openingtest::OpeningScreenTest;

namespace {

// Walks the direct subviews in the order they were added and keeps those that are image views, so
// a label among the icons, such as the reminder count, is skipped by the cast. An image view
// without a picture gives "?", so a missing picture fails the comparison in the test instead of
// passing unseen or ending in a null dereference.
std::vector<std::string> iconNames(kiv::OpenListCell& cell) {
  std::vector<std::string> out;
  for (const auto& v : cell.imgView()->subviews())
    if (auto* icon = dynamic_cast<phone::ImageView*>(v.get())) out.push_back(icon->image() ? icon->image()->name() : "?");
  return out;
}

// Adds nothing to the shared fixture; it gives the tests below a suite name of their own. Each
// test therefore starts signed in as zhangwei with the relay number set, but with no list until it
// calls showList().
class OpeningList : public OpeningScreenTest {};

TEST_F(OpeningList, TheFirstPageShowsEachBillWithItsLinesIconsAndCallButton) {
  showList();
  EXPECT_EQ(list->totalCount(), 5);
  // The row count equals the total only because all five bills fit the page of 15. With more bills
  // waiting on the server there is one row more than bills loaded, as the filter test shows with
  // 15 loaded and 16 rows.
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 5) << "no load-more row";
  EXPECT_EQ(list->recordAtRow(0)->billId, "OP20261201003") << "the most reminded first";
  // Read back from the back office's own log of requests, not from the client, so it proves what
  // went over the wire. The paging values travel as strings, hence "0" and "15".
  auto query = lastSent(kiv::openbill::kListCode);
  EXPECT_EQ(query["loginName"].string, "zhangwei");
  EXPECT_EQ(query["begin"].string, "0");
  EXPECT_EQ(query["length"].string, "15");
  EXPECT_EQ(query["orderCode"].string, "hastenNum");
  snapshot("opening_list_first_page");

  auto* full = cellAt(0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->mainSnLabel()->text(), "057188001003");
  EXPECT_EQ(full->dealLineTimeLabel()->text(), "截止时间:2026-01-05 18:00");
  // Comparing whole vectors fixes the order of the icons as well as the set; an added, dropped or
  // swapped icon fails here.
  EXPECT_EQ(iconNames(*full), (std::vector<std::string>{"sys_o4", "sys_o5", "sys_o3", "sys_o0"}));
  auto* count = full->imgView()->viewWithTag<phone::Label>(4);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), "(3)");
  EXPECT_EQ(count->frame().x(), 140);
  // The lines of a row are stacked from the top, so one tall line moves those below it. The
  // address starts at 75 and is 50 high, which puts the terminal line at 75 + 50 = 125, and its 25
  // brings the row to 150.
  EXPECT_EQ(full->tipsName()->frame(), (phone::Rect{40, 75, 250, 50})) << "a long address takes two lines";
  EXPECT_EQ(full->flagsName()->text(), "终端:华为 HG8245GPON");
  EXPECT_EQ(full->flagsName()->frame().y(), 125);
  EXPECT_EQ(list->baseTableView()->rectForRow({0, 0}).height(), 150);
  EXPECT_EQ(full->expandBtn()->currentImage()->name(), "openbill_list_move");

  // Looked up by id, since the place of a bill depends on the order the server sends. If the bill
  // were not shown, rowOf would give -1 and the cell asked for would not be there.
  int sparse = rowOf("OP20261201005");  // no deadline, no icon, a short address
  auto* small = cellAt(sparse);
  ASSERT_TRUE(small);
  EXPECT_TRUE(small->dealLineTimeLabel()->isHidden());
  EXPECT_TRUE(iconNames(*small).empty());
  // Lines without content take no room. With neither deadline nor icons the address moves up from
  // 75 to 25, and being a single line of 25 it puts the terminal line at 50 and the row's height
  // at 75, half that of the full row.
  EXPECT_EQ(small->tipsName()->frame().y(), 25);
  EXPECT_EQ(small->flagsName()->frame().y(), 50);
  EXPECT_EQ(list->baseTableView()->rectForRow({0, sparse}).height(), 75);
  EXPECT_EQ(small->expandBtn()->currentImage()->name(), "openbill_list_add");

  int suspended = rowOf("OP20261201004");
  auto* held = cellAt(suspended);
  EXPECT_EQ(iconNames(*held), (std::vector<std::string>{"sys_o2"}));
  EXPECT_EQ(held->expandBtn()->currentImage()->name(), "openbill_list_worktype07");
  snapshot("opening_list_lower_rows");

  // The detail button leads nowhere: there is no detail screen.
  ui->tap(*held->detailBtn());
  // Lets a push that the tap might have started come to its end first; otherwise the list could
  // still be on top just because the transition had not run.
  ui->settle();
  EXPECT_EQ(nav->topViewController(), list.get());
}

// Follows one bill through its whole life in the list: accept, then close out through the
// presented form, then the reload that drops it. The steps depend on each other, since the
// close-out button appears only after the accept has succeeded, and the back office's list of
// actions grows by one at each stage.
TEST_F(OpeningList, AcceptingThenClosingOutFromTheRowChangesTheBillInTheBackOffice) {
  showList();
  auto* accept = rowButton(0, "接单");
  ASSERT_TRUE(accept) << ui->dump();
  EXPECT_TRUE(ui->findButton("反馈", cellAt(0)));
  // Opening the row adds 28 * 10 = 280 below the closed height of 150, so the row is 430 high.
  EXPECT_EQ(list->baseTableView()->rectForRow({0, 0}).height(), 150 + 28 * 10);
  snapshot("opening_list_open_row");
  // The button is looked up again instead of reusing the pointer from before. rowButton selects a
  // row only when it is not yet open, so this second call leaves it open and just finds the button
  // in the current cell.
  ASSERT_TRUE(ui->tap(*rowButton(0, "接单")));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "接单成功！");
  // Holds because waitFor runs the loop a further 0.2 s after its condition is met, longer than
  // the busy overlay needs to go. A bare runUntil could still find the overlay here.
  EXPECT_FALSE(list->messageViewShown());
  snapshot("opening_list_accepted");
  ui->pressAlertButton("确定");
  ui->settle();
  auto state = openBills();
  // The exact size shows that one tap sent one accept, and the assert stops the test before an
  // index into an empty list.
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["action"].string, "accept");
  EXPECT_EQ(state["actions"][0]["billId"].string, "OP20261201003");
  EXPECT_EQ(state["actions"][0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(state["actions"][0]["params"]["nativeNetId"].string, "0571");
  EXPECT_EQ(state["actions"][0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(state["actions"][0]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(state["actions"][0]["params"]["taskSn"].string, "");
  EXPECT_EQ(state["actions"][0]["params"]["remark"].string, "");
  // The row's button has to change without this field changing: it still reads "accept" while the
  // button looked up next already says 回单. A change that draws the button from taskStatus alone
  // would break one of the two checks.
  EXPECT_EQ(list->recordAtRow(0)->taskStatus, "accept") << "the record stays as the back office sent it";

  // The same button now closes the bill out.
  auto* revert = ui->findButton("回单", cellAt(0));
  ASSERT_TRUE(revert);
  ASSERT_TRUE(ui->tap(*revert));
  ui->settle();
  // The form is presented over the list, not pushed, so it is found through the list and not on
  // the navigation stack. The cast gives null for no form as well as for another screen, and the
  // assert covers both.
  auto* form = dynamic_cast<kiv::OpenReverView2*>(list->presentedViewController());
  ASSERT_TRUE(form);
  // These are the values the list hands over from the user and the record before the form opens.
  // The request sent in the end carries 20 keys, so the form's preset is only a part of it.
  EXPECT_EQ(form->reverParams().size(), 8u);
  EXPECT_EQ(form->reverParams().at("serviceNo").text(), "057188001003");
  EXPECT_EQ(form->reverParams().at("taskId").text(), "OPT003");
  ui->typeInto(*form->remark(), "光猫已安装，业务已开通");
  form->remark()->resignFirstResponder();
  ui->tapBarItem(*form->revertBtn());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "是否回单？");
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "回单成功");
  snapshot("opening_revert_done");
  // Counted before the box is closed, because closing it is what starts the reload. Waiting for
  // !isPagePending() alone could succeed at once, before the new request had begun; the grown
  // count proves that a reload took place.
  size_t pages = requestsOf(kiv::openbill::kListCode).size();
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return requestsOf(kiv::openbill::kListCode).size() > pages && !list->isPagePending(); }));
  EXPECT_FALSE(list->presentedViewController());
  EXPECT_EQ(rowOf("OP20261201003"), -1) << "the closed bill has left the list";
  // Of the five fixture bills one is closed, so four remain.
  EXPECT_EQ(list->loadedCount(), 4);
  state = openBills();
  // Actions are kept in the order they came: the accept from before stays at index 0 and the
  // close-out is at index 1.
  ASSERT_EQ(state["actions"].size(), 2u);
  EXPECT_EQ(state["actions"][1]["action"].string, "close");
  EXPECT_EQ(state["actions"][1]["params"]["remark"].string, "光猫已安装，业务已开通");
  EXPECT_EQ(state["actions"][1]["params"]["isNormalRevert"].string, "Y");
  EXPECT_EQ(state["actions"][1]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(state["actions"][1]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(state["actions"][1]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(state["actions"][1]["params"]["taskSn"].string, "");
  // Counts all keys of the request, so a key left out because its value is empty would show here.
  EXPECT_EQ(lastSent(kiv::openbill::kRevertCode).size(), 20u);
  snapshot("opening_list_after_revert");
}

TEST_F(OpeningList, AnAcceptTheBackOfficeRefusesKeepsTheButton) {
  showList();
  // Accepted elsewhere in the meantime.
  ASSERT_TRUE(post("/control/bills", R"({"module":"open","upsert":[{"billId":"OP20261201003","billState":"DEALING"}]})"));
  // The list was loaded before the bill changed on the server, so the row still offers the accept
  // button. The refusal therefore comes from the back office and not from a check in the client.
  ASSERT_TRUE(ui->tap(*rowButton(0, "接单")));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "接单失败！");
  ui->pressAlertButton("确定");
  ui->settle();
  // The row stays open after the refusal, so the button can be looked up in the cell without
  // selecting the row again, and it still offers the accept.
  EXPECT_TRUE(ui->findButton("接单", cellAt(0)));
}

// Goes through the dialog twice on the same bill: first with a blank remark, which must be stopped
// in the client, then with a real one. The second round also shows that the reasons from the first
// are kept.
TEST_F(OpeningList, FeedbackAsksForTheReasonsOnceAndNeedsARemark) {
  showList();
  int row = rowOf("OP20261201004");
  auto* only = rowButton(row, "反馈");
  ASSERT_TRUE(only);
  EXPECT_FALSE(ui->findButton("接单", cellAt(row))) << "a suspended bill offers only feedback";
  snapshot("opening_list_suspended_row");
  ui->tap(*rowButton(row, "反馈"));
  // The first dialog has to wait for the reasons to come from the server, so its view is polled
  // for and not expected right after the tap.
  ASSERT_TRUE(waitFor([&] { return list->feedbackView() != nullptr; }));
  auto* dialog = list->feedbackView();
  EXPECT_EQ(dialog->combo()->entries(), (std::vector<std::string>{"资源不足", "用户不在家"}));
  EXPECT_EQ(dialog->combo()->selectedIndex(), 0);
  EXPECT_EQ(lastSent("coInterfaceBO.dictionaryItem_iphone")["dictionaryCode"].string, "IDD_OPEN_FEEDBACK");
  // Spaces and a line break only: the field is not empty, yet the remark must count as empty. A
  // plain test for a zero length would let this one through.
  ui->typeInto(*dialog->remarkField(), "  \n ");
  snapshot("opening_feedback_dialog");
  ui->pressAlertButton("确定");
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "备注不能为空");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(requestsOf(kiv::openbill::kFeedbackCode).size(), 0u);

  // The second time the kept reasons open the dialog at once.
  ui->tap(*rowButton(row, "反馈"));
  // Only a settle here, where the first round needed waitFor: no round trip lies between the tap
  // and the dialog. The request count, still 1, confirms it.
  ui->settle();
  ASSERT_TRUE(list->feedbackView());
  EXPECT_EQ(requestsOf("coInterfaceBO.dictionaryItem_iphone").size(), 1u);
  // Index 1 is the second reason, 用户不在家. It reaches the server in two forms, as the code R02 and
  // as text set before the typed remark, so the two checks on the sent values also catch a code
  // and a text that drift apart.
  list->feedbackView()->combo()->selectIndex(1);
  ui->typeInto(*list->feedbackView()->remarkField(), "改约周六上午");
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "反馈成功！");
  snapshot("opening_feedback_done");
  auto state = openBills();
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["action"].string, "feedback");
  EXPECT_EQ(state["actions"][0]["params"]["feedbackCode"].string, "R02");
  EXPECT_EQ(state["actions"][0]["params"]["remark"].string, "反馈原因：用户不在家;备注：改约周六上午");
  EXPECT_EQ(state["actions"][0]["params"]["taskId"].string, "OPT004");
  EXPECT_EQ(state["actions"][0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(state["actions"][0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(state["actions"][0]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(state["actions"][0]["params"]["taskSn"].string, "");
  EXPECT_EQ(state["actions"][0]["params"]["serviceNo"].string, "");
}

TEST_F(OpeningList, ReasonsThatDoNotComeOpenNoDialogAndAreAskedForAgain) {
  showList();
  int row = rowOf("OP20261201004");
  // The rule is good for one request only. The first tap meets the fault and the second gets the
  // real reasons, with nothing to undo in between.
  ASSERT_TRUE(server->control(R"({"code":"coInterfaceBO.dictionaryItem_iphone","mode":"fault","times":1})"));
  ui->tap(*rowButton(row, "反馈"));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr && !list->messageViewShown(); }));
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("loadFailed"));
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u) << "one box tells of the failure";
  EXPECT_FALSE(list->feedbackView());
  // The failure must leave no dictionary behind, not even an empty one. Since a kept dictionary
  // opens the dialog without asking, a leftover here would block the second request that the test
  // counts below.
  EXPECT_FALSE(list->feedbackDic());
  ui->pressAlertButton("确定");
  ui->settle();
  ui->tap(*rowButton(row, "反馈"));
  ASSERT_TRUE(waitFor([&] { return list->feedbackView() != nullptr; }));
  EXPECT_EQ(requestsOf("coInterfaceBO.dictionaryItem_iphone").size(), 2u);
  EXPECT_TRUE(list->feedbackDic());
}

TEST_F(OpeningList, TheCallIsTracedBeforeItIsDialled) {
  showList();
  auto& app = phone::Application::shared();
  // The list of opened addresses belongs to the shared application object, so the test compares
  // with the length at its start and does not assume zero.
  size_t opened = app.openedURLs().size();
  // A number of six characters is no number to call.
  ui->tap(*cellAt(rowOf("OP20261201005"))->expandBtn());
  ui->settle();
  EXPECT_FALSE(ui->alert());

  ui->tap(*cellAt(0)->expandBtn());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "是否呼叫该用户？");
  snapshot("opening_call_confirm");
  ui->pressAlertButton("取消");
  ui->settle();
  EXPECT_EQ(requestsOf(kiv::openbill::kCallTraceCode).size(), 0u);

  ui->tap(*cellAt(0)->expandBtn());
  ui->settle();
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return app.openedURLs().size() > opened; }));
  // The relay number set by the fixture comes first, and the bill's own phone number stands before
  // the closing "#".
  EXPECT_EQ(app.openedURLs().back(), "tel://95000,,5,13500008888#");
  EXPECT_FALSE(ui->alert());
  // By the time the address has been opened the trace must already be recorded, with the same
  // relay and phone number in its text as in the address dialled.
  auto state = openBills();
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["action"].string, "call");
  EXPECT_EQ(state["actions"][0]["params"]["dealInfo"].string, "通过95000拨过电话13500008888");
  EXPECT_EQ(state["actions"][0]["params"]["actionType"].string, "DIAL_UP");
  EXPECT_EQ(state["actions"][0]["params"]["userId"].string, "U1001");

  // A trace that fails dials nothing.
  opened = app.openedURLs().size();
  ASSERT_TRUE(server->control(R"({"code":"openInterfaceBO.saveBillActionAndLinkUserTime2","mode":"fault","times":1})"));
  ui->tap(*cellAt(0)->expandBtn());
  ui->settle();
  ui->pressAlertButton("确定");
  // One box: the failure of the request, told once.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("loadFailed"));
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  // Checked after the failure box is up, when the answer to the trace request is known; an
  // unchanged count means that the dialling waits for a trace that succeeded.
  EXPECT_EQ(app.openedURLs().size(), opened);
  EXPECT_FALSE(list->messageViewShown());
  snapshot("opening_call_trace_failed");
}

// Needs more bills than one page holds, so 15 are added to the five fixture bills. The steps build
// on each other: a second page, a filter over it, a refresh that undoes the filter, then two
// searches on the server, each told apart from the step before by its number of rows.
TEST_F(OpeningList, TheLocalFilterCoversTheLatestPageAndTheServerSearchAsksTheBackOffice) {
  std::string upsert;
  for (int i = 1; i <= 15; ++i) {
    char id[8];
    // Two digits with a leading zero keep every number equally long and let the ids sort in the
    // order of counting. For i = 7 the bill is OPX07 with service number 0571990007 and phone
    // 13900000700.
    std::snprintf(id, sizeof id, "%02d", i);
    if (i > 1) upsert += ",";
    upsert += std::string(R"({"billId":"OPX)") + id + R"(","taskId":"OPXT)" + id +
              R"(","billState":"WAITACCEPT","userId":"U1001","serviceNo":"05719900)" + id +
              R"(","billSn":"KX-)" + id + R"(","instAddr":"江干区新塘路 )" + id +
              R"( 号","presentDevice":"光猫","linkPhone":"1390000)" + id + R"(00"})";
  }
  ASSERT_TRUE(post("/control/bills", R"({"module":"open","upsert":[)" + upsert + "]}"));
  showList();
  EXPECT_EQ(list->loadedCount(), 15);
  EXPECT_EQ(list->totalCount(), 20);
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 16);
  // The method takes the pressed button as its argument, so a throwaway one is passed; the visible
  // load-more row is not tapped.
  list->loadMore(*phone::Button::make(phone::ButtonType::Custom));
  ASSERT_TRUE(waitFor([&] { return list->loadedCount() == 20 && !list->isPagePending(); }));
  // The next page starts where the 15 loaded bills end, and the remaining 5 bring the list to 20.
  EXPECT_EQ(lastSent(kiv::openbill::kListCode)["begin"].string, "15");

  // The filter: only the latest page's bills (OPX11 to OPX15) are searched.
  list->rightControl()->tapSegment(0);
  ui->settle();
  ASSERT_TRUE(list->billSearchBar());
  ui->typeInto(*list->billSearchBar()->textField(), "05719900");
  list->searchBarSearchButtonClicked(*list->billSearchBar());
  ui->settle();
  // The text typed matches the service numbers of all 15 added bills, ten of them on the first
  // page. Finding 5 and not 15 is what shows that the filter looks at the latest page only.
  EXPECT_EQ(list->loadedCount(), 5);
  EXPECT_EQ(list->recordAtRow(0)->billId, "OPX11");
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 5) << "no load-more row";
  EXPECT_FALSE(list->isSearchShown());
  snapshot("opening_list_filtered");

  // An empty text says so and changes nothing.
  list->rightControl()->tapSegment(0);
  ui->settle();
  list->billSearchBar()->setText("");
  list->searchBarSearchButtonClicked(*list->billSearchBar());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "请输入业务号码！");
  ui->pressAlertButton("确定");
  // Still the five from the filter: the empty text neither clears the filter nor loads anything.
  EXPECT_EQ(list->loadedCount(), 5);

  // The refresh brings the whole list back.
  list->rightControl()->tapSegment(1);
  // The wait works because the count goes from 5 to 15; 15 and not 20, since a refresh starts
  // again with the first page.
  ASSERT_TRUE(waitFor([&] { return list->loadedCount() == 15 && !list->isPagePending(); }));
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 16);

  // The server search by service number, from the extra panel.
  list->rightControl()->tapSegment(0);
  ui->settle();
  list->searchMoreView();
  ui->settle();
  ASSERT_TRUE(list->moreView());
  EXPECT_EQ(list->moreView()->frame(), (phone::Rect{0, 50, 320, 100}));
  auto* serviceNo = list->moreView()->viewWithTag<phone::TextField>(kiv::OpenBillListVC::kPanelServiceNoTag);
  ASSERT_TRUE(serviceNo);
  ui->typeInto(*serviceNo, "057188001004");
  snapshot("opening_list_search_panel");
  list->searchButtonPressed(*phone::Button::make(phone::ButtonType::Custom));
  // One row can only be the search result, as 15 were shown before. Both conditions are needed, so
  // that the checks below do not run while the page is still being taken in.
  ASSERT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() == 1; }));
  auto query = lastSent(kiv::openbill::kListCode);
  EXPECT_EQ(query["serviceNo"].string, "057188001004");
  EXPECT_EQ(query["billSn"].string, "");
  EXPECT_EQ(query["begin"].string, "0");
  EXPECT_FALSE(list->moreView());
  EXPECT_FALSE(list->isSearchShown());
  EXPECT_EQ(list->recordAtRow(0)->billId, "OP20261201004");
  snapshot("opening_list_server_search");

  // Both fields blank: the whole list from index 0.
  list->rightControl()->tapSegment(0);
  ui->settle();
  list->searchMoreView();
  list->searchButtonPressed(*phone::Button::make(phone::ButtonType::Custom));
  // The count has to climb from the single search result back to a full page, so an old result
  // left standing cannot satisfy this wait.
  ASSERT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() == 15; }));
  query = lastSent(kiv::openbill::kListCode);
  EXPECT_EQ(query["serviceNo"].string, "");
  EXPECT_EQ(query["billSn"].string, "");
  EXPECT_EQ(query["begin"].string, "0");
  EXPECT_EQ(list->totalCount(), 20);
}

TEST_F(OpeningList, APageThatFailsKeepsTheRowsShown) {
  showList();
  ASSERT_TRUE(server->control(R"({"code":"iphone_openInterfaceBO.queryBillList","mode":"fault","times":1})"));
  list->rightControl()->tapSegment(1);  // refresh
  // Waits for the pending mark to fall as well: a failed page has to end the request just as a
  // good one does, or this runs into the time limit.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr && !list->isPagePending(); }));
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("loadFailed"));
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  // The refresh emptied the list; the failed page adds nothing.
  EXPECT_EQ(list->loadedCount(), 0);
  EXPECT_EQ(list->totalCount(), 0);
  EXPECT_FALSE(list->messageViewShown());
  snapshot("opening_list_failed_page");
  ui->pressAlertButton("确定");
  // The fault was set for one request, so this second refresh is answered and shows that the
  // failure left the list able to load again.
  list->rightControl()->tapSegment(1);
  ASSERT_TRUE(waitFor([&] { return list->loadedCount() == 5 && !list->isPagePending(); }));
}

}  // namespace

namespace {

TEST_F(OpeningList, TheMenuEntryOpensTheListByItsName) {
  kiv::registerAllScreens();
  auto entry = std::make_shared<kiv::MenuModel>();
  entry->linkUri = "OpenBillListVC";
  entry->menuName = "开通工单";
  auto screen = kiv::createScreen(*entry->linkUri, kiv::ScreenInput(entry));
  // The cast gives null both for a name that is not registered and for one that makes another kind
  // of screen, so one assert covers the two.
  ASSERT_TRUE(dynamic_cast<kiv::OpenBillListVC*>(screen.get()));
  EXPECT_STREQ(screen->className(), "OpenBillListVC");
}

}  // namespace

namespace {

TEST_F(OpeningList, WithoutAUserDefaultTheCallGoesThroughTheConfiguredRelay) {
  // SetUp has stored 95000 under this key, and it must go before the call is made or that number
  // would be dialled. The address and the trace text below both have to carry 10000 instead.
  defaults().remove(kiv::DictionaryItemBI::kCallRelayKey);
  showList();
  auto& app = phone::Application::shared();
  size_t opened = app.openedURLs().size();
  ui->tap(*cellAt(0)->expandBtn());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return app.openedURLs().size() > opened; }));
  // The relay of resources/sys_parameter.xml, never an empty one.
  EXPECT_EQ(app.openedURLs().back(), "tel://10000,,5,13500008888#");
  auto state = openBills();
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["params"]["dealInfo"].string, "通过10000拨过电话13500008888");
}

}  // namespace
