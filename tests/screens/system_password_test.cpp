// The password change: the checks before sending, one message per request,
// success on "state" "1" alone, the failures, and after a change the offline
// sign-in and the remembered password follow the new password.
#include <gtest/gtest.h>

#include "KivSDK/system/SystemPasswordVC.h"
#include "platform/foundation/user_defaults.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

constexpr const char* kNewPassword = "Zw#changed2027";

// Fills the three fields, taps the button and reads the outcome from the alert box, whose tag
// tells success (1) from everything else (0). What a change leaves behind is checked in two
// places: signInOffline() asks the local user table, while signIn() goes to the back office.
// Replies can also be handed straight to the screen's handler, which needs no request.
class Password : public SettingsScreens {
 protected:
  kiv::SystemPasswordVC* open() { return push(std::make_shared<kiv::SystemPasswordVC>()); }
  // Clears the fields first, so a screen used for several cases keeps no text from the case
  // before. An empty argument types nothing and leaves its field empty. A failed ASSERT in here
  // ends only this helper, not the test that called it.
  void fill(kiv::SystemPasswordVC& s, const std::string& oldP, const std::string& newP, const std::string& confirm) {
    s.oldField()->setText("");
    s.newField()->setText("");
    s.confirmField()->setText("");
    if (!oldP.empty()) {
      ASSERT_TRUE(ui->typeInto(*s.oldField(), oldP));
    }
    if (!newP.empty()) {
      ASSERT_TRUE(ui->typeInto(*s.newField(), newP));
    }
    if (!confirm.empty()) {
      ASSERT_TRUE(ui->typeInto(*s.confirmField(), confirm));
    }
  }
  // Taps the button and waits until the request has its outcome.
  void change(kiv::SystemPasswordVC& s) {
    ASSERT_TRUE(ui->tap(*s.modifyBtn()));
    waitFor([&] { return !s.isBusy(); });
    ui->wait(0.2);  // a second, empty delivery would come now
  }
  // Offline sign-in against the local user table.
  bool signInOffline(const std::string& name, const std::string& password) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->loginWithoutNetwork(name, password);
    // The result arrives through the delegate, so `ok` means something only once `done` is set.
    waitFor([&] { return outcome->done; });
    return outcome->ok;
  }
};

TEST_F(Password, IncompleteOrDifferingEntriesSendNothing) {
  ASSERT_TRUE(signIn());
  auto* screen = open();
  for (auto* f : {screen->oldField(), screen->newField(), screen->confirmField()}) EXPECT_TRUE(f->isSecureTextEntry());
  snapshot("system_password_form");
  struct Case {
    const char *oldP, *newP, *confirm, *message;
  } cases[] = {
      {"", "a1", "a1", "请填写完整信息"},
      {"o", "", "a1", "请填写完整信息"},
      {"o", "a1", "", "请填写完整信息"},
      {"o", "a1", "a2", "两次输入的新密码不一致"},
  };
  // The first three cases each leave one field empty; the fourth fills all three but has "a1"
  // against "a2", so it gets past the completeness check and meets the comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldP) + "/" + c.newP + "/" + c.confirm);
    fill(*screen, c.oldP, c.newP, c.confirm);
    ASSERT_TRUE(ui->tap(*screen->modifyBtn()));
    ui->settle();
    EXPECT_EQ(alertMessage(), c.message);
    // Tag 0 marks a box whose button leaves the screen open, so the user can correct the entries.
    EXPECT_EQ(ui->alert()->tag(), 0);
    EXPECT_TRUE(screen->modifyBtn()->isEnabled());
    dismissBoxes();
  }
  // Asked once after the loop, so it covers all four cases.
  EXPECT_TRUE(requestsOf("iphone_changePassword").empty());
}

TEST_F(Password, AChangeMakesTheOfflineSignInAndTheRememberedPasswordTheNewOne) {
  ASSERT_TRUE(signIn());
  // The login form remembered this user's password.
  defaults().setString("loginName", settingstest::kUser);
  // The old password is planted under the signed-in user's name, so the replacement can be seen
  // below. Without it there would be nothing remembered to follow the change.
  phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, settingstest::kPassword);
  auto* screen = open();
  fill(*screen, settingstest::kPassword, kNewPassword, kNewPassword);
  // Tapped here and not through change(), because the disabled button and the spinner can only be
  // seen before the request ends.
  ASSERT_TRUE(ui->tap(*screen->modifyBtn()));
  EXPECT_FALSE(screen->modifyBtn()->isEnabled());
  EXPECT_TRUE(screen->spinner()->isAnimating());
  waitFor([&] { return !screen->isBusy(); });
  // Leaves time for a second delivery, which would show up in the count of boxes below.
  ui->wait(0.2);
  auto sent = requestsOf("iphone_changePassword");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["service"]["loginName"].string, "zhangwei");
  EXPECT_EQ(sent[0]["request"]["service"]["oldPassword"].string, settingstest::kPassword);
  EXPECT_EQ(sent[0]["request"]["service"]["newPassword"].string, kNewPassword);
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  EXPECT_EQ(alertMessage(), "密码修改成功！");
  EXPECT_EQ(ui->alert()->tag(), 1);
  EXPECT_FALSE(screen->spinner()->isAnimating());
  EXPECT_TRUE(screen->modifyBtn()->isEnabled());
  snapshot("system_password_changed");
  ASSERT_TRUE(ui->pressAlertButton(0));
  ui->settle();
  // Compares the pointer only. The box's button has taken the screen off the stack and it may be
  // freed, so nothing may be read from it after this.
  EXPECT_NE(ui->visibleController(), screen);

  // The remembered item and the user table are separate stores, and both have to move to the new
  // password. value_or("") turns a missing entry into an ordinary failed comparison.
  EXPECT_EQ(phone::CredentialStore::shared().get(kiv::UserBO::kRememberedPasswordItem).value_or(""), kNewPassword);
  EXPECT_EQ(kiv::UserBO::storedPassword(settingstest::kUser).value_or(""), kNewPassword);
  // The old password must fail as well; a local check that accepted anything would pass the next
  // line alone.
  EXPECT_FALSE(signInOffline(settingstest::kUser, settingstest::kPassword));
  EXPECT_TRUE(signInOffline(settingstest::kUser, kNewPassword));
  // The back office took it too.
  kiv::Global::setUser(nullptr);
  // The user was cleared first, so this is a full sign-in with the new password and not the
  // session from the start of the test.
  EXPECT_TRUE(signIn(settingstest::kUser, kNewPassword));
}

