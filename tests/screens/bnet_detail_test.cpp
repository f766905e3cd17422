// The broadband bill detail against the test back office as zhangwei: the
// three pages and their queries, the menu of the bill's actions, and the
// pop-up forms of the action object — their checks, what they send, and the
// way back to the list after a success.
#include <gtest/gtest.h>

#include "client/broadband/BnetDetailVC.h"
#include "client/workorder/UploadPhotoVC.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/menu/MenuModel.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "screens/bnet_support.h"

namespace {

using kiv::BnetDetailVC;
namespace code = kiv::bnetcode;

class BnetDetail : public bnetsupport::BnetScreenTest {
 protected:
  // Puts a plain list screen under the detail, so that going back has a target, and hands over the
  // bill before the push. With waitForBill false it does not wait for the bill query. It returns a
  // value, so a failed wait is an EXPECT and the caller goes on with a detail that has no bill.
  std::shared_ptr<BnetDetailVC> open(std::shared_ptr<kiv::BnetModel> bill, bool waitForBill = true) {
    root = std::make_shared<kiv::BaseVC>();
    root->setTitle("列表");
    auto nav = std::make_shared<kiv::CommonNC>(root);
    ui->show(nav);
    ui->settle();
    auto detail = std::make_shared<BnetDetailVC>();
    detail->initData(kiv::ScreenInput(bill));
    nav->pushViewController(detail, false);
    ui->settle();
    if (waitForBill) EXPECT_TRUE(waitFor([&] { return detail->detailBill() != nullptr; }));
    // Gives the loading overlay time to go away, which the tests rely on when they look for
    // overlays or take pictures.
    ui->wait(1.6);
    return detail;
  }
  // Reading the titles opens the menu and leaves it open; choose depends on that.
  std::vector<std::string> menuTitles(BnetDetailVC& detail) {
    ui->tap(*detail.rightButton());
    ui->settle();
    std::vector<std::string> out;
    if (detail.menuBar())
      for (auto& item : detail.menuBar()->items()) out.push_back(item->title());
    return out;
  }
  // Needs an open menu, so menuTitles has to run first. It returns right after the tap, without
  // touching the items again, since choosing may take the menu down.
  void choose(BnetDetailVC& detail, const std::string& title) {
    ASSERT_TRUE(detail.menuBar());
    for (auto& item : detail.menuBar()->items())
      if (item->title() == title) {
        ui->tap(*item->containView());
        ui->settle();
        return;
      }
    FAIL() << "no menu entry " << title;
  }
  // Null when there is no action object, no field with this tag, or one of another type, such as a
  // drop-down list.
  phone::TextField* fieldOf(BnetDetailVC& detail, int tag) {
    return detail.bi() ? dynamic_cast<phone::TextField*>(detail.bi()->field(tag)) : nullptr;
  }
  // Kept so that a test can check that the list is the visible screen again.
  std::shared_ptr<kiv::BaseVC> root;
};

TEST_F(BnetDetail, ThreePagesEachAskedWhenItsTabIsTouched) {
  auto detail = open(listedBill("BN20261201005"));
  EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("bnetMainBillDetail"));
  auto service = lastService("iphone_bnetBill_getDetailsInfo");
  EXPECT_EQ(service["MAINSN"].string, "BN20261201005");
  EXPECT_EQ(service["DISPSN"].string, "BN20261201005-01");
  EXPECT_EQ(service["ISHISTORY"].string, "N");
  ASSERT_TRUE(detail->tableView(0));
  EXPECT_EQ(detail->tableView(0)->numberOfRows(0), 12);
  EXPECT_TRUE(ui->findLabel("城东路 88 号"));
  EXPECT_TRUE(ui->findLabel("数据业务"));
  // The long description wraps and makes its row taller.
  auto tall = detail->heightForRow(*detail->tableView(0), {0, 8});
  EXPECT_GT(*tall, 35);
  // Row 0 gives the plain height to compare with, so the growth belongs to row 8 and not to all
  // rows.
  EXPECT_EQ(*detail->heightForRow(*detail->tableView(0), {0, 0}), 35);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(detail->view()));
  snapshot("bnet_detail_bill_page");

  // The steps are asked for by this tap, so the array is awaited before the table is read.
  ui->tap(*detail->tabs()->buttons()[1]);
  EXPECT_TRUE(waitFor([&] { return !detail->stepDetailArray().empty(); }));
  ui->wait(1.6);
  EXPECT_EQ(lastService("iphone_bnetBill_getBnetStepInfo")["ORDERFLAG"].string, "ASC");
  EXPECT_EQ(detail->tableView(1)->numberOfSections(), 1);
  EXPECT_TRUE(ui->findLabel("派单"));
  // Step 0 carries the sort button that asks for ascending order.
  auto* sort = dynamic_cast<phone::Button*>(ui->findTag(2, detail->tableView(1)));
  ASSERT_TRUE(sort);
  snapshot("bnet_detail_steps_page");

  ui->tap(*detail->tabs()->buttons()[2]);
  EXPECT_TRUE(waitFor([&] { return !detail->resourceDetailArray().empty(); }));
  ui->wait(1.6);
  EXPECT_EQ(lastService("iphone_tools_bnet_getCircuitInfo")["CIRCUITID"].string, "CIR-0571-0001");
  EXPECT_EQ(detail->tableView(2)->numberOfSections(), 1);
  EXPECT_EQ(detail->tableView(2)->numberOfRows(0), 16);
  EXPECT_TRUE(ui->findLabel("杭州某银行城东支行-数据专线"));
  snapshot("bnet_detail_circuit_page");
}

