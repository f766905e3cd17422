// The icon grids: the layout arithmetic per column count, pages and page
// dots, the fallback icon, the menu grid's squares from the local menus, and
// what a tap on a square opens.
#include <gtest/gtest.h>

#include <chrono>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/BaseTabBarVC.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/setting/SettingScreensVC.h"
#include "platform/foundation/user_defaults.h"
#include "screens/home_support.h"
#include "support/screen_fixture.h"

namespace {

using homesupport::HomeProbeVC;
using homesupport::menu;

// A grid of squares given directly.
class GridVC : public kiv::SquareBaseVC {
 public:
  // Fills the square list in the constructor, so the layout finds it complete when the view is
  // first shown. Names count from 1 and the two icons alternate: n = 3 gives 项目1 with
  // icon_faultbill, 项目2 with icon_system and 项目3 with icon_faultbill. With n = 0 the list stays
  // empty, which the page test relies on.
  explicit GridVC(int n, const std::string& link = "HomeProbeVC") {
    for (int i = 0; i < n; ++i) {
      kiv::UISquareItemData d;
      d.itemName = "项目" + std::to_string(i + 1);
      d.iconName = i % 2 ? "icon_system" : "icon_faultbill";
      d.linkUri = link;
      squareItems_.push_back(d);
    }
  }
  const char* className() const override { return "GridVC"; }
};

// A tab bar screen of a menu entry (its tabs are a subclass's business).
class HomeTabsProbeVC : public kiv::BaseTabBarVC {
 public:
  const char* className() const override { return "HomeTabsProbeVC"; }
};

// Base for the grid tests. It registers the screens the squares may open, shows grids of a given
// size and reads the laid-out squares back in a fixed order, so that a test can address a square
// by its index.
class HomeGrid : public testsupport::ScreenTest {
 protected:
  // The registrations come after the base set-up and before a test builds a grid, because a square
  // names its screen by a string that is looked up in the registry.
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    homesupport::registerProbes();
    kiv::ScreenRegistry::registerClass<HomeTabsProbeVC>("HomeTabsProbeVC");
  }
  // The squares on the grid's scroll view, in tag order.
  static std::vector<kiv::UISquareItem*> squares(kiv::SquareBaseVC& grid) {
    std::vector<kiv::UISquareItem*> all;
    // The scroll view may hold other subviews too, so the cast picks out the squares and passes
    // over the rest.
    for (const auto& v : grid.scrollView()->subviews()) {
      if (auto* s = dynamic_cast<kiv::UISquareItem*>(v.get())) all.push_back(s);
    }
    // Tags count from 0 in the order of the item data. Sorting by them makes all[i] the square of
    // squareItems()[i], whatever order the subviews are in.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->tag() < b->tag(); });
    return all;
  }
  // Shows n squares inside a navigation controller, and with inTabs that one inside a tab bar
  // controller, since both bars take height from the grid. It settles before returning, so callers
  // can read final frames from the grid they get back.
  std::shared_ptr<GridVC> showGrid(int n, bool inTabs = false) {
    auto grid = std::make_shared<GridVC>(n);
    grid->setTitle("网格");
    std::shared_ptr<phone::ViewController> root = std::make_shared<kiv::CommonNC>(grid);
    if (inTabs) {
      auto tabs = std::make_shared<phone::TabBarController>();
      tabs->setViewControllers({root});
      root = tabs;
    }
    ui->show(root);
    ui->settle();
    return grid;
  }
};

