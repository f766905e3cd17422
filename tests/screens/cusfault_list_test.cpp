// The customer-fault list against the test back office as zhangwei: the rows
// with their icons, address and heights, the opened row's lines and buttons,
// accepting a bill and closing it out from the list (what the back office
// recorded), feedback with its reasons, calling a customer after a call
// trace, and a page reply without bills.
#include <gtest/gtest.h>

#include "client/fault/CusfaultRevertVC.h"
#include "client/workorder/DictionaryItemBI.h"
#include "cusfault_support.h"
#include "platform/foundation/date.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/image_view.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

// Exercises the bill list as its rows are drawn, opened and acted on. showList or a list set up by
// hand brings the bills in, rowOf turns a bill's id into a row, and actionButton opens that row
// and finds a button in it. The actions then go through boxes and forms, and what reached the back
// office is read from its records. Failures are set for one request at a time, just before the
// step that sends it. Row numbers hold until the list reloads, so they are looked up again after
// that.
class CusfaultList : public CusfaultScreenTest {
 protected:
  // The image names of a row's icon strip, in slot order, with their x.
  std::vector<std::pair<std::string, double>> icons(int row) {
    // Follows the order of the subviews. An image view without an image reads "?", a label gives
    // its text, and other kinds of view are left out.
    std::vector<std::pair<std::string, double>> out;
    for (const auto& v : cell(row)->imgView()->subviews()) {
      if (auto* image = dynamic_cast<phone::ImageView*>(v.get()))
        out.push_back({image->image() ? image->image()->name() : "?", image->frame().x()});
      else if (auto* label = dynamic_cast<phone::Label*>(v.get()))
        out.push_back({label->text(), label->frame().x()});
    }
    return out;
  }
};

TEST_F(CusfaultList, RowsShowTheirIconsAddressAndHeight) {
  // The fixture's deadlines are of this morning's day: "plain" is due at 12:00.
  phone::setNowForTesting(phone::parseDateTime("2026-12-19 08:00:00"));
  // Shown after the clock is set, because the time labels tell how far the deadlines are from now.
  showList();
  EXPECT_EQ(list->totalCount(), 4);
  EXPECT_EQ(list->loadedCount(), 4);
  EXPECT_EQ(list->rightType(), 1);
  EXPECT_EQ(list->rightType2(), 1);
  snapshot("cusfault_list_first_page");

  int rich = rowOf("CT20261201004");  // warned, reminded twice, repeated three times, new install
  // Slots are 35 wide, so slot 3 starts at 3 × 35 = 105. The repeat count "(3)" and the last icon
  // both stand there, which makes five entries in four slots.
  auto strip = icons(rich);
  ASSERT_EQ(strip.size(), 5u);
  EXPECT_EQ(strip[0], (std::pair<std::string, double>{"sys_o4", 0}));
  EXPECT_EQ(strip[1], (std::pair<std::string, double>{"sys_o1", 35}));
  EXPECT_EQ(strip[2], (std::pair<std::string, double>{"sys_o7", 70}));
  EXPECT_EQ(strip[3], (std::pair<std::string, double>{"(3)", 105}));
  EXPECT_EQ(strip[4], (std::pair<std::string, double>{"sys_o10", 105}));  // in the count's slot
  auto* c = cell(rich);
  EXPECT_EQ(c->mainSnLabel()->text(), "ZD-571-1204");
  // rfind with position 0 tests just the start of the text; the time that follows the prefix is
  // not compared.
  EXPECT_EQ(c->dealLineTimeLabel()->text().rfind("剩余：", 0), 0u);
  EXPECT_FALSE(c->tipsName()->isHidden());
  // The long address takes 50 in height where a short one takes 25, and begins at 75 rather than
  // 50 because this row also has an icon strip. The row grows from 90 to 120 with it.
  EXPECT_EQ(c->tipsName()->frame(), (phone::Rect{40, 75, 250, 50}));  // 28 characters
  EXPECT_EQ(list->baseTableView()->rectForRow({0, rich}).height(), 120);
  EXPECT_EQ(c->expandBtn()->currentImage()->name(), "sys_icback");

  int hung = rowOf("CT20261201005");  // hung up, deadline past, no address, accepted in small letters
  auto hungStrip = icons(hung);
  ASSERT_EQ(hungStrip.size(), 2u);
  EXPECT_EQ(hungStrip[0].first, "sys_o2");
  EXPECT_EQ(hungStrip[1].first, "sys_o5");
  // Without an address the label is hidden and the row stays at 90, even though it has icons.
  EXPECT_TRUE(cell(hung)->tipsName()->isHidden());
  EXPECT_EQ(cell(hung)->dealLineTimeLabel()->text().rfind("已超时：", 0), 0u);
  EXPECT_EQ(list->baseTableView()->rectForRow({0, hung}).height(), 90);
  EXPECT_EQ(cell(hung)->expandBtn()->currentImage()->name(), "icrecive");

  int plain = rowOf("CT20261201002");  // accepted, no icon, a short address
  EXPECT_TRUE(icons(plain).empty());
  // With no icon strip the address moves up to 50, and one line of it fits the usual height of 90.
  EXPECT_EQ(cell(plain)->tipsName()->frame(), (phone::Rect{40, 50, 250, 25}));
  EXPECT_EQ(list->baseTableView()->rectForRow({0, plain}).height(), 90);
}

