// The system menu: its squares open the system screens without handing them
// an entry; as the root of a tab it has no back button; presented as a root
// (an entry without id) its back button dismisses it.
#include <gtest/gtest.h>

#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/system/SystemMainVC.h"
#include "platform/ui/tab_bar_controller.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Builds the system menu from the signed-in user's entry and places it in three ways: pushed on a
// stack, as the root of a tab, and presented as a root. What the back button does, or whether
// there is one, depends on that place and on the entry's id.
class SystemMenu : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    // systemEntry() reads the id of the current user, so the sign-in has to succeed before any
    // test body runs.
    ASSERT_TRUE(signIn());
  }
  std::shared_ptr<kiv::MenuModel> systemEntry() {
    auto entry = kiv::MenuBO().getMenu("IDM_PDA_IPHONE_SYSTEM", kiv::Global::user()->userId);
    EXPECT_TRUE(entry);
    return entry;
  }
  std::shared_ptr<kiv::SystemMainVC> make(std::shared_ptr<kiv::MenuModel> entry) {
    auto screen = std::make_shared<kiv::SystemMainVC>();
    screen->initData(kiv::ScreenInput(entry));
    screen->setTitle("系统");
    return screen;
  }
  // A square's tag is its position in the grid. The cast is needed as well, since another kind of
  // view could carry the same tag.
  kiv::UISquareItem* square(kiv::SystemMainVC& grid, int index) {
    return dynamic_cast<kiv::UISquareItem*>(ui->findIf(
        [index](phone::View& v) { return dynamic_cast<kiv::UISquareItem*>(&v) && v.tag() == index; },
        grid.scrollView().get()));
  }
};

TEST_F(SystemMenu, SquaresOpenTheirScreensTitledWithTheSquare) {
  auto* grid = push(make(systemEntry()));
  // Seven squares are required first, so index 5 below names an existing one.
  ASSERT_EQ(grid->squareItems().size(), 7u);
  EXPECT_TRUE(grid->leftButton());
  ASSERT_TRUE(square(*grid, 5));
  ASSERT_TRUE(ui->tap(*square(*grid, 5)));
  ui->settle();
  EXPECT_STREQ(ui->visibleController()->className(), "SystemTrafficVC");
  EXPECT_EQ(ui->visibleController()->title(), "流量统计");
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();
  // The menu stayed on the stack under the traffic screen, so the very same object is visible
  // again.
  EXPECT_EQ(ui->visibleController(), grid);
  // Back from the menu pops it.
  ASSERT_TRUE(ui->tap(*grid->leftButton()));
  ui->settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SystemMenu, AsTheRootOfATabItHasNoBackButton) {
  auto grid = make(systemEntry());
  auto tabs = std::make_shared<phone::TabBarController>();
  tabs->setViewControllers({std::make_shared<kiv::CommonNC>(grid)});
  ui->show(tabs);
  // The entry still has its id here, which is the difference from the presented case below: both
  // grids are the root of their navigation controller.
  EXPECT_TRUE(grid->hiddenNavBtn());
  EXPECT_FALSE(grid->leftButton());
  snapshot("system_menu_tab");
}

TEST_F(SystemMenu, PresentedAsARootItsBackButtonDismissesIt) {
  auto entry = systemEntry();
  // The empty id is what makes the grid offer a back button although nothing lies beneath it on
  // its own stack.
  entry->menuId = "";
  auto base = std::make_shared<kiv::BaseVC>();
  ui->show(base);
  auto grid = make(entry);
  base->presentViewController(std::make_shared<kiv::CommonNC>(grid), false);
  ui->settle();
  ASSERT_TRUE(grid->leftButton());
  ASSERT_TRUE(ui->tap(*grid->leftButton()));
  ui->settle();
  // With nothing to pop to, the button has to end the presentation itself.
  EXPECT_EQ(base->presentedViewController(), nullptr);
}

}  // namespace
