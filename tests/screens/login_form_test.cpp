// The login form, reached as a user reaches it (the application launched
// through its delegate, the splash, then the form) and used against the test
// back office: online and offline sign-in, the failures and their messages,
// the remembered users, logout, and the forced update.
#include <gtest/gtest.h>

#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/setting/SettingMainVC.h"
#include "login_fixture.h"

using namespace logintest;

namespace {

class LoginForm : public LoginScreens {};

TEST_F(LoginForm, OnlineSignInStoresTheCheckValueAndAsksForTheLauncher) {
  // Every entry is written, so that the search at the end covers the whole log.
  defaults().setString("logLevel", "3");
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  EXPECT_EQ(root()->loginFormPresented(), true);
  // "onlyOnline" is "N" in the configuration: the second box is the online box.
  EXPECT_TRUE(f->offlineAllowed());
  EXPECT_EQ(f->checkBoxRemLabel()->text(), "在线登录");
  EXPECT_TRUE(f->checkBoxRem()->isChecked());
  EXPECT_FALSE(f->checkBoxAutoLogin()->isChecked());
  snapshot("login_form_empty");

  fill(*f, kRich, kRichPassword);
  EXPECT_TRUE(f->passwordText()->isSecureTextEntry());
  EXPECT_EQ(f->passwordText()->displayedText().find(kRichPassword), std::string::npos);
  EXPECT_FALSE(ui->isShown(kRichPassword));
  snapshot("login_form_filled");

  tapLogin(*f);
  EXPECT_TRUE(launcherAsked());
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, kRich);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "Y");
  // While the launcher covers it, the form keeps its signing-in state.
  EXPECT_TRUE(f->isLogging());
  EXPECT_FALSE(f->loginBtn()->isEnabled());
  EXPECT_EQ(defaults().stringForKey("autoLogin").value_or(""), "N");
  EXPECT_EQ(defaults().stringForKey("loginName").value_or(""), kRich);

  auto row = kiv::UserBO().getUserByLoginName(kRich);
  ASSERT_TRUE(row);
  EXPECT_NE(row->password, kRichPassword);
  EXPECT_TRUE(phone::verifyPasswordCheck(kRichPassword, row->password));
  EXPECT_EQ(kiv::UserBO::storedPassword(kRich).value_or(""), kRichPassword);
  EXPECT_EQ(phone::CredentialStore::shared().get(kiv::UserBO::kRememberedPasswordItem).value_or(""), kRichPassword);
  snapshot("login_form_signed_in");
  EXPECT_NE(logText().find("联线登陆成功！"), std::string::npos) << "the log holds the debug entries";
  EXPECT_EQ(filesHolding({kRichPassword}), std::vector<std::string>{});
}

TEST_F(LoginForm, EachFailureShowsOneMessageAndTheFormIsUsableAgain) {
  struct Case {
    const char* name;
    std::function<void(LoginForm&)> arrange;
    std::string user, password;
    std::string message;
  } cases[] = {
      {"wrong_password", [](LoginForm&) {}, kRich, "not-the-password", ""},
      {"no_network", [](LoginForm&) { phone::setNetworkKindOverride(phone::NetworkKind::None); }, kRich, kRichPassword,
       kiv::Global::lang("netWorkCanNotCheck")},
      {"soap_fault", [](LoginForm& t) { t.server->control(R"({"code": "iphone_login", "mode": "fault", "times": 1})"); },
       kRich, kRichPassword, kiv::Global::lang("loginFailed")},
      {"unreadable", [](LoginForm& t) { t.server->control(R"({"code": "iphone_login", "mode": "nonxml", "times": 1})"); },
       kRich, kRichPassword, kiv::Global::lang("netWorkCanNotCheck")},
  };
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
    c.arrange(*this);
    fill(*f, c.user, c.password);
    tapLogin(*f);
    ui->wait(0.5);
    ASSERT_EQ(boxes().size(), 1u) << "one message, not two";
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), kiv::Global::lang("systemTip"));
    if (c.message.empty()) {
      // The back office's own text for a refused sign-in.
      EXPECT_FALSE(topAlert()->message().empty());
      EXPECT_NE(topAlert()->message(), kiv::Global::lang("loginFailed"));
    } else {
      EXPECT_EQ(topAlert()->message(), c.message);
    }
    EXPECT_EQ(topAlert()->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_TRUE(f->loginBtn()->isEnabled());
    EXPECT_FALSE(f->isLogging());
    EXPECT_FALSE(f->indicatorView()->isAnimating());
    EXPECT_FALSE(launcherAsked());
    EXPECT_FALSE(kiv::Global::user());
    snapshot(std::string("login_failure_") + c.name);
    closeAlerts();
    EXPECT_TRUE(boxes().empty());
  }
  EXPECT_EQ(filesHolding({kRichPassword}), std::vector<std::string>{});
}

