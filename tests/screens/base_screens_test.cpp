// The screen bases: the skin refresh on appearance, the bar buttons, the
// table frame, the message boxes, the whole-screen transition and screens
// created by name.
#include <gtest/gtest.h>

#include <chrono>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "support/screen_fixture.h"

using namespace std::chrono_literals;

namespace {

// Counts the refresh steps it runs, in order.
class CountingVC : public kiv::BaseVC {
 public:
  const char* className() const override { return "CountingVC"; }
  // These overrides log their step before calling the base, so the log keeps the order in which
  // the refresh reached them while the real step still runs.
  void setViewBackground() override { steps.push_back("background"); kiv::BaseVC::setViewBackground(); }
  void setTabBarBackgroundImage() override { steps.push_back("tabbar"); kiv::BaseVC::setTabBarBackgroundImage(); }
  void setNavigationBarBackgroundImage() override {
    steps.push_back("navbar");
    kiv::BaseVC::setNavigationBarBackgroundImage();
  }
  void createBackBtn() override { steps.push_back("back"); kiv::BaseVC::createBackBtn(); }
  // Does not call the base version: it makes the standard button itself and sets a title just when
  // there is none, so a title given by a test survives the next refresh.
  void createRightBarItemView() override {
    steps.push_back("right");
    createstaStandardRightBarItemView();
    if (rightButton()->currentTitle().empty()) rightButton()->setTitle("提交");
  }
  void updateOtherView() override { steps.push_back("other"); }
  // A map without "k" leaves given empty; input that is no map leaves it as it was.
  void initData(const kiv::ScreenInput& input) override {
    if (auto* m = input.map()) given = m->count("k") ? m->at("k").text() : "";
  }
  std::vector<std::string> steps;
  std::string given;
};

class TableVC : public kiv::TableBaseVC {
 public:
  const char* className() const override { return "TableVC"; }
};

class BaseScreens : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    // The clock stands still at start and the last display change lies one second earlier, so
    // tests move both by hand to place a change before or after an appearance.
    phone::setNowForTesting(start);
    kiv::Global::setForceLoadViewDate(start - 1s);
  }
  phone::Date start = phone::Date(std::chrono::seconds(1'800'000'000));
};

const std::vector<std::string> kSixSteps = {"background", "tabbar", "navbar", "back", "right", "other"};

TEST_F(BaseScreens, RefreshRunsOnFirstAppearanceThenOnlyOnceAfterEachChange) {
  auto first = std::make_shared<CountingVC>();
  first->setTitle("第一页");
  auto nav = std::make_shared<kiv::CommonNC>(first);
  ui->show(nav);
  EXPECT_EQ(first->steps, kSixSteps);
  ASSERT_TRUE(first->leftButton());
  EXPECT_EQ(first->leftButton()->frame().size, (phone::Size{60, 32}));
  EXPECT_EQ(first->leftButton()->currentTitle(), kiv::Global::lang("back"));
  snapshot("base_first_appearance");

  // Away and back with no change: nothing runs.
  phone::setNowForTesting(start + 5s);
  // The clock has moved five seconds, but the change date is still start - 1s, older than the
  // refresh that first had at start.
  auto second = std::make_shared<CountingVC>();
  nav->pushViewController(second, false);
  ui->settle();
  first->steps.clear();
  nav->popViewController(false);
  ui->settle();
  EXPECT_TRUE(first->steps.empty());

  // A display change: the next appearance runs all six once, then none.
  phone::setNowForTesting(start + 10s);
  // The change falls at start + 10s, after the refresh at start and before the return at start +
  // 11s, which makes one refresh due.
  kiv::Global::setForceLoadViewDate(start + 10s);
  phone::setNowForTesting(start + 11s);
  nav->pushViewController(std::make_shared<CountingVC>(), false);
  ui->settle();
  nav->popViewController(false);
  ui->settle();
  EXPECT_EQ(first->steps, kSixSteps);
  // The last refresh now dates from start + 11s and the change from start + 10s, so a second
  // return finds nothing to do.
  first->steps.clear();
  nav->pushViewController(std::make_shared<CountingVC>(), false);
  ui->settle();
  nav->popViewController(false);
  ui->settle();
  EXPECT_TRUE(first->steps.empty());
}

TEST_F(BaseScreens, HiddenBackButtonStaysHiddenAndTheRightButtonIsMadeOnce) {
  auto screen = std::make_shared<CountingVC>();
  // Set before the screen is shown, because the first appearance is what makes the back button.
  screen->setHiddenNavBtn(true);
  auto nav = std::make_shared<kiv::CommonNC>(screen);
  ui->show(nav);
  EXPECT_FALSE(screen->leftButton());
  EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
  auto right = screen->rightButton();
  ASSERT_TRUE(right);
  EXPECT_EQ(right->frame().size, (phone::Size{50, 32}));
  // A title of its own marks this button: a second call that made a new one or reset it would lose
  // the text.
  right->setTitle("保存");
  screen->createstaStandardRightBarItemView();
  EXPECT_EQ(screen->rightButton(), right);
  EXPECT_EQ(screen->rightButton()->currentTitle(), "保存");
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItems().size(), 1u);

  // A skin change re-skins but does not bring a back button.
  phone::setNowForTesting(start + 10s);
  kiv::Global::setForceLoadViewDate(start + 10s);
  phone::setNowForTesting(start + 11s);
  screen->viewWillAppear(false);
  EXPECT_FALSE(screen->leftButton());
}

