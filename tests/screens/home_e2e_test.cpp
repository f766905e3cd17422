// From the login screen to the home screen, as a technician goes: the splash
// shows the login form, the user signs in against the test back office, the
// launcher brings the reference data up to date and opens the home screen of
// the configured style with that user's menus. The screens the menus name
// that other areas build stand in as plain menu grids until they exist.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/MoreTabItemVC.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "platform/foundation/credential_store.h"
#include "screens/home_support.h"
#include "support/screen_fixture.h"

namespace {

class HomeEndToEnd : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
    standIns = std::make_unique<homesupport::StandIns>(homesupport::kMenuScreens);
  }
  void TearDown() override {
    standIns.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }

  // The login form the splash presents.
  kiv::LoginVC* loginForm(phone::ViewController& over) {
    EXPECT_TRUE(phone::RunLoop::main().runUntil(
        [&] { return dynamic_cast<kiv::LoginVC*>(over.presentedViewController()) != nullptr; }, 5));
    ui->settle();
    return dynamic_cast<kiv::LoginVC*>(over.presentedViewController());
  }
  // Types the name and password, taps the button; answers the home screen
  // the launcher opened.
  phone::ViewController* signInThrough(kiv::LoginVC& form, const std::string& name, const std::string& password,
                                       const std::string& picture) {
    // The form offers the last user's name (and password); type over them.
    form.loginNameText()->setText("");
    form.passwordText()->setText("");
    EXPECT_TRUE(ui->typeInto(*form.loginNameText(), name));
    EXPECT_TRUE(ui->typeInto(*form.passwordText(), password));
    ui->pressReturn();
    snapshot(picture + "_login");
    EXPECT_TRUE(ui->tap(*form.loginBtn()));
    EXPECT_TRUE(phone::RunLoop::main().runUntil(
        [&] { return dynamic_cast<kiv::LauncherVC*>(form.presentedViewController()) != nullptr; }, 30));
    auto* launcher = dynamic_cast<kiv::LauncherVC*>(form.presentedViewController());
    if (!launcher) return nullptr;
    EXPECT_TRUE(phone::RunLoop::main().runUntil([&] { return launcher->presentedViewController() != nullptr; }, 60));
    ui->settle();
    return launcher->presentedViewController();
  }
  static kiv::KivMainVC* homeGrid(phone::ViewController* home) {
    auto* nav = dynamic_cast<kiv::CommonNC*>(home);
    return nav ? dynamic_cast<kiv::KivMainVC*>(nav->viewControllers().front().get()) : nullptr;
  }
  static std::vector<std::string> squareNames(kiv::MenuSquareBaseVC& grid) {
    std::vector<std::string> names;
    for (const auto& d : grid.squareItems()) names.push_back(d.itemName);
    return names;
  }
  std::unique_ptr<homesupport::StandIns> standIns;
};

TEST_F(HomeEndToEnd, SigningInOpensTheTabHomeWithItsMoreTab) {
  defaults().setString("IndexModel", "TAB");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  auto* form = loginForm(*root);
  ASSERT_TRUE(form);
  phone::ViewController* home = signInThrough(*form, "zhangwei", "Zw#field2026", "home_e2e_tabs");
  auto* tabs = dynamic_cast<phone::TabBarController*>(home);
  ASSERT_TRUE(tabs);
  std::vector<std::string> titles;
  for (const auto& vc : tabs->viewControllers()) titles.push_back(vc->tabBarItem()->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"故障工单", "宽带开通", "知识库", "现场工具", "更多"}));
  EXPECT_EQ(ui->visibleController()->title(), "故障工单");
  snapshot("home_e2e_tabs_home");
}

TEST_F(HomeEndToEnd, SigningInOpensTheGridAndLogoutLeadsToAnotherUsersMenus) {
  defaults().setString("IndexModel", "KivMainVC");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  auto* form = loginForm(*root);
  ASSERT_TRUE(form);
  auto* grid = homeGrid(signInThrough(*form, "zhangwei", "Zw#field2026", "home_e2e_grid"));
  ASSERT_TRUE(grid);
  EXPECT_EQ(squareNames(*grid),
            (std::vector<std::string>{"故障工单", "宽带开通", "知识库", "现场工具", "系统", "网上营业厅"}));
  EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("appName"));
  snapshot("home_e2e_grid_home");

  // Logout from the grid's right button: a new login form over the splash,
  // and the next user sees only his own entries.
  ASSERT_TRUE(ui->tap(*grid->rightButton()));
  ui->settle();
  EXPECT_FALSE(kiv::Global::user());
  auto* again = loginForm(*root);
  ASSERT_TRUE(again);
  auto* other = homeGrid(signInThrough(*again, "lina", "Ln#field2026", "home_e2e_other_user"));
  ASSERT_TRUE(other);
  EXPECT_EQ(squareNames(*other), (std::vector<std::string>{"故障工单", "系统"}));
  snapshot("home_e2e_other_user_home");
}

}  // namespace

namespace {

TEST_F(HomeEndToEnd, SigningInOpensTheChosenEntryOrTheNamedScreen) {
  homesupport::registerProbes();
  struct Case {
    const char* name;
    const char* indexModel;
    const char* code;
    const char* rootClass;
    const char* title;
  } cases[] = {
      {"square", "SQUARE", "IDM_PDA_IPHONE_SYSTEM", "SystemMainVC", "系统"},
      {"named screen", "HomeProbeVC", nullptr, "HomeProbeVC", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defaults().setString("IndexModel", c.indexModel);
    if (c.code) defaults().setString("indexModelCode", c.code);
    else defaults().remove("indexModelCode");
    auto root = std::make_shared<kiv::RootVC>();
    ui->show(root);
    auto* form = loginForm(*root);
    ASSERT_TRUE(form);
    auto* nav = dynamic_cast<kiv::CommonNC*>(
        signInThrough(*form, "zhangwei", "Zw#field2026", std::string("home_e2e_") + (c.code ? "square" : "named")));
    ASSERT_TRUE(nav);
    auto* screen = nav->viewControllers().front().get();
    EXPECT_STREQ(screen->className(), c.rootClass);
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_TRUE(dynamic_cast<kiv::BaseVC&>(*screen).hiddenNavBtn());
    if (auto* grid = dynamic_cast<kiv::MenuSquareBaseVC*>(screen)) {
      EXPECT_EQ(squareNames(*grid), (std::vector<std::string>{"设置", "数据更新", "定位", "日志上传", "修改密码",
                                                               "流量统计", "意见反馈"}));
    }
    snapshot(std::string("home_e2e_") + (c.code ? "square" : "named") + "_home");
    kiv::LoginBO().logout();
  }
}

}  // namespace
