// From the login screen to the system and settings screens, as a technician
// goes: signed in against the test back office, the home grid's "系统" square
// opens the system menu, whose squares open every system screen; a password
// changed there is the one the next offline sign-in takes.
#include <gtest/gtest.h>

#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/system/SystemMainVC.h"
#include "KivSDK/system/SystemPasswordVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "screens/home_support.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Walks from the login form through the launcher to the home grid and on to the system menu, with
// simulated typing and taps. SetUp() prepares the plain grids and the start page setting before it
// shows RootVC. After that loginForm(), signInThrough() and openSystemMenu() each lead to the next
// screen and return a pointer to it, which the tests check for null. One test visits the menu's
// squares in turn; the other changes the password to this constant, leaves, and tries the old and
// the new one offline.
constexpr const char* kNewPassword = "Zw#changed2027";

class SystemEndToEnd : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    // The menu screens of other areas stand in as plain grids.
    standIns = std::make_unique<homesupport::StandIns>(std::vector<std::string>{
        "BillMainVC", "CusfaultBillListVC", "NetfaultBillListVC", "BnetBillListVC", "BnetBillMonitoringVC",
        "OpenBillListVC", "BoardsVC", "KnowledgeBaseVC", "PhotoMainVC", "PaintMaskVC", "AudioMainVC"});
    // Set before RootVC is created. signInThrough() relies on a KivMainVC being the first screen
    // in the launcher's navigation controller and returns null for another kind.
    defaults().setString("IndexModel", "KivMainVC");
    root = std::make_shared<kiv::RootVC>();
    ui->show(root);
  }
  void TearDown() override {
    dismissBoxes();
    // Released before the base class tears down, the reverse of the order in SetUp().
    standIns.reset();
    SettingsScreens::TearDown();
  }
  kiv::LoginVC* loginForm() {
    // Waits up to five seconds for the form to be presented. The cast is then repeated, so a form
    // that did not come gives null as well as a failure.
    EXPECT_TRUE(waitFor([&] { return dynamic_cast<kiv::LoginVC*>(root->presentedViewController()) != nullptr; }, 5));
    return dynamic_cast<kiv::LoginVC*>(root->presentedViewController());
  }
  // Signs in through the form; the home grid, or null.
  kiv::KivMainVC* signInThrough(kiv::LoginVC& form, const std::string& name, const std::string& password) {
    form.loginNameText()->setText("");
    form.passwordText()->setText("");
    EXPECT_TRUE(ui->typeInto(*form.loginNameText(), name));
    EXPECT_TRUE(ui->typeInto(*form.passwordText(), password));
    ui->pressReturn();
    EXPECT_TRUE(ui->tap(*form.loginBtn()));
    // Ends on either outcome: a refusal stops the logging state, a success presents the launcher.
    // The result is not asserted, because a refused sign-in is a valid answer here, returned as
    // null.
    waitFor([&] { return !form.isLogging() || form.presentedViewController(); }, 30);
    auto* launcher = dynamic_cast<kiv::LauncherVC*>(form.presentedViewController());
    if (!launcher) return nullptr;
    // The launcher presents the home screen by itself later, so this is a second wait with its
    // own, longer limit.
    EXPECT_TRUE(waitFor([&] { return launcher->presentedViewController() != nullptr; }, 60));
    auto* nav = dynamic_cast<kiv::CommonNC*>(launcher->presentedViewController());
    return nav ? dynamic_cast<kiv::KivMainVC*>(nav->viewControllers().front().get()) : nullptr;
  }
  // A template because it serves both the home grid and the system menu.
  template <class Grid>
  bool tapSquare(Grid& grid, const std::string& name) {
    for (size_t i = 0; i < grid.squareItems().size(); ++i) {
      if (grid.squareItems()[i].itemName != name) continue;
      // The square's view carries its index in the item list as its tag. The type is checked as
      // well, since other views may have the same number, and the search stays within this grid's
      // scroll view.
      auto* square = dynamic_cast<kiv::UISquareItem*>(ui->findIf(
          [i](phone::View& v) { return dynamic_cast<kiv::UISquareItem*>(&v) && v.tag() == int(i); },
          grid.scrollView().get()));
      if (!square) return false;
      bool tapped = ui->tap(*square);
      ui->settle();
      return tapped;
    }
    return false;
  }
  kiv::SystemMainVC* openSystemMenu(kiv::KivMainVC& home) {
    EXPECT_TRUE(tapSquare(home, "系统"));
    return ui->visible<kiv::SystemMainVC>();
  }

  std::shared_ptr<kiv::RootVC> root;
  std::unique_ptr<homesupport::StandIns> standIns;
};

