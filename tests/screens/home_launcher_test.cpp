// The launcher and the home screen it opens: the loading view, the
// synchronisation one second after loading, exactly one home screen, in the
// style "IndexModel" names, with its fallbacks; the tab home with its More
// tab.
#include <gtest/gtest.h>

#include <optional>

#include "KivSDK/core/Global.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/MoreTabItemVC.h"
#include "screens/home_support.h"
#include "support/screen_fixture.h"

namespace {

using homesupport::HomeProbeVC;
using homesupport::menu;

// Runs the launcher without a network, so what opens depends on the stored menus and the two style
// settings alone. The helpers set the style, run the launcher past its delay and dig out the
// screen it opened.
class HomeLauncher : public testsupport::ScreenTest {
 protected:
  // The probes and the application's screens must be registered before the launcher runs, because
  // it finds the home screen by the class name in the settings.
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    homesupport::registerProbes();
    kiv::registerAllScreens();
    // No network: every reference set fails at once and the home screen
    // opens with what is stored.
    phone::setNetworkKindOverride(phone::NetworkKind::None);
  }
  // A missing value removes its key, while an empty string is stored as such; the style table
  // tests both. Both keys are written at each call, so nothing is left over from an earlier case.
  void style(std::optional<std::string> indexModel, std::optional<std::string> code = std::nullopt) {
    if (indexModel) defaults().setString("IndexModel", *indexModel);
    else defaults().remove("IndexModel");
    if (code) defaults().setString("indexModelCode", *code);
    else defaults().remove("indexModelCode");
  }
  // Shows a launcher and lets the synchronisation run; answers it.
  std::shared_ptr<kiv::LauncherVC> launch() {
    auto launcher = std::make_shared<kiv::LauncherVC>();
    ui->show(launcher);
    // The extra tenth lets the timer of the launcher fire before the wait ends; settling then
    // finishes the switch to the home screen.
    ui->wait(kiv::LauncherVC::kStartDelay + 0.1);
    ui->settle();
    return launcher;
  }
  // The root screen of the home screen presented (inside its CommonNC).
  static phone::ViewController* homeRoot(kiv::LauncherVC& launcher) {
    // Answers null for the tab home, which is presented as a tab bar controller and not inside a
    // CommonNC. The tab tests therefore cast the presented screen themselves.
    auto* nav = dynamic_cast<kiv::CommonNC*>(launcher.presentedViewController());
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front().get() : nullptr;
  }
  static std::vector<std::string> squareNames(kiv::MenuSquareBaseVC& grid) {
    std::vector<std::string> names;
    for (const auto& d : grid.squareItems()) names.push_back(d.itemName);
    return names;
  }
  // Makes the first n of the eight names below, so n must not exceed 8. The ids count from 0 and
  // the sort order from 1: the third entry is t2, with order 3.
  static std::vector<std::shared_ptr<kiv::MenuModel>> topLevel(int n, const std::string& unregisteredAt = "") {
    static const char* kNames[] = {"故障工单", "宽带开通", "知识库", "现场工具", "系统", "网上营业厅", "第七项", "第八项"};
    static const char* kIcons[] = {"icon_faultbill", "icon_bnetmain", "icon_knowledge", "icon_tools",
                                   "icon_system",    "icon_web",      "icon_tools",     "icon_system"};
    std::vector<std::shared_ptr<kiv::MenuModel>> menus;
    for (int i = 0; i < n; ++i) {
      menus.push_back(menu("t" + std::to_string(i), kNames[i], "HomeProbeVC", std::to_string(i + 1), "", kIcons[i]));
    }
    return menus;
  }
};

