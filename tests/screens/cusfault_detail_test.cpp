// The customer-fault detail against the test back office as zhangwei: the
// three pages, the menu of the bill's state and the user's rights, accept,
// feedback, the dispatch members, and a close-out after which the detail
// closes itself and the list is current again.
#include <gtest/gtest.h>

#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/CusfaultRevertVC.h"
#include "client/workorder/ChangeDispatchVC.h"
#include "cusfault_support.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

// Walks the detail screen of one bill, from its pages and menu to the actions that the menu
// starts. The helpers call the screen's own handlers and table callbacks, so a page's rows can be
// read without bringing it to the front. Opening the menu and choosing from it are two steps, and
// menuNames must come before choose. The actions are checked twice, by the box or form that the
// user sees and by what the back office recorded. The list behind the detail is looked at too,
// since accepting or closing a bill has to show there.
class CusfaultDetail : public CusfaultScreenTest {
 protected:
  // Opens the menu as the right button would and leaves it open, which choose relies on. Tests
  // therefore also call it where the names themselves are not needed.
  std::vector<std::string> menuNames(kiv::CusfaultDetailVC& detail) {
    detail.popMenuAction(*detail.rightButton());
    ui->settle();
    std::vector<std::string> names;
    for (const auto& item : detail.menuBar()->items()) names.push_back(item->title());
    return names;
  }
  // Taps the first entry of that name in the open menu. An unknown name is recorded as a failure
  // but does not stop the test, so the caller's next wait fails too.
  void choose(kiv::CusfaultDetailVC& detail, const std::string& name) {
    for (const auto& item : detail.menuBar()->items())
      if (item->title() == name) {
        EXPECT_TRUE(ui->tap(*item->containView())) << name;
        return;
      }
    ADD_FAILURE() << "no menu entry " << name;
  }
  // Asks the screen for the cells directly, so rows that are scrolled out or on a page not shown
  // are read as well. The labels tagged 1 and 2 are joined into one string and must be present in
  // every cell.
  std::vector<std::string> rows(kiv::CusfaultDetailVC& detail, int page) {
    std::vector<std::string> out;
    auto* table = detail.pageTable(page);
    for (int s = 0; s < table->numberOfSections(); ++s)
      for (int r = 0; r < table->numberOfRows(s); ++r) {
        auto cell = detail.cellForRow(*table, {s, r});
        out.push_back(cell->contentView()->viewWithTag<phone::Label>(1)->text() +
                      cell->contentView()->viewWithTag<phone::Label>(2)->text());
      }
    return out;
  }
};

TEST_F(CusfaultDetail, ThreePagesOfTheBill) {
  auto* detail = openDetail("CT20261201004");
  ASSERT_TRUE(detail);
  EXPECT_EQ(ui->navigationTitle(), "工单详情");
  auto bill = rows(*detail, 0);
  // The size is asserted first because the lines below index into the vector.
  ASSERT_EQ(bill.size(), 18u);
  EXPECT_EQ(bill[0], "工单编码：ZD-571-1204");
  EXPECT_EQ(bill[3], "装机地址：西湖区文一西路 998 号海创园 5 号楼 1203 室");
  EXPECT_EQ(bill[12], "关联号码：REL-0571-12");
  EXPECT_EQ(bill[16], "用户类型：大客户");
  snapshot("cusfault_detail_bill_page");
  // The whole page is compared, so that an extra row, such as the password, fails the test as
  // surely as a wrong one.
  auto line = rows(*detail, 1);
  EXPECT_EQ(line, (std::vector<std::string>{"设备：OLT-文一-01", "OLT名称：文一西路 OLT", "OLT IP：10.12.1.7",
                                            "ONU序列号：ZTEG12345678", "用户侧分光器地址：5 号楼弱电井",
                                            "交接箱用户侧端口：P-07", "电路速率：200M"}))
      << "the VOIP password is not shown";
  // The rows were read without a change of page; the tab is touched for the picture.
  detail->touchUpInsideTabIndex(1);
  snapshot("cusfault_detail_line_page");
  auto steps = rows(*detail, 2);
  ASSERT_EQ(steps.size(), 5u);  // one step: the dispatch
  EXPECT_EQ(steps[0], "序号：1");
  EXPECT_EQ(steps[2], "操作人/部门：调度员/客服中心");
  detail->touchUpInsideTabIndex(2);
  snapshot("cusfault_detail_steps_page");
  // A long value makes its row taller than 35.
  auto* table = detail->pageTable(0);
  // Row 3 is the long address and row 1 a short value. With value_or(0) a missing height fails
  // both checks, as 0 is neither above 35 nor equal to it.
  EXPECT_GT(detail->heightForRow(*table, {0, 3}).value_or(0), 35);
  EXPECT_EQ(detail->heightForRow(*table, {0, 1}).value_or(0), 35);
}