TEST_F(CusfaultList, AnOpenedRowShowsItsLinesAndTheButtonsOfItsState) {
  showList();
  // The titles are in the order shown: the button of the bill's state first, feedback after it. A
  // hung-up bill has no state button, whatever its taskStatus.
  struct Case {
    const char* task;
    std::vector<std::string> buttons;
  } cases[] = {
      {"CT20261201001", {"接单", "反馈"}},
      {"CT20261201002", {"回单", "反馈"}},
      {"CT20261201005", {"反馈"}},  // hung up
  };
  for (const auto& c : cases) {
    int row = rowOf(c.task);
    auto texts = list->subBillItemData(*list->recordOf(row));
    std::vector<std::string> titles;
    ASSERT_TRUE(actionButton(row, "反馈")) << c.task;
    auto* box = cell(row)->subTable();
    // Limited to the opened row's own table, so buttons elsewhere on the screen do not get into
    // the titles.
    for (auto* v : ui->findAll([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; }, box))
      titles.push_back(static_cast<phone::Button*>(v)->currentTitle());
    EXPECT_EQ(titles, c.buttons) << c.task;
  }
  int rich = rowOf("CT20261201004");
  // Called to open the row; the button is not needed.
  actionButton(rich, "接单");
  // The closed height of 120 plus eight lines of 28 and 1 more makes 345. The eighth line is the
  // one that holds the buttons.
  EXPECT_EQ(list->baseTableView()->rectForRow({0, rich}).height(), 120 + 28 * 8 + 1);
  auto texts = list->subBillItemData(*list->recordOf(rich));
  EXPECT_EQ(texts[0], "联系电话：13600003333");
  EXPECT_EQ(texts[1], "工单状态：待接单");
  EXPECT_EQ(texts[2], "接入方式：EPON-FTTH");
  // The list gives the user type as the bill carries it, a code, while the detail screen shows a
  // name for the same bill.
  EXPECT_EQ(texts[3], "用户类型：10001");
  EXPECT_EQ(texts[4], "服务等级名：金牌");
  EXPECT_EQ(texts[5], "预约开始时间：2026-12-19 14:00:00");
  // The buttons are the last of the eight texts, written as each title followed by "button".
  EXPECT_EQ(texts[7], "接单button反馈button");
  EXPECT_TRUE(ui->isShown("联系电话：13600003333"));
  snapshot("cusfault_list_open_row");
}

TEST_F(CusfaultList, AcceptThenCloseOutFromTheList) {
  showList();
  int row = rowOf("CT20261201004");
  // Taken before the accept, so that the check below sees whether this very object was changed or
  // merely replaced by a new one.
  auto record = list->recordOf(row);
  auto* accept = actionButton(row, "接单");
  ASSERT_TRUE(accept);
  ASSERT_TRUE(ui->tap(*accept));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "接单成功！");
  // The title changes on the button already on screen, without a reload; the pointer is used again
  // further down.
  EXPECT_EQ(accept->currentTitle(), "回单");
  EXPECT_EQ(record->taskStatus, "s_repair_revert");
  // The busy overlay must be gone by the time the box tells of success.
  EXPECT_FALSE(list->busyOverlay());
  snapshot("cusfault_list_accepted");
  ui->pressAlertButton("确定");
  auto accepted = actions("accept");
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0]["billId"].string, "CT20261201004");
  EXPECT_EQ(accepted[0]["stateAfter"].string, "s_repair_revert");
  EXPECT_EQ(accepted[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(accepted[0]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(accepted[0]["params"]["operateWay"].string, "PDA");

  // The same button now fetches the causes (EPON-FTTH) and opens the form.
  ASSERT_TRUE(ui->tap(*accept));
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::CusfaultRevertVC>() != nullptr; }));
  auto* form = ui->visible<kiv::CusfaultRevertVC>();
  EXPECT_EQ(ui->navigationTitle(), "障碍回单");
  // This preset cause is sent unchanged and must arrive as CC_ONU.
  EXPECT_EQ(form->row("故障原因")->value(), "光猫损坏");
  snapshot("cusfault_list_revert_form");
  form->revertButtonPressed();
  // The box is there at once, with no wait, because nothing is sent before the user confirms.
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "确认回单？");
  ui->pressAlertButton("确定");
  // The old rows may still be in place when the list comes back into view, so the wait also covers
  // the reload.
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::CusfaultBillListVC>() != nullptr && !list->isPagePending(); }));
  auto closed = actions("close");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["faultCause"].string, "CC_ONU");
  EXPECT_EQ(closed[0]["params"]["taskId"].string, "CT20261201004");
  EXPECT_EQ(closed[0]["params"]["isHdTv"].string, "N");  // an HD bill sends its switches
  // Back on the list, which reloaded: the closed bill is gone.
  EXPECT_EQ(list->loadedCount(), 3);
  EXPECT_EQ(rowOf("CT20261201004"), -1);
  snapshot("cusfault_list_after_close");
}