TEST_F(HomeLauncher, ShowsItsLoadingViewThenOpensTheHomeScreenOnce) {
  // The user, his menus and the style have to be in place before the launcher is shown, since the
  // home screen is built from them.
  homesupport::signInWithMenus("U7", topLevel(3));
  style("KivMainVC");
  auto launcher = std::make_shared<kiv::LauncherVC>();
  ui->show(launcher);
  ASSERT_TRUE(launcher->loadingLabel());
  EXPECT_EQ(launcher->loadingLabel()->text(), kiv::Global::lang("dataIniting"));
  EXPECT_EQ(launcher->loadingLabel()->frame(), (phone::Rect{60, 330, 200, 30}));
  EXPECT_EQ(launcher->loadingLabel()->font(), phone::Font::system(14));
  EXPECT_TRUE(launcher->loadingView()->isAnimating());
  EXPECT_FALSE(launcher->loadingView()->isHidden());
  EXPECT_EQ(launcher->loadingView()->frame(), (phone::Rect{140, 280, 40, 40}));
  snapshot("home_launcher_loading");

  // Nothing happens before the second has passed.
  ui->wait(0.9);
  // 0.9 seconds is still short of the delay of one second. The 0.2 that follow bring the total to
  // 1.1, so the opening is pinned between the two.
  EXPECT_FALSE(launcher->presentedViewController());
  ui->wait(0.2);
  ui->settle();
  auto* home = dynamic_cast<kiv::KivMainVC*>(homeRoot(*launcher));
  ASSERT_TRUE(home);
  EXPECT_EQ(squareNames(*home), (std::vector<std::string>{"故障工单", "宽带开通", "知识库"}));
  EXPECT_TRUE(home->hiddenNavBtn());
  // The switch is the push from the right.
  const auto& history = ui->window().layer().animationHistory();
  ASSERT_FALSE(history.empty());
  // The last entry of the history is the latest animation on the window, which is the switch to
  // the home screen.
  EXPECT_EQ(history.back().second.type, "push");
  EXPECT_EQ(history.back().second.subtype, "fromRight");
  snapshot("home_launcher_opened_grid");

  // Once only: later time, a second run or a second call change nothing.
  phone::ViewController* first = launcher->presentedViewController();
  ui->wait(5);
  // These are the two steps the launcher takes by itself, called again by hand. Either could
  // present another home screen if it did not check for the first.
  launcher->loadInitView();
  launcher->gotoIndex();
  ui->settle();
  // The same pointer as before proves that the screen was kept; a second home of the same class
  // would pass a check by name.
  EXPECT_EQ(launcher->presentedViewController(), first);
  EXPECT_EQ(launcher->homeScreen(), first);
  snapshot("home_launcher_still_one_home");
}

TEST_F(HomeLauncher, TheStyleNamesTheHomeScreenAndEverythingElseOpensTheGrid) {
  // m3 names a screen that is not registered. It is there for the last case, where the chosen
  // entry exists but cannot be opened, and it must be missing from the grid in the others.
  homesupport::signInWithMenus("U7", {menu("m1", "故障工单", "HomeProbeVC", "1"), menu("m2", "系统", "HomeProbeVC", "2"),
                                      menu("m3", "未建页面", "NotBuiltYetVC", "3")});
  struct Case {
    const char* name;
    std::optional<std::string> indexModel, code;
    const char* expected;         // class name of the home screen's root
    const char* entry;            // the menu entry it was handed, or nullptr
    const char* title;            // its navigation title, or nullptr
  } cases[] = {
      {"absent", std::nullopt, std::nullopt, "KivMainVC", nullptr, nullptr},
      {"grid by name", "KivMainVC", std::nullopt, "KivMainVC", nullptr, nullptr},
      {"a base screen", "HomeProbeVC", std::nullopt, "HomeProbeVC", nullptr, nullptr},
      {"unknown class", "NoSuchVC", std::nullopt, "KivMainVC", nullptr, nullptr},
      {"not a base screen", "HomePlainVC", std::nullopt, "KivMainVC", nullptr, nullptr},
      {"the launcher itself", "LauncherVC", std::nullopt, "KivMainVC", nullptr, nullptr},
      {"square with its entry", "SQUARE", "CODE_m2", "HomeProbeVC", "m2", "系统"},
      {"square without a code", "SQUARE", std::nullopt, "KivMainVC", nullptr, nullptr},
      {"square with an empty code", "SQUARE", "", "KivMainVC", nullptr, nullptr},
      {"square with an unknown code", "SQUARE", "NO_SUCH_CODE", "KivMainVC", nullptr, nullptr},
      {"square whose entry opens nothing", "SQUARE", "CODE_m3", "KivMainVC", nullptr, nullptr},
  };
  // Each case shows a new launcher, because one launcher opens its home screen just once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    style(c.indexModel, c.code);
    auto launcher = launch();
    phone::ViewController* root = homeRoot(*launcher);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->className(), c.expected);
    auto* base = dynamic_cast<kiv::BaseVC*>(root);
    ASSERT_TRUE(base);
    // The home screen is the root of its stack, so there is nothing to go back to and no left
    // button.
    EXPECT_TRUE(base->hiddenNavBtn());
    EXPECT_FALSE(base->leftButton());
    // The fallback has to be the full home grid with its title, not an empty one: two squares, as
    // m3 is left out.
    if (auto* grid = dynamic_cast<kiv::KivMainVC*>(root)) {
      EXPECT_EQ(squareNames(*grid), (std::vector<std::string>{"故障工单", "系统"}));
      EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("appName"));
    }
    if (auto* probe = dynamic_cast<HomeProbeVC*>(root)) {
      EXPECT_EQ(probe->initCount, 1);
      // A screen named directly by its class gets no entry. In the SQUARE style the code picks
      // one, CODE_m2 gives m2, and the screen takes its title from it.
      if (c.entry) {
        ASSERT_TRUE(probe->given);
        EXPECT_EQ(probe->given->menuId, c.entry);
      } else {
        EXPECT_FALSE(probe->given);
      }
    }
    if (c.title) EXPECT_EQ(ui->navigationTitle(), c.title);
    std::string picture = std::string("home_style_") + c.name;
    // Turns the case name into a file name: "grid by name" becomes home_style_grid_by_name.
    for (auto& ch : picture) {
      if (ch == ' ') ch = '_';
    }
    snapshot(picture);
  }
}

