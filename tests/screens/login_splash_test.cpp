// The splash and the automatic sign-in: from "autoLogin" with the stored
// credentials, or from credentials another application hands over; the
// login form once, one second after the decision against it or its failure.
#include <gtest/gtest.h>

#include "login_fixture.h"

using namespace logintest;

namespace {

// Checks what the start screen decides from the stored defaults, the credential store and an
// opening URL, judged by what is on screen and what the back office received. Inputs are stored
// before launch(), and the loops over cases call restart() first so that one case does not run on
// in the next. The run loop is then driven with settle(), wait() and waitFor(), and root(),
// form(), boxes() and signInRequests() are read. The waits are set against the one-second delay: a
// shorter one shows that the form is not there yet, a longer one that it came or stayed away.
class Splash : public LoginScreens {
 protected:
  // What a successful sign-in through the form leaves for the next start.
  void signInOnceThroughTheForm(bool automatic) {
    kiv::LoginVC* f = launchToForm();
    ASSERT_TRUE(f);
    if (automatic) {
      ASSERT_TRUE(ui->tap(*f->checkBoxAutoLogin()));
    }
    fill(*f, kRich, kRichPassword);
    tapLogin(*f);
    ASSERT_TRUE(launcherAsked());
    // The stored flag is "Y" or "N" in either case, so a sign-in with the box unticked leaves an
    // explicit refusal, not a missing entry.
    ASSERT_EQ(defaults().stringForKey("autoLogin").value_or(""), automatic ? "Y" : "N");
  }
};

TEST_F(Splash, ShowsTheLoadingHeaderThenTheFormAfterOneSecond) {
  launch();
  ui->settle();
  ASSERT_TRUE(root());
  EXPECT_EQ(ui->window().topPresentedController(), root());
  // The decision has already been taken here although the form is still a second away; the header
  // remains on screen in between.
  EXPECT_TRUE(root()->hasDecided());
  EXPECT_FALSE(root()->isSigningIn());
  EXPECT_EQ(root()->loadingLabel()->text(), kiv::Global::lang("dataIniting"));
  EXPECT_TRUE(root()->loadingView()->isAnimating());
  EXPECT_EQ(root()->headerView()->frame(), (phone::Rect{30, 42, 260, 100}));
  EXPECT_EQ(root()->loadingView()->frame(), (phone::Rect{140, 280, 40, 40}));
  EXPECT_EQ(root()->loadingLabel()->frame(), (phone::Rect{70, 330, 180, 30}));
  snapshot("login_splash");
  // 0.9 s stays just under the delay and the further 0.2 s brings the total to 1.1 s, just past
  // it, so both sides of the one-second limit are checked.
  ui->wait(0.9);
  EXPECT_FALSE(form()) << "not before a second";
  ui->wait(0.2);
  ui->settle();
  ASSERT_TRUE(form());
  EXPECT_TRUE(signInRequests().empty());
}

TEST_F(Splash, NoAutomaticSignInWithoutCompleteCredentials) {
  // Each case spoils one of the three inputs and keeps the other two good, so a case that signs in
  // points at the one condition that was not checked. An empty password counts as missing, just
  // like an absent one.
  struct Case {
    const char* name;
    std::optional<std::string> autoLogin, loginName, remembered;
  } cases[] = {
      {"autoLogin absent", std::nullopt, kRich, kRichPassword},
      {"autoLogin N", "N", kRich, kRichPassword},
      {"no remembered password", "Y", kRich, std::nullopt},
      {"empty remembered password", "Y", kRich, ""},
      {"no login name", "Y", std::nullopt, kRichPassword},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // The configuration writes "autoLogin" as a default only where none is
    // stored: the case's own value stays.
    if (c.autoLogin) defaults().setString("autoLogin", *c.autoLogin);
    else defaults().remove("autoLogin");
    if (c.loginName) defaults().setString("loginName", *c.loginName);
    else defaults().remove("loginName");
    if (c.remembered) phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, *c.remembered);
    else phone::CredentialStore::shared().remove(kiv::UserBO::kRememberedPasswordItem);
    launch();
    // Written a second time because the launch may have put in the default: in the absent case
    // that entry has to go again before waitFor runs the loop on.
    if (c.autoLogin) defaults().setString("autoLogin", *c.autoLogin);
    else defaults().remove("autoLogin");
    ASSERT_TRUE(waitFor([&] { return form() != nullptr; }, 5)) << ui->dump();
    EXPECT_TRUE(signInRequests().empty());
    EXPECT_TRUE(boxes().empty());
  }
  snapshot("login_splash_no_auto_form");
}

TEST_F(Splash, SignsInAutomaticallyOnTheNextStartAndStoresTheCheckValue) {
  signInOnceThroughTheForm(true);
  // The check value emptied, as an online sign-in without the form leaves it.
  {
    // With the stored value emptied here, a value that verifies at the end of the test can only
    // have come from the automatic sign-in. The DAO is opened and closed around the update.
    kiv::UserBO users;
    ASSERT_TRUE(users.dao()->open());
    users.dao()->updatePassword("", kRich);
    users.dao()->close();
  }
  restart();
  // Holding the answer back for half a second keeps the sign-in under way long enough for the
  // label and the snapshot to be taken; without it the checks would race the reply.
  server->control(R"({"code": "iphone_login", "mode": "delay", "seconds": 0.5, "times": 1})");
  launch();
  ui->settle();
  ASSERT_TRUE(root()->isSigningIn());
  EXPECT_EQ(root()->loadingLabel()->text(), kiv::Global::lang("autoLogging"));
  snapshot("login_splash_auto_signing_in");
  ASSERT_TRUE(waitFor([&] { return launcherAsked(); }));
  // Longer than the one-second delay, so a form that was wrongly scheduled would have appeared by
  // now.
  ui->wait(1.5);
  EXPECT_FALSE(root()->loginFormPresented()) << "no form after a successful automatic sign-in";
  EXPECT_FALSE(form());
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, kRich);
  auto row = kiv::UserBO().getUserByLoginName(kRich);
  ASSERT_TRUE(row);
  EXPECT_TRUE(phone::verifyPasswordCheck(kRichPassword, row->password)) << "the same user can sign in offline later";
  // One request from the form and one from the automatic sign-in; the server is not reset in
  // between, so both are counted.
  EXPECT_EQ(signInRequests().size(), 2u);
  EXPECT_EQ(filesHolding({kRichPassword}), std::vector<std::string>{});
}