TEST_F(LoginForm, EmptyFieldsAreCaughtBeforeAnyRequest) {
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  struct Case {
    const char* name;
    std::string user, password, message;
  } cases[] = {
      {"no_name", "", "x", kiv::Global::lang("accountCanNotEmpty")},
      {"no_password", kRich, "", kiv::Global::lang("passwordCanNotEmpty")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    f->loginNameText()->setText(c.user);
    f->passwordText()->setText(c.password);
    ASSERT_TRUE(ui->tap(*f->loginBtn()));
    ui->settle();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), c.message);
    EXPECT_TRUE(f->loginBtn()->isEnabled());
    snapshot(std::string("login_empty_") + c.name);
    closeAlerts();
  }
  EXPECT_TRUE(signInRequests().empty());
}

TEST_F(LoginForm, OfflineSignInAfterAnEarlierOnlineOne) {
  defaults().setString("logLevel", "3");
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  fill(*f, kRich, kRichPassword);
  tapLogin(*f);
  ASSERT_TRUE(launcherAsked());

  // Signed out: a new form over the root.
  kiv::LoginVC::logoutPressed(*f);
  ASSERT_TRUE(waitFor([&] { return form() && form() != f; }, 5));
  EXPECT_FALSE(kiv::Global::user());
  f = form();
  size_t requestsBefore = signInRequests().size();

  // Unchecking the online box makes the next sign-in offline.
  ASSERT_TRUE(ui->tap(*f->checkBoxRem()));
  EXPECT_FALSE(f->checkOnline());
  EXPECT_FALSE(f->checkBoxRem()->isChecked());

  struct Case {
    const char* name;
    std::string user, password, message;
  } failures[] = {
      {"wrong_password", kRich, "Zw#wrong", kiv::Global::lang("sysLoginPasswordError")},
      {"unknown_user", "nobody", "whatever", kiv::Global::lang("sysLoginNoLocalAccount")},
  };
  for (auto& c : failures) {
    SCOPED_TRACE(c.name);
    fill(*f, c.user, c.password);
    tapLogin(*f);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(topAlert()->message(), c.message);
    EXPECT_TRUE(f->loginBtn()->isEnabled());
    EXPECT_FALSE(kiv::Global::user());
    snapshot(std::string("login_offline_") + c.name);
    closeAlerts();
  }

  fill(*f, kRich, kRichPassword);
  snapshot("login_offline_form");
  tapLogin(*f);
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, kRich);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "N");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(signInRequests().size(), requestsBefore) << "nothing was sent";
  snapshot("login_offline_signed_in");
  auto row = kiv::UserBO().getUserByLoginName(kRich);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->lastLoginTime.empty());
  EXPECT_EQ(filesHolding({kRichPassword, "Zw#wrong"}), std::vector<std::string>{});
}