// Five is the largest number of entries that each get a tab of their own. A sixth would turn the
// fifth tab into the More tab, as the next test shows.
TEST_F(HomeLauncher, FiveEntriesMakeFiveTabs) {
  homesupport::signInWithMenus("U7", topLevel(5));
  style("TAB");
  auto launcher = launch();
  auto* tabs = dynamic_cast<phone::TabBarController*>(launcher->presentedViewController());
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  EXPECT_FALSE(tabs->isMoreTabShown());
  // The tab icon is the icon of the entry with tabbar_ in front: icon_tools becomes
  // tabbar_icon_tools.
  const char* icons[] = {"tabbar_icon_faultbill", "tabbar_icon_bnetmain", "tabbar_icon_knowledge", "tabbar_icon_tools",
                         "tabbar_icon_system"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Each tab has its own navigation controller, so a screen opened in one does not touch the
    // others. The bar item hangs on that controller and takes its title from the screen inside.
    auto* nav = dynamic_cast<kiv::CommonNC*>(tabs->viewControllers()[size_t(i)].get());
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->tabBarItem()->tag(), i + 1);
    ASSERT_TRUE(nav->tabBarItem()->image());
    EXPECT_EQ(nav->tabBarItem()->image()->name(), icons[i]);
    auto* probe = dynamic_cast<HomeProbeVC*>(nav->viewControllers().front().get());
    ASSERT_TRUE(probe);
    EXPECT_EQ(nav->tabBarItem()->title(), probe->title());
    ASSERT_TRUE(probe->given);
    EXPECT_EQ(probe->given->menuId, "t" + std::to_string(i));
    EXPECT_TRUE(probe->hiddenNavBtn());
  }
  // With no code stored the first tab is selected.
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_TRUE(tabs->tabBar()->layer().contents());
  EXPECT_EQ(ui->navigationTitle(), "故障工单");
  snapshot("home_tabs_five");
}