TEST_F(BnetDetail, NothingFoundIsSaidAndAFailedQueryKeepsThePage) {
  auto bill = listedBill("BN20261201007");  // its circuit is unknown to the back office
  auto detail = open(bill);
  ui->tap(*detail->tabs()->buttons()[2]);
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "没有查询到相应数据！");
  EXPECT_EQ(detail->tableView(2)->numberOfSections(), 0);
  snapshot("bnet_detail_no_circuit");
  // The box has to be closed before the next query, or the wait for an alert below would be met by
  // this old one.
  dismissAlert();
  ui->wait(1.6);

  // Set before the tap and for one request, so it is the steps query of this tab that fails.
  server->control(R"({"code": "iphone_bnetBill_getBnetStepInfo", "mode": "fault", "times": 1})");
  ui->tap(*detail->tabs()->buttons()[1]);
  // A failed query ends in one box; the overlay goes.
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), kiv::Global::lang("loadFailed"));
  EXPECT_EQ(ui->alert()->title(), "系统提示");
  snapshot("bnet_detail_steps_failed");
  dismissAlert();
  ui->wait(1.6);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(detail->view()));
  EXPECT_FALSE(ui->alert());
}

TEST_F(BnetDetail, TheMenuOffersTheHeldCodesThatFitTheBill) {
  struct Case {
    // Optional, so that a field the back office left out can be tested next to one with an
    // unexpected value.
    std::optional<std::string> isHistory, processFlag;
    std::vector<std::string> codes;
  };
  // Offered for a current bill whatever its process flag; the order counts, since the lists are
  // compared as vectors.
  const std::vector<std::string> common = {code::kFeedback, code::kRequest, code::kResponse, code::kChange,
                                           code::kCamera};
  // Appends to a copy, so common stays as it is for the next case and the extra code stands last.
  auto with = [&](std::vector<std::string> extra) {
    auto all = common;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  // The match is exact: "N" with "ACCEPT" gives the five common codes and accept, six in all,
  // while "accept" or no flag gives five. A history flag of "Y", or none at all, gives an empty
  // menu even with a process flag that would otherwise add an entry.
  const Case cases[] = {
      {"N", "ACCEPT", with({code::kAccept})}, {"N", "REVERT", with({code::kRevert})},
      {"N", "accept", common},               {"N", std::nullopt, common},
      {"Y", "ACCEPT", {}},                   {std::nullopt, "REVERT", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isHistory.value_or("(none)") + "/" + c.processFlag.value_or("(none)"));
    auto bill = std::make_shared<kiv::BnetModel>();
    bill->isHistory = c.isHistory;
    bill->processFlag = c.processFlag;
    BnetDetailVC detail;
    detail.initData(kiv::ScreenInput(bill));
    EXPECT_EQ(detail.getMenuItemCodes().value_or(std::vector<std::string>{}), c.codes);
  }

  auto detail = open(listedBill("BN20261201005"));
  // This bill has the revert entry, so it stands in the REVERT state, and that entry comes after
  // the five common ones.
  EXPECT_EQ(menuTitles(*detail), (std::vector<std::string>{"反馈", "请求", "响应", "转派", "拍照", "回单"}));
  snapshot("bnet_detail_menu");
}

TEST_F(BnetDetail, AFeedbackIsCheckedSentRecordedAndLeadsBackToTheList) {
  auto detail = open(listedBill("BN20261201005"));
  menuTitles(*detail);
  choose(*detail, "反馈");
  auto* remark = fieldOf(*detail, kiv::BnetBI::kFeedbackRemark);
  ASSERT_TRUE(remark);
  EXPECT_EQ(remark->placeholder(), kiv::Global::lang("bill_feedback_remark"));
  ASSERT_TRUE(detail->bi()->maskView());
  EXPECT_TRUE(ui->findLabel(kiv::Global::lang("bill_feedback")));
  // The card is 20 wider and 100 higher than its content (W - 45 by 150).
  EXPECT_EQ(detail->bi()->card()->frame().size, (phone::Size{295, 250}));
  snapshot("bnet_detail_feedback_form");

  // An empty remark is caught on the client: the box comes up without waiting for an answer, and
  // no feedback request has been logged.
  ui->tap(*detail->bi()->confirmButton());
  ui->settle();
  EXPECT_EQ(alertMessage(), "请输入内容！");
  ui->pressAlertButton(0);
  EXPECT_TRUE(lastService("iphone_bnetBill_feedBack").object.empty());

  ui->typeInto(*remark, "已到机房，更换光模块");
  ui->tap(*detail->bi()->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  // The form is gone when its mask is either released or out of the view tree.
  EXPECT_FALSE(detail->bi()->maskView() && detail->bi()->maskView()->superview());
  snapshot("bnet_detail_feedback_done");
  auto sent = lastService("iphone_bnetBill_feedBack");
  EXPECT_EQ(sent["LOGINNAME"].string, "zhangwei");
  EXPECT_EQ(sent["MAINSN"].string, "BN20261201005");
  EXPECT_EQ(sent["REMARK"].string, "已到机房，更换光模块");
  auto done = actions();
  // One action, so the first press with the empty field recorded nothing.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["action"].string, "feedback");

  ui->pressAlertButton(0);
  ui->wait(1.1);
  EXPECT_EQ(ui->visibleController(), root.get());
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(detail->view()));
}

TEST_F(BnetDetail, AcceptGoesAtOnceAndARefusalShowsItsStatus) {
  auto detail = open(listedBill("BN20261201001"));
  detail->dealCode(code::kAccept);
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  EXPECT_EQ(lastService("iphone_bnetBill_accept")["DISPSN"].string, "BN20261201001-01");
  // A second accept is refused: the reason stands under "系统提示" and the screen stays.
  detail->dealCode(code::kAccept);
  // The success box of the first accept is still up when the second is sent, and is closed here to
  // make room for the refusal.
  ui->pressAlertButton(0);
  ui->settle();
  EXPECT_TRUE(waitFor([&] { return ui->alert() && ui->alert()->title() == "系统提示"; }));
  EXPECT_NE(alertMessage().find("接单"), std::string::npos);
  snapshot("bnet_detail_accept_refused");
  dismissAlert();
}

TEST_F(BnetDetail, TheRequestFormChecksItsSubFormsAndSendsTheChosenType) {
  auto detail = open(listedBill("BN20261201005"));
  detail->dealCode(code::kRequest);
  ui->settle();
  auto bi = detail->bi();
  // The sub-forms hang on this list: index 0 shows the expected time, index 2 the fault cause.
  auto* box = dynamic_cast<phone::DropDownList*>(bi->field(kiv::BnetBI::kRequestType));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->entries(), (std::vector<std::string>{"请求挂起", "请求疑难故障", "请求恢复确认"}));
  auto* remark = fieldOf(*detail, kiv::BnetBI::kRequestRemark);
  ASSERT_TRUE(remark);

  // No type: only the description is checked.
  ui->tap(*bi->confirmButton());
  EXPECT_EQ(alertMessage(), "处理描述不能为空！");
  ui->pressAlertButton(0);
  ui->typeInto(*remark, "客户要求改约");

  box->selectIndex(0);
  ui->settle();
  auto* time = fieldOf(*detail, kiv::BnetBI::kExpectedTime);
  ASSERT_TRUE(time);
  ui->tap(*bi->confirmButton());
  // The description is filled by now, so the check gets as far as the time.
  EXPECT_EQ(alertMessage(), "期望解挂时间不能为空！");
  ui->pressAlertButton(0);

  // The time comes from the date panel, not the keyboard.
  ui->tap(*time);
  ui->settle();
  auto* picker = dynamic_cast<phone::DatePicker*>(bi->field(kiv::BnetBI::kDatePicker));
  ASSERT_TRUE(picker);
  EXPECT_EQ(kiv::FormatUtil::dateToString(*picker->minimumDate()), "2010-01-01 00:00:00");
  EXPECT_EQ(kiv::FormatUtil::dateToString(*picker->maximumDate()), "2050-01-01 00:00:00");
  // A date past the maximum is pulled back to it: 2060 becomes 2050-01-01.
  picker->pickDate(*kiv::FormatUtil::stringToDate("2060-05-01 10:00:00"));
  EXPECT_EQ(kiv::FormatUtil::dateToString(picker->date()), "2050-01-01 00:00:00");
  picker->pickDate(*kiv::FormatUtil::stringToDate("2026-12-20 09:30:00"));
  snapshot("bnet_detail_request_date_panel");
  // The search is kept to the date panel, because the form beneath has a confirm button of its
  // own.
  ui->tap(*ui->findButton(kiv::Global::lang("confirm"), bi->field(kiv::BnetBI::kDatePanel)));
  ui->settle();
  EXPECT_EQ(time->text(), "2026-12-20 09:30:00");
  EXPECT_EQ(bi->suspendBeginTime(), "2026-12-20 09:30:00");
  EXPECT_FALSE(bi->field(kiv::BnetBI::kDatePanel));

  // Recovery confirmation replaces the time by the fault-cause picker.
  box->selectIndex(2);
  ui->settle();
  // Changing the type takes the old sub-form away, so pointers to its fields must not be used
  // after this.
  EXPECT_FALSE(bi->field(kiv::BnetBI::kExpectedTime));
  ASSERT_TRUE(bi->field(kiv::BnetBI::kFaultCausePicker));
  // The description typed before is still there, so it is the fault cause that stops the sending.
  ui->tap(*bi->confirmButton());
  EXPECT_EQ(alertMessage(), "故障原因不能为空！");
  ui->pressAlertButton(0);
  snapshot("bnet_detail_request_confirm_type");

  // Back to a hang-up with its time: sent with the type and the time.
  box->selectIndex(0);
  ui->settle();
  // Looked up again: the earlier pointer belonged to the field that the type change removed.
  time = fieldOf(*detail, kiv::BnetBI::kExpectedTime);
  ASSERT_TRUE(time);
  // The field's text is what gets sent: the request carries the 21st, not the 20th picked in the
  // earlier panel.
  time->setText("2026-12-21 08:00:00");
  ui->tap(*bi->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  auto sent = lastService("iphone_bnetBill_request");
  EXPECT_EQ(sent["REQUIRETYPE"].string, "REQHANGUP");
  EXPECT_EQ(sent["REQHUNGDOWNTIME"].string, "2026-12-21 08:00:00");
  EXPECT_EQ(sent["REMARK"].string, "客户要求改约");
  // The request holds no cause for a hang-up, although the cause picker was shown in between.
  EXPECT_EQ(sent["FAULTCAUSE"].string, "");
  dismissAlert();
}

TEST_F(BnetDetail, ARecoveryConfirmationCarriesTheChosenFaultCause) {
  auto detail = open(listedBill("BN20261201005"));
  detail->dealCode(code::kRequest);
  ui->settle();
  auto bi = detail->bi();
  auto* box = dynamic_cast<phone::DropDownList*>(bi->field(kiv::BnetBI::kRequestType));
  ASSERT_TRUE(box);
  box->selectIndex(2);
  ui->settle();
  auto* picker = dynamic_cast<kiv::UITree*>(bi->field(kiv::BnetBI::kFaultCausePicker));
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->title(), "故障原因");
  // The causes of the bill's specialty are fetched, then the stored tree lists them.
  EXPECT_TRUE(waitFor([&] { return !picker->dataList().empty(); }));
  EXPECT_EQ(lastService("iphone_getFaultcause")["SpecialtyId"].string, "SP_BNET");
  ui->tap(*picker);
  ui->settle();
  snapshot("bnet_detail_fault_cause_picker");
  // Found by its name, so the test does not depend on the order of the tree; -1 stays if it is
  // missing and stops the test before a row is tapped.
  int chosen = -1;
  for (int i = 0; i < int(picker->dataList().size()); ++i)
    if (picker->dataList()[i]->name == "设备故障") chosen = i;
  ASSERT_GE(chosen, 0);
  ui->selectRow(*picker->listTable(), {0, chosen});
  ui->settle();
  EXPECT_EQ(bi->faultCauseName(), "设备故障");
  ui->typeInto(*fieldOf(*detail, kiv::BnetBI::kRequestRemark), "业务已恢复，请确认");
  ui->tap(*bi->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  auto sent = lastService("iphone_bnetBill_request");
  EXPECT_EQ(sent["REQUIRETYPE"].string, "REQCONFIRM");
  EXPECT_EQ(sent["FAULTCAUSENAME"].string, "设备故障");
  EXPECT_FALSE(sent["FAULTCAUSE"].string.empty());
  EXPECT_EQ(sent["REQHUNGDOWNTIME"].string, "");
  dismissAlert();
}

TEST_F(BnetDetail, TheTransferPickerListsTheAreasOrganisations) {
  auto detail = open(listedBill("BN20261201005"));
  detail->dealCode(code::kChange);
  ui->settle();
  auto bi = detail->bi();
  auto* picker = dynamic_cast<kiv::UITreeLoaclView*>(bi->field(kiv::BnetBI::kTransferPicker));
  ASSERT_TRUE(picker);
  // Read before any waiting, while the organisations are still on their way; a wait placed ahead
  // of it could let the list arrive and replace the text.
  EXPECT_EQ(picker->displayedText(), "- 正在加载转派对象 -");
  EXPECT_TRUE(waitFor([&] { return !picker->tempTreeDataArray().empty(); }));
  EXPECT_EQ(lastService("iphone_bnetBill_changeDisPost")["NATIVENETID"].string, "0571");
  snapshot("bnet_detail_transfer_form");

  ui->tap(*picker);
  ui->settle();
  ASSERT_TRUE(picker->isOpen());
  snapshot("bnet_detail_transfer_picker_open");
  // Row 1 sets two values, ORG0101 and ORG01; the request below sends the first as CHANGEPOST.
  ui->selectRow(*picker->listTable(), {0, 1});
  ui->settle();
  EXPECT_EQ(bi->changePostSmallStr(), "ORG0101");
  EXPECT_EQ(bi->changePostStr(), "ORG01");

  ui->tap(*bi->confirmButton());
  EXPECT_EQ(alertMessage(), "请输入内容！");
  ui->pressAlertButton(0);
  ui->typeInto(*fieldOf(*detail, kiv::BnetBI::kTransferRemark), "转城东维护中心");
  ui->tap(*bi->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  EXPECT_EQ(lastService("iphone_bnetBill_changeDis")["CHANGEPOST"].string, "ORG0101");
  EXPECT_EQ(actions()[0]["action"].string, "transfer");
  dismissAlert();
}

TEST_F(BnetDetail, ATransportFaultKeepsTheFormOpenForAnotherTry) {
  auto detail = open(listedBill("BN20261201005"));
  detail->dealCode(code::kResponse);
  ui->settle();
  ui->typeInto(*fieldOf(*detail, kiv::BnetBI::kResponseRemark), "已响应");
  // One fault, so the same form can succeed on the second try without further setup.
  server->control(R"({"code": "iphone_bnetBill_response", "mode": "fault", "times": 1})");
  ui->tap(*detail->bi()->confirmButton());
  EXPECT_TRUE(waitFor([&] {
    auto* o = detail->bi()->overlay();
    return o && o->labelText() == kiv::Global::lang("loadFailed");
  }));
  ui->wait(1.6);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(detail->view()));
  EXPECT_FALSE(ui->alert());
  // The field being found shows that the form was kept open; its text is not typed again before
  // the second try.
  ASSERT_TRUE(fieldOf(*detail, kiv::BnetBI::kResponseRemark));
  // Sent again, it goes through.
  ui->tap(*detail->bi()->confirmButton());
  EXPECT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "操作成功");
  EXPECT_EQ(actions()[0]["action"].string, "response");
  dismissAlert();
}