TEST_F(LoginForm, LogoutClosesEverythingAndTheNextUserSeesOnlyTheirMenus) {
  kiv::LoginVC* first = launchToForm();
  ASSERT_TRUE(first);
  fill(*first, kRich, kRichPassword);
  tapLogin(*first);
  ASSERT_TRUE(launcherAsked());
  std::string richId = kiv::Global::user()->userId;

  // The signed-in user's home screen over the form: the launcher's where it
  // is built, else a stand-in presented as the launcher would.
  if (kiv::ScreenRegistry::isRegistered("LauncherVC")) {
    ASSERT_TRUE(waitFor([&] {
      auto* t = ui->window().topPresentedController();
      return t && t != first && std::string(t->className()) != "LauncherVC";
    }, 60));
  } else {
    kiv::UIAnimations::presentWithPush(*first, std::make_shared<kiv::CommonNC>(std::make_shared<kiv::BaseVC>()));
    ui->settle();
  }
  std::weak_ptr<phone::ViewController> homeRef = ui->window().topPresentedController()->self();
  std::weak_ptr<phone::ViewController> firstRef = first->self();
  auto* screen = dynamic_cast<kiv::BaseVC*>(ui->visibleController());
  ASSERT_TRUE(screen) << ui->dump();
  snapshot("login_before_logout");

  // The base screens' logout: signed out, back to the root, a new form.
  phone::Button dummy;
  screen->logoutPressed(dummy);
  ASSERT_TRUE(waitFor([&] { return form() && form() != first; }, 5));
  EXPECT_FALSE(kiv::Global::user());
  EXPECT_EQ(defaults().stringForKey("LoginState").value_or(""), "N");
  EXPECT_TRUE(homeRef.expired()) << "the signed-out user's screen is gone";
  EXPECT_TRUE(firstRef.expired()) << "the old form is gone";
  EXPECT_EQ(root()->presentedViewController(), form());
  EXPECT_EQ(form()->presentedViewController(), nullptr);
  EXPECT_EQ(form()->modalTransitionStyle(), phone::ModalTransitionStyle::FlipHorizontal);
  snapshot("login_after_logout");

  // Without a signed-in user the logout does nothing.
  form()->logoutPressed(dummy);
  ui->settle();
  EXPECT_EQ(root()->presentedViewController(), form());

  kiv::LoginVC* second = form();
  // The drop-down offers the user who signed in before.
  EXPECT_EQ(second->users().size(), 1u);
  fill(*second, kFew, kFewPassword);
  tapLogin(*second);
  ASSERT_TRUE(launcherAsked());
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_EQ(kiv::Global::user()->loginName, kFew);
  std::string fewId = kiv::Global::user()->userId;
  kiv::MenuBO menus;
  auto top = menus.getMenuByParentId(std::nullopt, fewId);
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->empty());
  for (const auto& m : *top) EXPECT_EQ(m->userId.value_or(""), fewId);
  auto richTop = menus.getMenuByParentId(std::nullopt, richId);
  ASSERT_TRUE(richTop);
  EXPECT_GT(richTop->size(), top->size()) << "the rich user's menus stay apart";
  snapshot("login_second_user");
  EXPECT_EQ(filesHolding({kRichPassword, kFewPassword}), std::vector<std::string>{});
}

TEST_F(LoginForm, TheForcedUpdateOffersOnlyTheUpdate) {
  ASSERT_TRUE(versionProfile("forced"));
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  fill(*f, kRich, kRichPassword);
  tapLogin(*f);
  ui->wait(0.5);
  EXPECT_FALSE(launcherAsked());
  EXPECT_FALSE(kiv::Global::user()) << "nobody stays signed in behind the form";
  EXPECT_TRUE(f->loginBtn()->isEnabled());
  // The refusal, and over it the new-version notice with the update.
  ASSERT_EQ(boxes().size(), 2u);
  auto* notice = topAlert();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title(), kiv::Global::lang("New version available"));
  EXPECT_EQ(notice->buttonTitles(), (std::vector<std::string>{"取消", "升级"}));
  snapshot("login_forced_update_notice");
  ASSERT_TRUE(ui->pressAlertButton("升级"));
  ui->settle();
  const auto& opened = phone::Application::shared().openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], kiv::Global::ipaDownloadUrl().value_or("?"));
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), kiv::Global::lang("Version is too low"));
  snapshot("login_forced_update_refused");
  closeAlerts();

  // Trying again gets no further.
  tapLogin(*f);
  ui->wait(0.5);
  EXPECT_FALSE(launcherAsked());
  EXPECT_FALSE(kiv::Global::user());
  versionProfile("");
}

