// The close-out view of a service-opening bill on its own, against the test
// back office: cancelling the confirmation, the photo button, leaving without
// sending, a refused and a failed close-out, and the remark field kept clear
// of the keyboard.
#include <gtest/gtest.h>

#include "client/opening/OpenReverView2.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_view.h"
#include "screens/opening_support.h"

using openingtest::OpeningScreenTest;

namespace {

// A bare screen to present the form from, so the close-out can be tested without loading the list
// or its rows.
class Host : public kiv::BaseVC {
 public:
  const char* className() const override { return "OpeningRevertHost"; }
};

class OpeningRevert : public OpeningScreenTest {
 protected:
  // The close-out of the accepted fixture bill OPT002, presented as the list does.
  kiv::OpenReverView2* present(const std::string& taskId = "OPT002", const std::string& serviceNo = "hz-wu-0002") {
    // Each call builds a new host and shows it as the root, so a test can present the form several
    // times and no earlier form is left under it. The host is kept in a member because shown()
    // asks it what it presents.
    host = std::make_shared<Host>();
    ui->show(std::make_shared<kiv::CommonNC>(host));
    ui->settle();
    auto form = std::make_shared<kiv::OpenReverView2>();
    kiv::OpenListModel record;
    record.taskId = taskId;
    record.serviceNo = serviceNo;
    // Filled before the form is presented, as the list does it. Only the task id and service
    // number are set on the record; the other preset values come from the signed-in user or stay
    // at their defaults.
    form->reverParams() = kiv::openbill::revertPreset(kiv::Global::user().get(), record);
    host->presentViewController(form, true);
    ui->settle();
    // The local shared pointer ends here, so the raw pointer is good only as long as the
    // presenting host holds the form. After the form has been dismissed, ask shown() and do not
    // touch the pointer.
    return form.get();
  }
  kiv::OpenReverView2* shown() { return dynamic_cast<kiv::OpenReverView2*>(host->presentedViewController()); }
  std::shared_ptr<Host> host;
};

TEST_F(OpeningRevert, CancellingSendsNothingThePhotoButtonOnlyShowsAPictureAndBackLeaves) {
  auto* form = present();
  // Stops the test here when the layout leaves an outlet unconnected, since the steps below
  // dereference all four.
  ASSERT_TRUE(form->remark() && form->imgView() && form->photoBtn() && form->revertBtn()) << "the layout's outlets";
  EXPECT_EQ(form->view()->backgroundColor(), phone::Color::white());
  snapshot("opening_revert_form");
  ui->typeInto(*form->remark(), "用户不在，改日回访");
  form->remark()->resignFirstResponder();
  ui->tapBarItem(*form->revertBtn());
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->title(), "系统提示");
  EXPECT_EQ(ui->alert()->message(), "是否回单？");
  snapshot("opening_revert_confirm");
  ui->pressAlertButton("取消");
  ui->settle();
  EXPECT_EQ(shown(), form);
  EXPECT_EQ(form->remark()->text(), "用户不在，改日回访");
  EXPECT_EQ(requestsOf(kiv::openbill::kRevertCode).size(), 0u);

  ui->tapBarItem(*form->photoBtn());
  ui->settle();
  ASSERT_TRUE(form->imgView()->image());
  EXPECT_EQ(form->imgView()->image()->name(), "sys_earth");
  snapshot("opening_revert_photo");

  form->backView();
  ui->settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(requestsOf(kiv::openbill::kRevertCode).size(), 0u);
  // Checks the result as well as the traffic: no close-out request was logged, and the back office
  // has no action on record.
  EXPECT_EQ(openBills()["actions"].size(), 0u);
}

TEST_F(OpeningRevert, AnEmptyRemarkIsSentEmptyWithEveryKey) {
  auto* form = present();
  ui->tapBarItem(*form->revertBtn());
  ui->settle();
  ui->pressAlertButton("确定");
  // Read right after the button, without a settle, because the overlay is there only while the
  // request is under way.
  EXPECT_TRUE(form->messageView() && form->messageView()->isShown());
  EXPECT_EQ(form->messageView()->labelText(), "系统处理中...");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "回单成功");
  auto sent = lastSent(kiv::openbill::kRevertCode);
  EXPECT_EQ(sent.size(), 20u);
  EXPECT_EQ(sent["remark"].string, "");
  EXPECT_EQ(sent["operateWay"].string, "PDA");
  EXPECT_EQ(sent["loginName"].string, "zhangwei");
  EXPECT_EQ(sent["taskSn"].string, "");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(openBills()["actions"][0]["action"].string, "close");
}

