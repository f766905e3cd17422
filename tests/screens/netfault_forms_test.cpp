// The network-fault close-out and feedback forms against the test back
// office: what each form sends for its rows (the switch and its reason row,
// the mileage, the repair causes of one name), its checks, and what success
// and failure do to the form and to the screen below it.
#include <gtest/gtest.h>

#include "KivSDK/core/BaseVC.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultRevertVC.h"
#include "platform/ui/controls.h"
#include "platform/ui/facilities/form_table.h"
#include "platform/ui/text_field.h"
#include "screens/netfault_support.h"

using netfaultsupport::RevertProbeVC;

namespace {

// The specialty is fixed, even for the causes handed to the NET_POWER task that openRevert builds:
// the form is given its cause list ready made, and the tests here look only at names and codes.
std::shared_ptr<kiv::CodeExtModel> cause(const std::string& name, const std::string& code) {
  auto c = std::make_shared<kiv::CodeExtModel>();
  c->name = name;
  c->code = code;
  c->specialtyId = "NET_TRANS";
  return c;
}

// taskStatus is REVERT here whatever the back office holds for that taskSn; that is how a form can
// be opened on a task whose close-out is then refused. taskId stays unset, and the form sends it
// as an empty string.
std::shared_ptr<kiv::NetfaultBillListModel> task(const std::string& taskSn, const std::string& specialty) {
  auto t = std::make_shared<kiv::NetfaultBillListModel>();
  t->taskSn = taskSn;
  t->specialty = specialty;
  t->taskStatus = "REVERT";
  return t;
}

// Pushes a form over a probe screen, works it through the UI driver, then compares two sides: what
// the form and the probe show, and what the back office recorded. The probe is the only screen
// below, so a navigation stack of size 1 means the form has left.
class NetfaultForms : public netfaultsupport::NetfaultScreenTest {
 protected:
  void SetUp() override {
    NetfaultScreenTest::SetUp();
    probe = std::make_shared<RevertProbeVC>();
    probe->setTitle("工单");
    ui->show(std::make_shared<kiv::CommonNC>(probe));
  }
  // Data goes in first, then the content view is built, then the form is pushed. The returned
  // shared pointer keeps the form alive after it leaves the stack, so a test can still read it.
  std::shared_ptr<kiv::NetfaultRevertVC> openRevert(std::vector<std::shared_ptr<kiv::CodeExtModel>> causes,
                                                   const std::string& taskSn = "NFT-002") {
    auto form = std::make_shared<kiv::NetfaultRevertVC>();
    form->initRevertData(std::move(causes), task(taskSn, "NET_POWER"));
    form->initContentView(0);
    form->pushViewControllerFromSuperVC(*probe, false);
    ui->settle();
    return form;
  }
  std::vector<std::shared_ptr<kiv::CodeExtModel>> powerCauses() {
    return {cause("市电停电", "NC_MAINS"), cause("蓄电池老化", "NC_BATTERY")};
  }
  // An ASSERT in a helper returns from the helper alone, so a failed lookup here does not end the
  // calling test. The tap comes first to give the text view the focus for typing.
  void typeDescription(const std::string& text) {
    auto* view = ui->find<phone::TextView>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(ui->tap(*view));
    ASSERT_TRUE(ui->type(text));
  }
  // Section 0 holds the editable rows; the single row addressed in section 1 submits the form.
  void tapRevert(kiv::NetfaultRevertVC& form) { ASSERT_TRUE(ui->selectRow(*form.tableView0(), {1, 0})); }
  // Sends the form through its confirmation; answers the values the back
  // office received.
  testsupport::Json sendRevert(kiv::NetfaultRevertVC& form) {
    // Counted before the tap, so the check below proves that one confirmation sends exactly one
    // request, even if the log already holds some.
    size_t before = requestsOf(kiv::NetfaultRevertVC::kInterfaceCode).size();
    tapRevert(form);
    EXPECT_EQ(alertMessage(), "确认回单？");
    EXPECT_TRUE(ui->pressAlertButton("确定"));
    // Ends on either outcome: a success reaches the probe, a refusal raises an alert. The probe's
    // count is cumulative, so the wait only means something while no earlier success has been
    // counted.
    EXPECT_TRUE(waitFor([&] { return probe->successes > 0 || ui->alert(); }));
    auto all = requestsOf(kiv::NetfaultRevertVC::kInterfaceCode);
    EXPECT_EQ(all.size(), before + 1);
    return all[all.size() - 1]["request"]["service"];
  }
  std::vector<std::string> sectionTitles(kiv::NetfaultRevertVC& form) {
    std::vector<std::string> out;
    for (const auto& row : form.manager()->section(0)->rows()) out.push_back(row->title());
    return out;
  }

