// The settings tables made at 460 points fill the height the navigation bar
// leaves them on the 568-point screen, reached from the settings root as a
// user does; their last row is in reach.
#include <gtest/gtest.h>

#include "KivSDK/setting/SettingMainVC.h"
#include "KivSDK/setting/SettingScreensVC.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

TEST_F(SettingsScreens, TheSwitchDisplayAndLogTablesReachTheFootOfTheScreen) {
  auto* root = push(std::make_shared<kiv::SettingMainVC>());
  struct Case {
    phone::IndexPath row;
    const char* screen;
    const char* png;
  } cases[] = {{{0, 1}, "SettingSystemVC", "settings_system_fills"},
               {{1, 0}, "SettingShowVC", "settings_show_fills"},
               {{2, 0}, "SettingLogVC", "settings_log_fills"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ui->selectRow(*root->baseTableView(), c.row)) << c.screen;
    ui->settle();
    auto* screen = ui->visible<kiv::SettingTableVC>();
    ASSERT_TRUE(screen) << c.screen;
    EXPECT_STREQ(screen->className(), c.screen);
    auto& table = *screen->baseTableView();
    phone::Rect shown = table.convertRectTo(table.bounds(), nullptr);
    EXPECT_EQ(shown.minY(), 64) << c.screen;
    EXPECT_EQ(shown.maxY(), 568) << c.screen;
    int rows = table.numberOfRows(0);
    ASSERT_GT(rows, 0);
    for (int i = 0; i < 5; ++i) ui->scrollBy(table, 0, 300);
    phone::Rect last = table.convertRectTo(table.rectForRow({0, rows - 1}), nullptr);
    EXPECT_LE(last.maxY(), 568) << c.screen;
    EXPECT_TRUE(table.cellForRow({0, rows - 1})) << c.screen;
    snapshot(c.png);
    ASSERT_TRUE(ui->tapBackButton());
    ui->settle();
  }
}

}  // namespace