TEST_F(CusfaultList, FeedbackAsksForReasonsOnceAndNeedsARemark) {
  showList();
  int row = rowOf("CT20261201001");
  ASSERT_TRUE(ui->tap(*actionButton(row, "反馈")));
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<kiv::FeedbackView*>(ui->alert()) != nullptr; }));
  auto* dialog = dynamic_cast<kiv::FeedbackView*>(ui->alert());
  EXPECT_EQ(dialog->reasonAry(), (std::vector<std::string>{"联系不上用户", "用户要求改约", "需要其他专业配合"}));
  snapshot("cusfault_list_feedback_dialog");
  // A remark of blanks and a line break counts as empty. The dialog is closed by the refusal and
  // has to be opened anew.
  dialog->remarkField()->setText("  \n ");
  ui->pressAlertButton("确定");
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "备注不能为空");
  ui->pressAlertButton("确定");
  // The refusal happens in the client: no feedback reached the back office.
  EXPECT_TRUE(actions("feedback").size() == 0);

  // Counted after the reasons have been fetched once; the second opening must leave the number as
  // it is.
  size_t asked = testsupport::Json::parse(server->requests())["requests"].size();
  ASSERT_TRUE(ui->tap(*actionButton(row, "反馈")));
  // Settling is enough here, where the first opening needed a wait, because no request stands
  // between the tap and the dialog.
  ui->settle();
  dialog = dynamic_cast<kiv::FeedbackView*>(ui->alert());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(testsupport::Json::parse(server->requests())["requests"].size(), asked);  // the reasons were kept
  // Index 1 is the second reason, which goes out as controlCode "02" with its text in controlInfo.
  dialog->combo()->selectIndex(1);
  dialog->remarkField()->setText("明早 9 点上门");
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "反馈成功！");
  auto sent = actions("feedback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["controlCode"].string, "02");
  EXPECT_EQ(sent[0]["params"]["controlInfo"].string, "反馈原因：用户要求改约;备注：明早 9 点上门");
}

TEST_F(CusfaultList, CallingACustomerRecordsATraceFirst) {
  showList();
  auto& app = phone::Application::shared();
  // URLs are compared with this starting count, so calls opened earlier do not matter.
  size_t opened = app.openedURLs().size();
  // Six characters: nothing happens.
  ui->tap(*cell(rowOf("CT20261201005"))->expandBtn());
  ui->settle();
  EXPECT_FALSE(ui->alert());
  // A number with other characters than dial characters is refused.
  ui->tap(*cell(rowOf("CT20261201002"))->expandBtn());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "电话号码无效，不能拨打！");
  ui->pressAlertButton("确定");

  // The fault is used up by the first trace, which lets the second attempt below go through.
  ASSERT_TRUE(server->control(R"({"code":"interfaceBO.saReaction_iphone","mode":"reply_fault","times":1})"));
  ui->tap(*cell(rowOf("CT20261201001"))->expandBtn());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "是否呼叫该用户？");
  ui->pressAlertButton("确定");
  // A trace answered with a fault in its header is a failure: one box, no call.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "加载失败！");
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  // The number is dialled after the trace is accepted, so a failed trace must leave the count of
  // opened URLs unchanged.
  EXPECT_EQ(app.openedURLs().size(), opened);
  ui->pressAlertButton("确定");

  ui->tap(*cell(rowOf("CT20261201001"))->expandBtn());
  snapshot("cusfault_list_call_confirm");
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return app.openedURLs().size() > opened; }));
  // The relay number is dialled first. The commas are pauses in a tel URL, and the customer's
  // number is sent as digits after them.
  EXPECT_EQ(app.openedURLs().back(), "tel://10000,,6,13900001111#");
  auto traces = actions("trace");
  // Two traces were sent, but the one answered with a fault left no record.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]["params"]["controlInfo"].string, "(IPHONE)通过10000拨过电话13900001111");
  // This field carries the value that the other actions send as operateSrc, not an address.
  EXPECT_EQ(traces[0]["params"]["operateMachineIp"].string, "13800000001");
}

