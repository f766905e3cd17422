// The pop-up action form and the reason dialog.
#include <gtest/gtest.h>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/UIMessageShow.h"
#include "client/workorder/BaseBI.h"
#include "client/workorder/FeedbackView.h"
#include "support/screen_fixture.h"

namespace {

// Carries one pop-up through its whole life: open() sets the code and hands the form to
// showPopWithTitle, the confirm button runs confirmPressed, and pressing 确定 on the message shown
// there ends the action and passes the code to the delegate.
class SampleAction : public kiv::BaseBI {
 public:
  std::vector<std::string> sent;
  void open() {
    // This code is what the delegate gets back at the end, so it is set before the form shows.
    setCurrentCode(std::string("IDM_PDA_IPHONE_BNETBILL_REVERT"));
    auto form = std::make_shared<phone::View>(phone::Rect{0, 0, 280, 150});
    auto label = std::make_shared<phone::Label>(phone::Rect{10, 10, 260, 30});
    label->setText("回单说明");
    form->addSubview(label);
    field = std::make_shared<phone::TextField>(phone::Rect{10, 50, 260, 30});
    field->setBorderStyle(phone::TextBorderStyle::RoundedRect);
    form->addSubview(field);
    showPopWithTitle("回单", form);
  }
  // Keeps the text first, then shows the message; the pop-up does not end here. The tests press 确定
  // on the message before they look for a result.
  void confirmPressed(phone::Button*) override {
    sent.push_back(field->text());
    kiv::UIMessageShow::showMsgConfirm(this, "系统提示", "回单成功！", 1);
  }
  std::shared_ptr<phone::TextField> field;
};

class Screen : public kiv::BaseVC, public kiv::BIDelegate {
 public:
  const char* className() const override { return "PopupScreen"; }
  // An absent code is kept as "-", so it stays apart from an empty one.
  void resultCallback(const std::optional<std::string>& code) override { results.push_back(code.value_or("-")); }
  std::vector<std::string> results;
};

class Popups : public testsupport::ScreenTest {};

TEST_F(Popups, TheCardIsCentredAndTheResultEndsTheAction) {
  auto screen = std::make_shared<Screen>();
  ui->show(std::make_shared<kiv::CommonNC>(screen));
  ui->settle();
  auto view = std::make_shared<phone::View>(phone::Rect{0, 0, 320, 416});
  screen->view()->addSubview(view);
  SampleAction action;
  // Both setters take raw pointers. screen and view are declared before action, so they are
  // destroyed after it.
  action.setOperView(view.get());
  action.setBiDelegate(screen.get());
  action.open();
  ui->settle();
  ASSERT_TRUE(action.card());
  // The 280x150 form gives a 300x250 card. Centred in the 320x416 view, that is x = (320 - 300) /
  // 2 = 10 and y = (416 - 250) / 2 = 83.
  EXPECT_EQ(action.card()->frame(), (phone::Rect{10, 83, 300, 250}));
  EXPECT_EQ(action.confirmButton()->frame().origin, (phone::Point{30, 208}));
  EXPECT_EQ(action.closeButton()->frame().origin, (phone::Point{190, 208}));
  snapshot("workorder_popup_form");

  ui->typeInto(*action.field, "已修复");
  ui->tap(*action.confirmButton());
  ui->settle();
  EXPECT_EQ(action.sent, (std::vector<std::string>{"已修复"}));
  ASSERT_TRUE(ui->alert());
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(screen->results, (std::vector<std::string>{"IDM_PDA_IPHONE_BNETBILL_REVERT"}));
  EXPECT_FALSE(action.currentCode());
  EXPECT_FALSE(action.maskView()->superview());

  // Closing again only clears the code.
  action.setCurrentCode(std::string("X"));
  // The mask is already off its superview here, so this is a close with no pop-up on show and no
  // button passed.
  action.closePressed(nullptr);
  EXPECT_FALSE(action.currentCode());
}

// Screen could take the result but is never set as delegate, so results has to stay empty while
// the pop-up still goes away.
TEST_F(Popups, WithoutADelegateTheResultOnlyCloses) {
  auto screen = std::make_shared<Screen>();
  ui->show(std::make_shared<kiv::CommonNC>(screen));
  SampleAction action;
  action.setOperView(screen->view());
  action.open();
  ui->tap(*action.confirmButton());
  ui->settle();
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_TRUE(screen->results.empty());
  EXPECT_FALSE(action.containerView()->superview());
}

TEST_F(Popups, TheReasonDialogPreselectsTheFirstReason) {
  ui->show(std::make_shared<kiv::CommonNC>(std::make_shared<Screen>()));
  // Starts at a value other than 0, so the check at the end fails if the confirm block never ran.
  int chosen = -2;
  std::string remark;
  // Declared ahead of the construction because the confirm block reads it, and only on the press,
  // when it is set. The capture is by reference, so the dialog does not own itself.
  std::shared_ptr<kiv::FeedbackView> dialog;
  dialog = std::make_shared<kiv::FeedbackView>(
      "反馈", "", phone::AlertItem{"取消", {}},
      std::vector<phone::AlertItem>{{"确定", [&] {
                                       chosen = dialog->combo()->selectedIndex();
                                       remark = dialog->remarkField()->text();
                                     }}});
  dialog->initAry({"用户不在家"});
  dialog->show();
  ui->settle();
  EXPECT_EQ(dialog->combo()->selectedIndex(), 0);
  double remarkBottom = dialog->remarkField()->frame().maxY();
  // Index 0 is the cancel button and 1 the first of the others, here the confirm button, which
  // sits 7 below the remark field.
  EXPECT_EQ(dialog->buttonAtIndex(1)->frame().y(), remarkBottom + 7);
  snapshot("workorder_reason_dialog");
  ui->typeInto(*dialog->remarkField(), "改约明天");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(remark, "改约明天");
}

TEST_F(Popups, NoReasonsMeansNothingToConfirm) {
  ui->show(std::make_shared<kiv::CommonNC>(std::make_shared<Screen>()));
  bool confirmed = false;
  auto dialog = std::make_shared<kiv::FeedbackView>("反馈", "", phone::AlertItem{"取消", {}},
                                                    std::vector<phone::AlertItem>{{"确定", [&] { confirmed = true; }}});
  dialog->initAry({});
  dialog->show();
  ui->settle();
  EXPECT_FALSE(dialog->buttonAtIndex(1)->isEnabled());
  // The tap on the disabled button has to leave confirmed false and the dialog open; cancel then
  // still closes it.
  ui->tap(*dialog->buttonAtIndex(1));
  ui->settle();
  EXPECT_FALSE(confirmed);
  snapshot("workorder_reason_dialog_empty");
  ui->pressAlertButton("取消");
  ui->settle();
  EXPECT_FALSE(ui->alert());
}

}  // namespace

