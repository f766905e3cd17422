// The detail action menus: the grid, the slide-up bar and the action sheet
// offer exactly the codes the user holds, in order, and a chosen entry runs
// the operation its menu entry names — the one it was built for.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BaseDetailVC.h"
#include "support/screen_fixture.h"

namespace {

// The code doubles as menuId, so entries saved together need distinct codes. The operation goes
// into linkUri, apart from the title in menuName, so a test can tell which action ran whatever the
// button says. The userId matches the user that SetUp signs in and the one holds() saves for.
std::shared_ptr<kiv::MenuModel> entry(const std::string& code, const std::string& name, const std::string& op) {
  auto m = std::make_shared<kiv::MenuModel>();
  m->menuId = code;
  m->menuCode = code;
  m->menuName = name;
  m->linkUri = op;
  m->parentId = "P";
  m->isShow = "1";
  m->iconName = "menu_paopao";
  m->userId = "U9";
  return m;
}

// Stands in for a real detail screen. Its actions do no work but append their own name to ran, so
// a test reads there which operation a menu entry led to, and in what order.
class SampleDetail : public kiv::BaseDetailVC {
 public:
  SampleDetail() {
    setTitle("工单详情");
    for (const char* op : {"acceptBill", "feedback", "revertBill", "transfer", "hangUp", "call"}) {
      std::string name = op;
      // The name is captured by value, so each closure keeps its own operation after the loop has
      // moved on.
      registerAction(name, [this, name](phone::Trackable*, const phone::Event*) {
        ran.push_back(name);
        // The action itself takes the grid down, which the first test checks after its tap. An
        // action started from the slide-up bar may find no grid, hence the null check.
        if (menuBar()) menuBar()->dismiss();
      });
    }
  }
  const char* className() const override { return "SampleDetail"; }
  std::optional<std::vector<std::string>> getMenuItemCodes() override { return codes; }
  // No value means that the screen has no code list at all, which differs from an empty list. The
  // order here is the order of the menus.
  std::optional<std::vector<std::string>> codes;
  // Grows through a whole test and is not cleared between steps, so later steps look at back()
  // alone.
  std::vector<std::string> ran;
};

class DetailMenus : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U9";
    user->userName = "测试";
    kiv::Global::setUser(user);
  }
  void holds(const std::vector<std::shared_ptr<kiv::MenuModel>>& menus) {
    ASSERT_TRUE(kiv::MenuBO().saveMenu(menus, "U9"));
  }
  // The codes are set before the screen goes up, so whatever the screen reads while it loads
  // already sees them.
  std::shared_ptr<SampleDetail> show(std::vector<std::string> codes) {
    auto detail = std::make_shared<SampleDetail>();
    detail->codes = std::move(codes);
    ui->show(std::make_shared<kiv::CommonNC>(detail));
    ui->settle();
    return detail;
  }
};

TEST_F(DetailMenus, OnlyTheHeldCodesAreOfferedAndEachRunsItsOwnAction) {
  holds({entry("A", "接单", "acceptBill"), entry("C", "回单", "revertBill")});
  // B is in the list but not held, so two of three codes remain. C is second among the buttons yet
  // keeps index 2 in the full list, which lets the checks below tell a position from an index.
  auto detail = show({"A", "B", "C"});

  // The grid.
  ui->tap(*detail->rightButton());
  ui->settle();
  ASSERT_TRUE(detail->menuBar() && detail->menuBar()->isShown());
  ASSERT_EQ(detail->menuBar()->items().size(), 2u);
  EXPECT_EQ(detail->menuBar()->items()[0]->title(), "接单");
  EXPECT_EQ(detail->menuBar()->items()[1]->title(), "回单");
  // Two squares: the half-height grid shows them whole.
  auto square = detail->menuBar()->items()[1]->containView();
  EXPECT_EQ(detail->menuBar()->frame().height(), 120);
  EXPECT_GE(square->frame().y(), 0);
  EXPECT_LE(square->frame().y() + square->frame().height(), detail->menuBar()->containerView()->frame().height());
  snapshot("workorder_menu_grid_two");
  ui->tap(*square);
  ui->settle();
  EXPECT_EQ(detail->ran, (std::vector<std::string>{"revertBill"}));
  EXPECT_FALSE(detail->menuBar()->isShown());

  // The bar: buttons tagged with their index in the full list.
  detail->initMenu();
  ui->settle();
  auto* bar = dynamic_cast<kiv::PellBarView*>(detail->swipeBar()->barView());
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->menuArray().size(), 2u);
  EXPECT_EQ(bar->menuArray()[0]->tag(), 0);
  // The tag counts B although B has no button. A tag of 1 would lead back to B instead of C.
  EXPECT_EQ(bar->menuArray()[1]->tag(), 2);
  EXPECT_EQ(bar->menuArray()[0]->frame().x(), 50);
  EXPECT_EQ(bar->menuArray()[1]->frame().x(), 210);
  detail->swipeBar()->show(false);
  ui->settle();
  snapshot("workorder_menu_bar_shown");
  // One action has already run from the grid, so the check looks at the last entry of ran.
  ui->tap(*bar->menuArray()[0]);
  EXPECT_EQ(detail->ran.back(), "acceptBill");

  // The sheet: choosing C reports index 2 and runs C.
  detail->showMenu();
  ui->settle();
  ASSERT_TRUE(ui->actionSheet());
  snapshot("workorder_menu_sheet");
  ui->pressSheetButton("回单");
  ui->settle();
  EXPECT_EQ(detail->ran.back(), "revertBill");
}