TEST_F(BaseScreens, InputArrivesBeforeTheViewLoads) {
  auto screen = kiv::BaseVC::initWithData<CountingVC>(kiv::Value::Map{{"k", kiv::Value("v")}});
  EXPECT_EQ(screen->given, "v");
  // Reading the input must not load the view, so a subclass can rely on its data by the time the
  // view is built.
  EXPECT_FALSE(screen->isViewLoaded());
}

TEST_F(BaseScreens, TableFrameLeavesRoomForTheBars) {
  struct Case {
    const char* name;
    bool inNav, inTabs;
    // The expected heights are 568 alone, 568 - 64 = 504 with a navigation bar and 504 - 49 = 455
    // with a tab bar as well.
    double height;
  } cases[] = {
      {"alone", false, false, 568},
      {"navigation", true, false, 568 - 64},
      {"navigation in tabs", true, true, 568 - 64 - 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = std::make_shared<TableVC>();
    std::shared_ptr<phone::ViewController> root = table;
    if (c.inNav) root = std::make_shared<kiv::CommonNC>(root);
    if (c.inTabs) {
      auto tabs = std::make_shared<phone::TabBarController>();
      tabs->setViewControllers({root});
      root = tabs;
    }
    // Loading the view empties tableArray, so rows put in before the screen is shown are lost; a
    // subclass has to fill it afterwards.
    table->tableArray().push_back(std::string("dropped"));
    ui->show(root);
    ASSERT_TRUE(table->baseTableView());
    EXPECT_EQ(table->baseTableView()->frame().height(), c.height);
    EXPECT_EQ(table->baseTableView()->frame().width(), table->view()->frame().width());
    EXPECT_TRUE(table->tableArray().empty());
  }
}

TEST_F(BaseScreens, ATableSetBeforeLoadingIsKept) {
  auto table = std::make_shared<TableVC>();
  auto own = std::make_shared<phone::TableView>(phone::Rect{0, 40, 320, 200});
  table->setBaseTableView(own);
  ui->show(std::make_shared<kiv::CommonNC>(table));
  // The base takes over the table it was given, without resizing it, and still has to put it into
  // the view.
  EXPECT_EQ(table->baseTableView(), own);
  EXPECT_EQ(own->frame(), (phone::Rect{0, 40, 320, 200}));
  EXPECT_EQ(own->superview(), table->view());
}

class Listener : public phone::AlertViewDelegate {
 public:
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override {
    tag = alert.tag();
    pressed = index;
  }
  // Minus one means that no button was pressed, as button indexes start at 0.
  int tag = -1, pressed = -1;
};

TEST_F(BaseScreens, MessageBoxesHaveTheirFixedButtons) {
  ui->show(std::make_shared<kiv::CommonNC>(std::make_shared<CountingVC>()));
  struct Case {
    const char* name;
    std::function<void(Listener*)> show;
    std::vector<std::string> buttons;
  } cases[] = {
      {"plain", [](Listener*) { kiv::UIMessageShow::showMsgWithTitle("系统提示", "加载失败"); }, {"确定"}},
      {"confirm", [](Listener* l) { kiv::UIMessageShow::showMsgConfirm(l, "系统提示", "已提交", 7); }, {"确定"}},
      {"confirm text",
       [](Listener* l) { kiv::UIMessageShow::showMsgConfirmStr(l, "新版本", "有新版本", 9, "升级"); },
       {"取消", "升级"}},
      {"ok cancel", [](Listener* l) { kiv::UIMessageShow::showMsg(l, "提示", "确定吗", 3); }, {"取消", "确定"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new listener for each case, so a press left from the case before cannot pass for this one;
    // it lives until the box has closed.
    Listener listener;
    c.show(&listener);
    ui->settle();
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->buttonTitles(), c.buttons);
    if (std::string(c.name) == "confirm text") snapshot("base_message_confirm_text");
    // The last button has index 0 in a one-button box and 1 in a two-button box.
    ui->pressAlertButton(int(c.buttons.size()) - 1);
    ui->settle();
    EXPECT_FALSE(ui->alert());
    if (std::string(c.name) != "plain") {
      EXPECT_EQ(listener.pressed, int(c.buttons.size()) - 1);
    }
  }
}

TEST_F(BaseScreens, WholeScreenSwitchIsAPushFromTheRightThenAPresentation) {
  auto from = std::make_shared<CountingVC>();
  ui->show(from);
  auto to = std::make_shared<CountingVC>();
  kiv::UIAnimations::presentWithPush(*from, to);
  ui->settle();
  EXPECT_EQ(from->presentedViewController(), to.get());
  // The transition is looked for on the window's layer, since the whole window content moves and
  // not one screen's view; the latest entry is the one just added.
  const auto& history = ui->window().layer().animationHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().first, "animation_");
  EXPECT_EQ(history.back().second.type, "push");
  EXPECT_EQ(history.back().second.subtype, "fromRight");
  EXPECT_EQ(history.back().second.duration, 0.5);
}

TEST_F(BaseScreens, ScreensAreMadeOnlyByRegisteredNames) {
  kiv::ScreenRegistry::registerClass<CountingVC>("CountingVC");
  auto made = kiv::createScreen("CountingVC", kiv::Value::Map{{"k", kiv::Value("menu")}});
  ASSERT_TRUE(made);
  EXPECT_EQ(static_cast<CountingVC*>(made.get())->given, "menu");
  EXPECT_FALSE(kiv::createScreen("NoSuchVC"));
  // An unknown name gives null and leaves that name in the log.
  EXPECT_NE(logText().find("NoSuchVC"), std::string::npos);
}

}  // namespace