TEST_F(BnetDetail, TheCameraEntryOpensThePhotoUploadOfTheBill) {
  auto detail = open(listedBill("BN20261201005"));
  menuTitles(*detail);
  choose(*detail, "拍照");
  ui->settle();
  auto* upload = dynamic_cast<kiv::UploadPhotoVC*>(ui->visibleController());
  ASSERT_TRUE(upload);
  snapshot("bnet_detail_camera");
  // This machine has no camera: the upload screen says so.
  if (ui->alert()) dismissAlert();
  // No request of the bill's own follows.
  EXPECT_TRUE(lastService("iphone_bnetBill_accept").object.empty());
}

TEST_F(BnetDetail, AnUnknownCodeOpensNothing) {
  auto detail = open(listedBill("BN20261201005"));
  // Taken after open has finished its own queries, so a request counted later would come from
  // dealCode.
  size_t before = testsupport::Json::parse(server->requests())["requests"].size();
  detail->dealCode("IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE");
  detail->dealCode(code::kCall);
  ui->settle();
  // No form was put up: the container is missing or belongs to no view.
  EXPECT_FALSE(detail->bi()->containerView() && detail->bi()->containerView()->superview());
  EXPECT_EQ(testsupport::Json::parse(server->requests())["requests"].size(), before);
}

}  // namespace