TEST_F(SystemEndToEnd, TheSystemMenuOpensEverySystemScreen) {
  auto* form = loginForm();
  ASSERT_TRUE(form);
  auto* home = signInThrough(*form, settingstest::kUser, settingstest::kPassword);
  ASSERT_TRUE(home);
  auto* menu = openSystemMenu(*home);
  ASSERT_TRUE(menu);
  EXPECT_EQ(ui->navigationTitle(), "系统");
  // Matches the seven rows of the table below, so a square added to the menu fails here and does
  // not go unvisited.
  ASSERT_EQ(menu->squareItems().size(), 7u);
  snapshot("system_e2e_menu");
  struct Screen {
    const char* square;
    const char* className;
  } screens[] = {
      {"设置", "SettingMainVC"},          {"数据更新", "DataUpdateVC"},       {"定位", "SystemLocationVC"},
      {"日志上传", "SystemLogUploadVC"},  {"修改密码", "SystemPasswordVC"},   {"流量统计", "SystemTrafficVC"},
      {"意见反馈", "FeedBackVC"},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.square);
    ASSERT_TRUE(tapSquare(*menu, s.square));
    ASSERT_TRUE(ui->visibleController());
    EXPECT_STREQ(ui->visibleController()->className(), s.className);
    EXPECT_EQ(ui->navigationTitle(), s.square);
    snapshot(std::string("system_e2e_") + s.className);
    dismissBoxes();  // the location screen may tell that no location service answers
    ASSERT_TRUE(ui->tapBackButton());
    ui->settle();
    // It must be the same menu object as before, since the next round goes on using this pointer.
    EXPECT_EQ(ui->visibleController(), menu);
  }
}

TEST_F(SystemEndToEnd, AChangedPasswordIsTheOneTheNextOfflineSignInTakes) {
  auto* form = loginForm();
  ASSERT_TRUE(form);
  auto* home = signInThrough(*form, settingstest::kUser, settingstest::kPassword);
  ASSERT_TRUE(home);
  auto* menu = openSystemMenu(*home);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(tapSquare(*menu, "修改密码"));
  auto* change = ui->visible<kiv::SystemPasswordVC>();
  ASSERT_TRUE(change);
  ASSERT_TRUE(ui->typeInto(*change->oldField(), settingstest::kPassword));
  ASSERT_TRUE(ui->typeInto(*change->newField(), kNewPassword));
  ASSERT_TRUE(ui->typeInto(*change->confirmField(), kNewPassword));
  ASSERT_TRUE(ui->tap(*change->modifyBtn()));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "密码修改成功！");
  ASSERT_TRUE(ui->pressAlertButton(0));
  ui->settle();
  // Closing the success box also leaves the password screen, so a single tap on back is enough to
  // reach the home grid.
  EXPECT_EQ(ui->visibleController(), menu);

  // Back home and out.
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();
  ASSERT_TRUE(ui->tap(*home->rightButton()));
  ui->settle();
  auto* again = loginForm();
  ASSERT_TRUE(again);
  // The form offers the remembered password: the new one.
  EXPECT_EQ(again->passwordText()->text(), kNewPassword);
  // Offline this time.
  ASSERT_TRUE(again->checkBoxRem());
  // Ticking or clearing this box is what switches the form to offline, as the next line confirms.
  ASSERT_TRUE(ui->tap(*again->checkBoxRem()));
  ASSERT_FALSE(again->checkOnline());
  // Taken before both offline attempts, so the comparison at the end covers the refused one and
  // the accepted one.
  const size_t signIns = requestsOf("iphone_login").size();
  // The old password was right at the start of this test, so its refusal shows that the offline
  // check uses the changed one.
  EXPECT_EQ(signInThrough(*again, settingstest::kUser, settingstest::kPassword), nullptr);
  EXPECT_EQ(alertMessage(), "密码错误");
  snapshot("system_e2e_offline_old_password");
  dismissBoxes();
  // A refused sign-in must not leave a user set.
  EXPECT_FALSE(kiv::Global::user());
  auto* offlineHome = signInThrough(*again, settingstest::kUser, kNewPassword);
  ASSERT_TRUE(offlineHome);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "N");
  EXPECT_EQ(requestsOf("iphone_login").size(), signIns) << "no sign-in went to the back office";
  snapshot("system_e2e_offline_home");
}

}  // namespace