TEST_F(Password, ARefusalOrAFailureIsToldOnceAndTheScreenStays) {
  ASSERT_TRUE(signIn());
  struct Case {
    const char* name;
    const char* rule;
    const char* message;
  } cases[] = {
      {"wrong old password", "", "原密码错误！"},
      {"soap fault", R"({"code": "iphone_changePassword", "mode": "fault", "times": 1})", "密码修改失败！"},
      {"unreadable answer", R"({"code": "iphone_changePassword", "mode": "nonxml", "times": 1})", "密码修改失败！"},
      {"connection dropped", R"({"code": "iphone_changePassword", "mode": "close", "times": 1})", "密码修改失败！"},
      {"header fault", R"({"code": "iphone_changePassword", "mode": "reply_fault", "times": 1})", "密码修改失败！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case has no rule: the back office itself refuses "not-the-password". The other
    // four spoil the answer to one request each.
    if (*c.rule) {
      ASSERT_TRUE(server->control(c.rule));
    }
    auto* screen = open();
    fill(*screen, "not-the-password", kNewPassword, kNewPassword);
    change(*screen);
    // A failure that is delivered twice would leave two boxes on the screen here.
    EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u) << "one message per request";
    EXPECT_EQ(alertMessage(), c.message);
    EXPECT_EQ(ui->alert()->tag(), 0);
    if (std::string(c.name) == "wrong old password") snapshot("system_password_refused");
    EXPECT_FALSE(screen->spinner()->isAnimating());
    EXPECT_TRUE(screen->modifyBtn()->isEnabled());
    dismissBoxes();
    EXPECT_EQ(ui->visibleController(), screen);
    // The typed entries survive the refusal, so the user need not enter the new password again.
    EXPECT_EQ(screen->newField()->text(), kNewPassword);
    nav->popViewController(false);
    ui->settle();
  }
  // After five failed attempts the local table still takes the old password: it is changed on
  // success only.
  EXPECT_TRUE(signInOffline(settingstest::kUser, settingstest::kPassword));

  // No request template: the spinner ends with the failure, nothing is sent.
  ASSERT_TRUE(sql("DELETE FROM KIV_CL_INTERFACE WHERE interfaceCode = 'iphone_changePassword'"));
  // The loop above has already sent requests, so the attempt without a template is measured
  // against this count and not against zero.
  const size_t before = requestsOf("iphone_changePassword").size();
  auto* screen = open();
  // The old password is correct this time, which leaves the missing template as the cause of the
  // failure.
  fill(*screen, settingstest::kPassword, kNewPassword, kNewPassword);
  change(*screen);
  EXPECT_EQ(requestsOf("iphone_changePassword").size(), before);
  EXPECT_FALSE(screen->spinner()->isAnimating());
  EXPECT_TRUE(screen->modifyBtn()->isEnabled());
  EXPECT_EQ(alertMessage(), "密码修改失败！");
}

TEST_F(Password, StateOneAloneIsASuccessAndAnEmptyMessageGetsADefault) {
  struct Case {
    const char* service;
    int tag;
    const char* message;
  } cases[] = {
      {"<state>1</state>", 1, "密码修改成功！"},
      {"<state>1</state><message></message>", 1, "密码修改成功！"},
      {"<state>1</state><message>已修改</message>", 1, "已修改"},
      {"<state>0</state><message></message>", 0, "密码修改失败！"},
      {"<message>好的</message>", 0, "好的"},
      {"", 0, "密码修改失败！"},
  };
  // State alone decides the tag and the message alone decides the text. "<message>好的</message>"
  // without a state gives tag 0 yet shows 好的, while a bare state 1 gives tag 1 with the default
  // success text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    auto* screen = open();
    std::string reply = std::string("<Root><Header><ServCode>iphone_changePassword</ServCode></Header><Body><service>") +
                        c.service + "</service></Body></Root>";
    // Hands the reply to the handler without a request, so the outcome depends on nothing but the
    // XML built above.
    screen->invokeServerHandler(kiv::SoapResult(reply));
    ui->settle();
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->tag(), c.tag);
    EXPECT_EQ(alertMessage(), c.message);
    // The success box's button closes the screen; the failure's leaves it.
    ASSERT_TRUE(ui->pressAlertButton(0));
    ui->settle();
    // Compares two truths: with tag 0 the screen must still be visible, with tag 1 it must not be.
    EXPECT_EQ(ui->visibleController() == screen, c.tag == 0);
    // After a success the screen has already gone, and another pop would take away the one beneath
    // it.
    if (c.tag == 0) nav->popViewController(false);
    ui->settle();
  }
  // An unknown user (no one signed in) is refused with an empty message.
  auto* screen = open();
  // "y" and "y" agree and no field is empty, so the local checks let this through.
  fill(*screen, "x", "y", "y");
  change(*screen);
  EXPECT_EQ(alertMessage(), "密码修改失败！");
}

}  // namespace