TEST_F(CusfaultList, APageWithoutBillsSaysSo) {
  // The list is put up by hand because the answer has to be arranged between signing in and the
  // list's first query.
  signIn();
  ASSERT_TRUE(server->control(R"({"code":"interfaceBO.saTaskInfoList_iphone","mode":"nonxml","times":1})"));
  list = std::make_shared<kiv::CusfaultBillListVC>();
  nav = std::make_shared<kiv::CommonNC>(list);
  ui->show(nav);
  // A page that is no reply at all is a failure, not a list without bills.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "加载失败！");
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  // After the failure the list has no rows and is no longer busy, so the box is all that is left
  // to answer.
  EXPECT_EQ(list->baseTableView()->numberOfRows(0), 0);
  EXPECT_FALSE(list->busyOverlay());
  snapshot("cusfault_list_no_bills");
}

}  // namespace

namespace {

TEST_F(CusfaultList, SearchingLeavesTheListAsItIs) {
  showList();
  // Counted once the list has loaded, so that any request from the search would raise it.
  size_t asked = testsupport::Json::parse(server->requests())["requests"].size();
  list->rightControl()->tapSegment(0);
  ui->settle();
  ASSERT_TRUE(list->billSearchBar());
  ui->typeInto(*list->billSearchBar()->textField(), "KF-2026");
  // Calls the handler of the search key directly, with the typed text still in the field.
  list->searchBarSearchButtonClicked(*list->billSearchBar());
  ui->settle();
  EXPECT_EQ(testsupport::Json::parse(server->requests())["requests"].size(), asked);
  EXPECT_EQ(list->loadedCount(), 4);
  snapshot("cusfault_list_search");
}

}  // namespace

namespace {

TEST_F(CusfaultList, TextsOfAReplyStayTextAndMakeNoButtons) {
  // A hung-up bill whose fields read like the list's own button row: it offers
  // feedback alone, and its texts show as they came.
  ASSERT_TRUE(testsupport::postControl(*server, "/control/bills", R"({"module": "cusfault", "upsert": [
      {"taskId": "CT20261201009", "taskSn": "9", "billSn": "KF-2026-1201-009", "dealCode": "ZD-571-1209",
       "taskStatus": "s_repair_receive", "subTaskStatus": "hangup", "specialtyId": "SP_FTTH",
       "line_type": "button接单button", "userType": "回单button反馈button", "dealObjectGroup": "ORG0101",
       "dealObject": "U1001", "userLinkPhone": "13600009999", "billDeallineTime": "2030-12-31 18:00:00"}]})"));
  // The list is opened after the bill is stored, so that its first query already brings the bill.
  showList();
  int row = rowOf("CT20261201009");
  ASSERT_GE(row, 0);
  // Opens the row, which has to happen before its table is searched below.
  ASSERT_TRUE(actionButton(row, "反馈"));
  std::vector<std::string> titles;
  for (auto* v : ui->findAll([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; },
                             cell(row)->subTable()))
    titles.push_back(static_cast<phone::Button*>(v)->currentTitle());
  // The button line is itself a text of the form "接单button反馈button". If the other lines were read
  // the same way, these field values would turn into buttons for accepting and closing a hung-up
  // bill.
  EXPECT_EQ(titles, (std::vector<std::string>{"反馈"}));
  EXPECT_TRUE(ui->isShown("接入方式：button接单button"));
  EXPECT_TRUE(ui->isShown("用户类型：回单button反馈button"));
  snapshot("cusfault_list_reply_texts_as_text");
}