TEST_F(LoginForm, TheDropDownFillsTheFormAndDeletesUsers) {
  // Two users who signed in before, one with a stored password.
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  for (auto [name, password] : {std::pair{kFew, kFewPassword}, std::pair{kRich, kRichPassword}}) {
    fill(*f, name, password);
    tapLogin(*f);
    ASSERT_TRUE(launcherAsked());
    kiv::LoginVC::logoutPressed(*f);
    ASSERT_TRUE(waitFor([&] { return form() && form() != f; }, 5));
    f = form();
  }
  phone::CredentialStore::shared().remove(kiv::UserBO::passwordItem(kFew));
  ASSERT_EQ(f->users().size(), 2u);

  ui->tap(*f->selection()->button());
  ui->settle();
  ASSERT_TRUE(f->selection()->isOpen());
  auto* table = f->selection()->table();
  EXPECT_EQ(ui->rowTexts(*table), (std::vector<std::string>{kFew, kRich}));
  snapshot("login_dropdown_open");

  // The user with a stored password: both fields filled, the list closed.
  f->loginNameText()->setText("");
  ASSERT_TRUE(ui->selectRow(*table, {0, 1}));
  ui->settle();
  EXPECT_EQ(f->loginNameText()->text(), kRich);
  EXPECT_EQ(f->passwordText()->text(), kRichPassword);
  EXPECT_TRUE(f->passwordText()->isSecureTextEntry());
  EXPECT_FALSE(f->selection()->isOpen());
  // One whose password was never stored: the password field stays empty.
  ui->tap(*f->selection()->button());
  ui->settle();
  ASSERT_TRUE(ui->selectRow(*table, {0, 0}));
  ui->settle();
  EXPECT_EQ(f->loginNameText()->text(), kFew);
  EXPECT_EQ(f->passwordText()->text(), "");

  // Deleting the first row: the row, the user's record and stored password
  // go; the list stays open and the remaining row's button names row 0.
  ui->tap(*f->selection()->button());
  ui->settle();
  auto deleteButtons = [&] {
    return ui->findAll([](phone::View& v) {
      auto* b = dynamic_cast<phone::Button*>(&v);
      return b && b->currentImage() && b->currentImage()->name().rfind("sys_delete", 0) == 0;
    }, table);
  };
  auto buttons = deleteButtons();
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_TRUE(ui->tap(*buttons[0]));
  ui->settle();
  EXPECT_TRUE(f->selection()->isOpen());
  EXPECT_EQ(ui->rowTexts(*table), std::vector<std::string>{kRich});
  EXPECT_EQ(f->users().size(), 1u);
  EXPECT_FALSE(kiv::UserBO().getUserByLoginName(kFew));
  buttons = deleteButtons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->tag(), 0) << "a reused row's button names the row it shows";
  snapshot("login_dropdown_after_delete");
  ASSERT_TRUE(ui->tap(*buttons[0]));
  ui->settle();
  EXPECT_TRUE(f->users().empty());
  EXPECT_FALSE(kiv::UserBO().getUserByLoginName(kRich));
  EXPECT_FALSE(kiv::UserBO::storedPassword(kRich));
  // A stale tag names no row: nothing happens.
  phone::Button stale;
  stale.setTag(3);
  f->selection()->deleteRow(stale);
  EXPECT_TRUE(f->selection()->selectionArray().empty());
}

TEST_F(LoginForm, RememberPasswordOffKeepsTheFormEmptyAndStoresNothingNew) {
  // A build without offline work: the second box remembers the password.
  defaults().setString("onlyOnline", "Y");
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  // The configuration copies "onlyOnline" at every start; the test's own
  // value is put back for the form made below.
  defaults().setString("onlyOnline", "Y");
  auto fresh = std::make_shared<kiv::LoginVC>();
  root()->dismissViewController(false);
  ui->settle();
  root()->presentViewController(fresh, false);
  ui->settle();
  f = form();
  ASSERT_EQ(f, fresh.get());
  EXPECT_FALSE(f->offlineAllowed());
  EXPECT_EQ(f->checkBoxRemLabel()->text(), "记住密码");
  EXPECT_TRUE(f->checkBoxRem()->isChecked());
  snapshot("login_remember_box");

  ASSERT_TRUE(ui->tap(*f->checkBoxRem()));
  EXPECT_EQ(defaults().stringForKey("rememberPassword").value_or(""), "N");
  EXPECT_TRUE(f->checkOnline()) << "every sign-in is online";
  fill(*f, kFew, kFewPassword);
  tapLogin(*f);
  ASSERT_TRUE(launcherAsked());
  EXPECT_FALSE(defaults().stringForKey("loginName"));
  EXPECT_FALSE(phone::CredentialStore::shared().get(kiv::UserBO::kRememberedPasswordItem));
}

TEST_F(LoginForm, SettingsOpenByNameAndDoNothingWhileSigningIn) {
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  f->settingPressed();
  ui->settle();
  if (kiv::ScreenRegistry::isRegistered("SettingMainVC")) {
    EXPECT_NE(form(), f);
    ui->window().topPresentedController()->dismissViewController(false);
    ui->settle();
  } else {
    EXPECT_EQ(form(), f);
    EXPECT_NE(logText().find("no screen is registered under the name \"SettingMainVC\""), std::string::npos);
  }
  // The network button asks for the Wi-Fi settings.
  f->netConfig();
  EXPECT_EQ(phone::Application::shared().openedURLs().back(), "prefs:root=WIFI");

  // While a sign-in runs the settings button does nothing.
  server->control(R"({"code": "iphone_login", "mode": "delay", "seconds": 1, "times": 1})");
  fill(*f, kRich, kRichPassword);
  ASSERT_TRUE(ui->tap(*f->loginBtn()));
  ui->settle();
  ASSERT_TRUE(f->isLogging());
  EXPECT_TRUE(f->indicatorView()->isAnimating());
  snapshot("login_signing_in");
  f->settingPressed();
  ui->settle();
  EXPECT_EQ(ui->window().topPresentedController(), f);
  waitFor([&] { return launcherAsked(); });
}