TEST_F(CusfaultDetail, MenuFollowsTheStateAndAcceptChangesTheListRecord) {
  auto* detail = openDetail("CT20261201004");
  ASSERT_TRUE(detail);
  EXPECT_EQ(menuNames(*detail), (std::vector<std::string>{"反馈", "转派", "接单"}));
  snapshot("cusfault_detail_menu");
  choose(*detail, "接单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "已接单！");
  ui->pressAlertButton("确定");
  EXPECT_EQ(list->recordOf(rowOf("CT20261201004"))->taskStatus, "s_repair_revert");  // the list's own record
  // The menu is built from the state at the time it opens: with the record now at s_repair_revert,
  // 回单 stands where 接单 was.
  EXPECT_EQ(menuNames(*detail), (std::vector<std::string>{"反馈", "转派", "回单"}));
  ASSERT_EQ(actions("accept").size(), 1u);
}

TEST_F(CusfaultDetail, AHungUpBillOffersFeedbackOnly) {
  auto* detail = openDetail("CT20261201005");
  ASSERT_TRUE(detail);
  EXPECT_EQ(menuNames(*detail), (std::vector<std::string>{"反馈"}));
  choose(*detail, "反馈");
  // The cast gives null both for no box and for a box of another kind, so the wait ends on the
  // feedback dialog itself.
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<kiv::FeedbackView*>(ui->alert()) != nullptr; }));
  auto* dialog = dynamic_cast<kiv::FeedbackView*>(ui->alert());
  dialog->remarkField()->setText("用户出差");
  ui->pressAlertButton("确定");
  // Counts on the dialog being gone once its button is pressed; a dialog still up would satisfy
  // this wait before the answer came.
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "反馈成功！");
  auto sent = actions("feedback");
  ASSERT_EQ(sent.size(), 1u);
  // No reason was chosen here, so the preselected one is sent, joined with the remark by a
  // semicolon.
  EXPECT_EQ(sent[0]["params"]["controlInfo"].string, "反馈原因：联系不上用户;备注：用户出差");
  EXPECT_EQ(sent[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(sent[0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(sent[0]["params"]["loginName"].string, "zhangwei");
}

TEST_F(CusfaultDetail, DispatchOffersTheMembersOfTheDealingGroup) {
  auto* detail = openDetail("CT20261201004");
  ASSERT_TRUE(detail);
  // Called to open the menu; the names are not used.
  menuNames(*detail);
  choose(*detail, "转派");
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::ChangeDispatchVC>() != nullptr; }));
  auto* form = ui->visible<kiv::ChangeDispatchVC>();
  std::vector<std::string> names;
  for (const auto& p : form->dealobjectMap()) names.push_back(p.name + "=" + p.id);
  EXPECT_EQ(names, (std::vector<std::string>{"张伟=U1001", "王强=U1003", "孙磊=U1004"}));
  EXPECT_EQ(form->paramsMap().at("taskId"), "CT20261201004");
  EXPECT_EQ(form->paramsMap().at("billType"), "2");
  snapshot("cusfault_detail_dispatch");

  // Handed to 王强 with a remark: what the back office records.
  form->manager()->tableView()->userSelectRow({0, 0});
  ui->settle();
  auto* options = ui->visible<phone::FormOptionsController>();
  ASSERT_TRUE(options);
  // Options are counted from 0 in the order of dealobjectMap, so 1 is the second member, and U1003
  // must arrive as nextOperator below.
  options->choose(1);
  ui->settle();
  form->remarkTextItem()->setValue(std::string("请王强上门"));
  ui->tap(*form->rightButton());
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "转派成功！");
  ui->wait(1.6);  // the form's own overlay goes first
  auto sent = actions("dispatch");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["nextOperator"].string, "U1003");
  EXPECT_EQ(sent[0]["params"]["remark"].string, "请王强上门");
  EXPECT_EQ(sent[0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(sent[0]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(sent[0]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(sent[0]["params"]["taskSn"].string, "1");
}

TEST_F(CusfaultDetail, AClosedOutBillClosesTheDetail) {
  auto* detail = openDetail("CT20261201002");  // accepted already
  ASSERT_TRUE(detail);
  EXPECT_EQ(menuNames(*detail), (std::vector<std::string>{"反馈", "转派", "回单"}));
  choose(*detail, "回单");
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::CusfaultRevertVC>() != nullptr; }));
  auto* form = ui->visible<kiv::CusfaultRevertVC>();
  EXPECT_EQ(form->row("故障原因")->value(), "线路受潮");  // ADSL: the causes of "Y"
  EXPECT_FALSE(form->row("是否高清电视"));
  // The form is sent with its preset rows: the cause shown as 线路受潮 goes out as the code CC_WET.
  // Nothing is closed until the confirmation box is answered.
  form->revertButtonPressed();
  ui->pressAlertButton("确定");
  // The list reloads after the close-out. Waiting for its page as well keeps rowOf below from
  // reading the old rows.
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::CusfaultBillListVC>() != nullptr && !list->isPagePending(); }));
  // A stack of one means that both the form and the detail under it were removed.
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  EXPECT_EQ(rowOf("CT20261201002"), -1);
  auto closed = actions("close");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["faultCause"].string, "CC_WET");
  EXPECT_EQ(closed[0]["params"]["isHdTv"].string, "");  // not an HD bill: left out
  snapshot("cusfault_detail_closed_back_on_list");
}

}  // namespace