namespace {

TEST_F(BnetDetail, TheStepsSortButtonsReloadInTheirOrder) {
  // One action on the bill gives a second step after the dispatch.
  bool done = false;
  // Sent past the screens and before the detail opens, so that its first steps query already finds
  // two steps.
  kiv::Value::Map data{{"LOGINNAME", "zhangwei"}, {"MAINSN", "BN20261201005"}, {"REMARK", "已联系客户"}};
  kiv::RequestReceiver::send("iphone_bnetBill_feedBack", data, [&](const kiv::SoapResult&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  auto detail = open(listedBill("BN20261201005"));
  ui->tap(*detail->tabs()->buttons()[1]);
  EXPECT_TRUE(waitFor([&] { return detail->stepDetailArray().size() == 2; }));
  ui->wait(1.6);
  auto order = [&] {
    std::vector<std::string> ids;
    for (const auto& s : detail->stepDetailArray()) ids.push_back(s->stepId.value_or(""));
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"0", "1"}));
  // Step 1 carries the button for descending order (tag 1), step 0 the one for ascending (tag 2).
  auto sortButton = [&](int tag) -> phone::Button* {
    // The search is limited to the steps table, as other views may carry the same tags; the
    // predicate has checked the type, which makes the static_cast valid.
    for (auto* v : ui->findAll([tag](phone::View& v) { return dynamic_cast<phone::Button*>(&v) && v.tag() == tag; },
                               detail->tableView(1)))
      return static_cast<phone::Button*>(v);
    return nullptr;
  };
  auto* descending = sortButton(1);
  ASSERT_TRUE(descending);
  ASSERT_TRUE(ui->tap(*descending));
  // The request is logged before its answer is shown, so the flag alone is not enough; the new
  // order is awaited with it.
  EXPECT_TRUE(waitFor([&] { return lastService("iphone_bnetBill_getBnetStepInfo")["ORDERFLAG"].string == "DESC" &&
                                   order() == std::vector<std::string>{"1", "0"}; }));
  ui->wait(1.6);
  EXPECT_EQ(order(), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(detail->tableView(1)->numberOfSections(), 2);
  snapshot("bnet_detail_steps_descending");
  // Looked up after the reload, since the rows and their buttons may have been rebuilt.
  auto* ascending = sortButton(2);
  ASSERT_TRUE(ascending);
  ASSERT_TRUE(ui->tap(*ascending));
  EXPECT_TRUE(waitFor([&] { return lastService("iphone_bnetBill_getBnetStepInfo")["ORDERFLAG"].string == "ASC" &&
                                   order() == std::vector<std::string>{"0", "1"}; }));
  ui->wait(1.6);
  EXPECT_EQ(order(), (std::vector<std::string>{"0", "1"}));
}

TEST_F(BnetDetail, TheCircuitValuesStandRightOfTheirTitles) {
  auto detail = open(listedBill("BN20261201005"));
  ui->tap(*detail->tabs()->buttons()[2]);
  EXPECT_TRUE(waitFor([&] { return !detail->resourceDetailArray().empty(); }));
  ui->wait(1.6);
  auto* table = detail->tableView(2);
  ASSERT_TRUE(table);
  for (int row = 0; row < table->numberOfRows(0); ++row) {
    // A cell can be fetched when its row is on screen, so each row is scrolled into view before it
    // is measured.
    table->scrollToRow({0, row}, phone::TableViewScrollPosition::Middle, false);
    ui->settle();
    auto* cell = table->cellForRow({0, row});
    ASSERT_TRUE(cell);
    std::vector<phone::Label*> labels;
    for (const auto& v : cell->contentView()->subviews())
      if (auto* l = dynamic_cast<phone::Label*>(v.get())) labels.push_back(l);
    // The row's own title and value (after the cell's built-in labels).
    auto isTitle = [](const std::string& text) {
      // The full-width colon takes three bytes in UTF-8, so the end is compared as a string and
      // not as one char; the size check keeps the subtraction from wrapping round on shorter
      // texts.
      const std::string colon = "：";
      return text.size() >= colon.size() && text.compare(text.size() - colon.size(), colon.size(), colon) == 0;
    };
    size_t at = 0;
    while (at < labels.size() && !isTitle(labels[at]->text())) ++at;
    // Also fails when no title was found, as at then equals the number of labels, and when the
    // title has no label after it.
    ASSERT_LT(at + 1, labels.size()) << "row " << row;
    auto* title = labels[at];
    auto* value = labels[at + 1];
    // The width of the text counts, not that of the label's frame: a title at 10 with text 90 wide
    // needs its value at 100 or further right.
    double titleEnd = title->frame().x() + title->sizeThatFits({200, 33}).width;
    EXPECT_GE(value->frame().x(), titleEnd) << title->text();
    EXPECT_LE(value->frame().x() + value->frame().width(), table->frame().width()) << title->text();
  }
  table->scrollToRow({0, 6}, phone::TableViewScrollPosition::Top, false);
  snapshot("bnet_detail_circuit_long_titles");
}

TEST_F(BnetDetail, EveryMenuSquareShowsItsImageOrTheDefaultOne) {
  auto detail = open(listedBill("BN20261201005"));
  menuTitles(*detail);
  ASSERT_TRUE(detail->menuBar());
  // Keyed by title and compared whole, so a missing or an extra entry fails too.
  std::map<std::string, std::string> images;
  for (auto& item : detail->menuBar()->items())
    images[item->title()] = item->image() ? item->image()->name() : "(none)";
  EXPECT_EQ(images, (std::map<std::string, std::string>{{"反馈", "menu_feedback"}, {"请求", "menu_request"},
                                                        {"响应", "menu_response"}, {"转派", "menu_dispatch"},
                                                        {"拍照", "menu_camera"}, {"回单", "menu_revert"}}));
  snapshot("bnet_detail_menu_images");
  // Closed so that the next menuTitles opens a new menu, built from the changed entry.
  detail->menuBar()->dismiss();
  ui->settle();

  // An entry naming an image the package lacks shows the default icon.
  auto entry = kiv::MenuBO().getMenu(code::kCamera, kiv::Global::user()->userId);
  ASSERT_TRUE(entry);
  entry->iconName = "menu_not_shipped";
  ASSERT_TRUE(kiv::MenuBO().update(*entry));
  menuTitles(*detail);
  ASSERT_TRUE(detail->menuBar());
  for (auto& item : detail->menuBar()->items())
    if (item->title() == "拍照") {
      ASSERT_TRUE(item->image());
      EXPECT_EQ(item->image()->name(), "sys_icon_default");
      ASSERT_TRUE(item->imageView()->image());
    }
  snapshot("bnet_detail_menu_default_image");
  detail->menuBar()->dismiss();
  ui->settle();
}

}  // namespace