namespace {

// A screen that lets its action object go when it hears the result, as a
// detail that pops itself does.
class LettingGo : public kiv::BaseVC, public kiv::BIDelegate {
 public:
  const char* className() const override { return "LettingGoScreen"; }
  void resultCallback(const std::optional<std::string>& code) override {
    // Copied before the reset, because code is a reference and may not outlive the action.
    heard = code.value_or("-");
    // Destroys the action in the middle of its own report, so nothing up the call chain may touch
    // the action after the delegate returns.
    action.reset();
  }
  std::unique_ptr<SampleAction> action;
  std::string heard;
};

TEST_F(Popups, TheScreenMayLetTheActionGoWhenItHearsTheResult) {
  auto screen = std::make_shared<LettingGo>();
  ui->show(std::make_shared<kiv::CommonNC>(screen));
  ui->settle();
  screen->action = std::make_unique<SampleAction>();
  screen->action->setOperView(screen->view());
  screen->action->setBiDelegate(screen.get());
  screen->action->open();
  ui->tap(*screen->action->confirmButton());
  ui->settle();
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(screen->heard, "IDM_PDA_IPHONE_BNETBILL_REVERT");
  // The pointer is null only if the callback ran, so this also shows that the result arrived.
  EXPECT_FALSE(screen->action);
}

}  // namespace