 public:
  // Public, like chooseOption, because the case table's lambdas work through a NetfaultForms&. A
  // TEST_F body belongs to a class derived from the fixture, and C++ does not let a derived class
  // use protected members through a reference to its base.
  phone::UiDriver& drv() { return *ui; }
  void chooseOption(kiv::NetfaultRevertVC& form, phone::FormOptionRow& row, const std::string& label) {
    // Looked up at the time of use, since the table is addressed by position while the caller
    // holds the row itself.
    auto path = form.manager()->indexPathOf(row);
    ASSERT_TRUE(path);
    ASSERT_TRUE(ui->selectRow(*form.tableView0(), *path));
    auto* options = ui->visible<phone::FormOptionsController>();
    ASSERT_TRUE(options) << ui->dump();
    const auto& labels = options->options();
    auto it = std::find(labels.begin(), labels.end(), label);
    ASSERT_NE(it, labels.end()) << label;
    // choose() takes a position, not a label: for 光缆中断 among {板卡故障, 光缆中断} it is 1.
    ASSERT_TRUE(options->choose(int(it - labels.begin())));
    ui->settle();
  }

 protected:
  std::shared_ptr<RevertProbeVC> probe;
};

TEST_F(NetfaultForms, ACloseOutWithAnInaccurateDispatchReachesTheBackOfficeAndReturns) {
  auto form = openRevert(powerCauses());
  EXPECT_EQ(ui->navigationTitle(), "网络障碍单");
  EXPECT_EQ(sectionTitles(*form), (std::vector<std::string>{"", "里程数", "修复原因", "处理结果", "故障原因", "派单是否准确"}));
  EXPECT_EQ(form->reasonRow()->value(), "市电停电");
  EXPECT_EQ(form->reasonRow()->options(), (std::vector<std::string>{"市电停电", "蓄电池老化"}));
  EXPECT_EQ(form->dealResultRow()->value(), "正常处理完毕");
  EXPECT_EQ(form->faultReasonRow()->value(), "更换设备故障");
  snapshot("netfault_revert_form");

  typeDescription("已发电，市电恢复");
  // The switch starts on, so one tap turns it off and brings up the reason row.
  ASSERT_TRUE(ui->tap(*ui->find<phone::Switch>()));
  ui->settle();
  ASSERT_TRUE(form->notTrueRow());
  EXPECT_EQ(form->notTrueRow()->value(), "重复告警");
  snapshot("netfault_revert_inaccurate");

  tapRevert(*form);
  snapshot("netfault_revert_confirm");
  ASSERT_EQ(alertMessage(), "确认回单？");
  ASSERT_TRUE(ui->pressAlertButton("确定"));
  // Checked before the loop is pumped for the reply: the overlay has to be up as soon as the
  // close-out is confirmed.
  ASSERT_TRUE(form->overlay() && form->overlay()->isShown());
  EXPECT_EQ(form->overlay()->bezelWidth(), 180);
  // The alert is part of the condition so that a refusal ends the wait at once instead of running
  // into the 30 second limit.
  ASSERT_TRUE(waitFor([&] { return probe->successes > 0 || ui->alert(); }));

  // The form told the screen below and left; no message.
  EXPECT_EQ(probe->successes, 1);
  EXPECT_FALSE(ui->alert());
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  snapshot("netfault_revert_done");
  auto done = actions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["action"].string, "close");
  EXPECT_EQ(done[0]["stateAfter"].string, "FINISH");
  const auto& p = done[0]["params"];
  EXPECT_EQ(p["taskSn"].string, "NFT-002");
  EXPECT_EQ(p["remark"].string, "已发电，市电恢复");
  EXPECT_EQ(p["faultCause"].string, "NC_MAINS");
  EXPECT_EQ(p["dealResult"].string, "IDI_MON_DEALRESULT_01");
  EXPECT_EQ(p["faultReason"].string, "01");
  EXPECT_EQ(p["distance"].string, "0");
  // The value follows the switch, which asks whether the dispatch was accurate: off sends N,
  // although the key's name reads the other way round. The reason travels as a code, here 4 for
  // 重复告警.
  EXPECT_EQ(p["dispInaccurate"].string, "N");
  EXPECT_EQ(p["dispInaccurateReason"].string, "4");
  EXPECT_EQ(p["operateWay"].string, "PDA");
  EXPECT_EQ(p["loginName"].string, "zhangwei");
  EXPECT_EQ(p["operateSrc"].string, "13800000001");
}