// Separates two kinds of failure. When the back office answers with a refusal, the form closes
// with the box; when no usable answer comes, the form stays so that the user can send again.
// Neither may leave a close-out on record.
TEST_F(OpeningRevert, ARefusedCloseOutClosesTheViewAndAFailedOneKeepsItForAnotherTry) {
  struct Case {
    const char* what;
    // An empty rule means that the server behaves normally and the refusal comes from the state of
    // the bill itself; the checks below use it to tell a refusal from a failed transfer.
    std::string taskId, rule;
    std::string message;  // the one box: a refusal, or the failure of the request
  } cases[] = {
      {"a bill not accepted", "OPT001", "", "回单失败"},
      {"a fault", "OPT002", R"({"code":"openInterfaceBO.revertBill_iphone","mode":"fault","times":1})", "加载失败！"},
      {"no connection", "OPT002", R"({"code":"openInterfaceBO.revertBill_iphone","mode":"close","times":1})",
       "加载失败！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.rule.empty()) ASSERT_TRUE(server->control(c.rule));
    auto* form = present(c.taskId, c.taskId == "OPT001" ? "hz-zhou-0001" : "hz-wu-0002");
    ui->tapBarItem(*form->revertBtn());
    ui->settle();
    ui->pressAlertButton("确定");
    ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
    EXPECT_EQ(ui->alert()->message(), c.message);
    EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
    EXPECT_FALSE(form->messageView());
    if (!c.rule.empty()) snapshot("opening_revert_failed_transfer");
    ui->pressAlertButton("确定");
    ui->settle();
    if (!c.rule.empty()) {
      EXPECT_EQ(shown(), form);
      // After a failed transfer the form is still up and has to be left by hand, so that each case
      // ends with nothing presented.
      form->backView();
      ui->settle();
    }
    EXPECT_FALSE(shown());
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
  }
  EXPECT_EQ(openBills()["actions"].size(), 0u);
}

TEST_F(OpeningRevert, TheRemarkFieldStaysClearOfTheKeyboard) {
  struct Case {
    double fieldY, viewHeight;
    // The offset is what the field's lower edge, taken as fieldY + 32, reaches beyond the room
    // above a keyboard of 216, and never below 0. For 300 in a view of 460: 332 - 244 = 88. At 212
    // the edge meets the limit exactly and gives 0, at 213 it gives 1, and 300.9 gives 88 because
    // the fraction is cut off.
    int offset;
  } cases[] = {{300, 460, 88}, {100, 460, 0}, {212, 460, 0}, {213, 460, 1}, {400, 568, 80}, {300.9, 460, 88}};
  for (const auto& c : cases)
    EXPECT_EQ(kiv::OpenReverView2::keyboardOffset(c.fieldY, c.viewHeight), c.offset) << c.fieldY << " " << c.viewHeight;

  auto* form = present();
  // Kept from before any editing, as the frame that the view must return to exactly.
  phone::Rect resting = form->view()->frame();
  // A field low in the view: the view moves up while it is edited, and back.
  form->remark()->setFrame({20, 400, 280, 36});
  ui->tap(*form->remark());
  ui->settle();
  // The same sum as in the table, with the real height of the view. The whole view moves up by the
  // offset, so its y turns negative.
  EXPECT_EQ(form->view()->frame().y(), -(400 + 32 - (resting.height() - 216)));
  EXPECT_EQ(phone::Animator::history().back().name, "ResizeForKeyboard");
  EXPECT_EQ(phone::Animator::history().back().duration, 0.3);
  form->remark()->resignFirstResponder();
  ui->settle();
  EXPECT_EQ(form->view()->frame(), resting);
  // The layout's own place for it is high enough: nothing moves.
  form->remark()->setFrame({20, 108, 280, 36});
  ui->tap(*form->remark());
  ui->settle();
  // At 108 the lower edge is at 140, well above the keyboard, so the offset is 0 and the frame
  // must not change.
  EXPECT_EQ(form->view()->frame(), resting);
  ui->pressReturn();
  ui->settle();
  EXPECT_FALSE(form->remark()->isFirstResponder()) << "the return key gives the keyboard up";
}

}  // namespace