// Each row of the table is a 320-point page with gaps of 12. The width is what the gaps leave,
// divided by the columns and cut to a whole number: three columns give (320 - 4 * 12) / 3 = 90,
// and five give (320 - 6 * 12) / 5 = 49. The row step is the height plus 5, so 110 becomes 115.
// The title font loses a point with each further column.
TEST_F(HomeGrid, LayoutFollowsTheColumnCount) {
  struct Case {
    const char* stored;  // nullptr: unset
    int col, w, h, step, titleSize;
    std::vector<double> xs;
  } cases[] = {
      {nullptr, 3, 90, 110, 115, 12, {12, 114, 216}},
      {"4", 4, 65, 84, 89, 11, {12, 89, 166, 243}},
      {"5", 5, 49, 67, 72, 10, {12, 73, 134, 195, 256}},
      {"6", 6, 39, 56, 61, 9, {12, 63, 114, 165, 216, 267}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    // The key is spelled this way wherever it is read or written, so it has to stay as it is. A
    // null entry removes the value to test the default, which differs from storing an empty
    // string.
    if (c.stored) defaults().setString("SquareItemCoumn", c.stored);
    else defaults().remove("SquareItemCoumn");
    // A page holds as many rows as columns. One square more than that forces a second page: with
    // three columns that is ten squares, the last of them alone on page two.
    const int perPage = c.col * c.col;
    auto grid = showGrid(perPage + 1);
    auto all = squares(*grid);
    // The checks below index into the list up to perPage, so a wrong count has to end the test
    // here.
    ASSERT_EQ(all.size(), size_t(perPage + 1));
    for (int i = 0; i < c.col; ++i) {
      EXPECT_EQ(all[size_t(i)]->frame(), (phone::Rect{c.xs[size_t(i)], 17, double(c.w), double(c.h)})) << i;
    }
    // The first square of the second row, and the last of the page.
    EXPECT_EQ(all[size_t(c.col)]->frame().origin, (phone::Point{12, double(17 + c.step)}));
    // The last square of a page sits in the last column and the last row. With three columns that
    // is x = 216 and y = 17 + 2 * 115 = 247.
    EXPECT_EQ(all[size_t(perPage - 1)]->frame().origin,
              (phone::Point{c.xs.back(), double(17 + (c.col - 1) * c.step)}));
    // The one square past a page begins the next page, one width on.
    EXPECT_EQ(all.back()->frame().origin, (phone::Point{320 + 12, 17}));
    // Two pages of 320 points each; the second counts in full although it holds a single square.
    EXPECT_EQ(grid->scrollView()->contentSize().width, 640);
    EXPECT_EQ(grid->pageControl()->numberOfPages(), 2);
    EXPECT_TRUE(grid->pageControl()->showsDots());
    EXPECT_EQ(all[0]->name()->font(), phone::Font::boldSystem(c.titleSize));
    // The icon is inset 6 points at the sides and 4 at the top, and it ends where the name begins.
    // For a height of 110 it runs from 4 to 82, and the name takes 82 to 102. Changing one of
    // these numbers without the other makes them overlap or drift apart.
    EXPECT_EQ(all[0]->icon()->frame(), (phone::Rect{6, 4, double(c.w - 12), double(c.h - 32)}));
    EXPECT_EQ(all[0]->name()->frame(), (phone::Rect{0, double(c.h - 28), double(c.w), 20}));
    EXPECT_EQ(all[0]->name()->text(), "项目1");
    snapshot("home_grid_columns_" + std::to_string(c.col));
  }
}

// Zero, a negative number, text, an empty string and a number far too large all give the default
// of three instead of reaching the layout, where the count is a divisor.
TEST_F(HomeGrid, UnusableColumnCountsFallBackToThree) {
  for (const char* stored : {"0", "-2", "abc", "", "1000"}) {
    SCOPED_TRACE(stored);
    defaults().setString("SquareItemCoumn", stored);
    EXPECT_EQ(kiv::SquareBaseVC::columnCount(), 3);
  }
  // One column is the smallest count that is taken as stored, so the lower limit lies between 0
  // and 1.
  defaults().setString("SquareItemCoumn", "1");
  EXPECT_EQ(kiv::SquareBaseVC::columnCount(), 1);
}

// Nine squares fill a page at the default three columns, and the page count is rounded up: 9
// squares make one page, 10 make two and 19 make three. An empty grid has no page at all. Dots
// appear from the second page on, as a single dot would say nothing.
TEST_F(HomeGrid, PagesAndDotsFollowTheNumberOfSquares) {
  struct Case {
    int squares, pages;
    bool dots;
  } cases[] = {{0, 0, false}, {1, 1, false}, {9, 1, false}, {10, 2, true}, {19, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.squares);
    auto grid = showGrid(c.squares);
    EXPECT_EQ(int(squares(*grid).size()), c.squares);
    EXPECT_EQ(grid->pageControl()->numberOfPages(), c.pages);
    EXPECT_EQ(grid->pageControl()->showsDots(), c.dots);
    // The content width follows the page count, so the empty grid has a width of 0 and nothing to
    // scroll.
    EXPECT_EQ(grid->scrollView()->contentSize().width, 320.0 * c.pages);
    snapshot("home_grid_pages_" + std::to_string(c.squares));
  }
}

// Four squares are the fewest that reach a second row at three columns, so square 3 shows the row
// step. The same grid is shown without and with a tab bar, and the two differ in height, in the
// place of the dots and in that step.
TEST_F(HomeGrid, DotsSitAboveTheBottomAndRowsTightenInATabBar) {
  auto plain = showGrid(4);
  double height = plain->view()->frame().height();
  // The screen is 568 points high and the status and navigation bars take 64, which leaves 504.
  // The middle of the dots is then at 504 - 54 - 10 = 440.
  EXPECT_EQ(height, 568 - 64);
  EXPECT_EQ(plain->pageControl()->center().y, height - 54 - 10);
  EXPECT_EQ(plain->pageControl()->center().x, 160);
  EXPECT_EQ(squares(*plain)[3]->frame().origin.y, 17 + 115);

  auto tabbed = showGrid(4, true);
  height = tabbed->view()->frame().height();
  // The tab bar takes another 49 points, which leaves 455. The dots are measured from this shorter
  // height and sit at 455 - 54 - 49 = 352, and the rows are 112 apart instead of 115.
  EXPECT_EQ(height, 568 - 64 - 49);
  EXPECT_EQ(tabbed->pageControl()->center().y, height - 54 - 49);
  EXPECT_EQ(squares(*tabbed)[3]->frame().origin.y, 17 + 112);
  snapshot("home_grid_in_tab_bar");
}

// Twelve squares make two pages. The test tells currentPage, which changes as soon as the offset
// passes the middle of a page, from displayedPage, which is what the dots show and which catches
// up when the scrolling ends.
TEST_F(HomeGrid, ScrollingMovesTheDotToTheNearerPageAndTheDotsScroll) {
  auto grid = showGrid(12);
  auto& sv = *grid->scrollView();
  EXPECT_EQ(grid->pageControl()->displayedPage(), 0);
  // Just past the middle: the dot goes to the second page.
  sv.setContentOffset({161, 0});
  // The switch lies at half a width, 160: an offset of 161 is nearer to the second page and 159
  // nearer to the first.
  EXPECT_EQ(grid->pageControl()->currentPage(), 1);
  sv.setContentOffset({159, 0});
  EXPECT_EQ(grid->pageControl()->currentPage(), 0);
  // Back to the exact start of the first page, so that the tap below begins from a known page and
  // its scroll has the full 320 points to go.
  sv.setContentOffset({0, 0});
  ui->settle();

  // A tap on the dots (right of their middle) goes one page on: the grid
  // scrolls there and the dots follow when the scrolling ends.
  ASSERT_TRUE(ui->tap(*grid->pageControl()));
  ui->settle();
  EXPECT_EQ(sv.contentOffset(), (phone::Point{320, 0}));
  EXPECT_EQ(grid->pageControl()->currentPage(), 1);
  EXPECT_EQ(grid->pageControl()->displayedPage(), 1);
  snapshot("home_grid_second_page");

  // A finger drag back redraws the dots at once and settles on the page.
  ui->scrollBy(sv, -200, 0);
  // The drag goes from 320 to about 120, which is below the middle at 160, so paging carries the
  // grid on to 0 and not back to 320.
  EXPECT_EQ(sv.contentOffset().x, 0);
  EXPECT_EQ(grid->pageControl()->currentPage(), 0);
  EXPECT_EQ(grid->pageControl()->displayedPage(), 0);
}

// The grid compares times to decide whether to lay itself out again, so the test sets the clock by
// hand. The grid is built at start, the first return is at +5 with no newer display change, and
// the second is at +11 after a change dated +10.
TEST_F(HomeGrid, ANewColumnCountReachesTheGridWhenItComesBack) {
  auto start = phone::Date(std::chrono::seconds(1'800'000'000));
  phone::setNowForTesting(start);
  // The last display change is set before the grid is built. Otherwise the first return could
  // already count as one after a change.
  kiv::Global::setForceLoadViewDate(start - std::chrono::seconds(1));
  auto grid = std::make_shared<GridVC>(10);
  auto nav = std::make_shared<kiv::CommonNC>(grid);
  ui->show(nav);
  EXPECT_EQ(grid->pageControl()->numberOfPages(), 2);

  // Moves to the second page, which will not exist at four columns, so that the new layout has to
  // deal with an offset past its end.
  ui->scrollBy(*grid->scrollView(), 200, 0);
  EXPECT_EQ(grid->pageControl()->currentPage(), 1);

  // The column count changes while another screen is in front.
  phone::setNowForTesting(start + std::chrono::seconds(5));
  nav->pushViewController(std::make_shared<HomeProbeVC>(), false);
  ui->settle();
  defaults().setString("SquareItemCoumn", "4");
  // Without a display change, coming back keeps the old layout.
  nav->popViewController(false);
  ui->settle();
  // The stored count is already 4 here, yet the two pages remain: the setting by itself does not
  // cause a new layout, the date of the display change does.
  EXPECT_EQ(grid->pageControl()->numberOfPages(), 2);

  nav->pushViewController(std::make_shared<HomeProbeVC>(), false);
  ui->settle();
  // The change is dated after the grid was built, and the clock then passes that date before the
  // grid returns. Both steps are needed for the return to see a change that is newer than its
  // layout and already in the past.
  kiv::Global::setForceLoadViewDate(start + std::chrono::seconds(10));
  phone::setNowForTesting(start + std::chrono::seconds(11));
  nav->popViewController(false);
  ui->settle();
  // At four columns a page holds 16 squares, so the ten fit on one.
  EXPECT_EQ(grid->pageControl()->numberOfPages(), 1);
  // It was on the second page, which is gone: it shows the first.
  EXPECT_EQ(grid->scrollView()->contentOffset().x, 0);
  EXPECT_EQ(grid->pageControl()->currentPage(), 0);
  auto all = squares(*grid);
  ASSERT_EQ(all.size(), 10u);
  // Square 4 now begins the second row, at y = 17 + 89 = 106. At three columns it was the middle
  // one of that row.
  EXPECT_EQ(all[4]->frame(), (phone::Rect{12, 17 + 89, 65, 84}));
  snapshot("home_grid_relaid_four_columns");
}

// The column slider of the display settings, dragged while they are in front
// of the grid, marks the display as changed: the grid comes back re-laid.
TEST_F(HomeGrid, DraggingTheColumnSliderRelaysTheGridWhenItComesBack) {
  // The same timeline as in the test before, but here the settings screen sets the date itself,
  // using the clock at the moment of the drag.
  auto start = phone::Date(std::chrono::seconds(1'800'000'000));
  phone::setNowForTesting(start);
  kiv::Global::setForceLoadViewDate(start - std::chrono::seconds(1));
  auto grid = std::make_shared<GridVC>(10);
  auto nav = std::make_shared<kiv::CommonNC>(grid);
  ui->show(nav);
  ASSERT_EQ(grid->pageControl()->numberOfPages(), 2);

  phone::setNowForTesting(start + std::chrono::seconds(5));
  auto display = std::make_shared<kiv::SettingShowVC>();
  display->setTitle("显示设置");
  nav->pushViewController(display, false);
  ui->settle();
  auto* cell = display->baseTableView()->cellForRow(phone::IndexPath::forRow(1, 0));
  ASSERT_TRUE(cell);
  auto* slider = ui->find<phone::Slider>(cell);
  ASSERT_TRUE(slider);
  // Nothing is stored yet, so the slider starts at the default of three columns.
  EXPECT_EQ(slider->value(), 3);
  // The end of the drag is worked out in the slider's own coordinates, as the place of the value 4
  // at half height, and converted before it is handed to the drag. Asking the slider for the place
  // keeps the test free of its width and range.
  phone::Point to = slider->convertPointTo({slider->xForValue(4), slider->bounds().height() / 2}, nullptr);
  ASSERT_TRUE(ui->drag(*slider, to));
  ui->settle();
  // The count is stored as a whole number in text form, which is the form columnCount() reads.
  EXPECT_EQ(defaults().stringForKey("SquareItemCoumn").value_or(""), "4");
  EXPECT_EQ(display->columnCaption()->text(), "图标列数(4列)");
  // The clock stood at +5 during the drag, so this date shows that the slider marked the display
  // as changed. Without it the grid would come back with its old three columns.
  EXPECT_EQ(kiv::Global::forceLoadViewDate(), start + std::chrono::seconds(5));
  snapshot("home_grid_column_slider_dragged");

  // The clock has to move past the date of the drag before the grid comes back.
  phone::setNowForTesting(start + std::chrono::seconds(6));
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();
  ASSERT_EQ(ui->visibleController(), grid.get());
  EXPECT_EQ(grid->pageControl()->numberOfPages(), 1);
  auto all = squares(*grid);
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all[4]->frame(), (phone::Rect{12, 17 + 89, 65, 84}));
  snapshot("home_grid_after_column_slider");
}

// One square is given several names in turn. The default image must replace the icon set before
// it, so an unknown or empty name cannot leave icon_system standing.
TEST_F(HomeGrid, AMissingIconShowsTheDefaultImage) {
  kiv::UISquareItem square(0, 0, 90, 110);
  square.setImageName("icon_system");
  ASSERT_TRUE(square.icon()->image());
  EXPECT_EQ(square.icon()->image()->name(), "icon_system");
  for (const char* missing : {"no_such_icon", ""}) {
    square.setImageName(missing);
    ASSERT_TRUE(square.icon()->image()) << missing;
    EXPECT_EQ(square.icon()->image()->name(), kiv::UISquareItem::kDefaultIcon);
    // A size above zero shows that the default image itself was found and is not just a name.
    EXPECT_GT(square.icon()->image()->size().width, 0);
  }
}

// GridVC fills its squares directly, so a link that nobody registered can reach a tap here; the
// menu grid leaves such entries out beforehand. The tap must leave the stack at one screen and
// write the name to the log.
TEST_F(HomeGrid, AnUnregisteredLinkOpensNothing) {
  auto grid = std::make_shared<GridVC>(2, "NoSuchScreenVC");
  auto nav = std::make_shared<kiv::CommonNC>(grid);
  ui->show(nav);
  ASSERT_TRUE(ui->tap(*squares(*grid)[0]));
  ui->settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_NE(logText().find("NoSuchScreenVC"), std::string::npos);
  snapshot("home_grid_unregistered_tap");
}

// Adds a signed-in user whose six menus cover the cases a menu grid has to sort out: wrong order,
// a screen that is not registered, a hidden entry, a missing icon and a child entry.
class HomeMenuGrid : public HomeGrid {
 protected:
  void SetUp() override {
    HomeGrid::SetUp();
    // Three of the six reach the top-level grid: m1, m2 and m5. m3 names an unknown screen, m4 is
    // switched off by its last argument "0", and m11 belongs to m1. m2 is listed before m1 on
    // purpose, so the grid has to go by the sort order.
    homesupport::signInWithMenus(
        "U9", {
                  menu("m2", "系统", "HomeProbeVC", "2", "", "icon_system"),
                  menu("m1", "故障工单", "HomeProbeVC", "1", "", "icon_faultbill"),
                  menu("m3", "未建页面", "NotBuiltYetVC", "3", "", "icon_tools"),
                  menu("m4", "隐藏", "HomeProbeVC", "4", "", "icon_web", "0"),
                  menu("m5", "网上营业厅", "HomeProbeVC", "5", "", "no_such_icon"),
                  menu("m11", "客户故障", "HomeProbeVC", "1", "m1", "icon_faultbill"),
              });
  }
  // Reads the drawn labels, not the item data, so it also proves that the squares were built.
  static std::vector<std::string> names(kiv::SquareBaseVC& grid) {
    std::vector<std::string> out;
    for (auto* s : squares(grid)) out.push_back(s->name()->text());
    return out;
  }
};

TEST_F(HomeMenuGrid, TheGridShowsTheShownEntriesThatOpenAScreen) {
  // An input without a menu entry asks for the top level, which is why currentMenu() is empty
  // below.
  auto grid = kiv::BaseVC::initWithData<kiv::MenuSquareBaseVC>(kiv::ScreenInput());
  ASSERT_EQ(grid->menuArray().size(), 3u);
  EXPECT_FALSE(grid->currentMenu());
  ui->show(std::make_shared<kiv::CommonNC>(grid));
  EXPECT_EQ(names(*grid), (std::vector<std::string>{"故障工单", "系统", "网上营业厅"}));
  const auto& items = grid->squareItems();
  ASSERT_EQ(items.size(), 3u);
  // Index 1 is m2, which was stored first but has sort order 2.
  EXPECT_EQ(items[1].iconName, "icon_system");
  EXPECT_EQ(items[1].linkUri, "HomeProbeVC");
  EXPECT_EQ(items[1].itemType, 0);
  // The entry naming a screen nobody registered is left out, and logged.
  EXPECT_NE(logText().find("NotBuiltYetVC"), std::string::npos);
  EXPECT_EQ(squares(*grid)[2]->icon()->image()->name(), kiv::UISquareItem::kDefaultIcon);
  // The right button logs out.
  ASSERT_TRUE(grid->rightButton());
  EXPECT_EQ(grid->rightButton()->currentTitle(), "注销");
  snapshot("home_menu_grid_top_level");

  // An entry's grid shows its children.
  kiv::MenuBO bo;
  // The entry is looked up by its code, which the menu helper forms from the id: m1 becomes
  // CODE_m1. Passed as input, it turns the same class into the grid of its children.
  auto faults = bo.getMenu("CODE_m1", "U9");
  ASSERT_TRUE(faults);
  auto children = kiv::BaseVC::initWithData<kiv::MenuSquareBaseVC>(kiv::ScreenInput(faults));
  EXPECT_EQ(children->currentMenu()->menuId, "m1");
  ASSERT_EQ(children->squareItems().size(), 1u);
  EXPECT_EQ(children->squareItems()[0].itemName, "客户故障");
}

TEST_F(HomeMenuGrid, ATapPushesTheScreenWithItsOwnEntry) {
  auto grid = kiv::BaseVC::initWithData<kiv::MenuSquareBaseVC>(kiv::ScreenInput());
  auto nav = std::make_shared<kiv::CommonNC>(grid);
  ui->show(nav);
  ASSERT_TRUE(ui->tap(*squares(*grid)[1]));
  ui->settle();
  // The stack has to hold the grid and one new screen; the cast on its top is meaningful only
  // after that.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto* opened = dynamic_cast<HomeProbeVC*>(nav->topViewController());
  ASSERT_TRUE(opened);
  EXPECT_EQ(ui->navigationTitle(), "系统");
  ASSERT_TRUE(opened->given);
  // All registered entries here open the same class, so the id is what proves that the tapped
  // square handed over its own entry, m2, and the count that it did so once.
  EXPECT_EQ(opened->given->menuId, "m2");
  EXPECT_EQ(opened->initCount, 1);
  // The opened screen has its back button.
  EXPECT_TRUE(opened->leftButton());
  snapshot("home_menu_grid_opened");
}

TEST_F(HomeMenuGrid, TheLogoutButtonRunsTheInstalledLogout) {
  int logouts = 0;
  // The handler is shared by the base screens and refers to a local counter, so it is replaced at
  // the end of the test.
  kiv::BaseVC::setLogoutHandler([&](kiv::BaseVC&) { ++logouts; });
  auto grid = kiv::BaseVC::initWithData<kiv::MenuSquareBaseVC>(kiv::ScreenInput());
  ui->show(std::make_shared<kiv::CommonNC>(grid));
  ASSERT_TRUE(ui->tap(*grid->rightButton()));
  EXPECT_EQ(logouts, 1);
  // A display change re-dresses the button without a second target.
  phone::setNowForTesting(phone::now() + std::chrono::seconds(5));
  // The change is dated five seconds after the button was made and the clock then moves on by five
  // more, so the direct call of viewWillAppear sees a newer display change and dresses the button
  // again.
  kiv::Global::setForceLoadViewDate(phone::now());
  phone::setNowForTesting(phone::now() + std::chrono::seconds(5));
  grid->viewWillAppear(false);
  ASSERT_TRUE(ui->tap(*grid->rightButton()));
  // One tap must add exactly one. A second target left by the new dressing would bring the count
  // to 3.
  EXPECT_EQ(logouts, 2);
  snapshot("home_menu_grid_logout_redressed");
  // The screen catalogue puts the application's own logout back.
  kiv::BaseVC::setLogoutHandler({});
  kiv::registerAllScreens();
}

TEST_F(HomeMenuGrid, TheHomeGridIsTitledAndItsPopUpPanelAddsItsSquaresAtEachShow) {
  auto home = kiv::BaseVC::initWithData<kiv::KivMainVC>(kiv::ScreenInput());
  ui->show(std::make_shared<kiv::CommonNC>(home));
  EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("appName"));
  EXPECT_FALSE(home->leftButton());
  // The panel is made when it is first needed, so there is none before a square asks for it.
  EXPECT_FALSE(home->popView());
  snapshot("home_main_grid");

  // Menu squares are plain, so only a square of the special type opens the
  // panel; make one.
  home->squareItems()[0].itemType = 1;
  // The type was changed in the item data; this update carries it over to the squares, so it must
  // come before the tap.
  home->updateOtherView();
  ASSERT_TRUE(ui->tap(*squares(*home)[0]));
  ui->settle();
  ASSERT_TRUE(home->popView());
  auto panel = home->popView()->mainView();
  // The width is 15 + 50 + 15. The second square starts 30 points below the end of the first: 15 +
  // 73 + 30 = 118.
  EXPECT_EQ(panel->frame().size, (phone::Size{80, 80}));
  EXPECT_EQ(panel->subviews().size(), 2u);
  auto* first = dynamic_cast<kiv::UISquareItem*>(panel->subviews()[0].get());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->frame(), (phone::Rect{15, 15, 50, 73}));
  EXPECT_EQ(panel->subviews()[1]->frame().origin, (phone::Point{15, 118}));
  EXPECT_EQ(first->name()->text(), "添加");
  EXPECT_EQ(home->popView()->viewControl()->alpha(), 1);
  EXPECT_EQ(home->popView()->viewControl()->superview(), home->view());
  // The panel's own squares do not enter the menu list, which still holds the three entries of the
  // user.
  EXPECT_EQ(dynamic_cast<kiv::MenuSquareBaseVC&>(*home).menuArray().size(), 3u);
  snapshot("home_main_grid_pop_up");

  // Its square names a screen that is not registered: nothing opens.
  kiv::ScreenRegistry::unregisterClass("IndexModelSelectVC");
  ASSERT_TRUE(ui->tap(*first));
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  // A tap on the dimmed part hides the panel.
  ASSERT_TRUE(ui->tapAt({5, 560}));
  ui->settle();
  // Hiding takes the control out of the view tree but keeps the panel object, so popView() stays
  // set and can be shown again.
  EXPECT_FALSE(home->popView()->viewControl()->superview());
  snapshot("home_main_grid_pop_up_hidden");

  // A long press on the square shows it again, with its squares twice.
  ASSERT_EQ(squares(*home)[0]->gestureRecognizers().size(), 1u);
  // The long press belongs to the square of the special type; a plain one has no recognizer.
  EXPECT_TRUE(squares(*home)[1]->gestureRecognizers().empty());
  ASSERT_TRUE(ui->longPress(*squares(*home)[0]));
  ui->settle();
  EXPECT_EQ(home->popView()->viewControl()->superview(), home->view());
  EXPECT_EQ(panel->subviews().size(), 4u);
  snapshot("home_main_grid_pop_up_again");
}

}  // namespace

namespace {

TEST_F(HomeMenuGrid, TheHomeGridHandsATabBarScreenItsEntry) {
  kiv::MenuBO bo;
  // An empty parent id asks for the top-level entries. They are stored again below together with
  // the new ones, since signing in hands over a complete list.
  auto menus = *bo.getMenuByParentId("", "U9");
  auto withTabs = {menu("m6", "标签页", "HomeTabsProbeVC", "6", "", "icon_tools"),
                   menu("m61", "第一页", "HomeProbeVC", "1", "m6"), menu("m62", "第二页", "HomeProbeVC", "2", "m6")};
  for (auto& m : withTabs) menus.push_back(m);
  // Has to happen before the home grid is created, as the grid takes its entries when it is
  // initialised.
  homesupport::signInWithMenus("U9", menus);
  auto home = kiv::BaseVC::initWithData<kiv::KivMainVC>(kiv::ScreenInput());
  auto nav = std::make_shared<kiv::CommonNC>(home);
  ui->show(nav);
  // Tags start at 0, and m1, m2 and m5 take 0 to 2, so the new entry with sort order 6 has tag 3.
  auto* square = dynamic_cast<kiv::UISquareItem*>(home->scrollView()->viewWithTag(3));
  ASSERT_TRUE(square);
  EXPECT_EQ(square->name()->text(), "标签页");
  ASSERT_TRUE(ui->tap(*square));
  ui->settle();
  auto* tabs = dynamic_cast<HomeTabsProbeVC*>(nav->topViewController());
  ASSERT_TRUE(tabs);
  // The tab screen finds the children of the entry it was handed, m61 and m62, in their sort
  // order.
  ASSERT_EQ(tabs->menuArray().size(), 2u);
  EXPECT_EQ(tabs->menuArray()[1]->menuName, "第二页");
  EXPECT_EQ(tabs->title(), "标签页");
  EXPECT_FALSE(tabs->viewCreateTime());
  ASSERT_TRUE(tabs->leftButton());
  EXPECT_EQ(tabs->leftButton()->currentTitle(), "返回");
  ASSERT_TRUE(tabs->tabBar()->backgroundImage());
  // Compared with what the skin engine answers and not with a fixed name, so the check holds for
  // whichever skin is set.
  EXPECT_EQ(tabs->tabBar()->backgroundImage()->name(), kiv::SkinEngine::sharedSkinEngine()->getBottomImage()->name());
  snapshot("home_main_grid_tab_screen");
  ASSERT_TRUE(ui->tap(*tabs->leftButton()));
  ui->settle();
  // Comparing pointers shows that the back button returned to the same home grid and did not build
  // a new one.
  EXPECT_EQ(nav->topViewController(), home.get());
  snapshot("home_main_grid_tab_screen_back");
}

}  // namespace