TEST_F(HomeLauncher, SixOrMoreEntriesMakeFourTabsAndAMoreTab) {
  // Seven stored, one naming a screen that is not registered: six remain.
  auto menus = topLevel(6);
  // The entry x goes in between 宽带开通 and 知识库 with the same sort order as the latter. It must be
  // dropped before the tabs are counted, or it would take the third tab and push 现场工具 into the
  // More tab.
  menus.insert(menus.begin() + 2, menu("x", "未建页面", "NotBuiltYetVC", "3", "", "icon_tools"));
  menus[3]->sortOrder = "3";  // 知识库 keeps its place after the skipped one
  homesupport::signInWithMenus("U7", menus);
  style("TAB", "CODE_t2");
  auto launcher = launch();
  auto* tabs = dynamic_cast<phone::TabBarController*>(launcher->presentedViewController());
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  std::vector<std::string> titles;
  std::vector<int> tags;
  for (const auto& vc : tabs->viewControllers()) {
    titles.push_back(vc->tabBarItem()->title());
    tags.push_back(vc->tabBarItem()->tag());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"故障工单", "宽带开通", "知识库", "现场工具", "更多"}));
  // The More tab carries the same tag as the fourth tab, so a tag does not identify a tab here; go
  // by its position, as the checks below do.
  EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 4, 4}));
  EXPECT_NE(logText().find("NotBuiltYetVC"), std::string::npos);
  // "indexModelCode" names the third entry: its tab is selected.
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(ui->navigationTitle(), "知识库");
  snapshot("home_tabs_six_selected_third");

  auto* moreNav = dynamic_cast<kiv::CommonNC*>(tabs->viewControllers()[4].get());
  ASSERT_TRUE(moreNav);
  ASSERT_TRUE(moreNav->tabBarItem()->image());
  EXPECT_EQ(moreNav->tabBarItem()->image()->name(), "icon_more");
  auto* more = dynamic_cast<kiv::MoreTabItemVC*>(moreNav->viewControllers().front().get());
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->hiddenNavBtn());
  // Six entries remain; the first four have tabs, so t4 and t5 are left for this grid.
  EXPECT_EQ(squareNames(*more), (std::vector<std::string>{"系统", "网上营业厅"}));
  ASSERT_TRUE(ui->selectTab(4));
  ui->settle();
  EXPECT_EQ(ui->navigationTitle(), "更多");
  ASSERT_TRUE(more->rightButton());
  EXPECT_EQ(more->rightButton()->currentTitle(), "注销");
  snapshot("home_tabs_more");

  // A square of the More grid opens its screen inside the tab.
  auto* square = dynamic_cast<kiv::UISquareItem*>(more->scrollView()->viewWithTag(1));
  // Tag 1 is the second square of the More grid, since its tags start again at 0, so it stands for
  // 网上营业厅.
  ASSERT_TRUE(square);
  ASSERT_TRUE(ui->tap(*square));
  ui->settle();
  // Looked up in the stack of the More tab, which shows that the screen was pushed there and that
  // the tab bar stays around it.
  auto* opened = dynamic_cast<HomeProbeVC*>(moreNav->topViewController());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->given->menuName, "网上营业厅");
  EXPECT_EQ(ui->navigationTitle(), "网上营业厅");
  snapshot("home_tabs_more_opened");
}

// The More grid leaves out what the tabs show by comparing names, not ids. t4 and t5 come after
// the four tabs, but t5 now has the name of the second one, so 系统 is the one square left.
TEST_F(HomeLauncher, AnEntryNamedLikeATabIsLeftOutOfTheMoreTabToo) {
  auto menus = topLevel(6);
  menus[5]->menuName = "宽带开通";  // the name of the second tab
  homesupport::signInWithMenus("U7", menus);
  style("TAB");
  auto launcher = launch();
  auto* tabs = dynamic_cast<phone::TabBarController*>(launcher->presentedViewController());
  ASSERT_TRUE(tabs);
  // The six entries still count as six for the layout of the tabs, so the last tab is the More tab
  // although it holds a single square.
  auto* moreNav = dynamic_cast<kiv::CommonNC*>(tabs->viewControllers().back().get());
  auto* more = dynamic_cast<kiv::MoreTabItemVC*>(moreNav->viewControllers().front().get());
  ASSERT_TRUE(more);
  EXPECT_EQ(squareNames(*more), (std::vector<std::string>{"系统"}));
  ASSERT_TRUE(ui->selectTab(4));
  snapshot("home_tabs_more_without_the_tab_name");
}

// The one stored entry names an unknown screen, so no tab could be made. An empty tab bar would
// have no logout button, so the launcher opens the grid, which has one even without squares.
TEST_F(HomeLauncher, TabsWithoutAnyEntryOpenTheGridSoTheUserCanLogOut) {
  homesupport::signInWithMenus("U7", {menu("x", "未建页面", "NotBuiltYetVC", "1")});
  style("TAB");
  auto launcher = launch();
  auto* home = dynamic_cast<kiv::KivMainVC*>(homeRoot(*launcher));
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->squareItems().empty());
  ASSERT_TRUE(home->rightButton());
  EXPECT_EQ(home->rightButton()->currentTitle(), "注销");
  // The log tells this fallback apart from a grid that was chosen by the style.
  EXPECT_NE(logText().find("the tab home screen has no top-level entry"), std::string::npos);
  snapshot("home_tabs_none_grid_instead");
}

// Nobody signs in here. The grid must open with no squares instead of failing on the missing user,
// and the stored code, which names an entry that does not exist, must not matter for this style.
TEST_F(HomeLauncher, WithoutAUserTheGridIsEmpty) {
  style("KivMainVC", "CODE_m1");
  auto launcher = launch();
  auto* home = dynamic_cast<kiv::KivMainVC*>(homeRoot(*launcher));
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->squareItems().empty());
  snapshot("home_launcher_without_user");
}

}  // namespace