TEST_F(Splash, AFailedAutomaticSignInShowsOneMessageAndTheFormOnce) {
  struct Case {
    const char* name;
    const char* rule;  // the back office's misbehaviour, or none
    std::string remembered;
    bool backOfficeText;
  } cases[] = {
      {"refused", nullptr, "Zw#stale-password", true},
      {"soap_fault", R"({"code": "iphone_login", "mode": "fault", "times": 1})", kRichPassword, false},
      {"unreadable", R"({"code": "iphone_login", "mode": "nonxml", "times": 1})", kRichPassword, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // The count of one request at the end of the case holds only if the requests of the case
    // before are gone.
    server->reset();
    defaults().setString("autoLogin", "Y");
    defaults().setString("loginName", kRich);
    phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, c.remembered);
    if (c.rule) server->control(c.rule);
    launch();
    ui->settle();
    ASSERT_TRUE(waitFor([&] { return !root()->isSigningIn(); }));
    // Gives a second message time to show up while staying well inside the second before the form.
    // With the 1.2 s below the total is 1.5 s, by which time the form must be there.
    ui->wait(0.3);
    ASSERT_EQ(boxes().size(), 1u) << "one message, not two: " << ui->dump();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), kiv::Global::lang("systemTip"));
    if (c.backOfficeText) {
      EXPECT_FALSE(topAlert()->message().empty());
    }
    snapshot(std::string("login_splash_failed_") + c.name);
    EXPECT_FALSE(form()) << "the form comes a second later";
    ui->wait(1.2);
    ASSERT_TRUE(form());
    // The address is kept so that a second presentation, which would put another controller in its
    // place, is noticed two seconds later.
    kiv::LoginVC* first = form();
    ui->wait(2);
    EXPECT_EQ(form(), first) << "presented once";
    EXPECT_EQ(signInRequests().size(), 1u);
    EXPECT_FALSE(kiv::Global::user());
    closeAlerts();
  }
}

TEST_F(Splash, HandedOverCredentialsSignInAndThePasswordStaysInMemory) {
  // With "N" stored, the sign-in below can only come from the handed-over URL.
  defaults().setString("autoLogin", "N");
  // Every entry is written, so that the search below covers the whole log.
  defaults().setString("logLevel", "3");
  launch(std::string("kivClientApp:loginName=") + kFew + "&password=" + kFewPassword);
  ASSERT_TRUE(waitFor([&] { return launcherAsked(); }));
  auto names = signInRequests();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], kFew);
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, kFew);
  // The signed-in record carries no password either, so after the sign-in nothing can read it from
  // there.
  EXPECT_TRUE(kiv::Global::user()->password.empty());
  // The check value for a later offline sign-in, and no stored password.
  auto row = kiv::UserBO().getUserByLoginName(kFew);
  ASSERT_TRUE(row);
  EXPECT_TRUE(phone::verifyPasswordCheck(kFewPassword, row->password));
  EXPECT_FALSE(kiv::UserBO::storedPassword(kFew));
  EXPECT_FALSE(phone::CredentialStore::shared().get(kiv::UserBO::kRememberedPasswordItem));
  EXPECT_EQ(filesHolding({kFewPassword}), std::vector<std::string>{});
  ui->wait(1.5);
  EXPECT_FALSE(form());
  snapshot("login_splash_handed_over");

  // A hand-over while a user is signed in does not replace that user.
  auto signedIn = kiv::Global::user();
  EXPECT_TRUE(phone::Application::shared().handleOpenURL(std::string("kivClientApp:loginName=") + kRich +
                                                          "&password=" + kRichPassword));
  EXPECT_EQ(kiv::Global::user(), signedIn);
  // The count is read only after this wait, so that a request sent late by the second hand-over
  // would be included.
  ui->wait(1.5);
  EXPECT_EQ(signInRequests().size(), 1u);
}

TEST_F(Splash, AnIncompleteOrRefusedHandOverEndsAtTheFormWithNobodySignedIn) {
  struct Case {
    const char* name;
    std::string url;
    size_t requests;
  } cases[] = {
      {"empty password", std::string("kivClientApp:loginName=") + kFew + "&password=", 0},
      {"empty name", std::string("kivClientApp:loginName=&password=") + kFewPassword, 0},
      {"wrong password", std::string("kivClientApp:loginName=") + kFew + "&password=Ln#nope", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    server->reset();
    defaults().setString("autoLogin", "N");
    launch(c.url);
    ASSERT_TRUE(waitFor([&] { return form() != nullptr; }, 10));
    EXPECT_EQ(signInRequests().size(), c.requests);
    EXPECT_FALSE(kiv::Global::user()) << "the handed-over record does not stay";
    EXPECT_FALSE(kiv::Global::isOuterLogin());
    // Both incomplete cases use the same snapshot name; only the refused one has its own.
    snapshot(std::string("login_splash_handover_") + (c.requests ? "refused" : "incomplete"));
    closeAlerts();
  }
}

}  // namespace