TEST_F(CusfaultList, AFailedCauseQueryShowsLoadFailedForOneAndAHalfSeconds) {
  showList();
  auto* revert = actionButton(rowOf("CT20261201002"), "回单");
  ASSERT_TRUE(revert);
  // Set after the row is opened and before the tap, so the one failure falls on the query for the
  // causes.
  ASSERT_TRUE(server->control(R"({"code":"codeExtensionWSBO.findCauses_iphone","mode":"http_error","times":1})"));
  ASSERT_TRUE(ui->tap(*revert));
  auto& loop = phone::RunLoop::main();
  // The overlay may be missing at any turn of the loop, so it is tested before its text is read.
  auto failedShown = [&] {
    return list->busyOverlay() && list->busyOverlay()->labelText() == kiv::Global::lang("loadFailed");
  };
  // Ends at the first sight of the failure text, with no settling after it, since the waits below
  // are measured from here.
  ASSERT_TRUE(loop.runUntil(failedShown, 20));
  // At 1.2 seconds the text must still stand, and after 0.8 more, at 2.0, it must be gone. The two
  // checks enclose the one and a half seconds with room on both sides.
  ui->wait(1.2);
  ASSERT_TRUE(list->busyOverlay()) << "the failure went before it could be read";
  EXPECT_EQ(list->busyOverlay()->labelText(), kiv::Global::lang("loadFailed"));
  snapshot("cusfault_list_causes_failed");
  ui->wait(0.8);
  EXPECT_FALSE(list->busyOverlay());
  // This failure is told by the overlay alone; the user stays on the list without a box to answer
  // and without a form.
  EXPECT_FALSE(ui->alert());
  EXPECT_EQ(ui->visibleController(), list.get());
}

TEST_F(CusfaultList, ARemarkOfUnicodeWhiteSpaceIsBlankAndATypedOneIsSentWithTheUsersKeys) {
  showList();
  int row = rowOf("CT20261201001");
  // Ideographic, no-break and narrow no-break spaces and the line separator, partly mixed with
  // plain blanks. A check byte by byte for ASCII white space would take their UTF-8 bytes for
  // text.
  for (std::string blank : {"\u3000\u3000", "\u00a0 \u00a0", "\u2028\t\u202f", "\u3000\n"}) {
    ASSERT_TRUE(ui->tap(*actionButton(row, "反馈")));
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<kiv::FeedbackView*>(ui->alert()) != nullptr; }));
    auto* dialog = dynamic_cast<kiv::FeedbackView*>(ui->alert());
    ASSERT_TRUE(ui->typeInto(*dialog->remarkField(), blank));
    // The field keeps what was typed, so the refusal comes from the check of the remark and not
    // from a field that dropped the characters.
    EXPECT_EQ(dialog->remarkField()->text(), blank);
    ui->pressAlertButton("确定");
    ui->settle();
    ASSERT_TRUE(ui->alert()) << blank;
    EXPECT_EQ(ui->alert()->message(), "备注不能为空") << blank;
    // The message must be answered before the next pass can tap the feedback button again.
    ui->pressAlertButton("确定");
  }
  EXPECT_EQ(actions("feedback").size(), 0u);

  ASSERT_TRUE(ui->tap(*actionButton(row, "反馈")));
  ui->settle();
  auto* dialog = dynamic_cast<kiv::FeedbackView*>(ui->alert());
  ASSERT_TRUE(dialog);
  // White space in front of real text does not make the remark blank, and it is sent along
  // untrimmed, as controlInfo shows below.
  ASSERT_TRUE(ui->typeInto(*dialog->remarkField(), "\u3000下午到场"));
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "反馈成功！");
  ui->pressAlertButton("确定");
  auto sent = actions("feedback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["billId"].string, "CT20261201001");
  EXPECT_EQ(sent[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(sent[0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(sent[0]["params"]["loginName"].string, "zhangwei");
  // Sent as a key with an empty value; it is not left out of the parameters.
  EXPECT_EQ(sent[0]["params"]["dialPhone"].string, "");
  // With no choice made the first reason goes out, as code "01".
  EXPECT_EQ(sent[0]["params"]["controlCode"].string, "01");
  EXPECT_EQ(sent[0]["params"]["controlInfo"].string, "反馈原因：联系不上用户;备注：\u3000下午到场");
}

TEST_F(CusfaultList, TheCallRelayNumberIsTheSettingAUserDefaultOverrides) {
  showList();
  auto& app = phone::Application::shared();
  // Stored while the list is already open, so the number has to be looked up when the call is
  // made.
  defaults().setString(kiv::DictionaryItemBI::kCallRelayKey, "95105");
  size_t opened = app.openedURLs().size();
  ui->tap(*cell(rowOf("CT20261201001"))->expandBtn());
  ASSERT_TRUE(ui->alert());
  ui->pressAlertButton("确定");
  ASSERT_TRUE(waitFor([&] { return app.openedURLs().size() > opened; }));
  EXPECT_EQ(app.openedURLs().back(), "tel://95105,,6,13900001111#");
  // The trace must name the same relay as the URL, or the record would not match the call.
  EXPECT_EQ(actions("trace")[0]["params"]["controlInfo"].string, "(IPHONE)通过95105拨过电话13900001111");
}

}  // namespace