TEST_F(LoginForm, EditingLiftsTheFormAndATapOutsideEndsIt) {
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  ASSERT_TRUE(ui->tap(*f->loginNameText()));
  ui->settle();
  EXPECT_EQ(f->view()->frame().y(), -kiv::LoginVC::kEditingLift);
  ASSERT_TRUE(f->maskBtn());
  EXPECT_EQ(f->maskBtn()->tag(), 1);
  snapshot("login_editing");
  // A tap outside the panel lands on the mask.
  ASSERT_TRUE(ui->tapAt({160, 60}));
  ui->settle();
  EXPECT_FALSE(f->maskBtn());
  EXPECT_FALSE(f->loginNameText()->isFirstResponder());
  EXPECT_EQ(f->view()->frame().y(), 0);
}

// The settings reached from the form's toolbar: the version check goes with
// the login name and the password the form remembered, masked in the log,
// and says so when there are none; the back button closes back to the form.
TEST_F(LoginForm, SettingsFromTheFormCheckTheVersionWithTheRememberedPasswordAndCloseBackToIt) {
  defaults().setString("logLevel", "3");
  auto openSettings = [&](kiv::LoginVC& f) -> kiv::SettingMainVC* {
    phone::BarButtonItem* item = nullptr;
    for (const auto& i : f.toolBar()->items())
      if (i->title() == "设置") item = i.get();
    EXPECT_TRUE(item);
    if (!item || !ui->tapBarItem(*item)) return nullptr;
    ui->settle();
    return ui->visible<kiv::SettingMainVC>();
  };
  auto tapCheck = [&](kiv::SettingMainVC& s) {
    ASSERT_TRUE(ui->selectRow(*s.baseTableView(), phone::IndexPath::forRow(0, 5)));
    ui->settle();
  };
  auto checks = [&] { return signInRequests().size(); };

  // Nothing stored yet: no request, a message, no spinner left running.
  kiv::LoginVC* f = launchToForm();
  ASSERT_TRUE(f);
  // The credential store here is the file, and the log says so, once.
  const std::string warning = "※WARN※0※CredentialStore※" + phone::CredentialStore::fileStoreNotice() + "※";
  const std::string log = logText();
  size_t at = log.find(warning);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(log.find(warning, at + 1), std::string::npos);
  kiv::SettingMainVC* settings = openSettings(*f);
  ASSERT_TRUE(settings) << ui->dump();
  EXPECT_TRUE(settings->isCloseNav());
  tapCheck(*settings);
  ui->wait(0.5);
  EXPECT_EQ(checks(), 0u);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), kiv::Global::lang("versionCheckNeedsLogin"));
  EXPECT_FALSE(settings->spinner() && settings->spinner()->isAnimating());
  snapshot("login_settings_version_needs_login");
  closeAlerts();
  ASSERT_TRUE(ui->tap(*settings->leftButton()));
  ui->settle();
  EXPECT_EQ(form(), f) << "the back button closes back to the form";
  snapshot("login_settings_closed");

  // Signed in once with the password remembered, then a new start: the
  // form's name and remembered password go with the check.
  fill(*f, kRich, kRichPassword);
  tapLogin(*f);
  ASSERT_TRUE(launcherAsked());
  restart();
  f = launchToForm();
  ASSERT_TRUE(f);
  ASSERT_FALSE(kiv::Global::user());
  settings = openSettings(*f);
  ASSERT_TRUE(settings);
  const size_t before = checks();
  tapCheck(*settings);
  ASSERT_TRUE(settings->spinner());
  ASSERT_TRUE(waitFor([&] { return !settings->spinner()->isAnimating(); }));
  ui->wait(0.2);
  testsupport::Json all = testsupport::Json::parse(server->requests());
  const testsupport::Json& list = all["requests"];
  ASSERT_EQ(checks(), before + 1);
  const testsupport::Json& last = list[list.size() - 1];
  EXPECT_EQ(last["code"].string, "iphone_login");
  EXPECT_EQ(last["request"]["service"]["loginName"].string, kRich);
  EXPECT_EQ(last["request"]["service"]["password"].string, kRichPassword);
  EXPECT_FALSE(topAlert()) << "the fixture's version is no newer and the check succeeded";
  EXPECT_NE(logText().find("******"), std::string::npos);
  EXPECT_EQ(filesHolding({kRichPassword}), std::vector<std::string>{});
  snapshot("login_settings_version_checked");
  ASSERT_TRUE(ui->tap(*settings->leftButton()));
  ui->settle();
  EXPECT_EQ(form(), f);
}

}  // namespace