TEST_F(DetailMenus, AButtonKeepsTheCodeItWasBuiltFor) {
  holds({entry("A", "接单", "acceptBill"), entry("C", "回单", "revertBill")});
  auto detail = show({"A", "C"});
  detail->initMenu();
  ui->settle();
  auto* bar = dynamic_cast<kiv::PellBarView*>(detail->swipeBar()->barView());
  ASSERT_TRUE(bar);
  auto second = bar->menuArray()[1];
  detail->swipeBar()->show(false);
  ui->settle();
  // The bill moved on: the codes are now different, the bar not yet rebuilt.
  detail->codes = std::vector<std::string>{"C", "A"};
  ui->tap(*second);
  EXPECT_EQ(detail->ran, (std::vector<std::string>{"revertBill"}));
  // A new menu replaces the old bar.
  auto* oldBar = detail->swipeBar();
  detail->initMenu();
  int bars = 0;
  // The old bar must leave the view when the new one comes in, or this count would be 2.
  for (auto& v : detail->view()->subviews())
    if (dynamic_cast<phone::SlideUpBar*>(v.get())) ++bars;
  EXPECT_EQ(bars, 1);
  EXPECT_NE(detail->swipeBar(), oldBar);
}

TEST_F(DetailMenus, BarLayoutByCount) {
  std::vector<std::shared_ptr<kiv::MenuModel>> menus;
  std::vector<std::string> codes;
  for (int i = 0; i < 9; ++i) {
    codes.push_back("M" + std::to_string(i));
    menus.push_back(entry(codes.back(), "操作" + std::to_string(i), "call"));
  }
  holds(menus);
  // Four buttons fill a row and each row adds 100: 4 codes give one row and 100, 5 give two and
  // 200, 9 give three and 300.
  struct Case {
    int count;
    double height;
  } cases[] = {{4, 100}, {5, 200}, {9, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // All nine entries are held, so the length of this prefix alone decides how many buttons
    // appear.
    auto detail = show(std::vector<std::string>(codes.begin(), codes.begin() + c.count));
    detail->initMenu();
    ui->settle();
    auto* bar = dynamic_cast<kiv::PellBarView*>(detail->swipeBar()->barView());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame().height(), c.height);
    if (c.count == 5) {
      std::vector<phone::Point> at;
      for (auto& b : bar->menuArray()) at.push_back(b->frame().origin);
      // Columns stand 80 apart from x 10. The fifth button wraps to the first column, 40 lower, at
      // {10, 45}.
      EXPECT_EQ(at, (std::vector<phone::Point>{{10, 5}, {90, 5}, {170, 5}, {250, 5}, {10, 45}}));
    }
  }
}

TEST_F(DetailMenus, GridPagesAndTheDimmedArea) {
  std::vector<std::shared_ptr<kiv::MenuModel>> menus;
  std::vector<std::string> codes;
  for (int i = 0; i < 7; ++i) {
    codes.push_back("M" + std::to_string(i));
    menus.push_back(entry(codes.back(), "操作" + std::to_string(i), "call"));
  }
  holds(menus);
  auto detail = show(codes);
  ui->tap(*detail->rightButton());
  ui->settle();
  auto* grid = detail->menuBar();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->pages(), 2);
  EXPECT_FALSE(grid->pageControl()->isHidden());
  // Index 6 is the seventh entry. It must hang in the second page view, with its origin counted
  // from that page and not from the whole strip.
  auto seventh = grid->items()[6]->containView();
  EXPECT_EQ(seventh->superview(), grid->pageViews()[1].get());
  EXPECT_EQ(seventh->frame().origin, (phone::Point{6, 8}));
  snapshot("workorder_menu_grid_seven");
  grid->show();  // already up: nothing
  // A tap above the grid takes it down and runs nothing.
  ui->tapAt({160, 100});
  ui->settle();
  EXPECT_FALSE(grid->isShown());
  EXPECT_TRUE(detail->ran.empty());
}

TEST_F(DetailMenus, NoCodesNoMenus) {
  auto detail = show({});
  // show({}) leaves an empty list, so the value is removed here, before the tap makes the screen
  // ask for its codes. Neither menu object may then be created.
  detail->codes.reset();
  ui->tap(*detail->rightButton());
  ui->settle();
  EXPECT_FALSE(detail->menuBar());
  detail->initMenu();
  EXPECT_FALSE(detail->swipeBar());
}

}  // namespace