TEST_F(NetfaultForms, WhatTheCloseOutSendsForItsRows) {
  struct Case {
    const char* what;
    std::function<void(NetfaultForms&, kiv::NetfaultRevertVC&)> edit;
    // Lists only the keys a case is about; the other values sent are not compared.
    std::map<std::string, std::string> sent;
  } cases[] = {
      {"defaults with the switch on", [](NetfaultForms&, kiv::NetfaultRevertVC&) {},
       {{"dispInaccurate", "Y"}, {"dispInaccurateReason", ""}, {"faultCause", "NC_BOARD_2"},
        {"dealResult", "IDI_MON_DEALRESULT_01"}, {"faultReason", "01"}, {"distance", "0"}, {"taskId", ""}}},
      {"another cause, result and reason",
       [](NetfaultForms& t, kiv::NetfaultRevertVC& f) {
         t.chooseOption(f, *f.reasonRow(), "光缆中断");
         t.chooseOption(f, *f.dealResultRow(), "非本处障碍");
         t.chooseOption(f, *f.faultReasonRow(), "其他故障原因");
         // notTrueRow() is null while the switch is on, so the switch is turned and the table
         // settled before a reason can be chosen.
         t.drv().tap(*t.drv().find<phone::Switch>());
         t.drv().settle();
         t.chooseOption(f, *f.notTrueRow(), "无需处理");
       },
       {{"faultCause", "NC_FIBER"}, {"dealResult", "IDI_MON_DEALRESULT_04"}, {"faultReason", "02"},
        {"dispInaccurate", "N"}, {"dispInaccurateReason", "3"}}},
      {"a typed mileage, cut to thirteen digits",
       [](NetfaultForms& t, kiv::NetfaultRevertVC&) {
         auto* field = t.drv().find<phone::TextField>();
         ASSERT_TRUE(field);
         t.drv().tap(*field);
         // One deletion first, so that a 0 standing in the field would not take one of the
         // thirteen places. Fourteen digits are then typed, and the final 4 is the one dropped.
         t.drv().deleteBackward(1);
         t.drv().type("12345678901234");
       },
       {{"distance", "1234567890123"}}},
      {"an emptied mileage",
       [](NetfaultForms& t, kiv::NetfaultRevertVC&) {
         t.drv().tap(*t.drv().find<phone::TextField>());
         // More deletions than a single 0 needs. An empty field is still sent as 0, not as an
         // empty string.
         t.drv().deleteBackward(3);
       },
       {{"distance", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->reset();
    // 板卡故障 comes twice: it keeps its first position in the options, while its code is NC_BOARD_2,
    // which the defaults case expects as faultCause.
    auto form = openRevert({cause("板卡故障", "NC_BOARD"), cause("光缆中断", "NC_FIBER"), cause("板卡故障", "NC_BOARD_2")},
                           "NFT-001");
    // One option per name, the later code for a repeated one.
    EXPECT_EQ(form->reasonRow()->options(), (std::vector<std::string>{"板卡故障", "光缆中断"}));
    // Without a description the form stops at its own check and sendRevert would find the wrong
    // alert.
    typeDescription("处理完毕");
    c.edit(*this, *form);
    auto sent = sendRevert(*form);
    for (const auto& [key, value] : c.sent) EXPECT_EQ(sent[key].string, value) << key;
    EXPECT_EQ(sent["remark"].string, "处理完毕");
    // NFT-001 waits for its accept: the back office refuses, the form stays.
    EXPECT_EQ(alertMessage(), "回单失败！");
    ui->pressAlertButton("确定");
    ui->settle();
    EXPECT_EQ(ui->visibleController(), form.get());
    // Leaves the refused form, so the next case pushes its own from the probe again.
    ui->tapBackButton();
    ui->settle();
  }
}

TEST_F(NetfaultForms, TheSwitchAddsAndRemovesItsReasonRow) {
  auto form = openRevert(powerCauses());
  auto* sw = ui->find<phone::Switch>();
  ASSERT_TRUE(sw);
  ui->tap(*sw);
  ui->settle();
  ASSERT_EQ(form->manager()->section(0)->rowCount(), 7);
  EXPECT_EQ(sectionTitles(*form).back(), "派单不准确原因");
  // A choice other than the default, so that the default seen after the row comes back proves the
  // old row was not kept.
  chooseOption(*form, *form->notTrueRow(), "告警自复");
  EXPECT_EQ(form->notTrueRow()->value(), "告警自复");
  // Found afresh for each tap, so the test does not depend on the table keeping the same switch
  // view while its rows change.
  ui->tap(*ui->find<phone::Switch>());
  ui->settle();
  EXPECT_EQ(form->manager()->section(0)->rowCount(), 6);
  EXPECT_FALSE(form->notTrueRow());
  ui->tap(*ui->find<phone::Switch>());
  ui->settle();
  ASSERT_EQ(form->manager()->section(0)->rowCount(), 7);
  EXPECT_EQ(form->notTrueRow()->value(), "重复告警");  // a new row at its default
  // The manager's rows and the table's own count have to agree after the insertions and the
  // removal.
  EXPECT_EQ(form->tableView0()->numberOfRows(0), 7);
}

TEST_F(NetfaultForms, AnEmptyDescriptionIsRefusedBeforeAnythingIsSent) {
  auto form = openRevert(powerCauses());
  tapRevert(*form);
  // This message in place of 确认回单？ shows that the check runs before the confirmation.
  EXPECT_EQ(alertMessage(), "请填写描述！");
  EXPECT_EQ(ui->alert()->title(), "系统提示");
  snapshot("netfault_revert_no_description");
  ui->pressAlertButton("确定");
  EXPECT_EQ(requestsOf(kiv::NetfaultRevertVC::kInterfaceCode).size(), 0u);
}

TEST_F(NetfaultForms, ARefusedCloseOutKeepsTheFormAndItsValues) {
  auto form = openRevert(powerCauses(), "NFT-004");  // not accepted yet
  typeDescription("现场处理");
  auto sent = sendRevert(*form);
  EXPECT_EQ(sent["taskSn"].string, "NFT-004");
  EXPECT_EQ(alertMessage(), "回单失败！");
  snapshot("netfault_revert_failed");
  ui->pressAlertButton("确定");
  // Runs the virtual clock on, past the overlay's delay, so a form that left late would be noticed
  // too.
  ui->wait(2);
  EXPECT_FALSE(form->overlay()->isShown());
  EXPECT_EQ(ui->visibleController(), form.get());
  EXPECT_EQ(form->remarkRow()->value(), "现场处理");
  EXPECT_EQ(probe->successes, 0);
  EXPECT_EQ(taskStatus("NFT-004"), "ACCEPT");
}

TEST_F(NetfaultForms, FeedbackSentUnchangedSendsTheGeneralNoteAndLeavesAfterTheAlert) {
  auto form = std::make_shared<kiv::NetFeedbackVC>();
  form->setTaskSn("NFT-003");
  form->pushViewControllerFromSuperVC(*probe, false);
  ui->settle();
  EXPECT_EQ(ui->navigationTitle(), "反馈");
  EXPECT_EQ(form->typeRow()->value(), "一般反馈");
  EXPECT_EQ(form->remarkTextItem()->value(), "一般反馈");
  snapshot("netfault_feedback_form");
  ASSERT_TRUE(form->rightButton());
  ASSERT_TRUE(ui->tap(*form->rightButton()));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "反馈成功！");
  snapshot("netfault_feedback_sent");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  auto done = actions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["action"].string, "feedback");
  // The form was given only the taskSn; the back office found the bill from it.
  EXPECT_EQ(done[0]["billId"].string, "NT20261219003");
  EXPECT_EQ(done[0]["params"]["feedbackContent"].string, "一般反馈");
  EXPECT_EQ(done[0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(done[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(done[0]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(done[0]["params"]["taskSn"].string, "NFT-003");
  auto sent = requestsOf(kiv::NetFeedbackVC::kInterfaceCode)[0]["request"]["service"];
  // The type row is shown but its choice is not sent. The raw request is read because absence has
  // to be told apart from an empty value.
  EXPECT_EQ(sent.object.count("feedbackType"), 0u);
}

TEST_F(NetfaultForms, FeedbackChecksItsNoteAndKeepsTheFormOnARefusal) {
  auto form = std::make_shared<kiv::NetFeedbackVC>();
  // A taskSn the back office refuses, used for the second half of the test.
  form->setTaskSn("NOPE");
  form->pushViewControllerFromSuperVC(*probe, false);
  ui->settle();
  auto* note = ui->find<phone::TextView>();
  ASSERT_TRUE(note);
  ui->tap(*note);
  // Four characters, not bytes: exactly the length of the default note 一般反馈.
  ui->deleteBackward(4);
  ui->tap(*form->rightButton());
  EXPECT_EQ(alertMessage(), "请填写备注！");
  ui->pressAlertButton("确定");
  EXPECT_EQ(requestsOf(kiv::NetFeedbackVC::kInterfaceCode).size(), 0u);

  ui->tap(*ui->find<phone::TextView>());
  ui->type("等待配合");
  ui->tap(*form->rightButton());
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "反馈失败！");
  snapshot("netfault_feedback_failed");
  ui->pressAlertButton("确定");
  ui->wait(2);
  EXPECT_EQ(ui->visibleController(), form.get());
  EXPECT_EQ(form->remarkTextItem()->value(), "等待配合");
}

}  // namespace
