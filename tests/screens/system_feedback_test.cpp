// Feedback to the back office: what a remark sends, the thanks and the
// closing on acceptance, and a refused or failed remark that says so and
// stays for another try.
#include <gtest/gtest.h>

#include "KivSDK/skin/UICheckButton.h"
#include "KivSDK/system/FeedBackVC.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Submits remarks through FeedBackVC and checks both the request the test server recorded and what
// the screen does next. open() pushes a new screen; submit() fills in the text, taps the button
// and lets the interface settle, after which a test reads the requests and the message box. The
// box's tag tells the outcomes apart: 1 for an accepted remark, whose button also closes the
// screen, and 0 for a failure, which leaves the screen open.
class Feedback : public SettingsScreens {
 protected:
  kiv::FeedBackVC* open() { return push(std::make_shared<kiv::FeedBackVC>()); }
  void submit(kiv::FeedBackVC& s, const std::string& text) {
    s.textField()->setText(text);
    // A failed ASSERT_ leaves only this helper; the calling test carries on.
    ASSERT_TRUE(ui->tap(*s.submitBtn()));
    ui->settle();
  }
};

TEST_F(Feedback, AnAcceptedRemarkSendsTheUserAndTypeThanksAndCloses) {
  ASSERT_TRUE(signIn());
  auto* screen = open();
  EXPECT_EQ(screen->chosenType(), "0");
  snapshot("system_feedback_form");

  // An empty remark sends nothing and shows nothing.
  submit(*screen, "");
  EXPECT_TRUE(requestsOf("iphone_feedback").empty());
  EXPECT_FALSE(ui->alert());

  submit(*screen, "列表刷新太慢");
  auto sent = requestsOf("iphone_feedback");
  // Exactly one request in total also confirms that the empty remark before it added none.
  ASSERT_EQ(sent.size(), 1u);
  const auto& service = sent[0]["request"]["service"];
  EXPECT_EQ(service["userId"].string, "U1001");
  EXPECT_EQ(service["clientType"].string, "IPHONE");
  EXPECT_EQ(service["feedbackDesc"].string, "列表刷新太慢");
  EXPECT_EQ(service["feedbackType"].string, "0");
  EXPECT_EQ(service["feedbackTel"].string, kiv::Global::user()->mobilePhone);
  // Without this, the comparison above would also pass if the user had no telephone number.
  EXPECT_FALSE(service["feedbackTel"].string.empty());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->tag(), 1);
  EXPECT_EQ(alertMessage(), "感谢您的反馈，提交成功！");
  EXPECT_FALSE(screen->spinner()->isAnimating());
  snapshot("system_feedback_accepted");
  ASSERT_TRUE(ui->pressAlertButton(0));
  ui->settle();
  // The screen may be gone by now, so its pointer is compared but not used.
  EXPECT_NE(ui->visibleController(), screen);
}

TEST_F(Feedback, TheChosenTypeTravelsAndStaysChosenWhenTappedAgain) {
  ASSERT_TRUE(signIn());
  auto* screen = open();
  auto& buttons = screen->radioGroup()->children();
  ASSERT_EQ(buttons.size(), 3u);
  ASSERT_TRUE(ui->tap(*buttons[2]));
  // A second tap tells a radio button from a toggle: it must stay checked.
  ASSERT_TRUE(ui->tap(*buttons[2]));
  EXPECT_TRUE(buttons[2]->isChecked());
  // The first button is the one chosen at the start, type "0", and must be released when another
  // is picked.
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_EQ(screen->chosenType(), "2");
  submit(*screen, "其它意见");
  auto sent = requestsOf("iphone_feedback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["service"]["feedbackType"].string, "2");
}

TEST_F(Feedback, ARefusedOrFailedRemarkSaysSoAndTheScreenStaysWithIt) {
  ASSERT_TRUE(signIn());
  // The first case has no rule and a remark of three spaces. Unlike the empty remark, this one is
  // not silently dropped but ends in the failure box.
  struct Case {
    const char* name;
    const char* rule;  // a misbehaviour of the back office, or ""
    const char* remark;
  } cases[] = {
      {"refused by the back office", "", "   "},
      {"header fault", R"({"code": "iphone_feedback", "mode": "reply_fault", "times": 1})", "意见"},
      {"soap fault", R"({"code": "iphone_feedback", "mode": "fault", "times": 1})", "意见"},
      {"http 500", R"({"code": "iphone_feedback", "mode": "http_error", "status": 500, "times": 1})", "意见"},
      {"connection dropped", R"({"code": "iphone_feedback", "mode": "close", "times": 1})", "意见"},
      {"not xml", R"({"code": "iphone_feedback", "mode": "nonxml", "times": 1})", "意见"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.rule) {
      // Each rule applies to one request ("times": 1), so it is used up by its own case and does
      // not reach the next.
      ASSERT_TRUE(server->control(c.rule));
    }
    // A new screen for each case, popped at the end of the round, so no text or state carries
    // over.
    auto* screen = open();
    submit(*screen, c.remark);
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->tag(), 0);
    EXPECT_EQ(alertMessage(), "反馈提交失败，请稍后重试！");
    if (std::string(c.name) == "soap fault") snapshot("system_feedback_failed");
    ASSERT_TRUE(ui->pressAlertButton(0));
    ui->settle();
    EXPECT_EQ(ui->visibleController(), screen);
    EXPECT_EQ(screen->textField()->text(), c.remark);
    EXPECT_FALSE(screen->spinner()->isAnimating());
    nav->popViewController(false);
    ui->settle();
  }

  // No request template: nothing is sent and the remark is not accepted.
  ASSERT_TRUE(sql("DELETE FROM KIV_CL_INTERFACE WHERE interfaceCode = 'iphone_feedback'"));
  // The cases above have already left requests on record, so the count is compared with this value
  // and not with zero.
  const size_t before = requestsOf("iphone_feedback").size();
  auto* screen = open();
  submit(*screen, "意见");
  EXPECT_EQ(requestsOf("iphone_feedback").size(), before);
  EXPECT_EQ(alertMessage(), "反馈提交失败，请稍后重试！");
}

TEST_F(Feedback, WithoutAUserTheIdAndTelephoneGoEmpty) {
  // No signIn() before this. The remark is still sent, with both fields empty, and accepted.
  auto* screen = open();
  submit(*screen, "从登录页打开");
  auto sent = requestsOf("iphone_feedback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["service"]["userId"].string, "");
  EXPECT_EQ(sent[0]["request"]["service"]["feedbackTel"].string, "");
  EXPECT_EQ(ui->alert()->tag(), 1);
}

}  // namespace
