// The home screens of the back office's fixture users, signed in through the
// sign-in service: the launcher's synchronisation with its progress, the
// tab home of the user with six top-level entries, the grid of the user with
// few. The grids and screens that these menus name are built by other areas;
// where one is not registered yet, a stand-in menu grid takes its place for
// the test's time.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/MoreTabItemVC.h"
#include "KivSDK/user/LoginBO.h"
#include "platform/foundation/credential_store.h"
#include "screens/home_support.h"
#include "support/screen_fixture.h"

namespace {

struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

class HomeBackOffice : public testsupport::BackOfficeScreenTest {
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
  void signIn(const std::string& login, const std::string& password) {
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(login, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
    ASSERT_TRUE(kiv::Global::user());
  }
  std::shared_ptr<kiv::LauncherVC> launch() {
    auto launcher = std::make_shared<kiv::LauncherVC>();
    ui->show(launcher);
    EXPECT_TRUE(phone::RunLoop::main().runUntil([&] { return launcher->presentedViewController() != nullptr; }, 60));
    ui->settle();
    return launcher;
  }
  static std::vector<std::string> squareNames(kiv::MenuSquareBaseVC& grid) {
    std::vector<std::string> names;
    for (const auto& d : grid.squareItems()) names.push_back(d.itemName);
    return names;
  }
  std::unique_ptr<homesupport::StandIns> standIns;
};

TEST_F(HomeBackOffice, TheRichUserGetsFourTabsAndMoreAfterTheSynchronisation) {
  signIn("zhangwei", "Zw#field2026");
  defaults().setString("IndexModel", "TAB");
  auto launcher = launch();
  // The reference data was brought up to date, and its progress reached the
  // status line once the blocking synchronisation had returned.
  EXPECT_NE(server->requests().find("iphone_versionItem"), std::string::npos);
  EXPECT_EQ(launcher->loadingLabel()->text().rfind("正在加载", 0), 0u) << launcher->loadingLabel()->text();

  auto* tabs = dynamic_cast<phone::TabBarController*>(launcher->presentedViewController());
  ASSERT_TRUE(tabs);
  std::vector<std::string> titles;
  for (const auto& vc : tabs->viewControllers()) titles.push_back(vc->tabBarItem()->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"故障工单", "宽带开通", "知识库", "现场工具", "更多"}));
  snapshot("home_bo_zhangwei_tabs");

  auto* moreNav = dynamic_cast<kiv::CommonNC*>(tabs->viewControllers().back().get());
  auto* more = dynamic_cast<kiv::MoreTabItemVC*>(moreNav->viewControllers().front().get());
  ASSERT_TRUE(more);
  EXPECT_EQ(squareNames(*more), (std::vector<std::string>{"系统", "网上营业厅"}));
  ASSERT_TRUE(ui->selectTab(4));
  snapshot("home_bo_zhangwei_more");

  // The first tab is the faults' menu grid: its children as squares.
  ASSERT_TRUE(ui->selectTab(0));
  auto* faults = dynamic_cast<kiv::MenuSquareBaseVC*>(ui->navigationController()->topViewController());
  ASSERT_TRUE(faults);
  EXPECT_EQ(squareNames(*faults), (std::vector<std::string>{"客户故障", "网络故障"}));
  snapshot("home_bo_zhangwei_fault_tab");
}

TEST_F(HomeBackOffice, TheUserWithFewRightsGetsTheGridOfHisEntries) {
  signIn("lina", "Ln#field2026");
  defaults().setString("IndexModel", "KivMainVC");
  auto launcher = launch();
  auto* nav = dynamic_cast<kiv::CommonNC*>(launcher->presentedViewController());
  ASSERT_TRUE(nav);
  auto* home = dynamic_cast<kiv::KivMainVC*>(nav->viewControllers().front().get());
  ASSERT_TRUE(home);
  EXPECT_EQ(squareNames(*home), (std::vector<std::string>{"故障工单", "系统"}));
  EXPECT_FALSE(home->pageControl()->showsDots());
  snapshot("home_bo_lina_grid");

  // A square opens its menu's grid, titled with its name, with a back button.
  auto* square = dynamic_cast<kiv::UISquareItem*>(home->scrollView()->viewWithTag(1));
  ASSERT_TRUE(square);
  ASSERT_TRUE(ui->tap(*square));
  ui->settle();
  auto* system = dynamic_cast<kiv::MenuSquareBaseVC*>(nav->topViewController());
  ASSERT_TRUE(system);
  EXPECT_EQ(ui->navigationTitle(), "系统");
  EXPECT_EQ(squareNames(*system), (std::vector<std::string>{"设置", "修改密码"}));
  EXPECT_TRUE(system->leftButton());
  snapshot("home_bo_lina_system");
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();
  EXPECT_EQ(nav->topViewController(), home);
  snapshot("home_bo_lina_back_home");
}

}  // namespace