namespace {

TEST_F(CusfaultDetail, FailedQueriesEndInAMessageAndNoOverlay) {
  auto* detail = openDetail("CT20261201002");
  ASSERT_TRUE(detail);
  // The causes answered with a fault: one failure box, nothing more.
  ASSERT_TRUE(server->control(R"({"code":"codeExtensionWSBO.findCauses_iphone","mode":"fault","times":1})"));
  menuNames(*detail);
  choose(*detail, "回单");
  // Stops as soon as a box is up, without the settling that waitFor adds, and leaves the boxes for
  // the loop below to collect.
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 20));
  std::vector<std::string> messages;
  // Boxes are answered until none is left, so a second message for the same failure would show up
  // in the vector.
  while (ui->alert()) {
    messages.push_back(ui->alert()->message());
    ui->pressAlertButton("确定");
    ui->settle();
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"加载失败！"}));
  ui->wait(1.6);
  EXPECT_FALSE(detail->overlay());
  EXPECT_FALSE(ui->visible<kiv::CusfaultRevertVC>());
  // The member query's answer carries a fault in its header: a failure, one box.
  ASSERT_TRUE(server->control(
      R"({"code":"coInterfaceBO.selectAllUserByOrgId_iphone","mode":"reply_fault","times":1})"));
  // The menu has to be opened again for the second choice.
  menuNames(*detail);
  choose(*detail, "转派");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "加载失败！");
  // alert() gives a single box; the count shows that no other lies with it.
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  EXPECT_FALSE(detail->overlay());
}

}  // namespace
