/*
 * Checks how controllers load, appear and leave in navigation stacks, tab bars and modal
 * presentations, and how alerts, action sheets, layout files and the application object report to
 * their owners. Most tests show a controller through UiDriver, act on it and compare a log of
 * callbacks with the exact expected order. Animations finish without added waiting unless a test
 * switches timed mode on. The UI log handler, the layout folder, the timed mode and the
 * application object are shared by the process, so a test that changes one of them puts it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {
// Resets the shared run loop after each test, so that no unfinished transition or callback carries
// over into the next.
struct ControllerTest : ::testing::Test {
  void TearDown() override { RunLoop::main().reset(); }
};

// Records its life cycle into a shared log.
struct Logged : ViewController {
  std::string name;
  // Borrowed, not owned: the vector has to outlive the controller. The tests declare it before the
  // driver and the controllers, so it is destroyed after them.
  std::vector<std::string>* log;
  // The name doubles as the title, which is why it turns up on back buttons and in the rows of the
  // More list.
  Logged(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) { setTitle(name); }
  void viewDidLoad() override { log->push_back(name + ".didLoad"); }
  // The suffix "(a)" marks an animated call, so a comparison of logs also checks the flag.
  void viewWillAppear(bool a) override { log->push_back(name + ".willAppear" + (a ? "(a)" : "")); }
  void viewDidAppear(bool a) override { log->push_back(name + ".didAppear" + (a ? "(a)" : "")); }
  void viewWillDisappear(bool a) override { log->push_back(name + ".willDisappear" + (a ? "(a)" : "")); }
  void viewDidDisappear(bool a) override { log->push_back(name + ".didDisappear" + (a ? "(a)" : "")); }
};
}  // namespace

TEST_F(ControllerTest, ViewLoadsLazilyOnce) {
  std::vector<std::string> log;
  auto vc = std::make_shared<Logged>("A", &log);
  EXPECT_FALSE(vc->isViewLoaded());
  // This first call to view() loads the view at full screen size. The repeated call below must not
  // load it again, so the log holds a single entry.
  EXPECT_EQ(vc->view()->frame(), (Rect{0, 0, 320, 568}));
  vc->view();
  EXPECT_EQ(log, std::vector<std::string>{"A.didLoad"});
  // A controller that overrides nothing accepts portrait and refuses this landscape orientation.
  EXPECT_FALSE(vc->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  EXPECT_TRUE(vc->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
}

TEST_F(ControllerTest, PushAndPopSendAppearanceCallsInOrder) {
  std::vector<std::string> log;
  UiDriver ui;
  auto a = std::make_shared<Logged>("A", &log);
  auto b = std::make_shared<Logged>("B", &log);
  auto nav = std::make_shared<NavigationController>(a);
  ui.show(nav);
  // The first appearance is not animated, so no entry has the suffix.
  EXPECT_EQ(log, (std::vector<std::string>{"A.didLoad", "A.willAppear", "A.didAppear"}));
  log.clear();
  nav->pushViewController(b, true);
  ui.settle();
  // The new view loads before anything is announced. Both "will" calls then come before both "did"
  // calls, and in each pair the leaving controller goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "A.willDisappear(a)", "B.willAppear(a)",
                                           "A.didDisappear(a)", "B.didAppear(a)"}));
  EXPECT_EQ(ui.visibleController(), b.get());
  EXPECT_EQ(ui.navigationTitle(), "B");
  EXPECT_EQ(b->navigationController(), nav.get());
  EXPECT_EQ(ui.navigationStack(), (std::vector<ViewController*>{a.get(), b.get()}));
  ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
  // The back button takes its text from the controller below the top one, not from the one on
  // show.
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "A");
  log.clear();
  ASSERT_TRUE(ui.tapBackButton());
  EXPECT_EQ(log, (std::vector<std::string>{"B.willDisappear(a)", "A.willAppear(a)", "B.didDisappear(a)",
                                           "A.didAppear(a)"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The test still holds B, so the pop has to clear the link to the parent instead of relying on B
  // being destroyed.
  EXPECT_EQ(b->parentViewController(), nullptr);
}

TEST_F(ControllerTest, ContentFrameBelowTheBarsWithoutExtendedEdges) {
  UiDriver ui;
  auto a = std::make_shared<ViewController>();
  a->setEdgesForExtendedLayout(RectEdge::None);
  auto nav = std::make_shared<NavigationController>(a);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav});
  ui.show(tabs);
  // The status bar (20) and the navigation bar (44) make up the 64 at the top and the tab bar
  // takes 49 at the bottom, which leaves 455 points of height.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 568 - 64 - 49}));
  nav->setNavigationBarHidden(true);
  ui.settle();
  // Without the navigation bar the content starts at 0 and not below the status bar; only the 49
  // of the tab bar is taken off, leaving 519.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568 - 49}));
  // A pushed screen that hides the bottom bar gets the whole height.
  nav->setNavigationBarHidden(false);
  auto b = std::make_shared<ViewController>();
  b->setEdgesForExtendedLayout(RectEdge::None);
  b->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(b, false);
  ui.settle();
  EXPECT_TRUE(tabs->isTabBarHidden());
  // With the tab bar gone, the height is 568 - 64 = 504.
  EXPECT_EQ(b->view()->frame(), (Rect{0, 64, 320, 504}));
  nav->popViewController(false);
  // Popping the screen that asked for the hidden bar brings the tab bar back, already before the
  // run loop is settled.
  EXPECT_FALSE(tabs->isTabBarHidden());
}

TEST_F(ControllerTest, TabSwitchSendsAppearanceAndTheMoreTabHoldsTheRest) {
  std::vector<std::string> log;
  UiDriver ui;
  std::vector<std::shared_ptr<ViewController>> tabsList;
  for (int i = 0; i < 3; ++i) tabsList.push_back(std::make_shared<Logged>("T" + std::to_string(i), &log));
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers(tabsList);
  ui.show(tabs);
  // Drops the entries from showing the first tab, so that the log below covers the switch alone.
  log.clear();
  ASSERT_TRUE(ui.selectTab(2));
  EXPECT_EQ(tabs->selectedIndex(), 2);
  // T2 loads only now that it is selected, and T1 does not appear in the log at all. Switching
  // tabs is not animated, so the flags are false.
  EXPECT_EQ(log, (std::vector<std::string>{"T2.didLoad", "T0.willDisappear", "T2.willAppear", "T0.didDisappear",
                                           "T2.didAppear"}));
  EXPECT_EQ(ui.visibleController(), tabsList[2].get());

  std::vector<std::shared_ptr<ViewController>> six;
  for (int i = 0; i < 6; ++i) six.push_back(std::make_shared<Logged>("S" + std::to_string(i), &log));
  tabs->setViewControllers(six);
  ui.settle();
  // The bar has room for five items: with six controllers the first four keep their own, and the
  // fifth becomes the More item that leads to the remaining two.
  EXPECT_EQ(tabs->tabBar()->items().size(), 5u);
  EXPECT_EQ(tabs->tabBar()->items()[4]->title(), "更多");
  ASSERT_TRUE(ui.selectTab(4));
  // The More list is an ordinary table, found as the view of the top controller in its own
  // navigation stack.
  auto* more = dynamic_cast<TableView*>(tabs->moreNavigationController()->topViewController()->view());
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(ui.rowTexts(*more), (std::vector<std::string>{"S4", "S5"}));
  // Section 0, row 1 is the second row of the list, S5.
  ASSERT_TRUE(ui.selectRow(*more, {0, 1}));
  EXPECT_EQ(ui.visibleController(), six[5].get());
  // The index counts through the full list of controllers, so it can be 5 although the bar's own
  // items end at 4.
  EXPECT_EQ(tabs->selectedIndex(), 5);
}

TEST_F(ControllerTest, ModalPresentationDismissalAndAnIgnoredSecondPresentation) {
  std::vector<std::string> log;
  std::vector<std::string> messages;
  // The handler refers to a local vector, so it has to be removed before the test returns.
  setUiLogHandler([&](const std::string& m) { messages.push_back(m); });
  UiDriver ui;
  auto a = std::make_shared<Logged>("A", &log);
  ui.show(a);
  log.clear();
  auto m = std::make_shared<Logged>("M", &log);
  m->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
  bool done = false;
  a->presentViewController(m, true, [&] { done = true; });
  // Even an animated presentation is complete at this point, since timed mode is off.
  EXPECT_TRUE(done);
  EXPECT_EQ(log, (std::vector<std::string>{"M.didLoad", "A.willDisappear(a)", "M.willAppear(a)",
                                           "A.didDisappear(a)", "M.didAppear(a)"}));
  EXPECT_EQ(a->presentedViewController(), m.get());
  EXPECT_EQ(m->presentingViewController(), a.get());
  EXPECT_EQ(ui.visibleController(), m.get());
  // The flip is recorded on the window's layer and not on that of either controller.
  EXPECT_EQ(ui.window().layer().animationHistory().back().second.type, "flip");
  // A second presentation while one is showing is ignored.
  auto n = std::make_shared<Logged>("N", &log);
  a->presentViewController(n, false);
  EXPECT_EQ(a->presentedViewController(), m.get());
  // The refused controller was not even asked for its view, so it can still be presented normally
  // afterwards.
  EXPECT_FALSE(n->isViewLoaded());
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("ignored"), std::string::npos);
  // The presented one may present over itself.
  m->presentViewController(n, false);
  EXPECT_EQ(ui.visibleController(), n.get());
  log.clear();
  // Dismissing from the presenter closes the whole chain.
  a->dismissViewController(false);
  // M lies between the two and gets no calls, because N already covered it. Only the screen on
  // show leaves, and only the one uncovered at the bottom appears.
  EXPECT_EQ(log, (std::vector<std::string>{"N.willDisappear", "A.willAppear", "N.didDisappear", "A.didAppear"}));
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(ui.visibleController(), a.get());
  setUiLogHandler(nullptr);
}

TEST_F(ControllerTest, TimedTransitionsFinishOverRunLoopTime) {
  std::vector<std::string> log;
  UiDriver ui;
  // From here on a transition needs run loop time, which makes the state halfway through
  // observable.
  Animator::setTimed(true);
  auto a = std::make_shared<Logged>("A", &log);
  auto nav = std::make_shared<NavigationController>(a);
  ui.show(nav);
  log.clear();
  nav->pushViewController(std::make_shared<Logged>("B", &log), true);
  // The push returns after the "will" calls; both "did" calls wait for the end of the transition.
  EXPECT_EQ(log.back(), "B.willAppear(a)");
  EXPECT_TRUE(nav->isInTransition());
  ui.wait(0.5);
  EXPECT_EQ(log.back(), "B.didAppear(a)");
  EXPECT_FALSE(nav->isInTransition());
  // The switch is global, and tests that expect transitions to finish at once would fail if it
  // stayed on.
  Animator::setTimed(false);
}

namespace {
struct AlertScreen : ViewController, AlertViewDelegate, ActionSheetDelegate {
  std::vector<std::string> calls;
  // The click entry also carries the alert's tag, so "clicked7:1" means button 1 of the alert
  // tagged 7.
  void alertViewClickedButtonAtIndex(AlertView& a, int i) override { calls.push_back("clicked" + std::to_string(a.tag()) + ":" + std::to_string(i)); }
  void alertViewWillDismiss(AlertView&, int i) override { calls.push_back("willDismiss" + std::to_string(i)); }
  void alertViewDidDismiss(AlertView&, int i) override { calls.push_back("didDismiss" + std::to_string(i)); }
  void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { calls.push_back("sheet" + std::to_string(i)); }
};
}  // namespace

TEST_F(ControllerTest, AlertAndSheetButtonsReachTheirDelegates) {
  UiDriver ui;
  auto s = std::make_shared<AlertScreen>();
  ui.show(s);
  {
    // The cancel button takes index 0 and the others follow, so "升级" is button 1. The block ends
    // the only reference held by the test.
    auto alert = std::make_shared<AlertView>("新版本", "有新版本", s.get(), "取消", std::vector<std::string>{"升级"});
    alert->setTag(7);
    alert->show();
  }
  ASSERT_NE(ui.alert(), nullptr);  // the alert keeps itself alive while shown
  EXPECT_EQ(ui.alert()->title(), "新版本");
  EXPECT_EQ(ui.alert()->cancelButtonIndex(), 0);
  EXPECT_EQ(ui.alert()->buttonTitleAtIndex(1), "升级");
  EXPECT_TRUE(ui.isShown("有新版本"));
  ASSERT_TRUE(ui.pressAlertButton("升级"));
  // The click is reported first, while the two dismissal calls follow in order, all with the same
  // button index.
  EXPECT_EQ(s->calls, (std::vector<std::string>{"clicked7:1", "willDismiss1", "didDismiss1"}));
  EXPECT_EQ(ui.alert(), nullptr);

  // Two alerts stack; the newest is on top.
  auto first = std::make_shared<AlertView>("one", "", nullptr, "确定");
  auto second = std::make_shared<AlertView>("two", "", nullptr, "确定");
  first->show();
  second->show();
  EXPECT_EQ(ui.alert()->title(), "two");
  // A button can be pressed by index as well as by title; closing the top alert uncovers the one
  // shown before it.
  ui.pressAlertButton(0);
  EXPECT_EQ(ui.alert()->title(), "one");
  ui.pressAlertButton(0);
  EXPECT_EQ(ui.alert(), nullptr);

  // A handler button and extra content with a hook after layout.
  bool handled = false, hooked = false;
  auto withContent = std::make_shared<AlertView>("reason", "", nullptr, "取消");
  // A button with its own handler needs no delegate; this alert has none.
  withContent->addButton("确定", [&] { handled = true; });
  auto extra = std::make_shared<View>(Rect{0, 60, 200, 40});
  withContent->addContentView(extra);
  // The position of the box is known only after layout, so the hook places the extra view relative
  // to it, 10 points in and 60 down from its corner.
  withContent->setAfterLayout([&](AlertView& a) {
    hooked = true;
    extra->setFrame({a.boxRect().x() + 10, a.boxRect().y() + 60, 200, 40});
  });
  withContent->show();
  ui.settle();
  EXPECT_TRUE(hooked);
  ui.pressAlertButton("确定");
  EXPECT_TRUE(handled);

  s->calls.clear();
  auto sheet = std::make_shared<ActionSheet>("工单处理", s.get(), "Cancel", "", std::vector<std::string>{"A", "C"});
  sheet->showFromRect(s->view()->bounds(), s->view(), true);
  ASSERT_NE(ui.actionSheet(), nullptr);
  // In a sheet the cancel button comes last: A is 0, C is 1 and Cancel is 2. In the alert above it
  // came first, at 0.
  EXPECT_EQ(ui.actionSheet()->cancelButtonIndex(), 2);
  EXPECT_EQ(ui.actionSheet()->shownFromRect(), (Rect{0, 0, 320, 568}));
  ASSERT_TRUE(ui.pressSheetButton("C"));
  EXPECT_EQ(s->calls, std::vector<std::string>{"sheet1"});
  EXPECT_EQ(ui.actionSheet(), nullptr);
}

namespace {
// Supplies the handlers that the layout below refers to by name, and counts how often they run.
struct LoginLike : ViewController, TextFieldDelegate {
  int logins = 0, settings = 0, begins = 0;
  LoginLike() : ViewController("LoginTest") {
    // Registering in the constructor makes the names available before the view is loaded and its
    // actions are connected. A handler can be a member function taking the typed sender, or a
    // lambda with the sender and the event.
    registerAction("loginAction:", this, &LoginLike::loginAction);
    registerAction("settingPressed:", [this](Trackable*, const Event*) { ++settings; });
    registerAction("textFieldDoneEditing:", this, &LoginLike::done);
  }
  void loginAction(Button& sender) { ++logins; }
  // Ends the edit itself; this is what takes the focus away when Return is pressed in the name
  // field.
  void done(TextField& f) { f.resignFirstResponder(); }
  void textFieldDidBeginEditing(TextField&) override { ++begins; }
};
}  // namespace

TEST_F(ControllerTest, AScreenFromALayoutHasItsOutletsAndActions) {
  auto dir = std::filesystem::temp_directory_path() / "kiv_ui_layouts";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // anything reads it. Indentation sets the nesting, and a deeper on... line adds an action to the
  // element above it.
  std::ofstream(dir / "LoginTest.layout") << R"(# a login form
View frame=0,0,320,568 background=#f2f2f2 autoresize=width|height
  ImageView outlet=loginHeaderView frame=40,80,240,90 image=login_header
  View outlet=loginBgView frame=20,190,280,170 background=white cornerRadius=6 clips=yes
    TextField outlet=loginNameText tag=1 frame=12,20,256,36 placeholder="用户名" delegate=owner
      on.editingDidEndOnExit=textFieldDoneEditing:
    TextField outlet=passwordText tag=2 frame=12,66,256,36 secure=yes placeholder="密码" delegate=owner
    Button outlet=loginBtn type=custom frame=12,120,256,40 title="登 录" font="bold 17" on.touchUpInside=loginAction:
  ActivityIndicatorView outlet=indicatorView style=gray frame=150,380,20,20
  Toolbar outlet=toolBar frame=0,524,320,44
    BarButtonItem outlet=netBtnItem title="网络" style=bordered action=netConfig:
    BarButtonItem system=flexibleSpace
    BarButtonItem title="设置" action=settingPressed:
  Gauge frame=0,0,10,10
)";
  // Has to come before the screen is shown, because showing it loads the view and so looks for
  // LoginTest.layout in this folder.
  Layout::setFolder(dir);
  std::vector<std::string> messages;
  setUiLogHandler([&](const std::string& m) { messages.push_back(m); });
  UiDriver ui;
  auto s = std::make_shared<LoginLike>();
  ui.show(s);
  auto name = s->outlet<TextField>("loginNameText");
  auto pwd = s->outlet<TextField>("passwordText");
  auto btn = s->outlet<Button>("loginBtn");
  auto item = s->outlet<BarButtonItem>("netBtnItem");
  ASSERT_TRUE(name && pwd && btn && item);
  EXPECT_EQ(s->outlet<View>("loginBgView")->layer().cornerRadius(), 6);
  EXPECT_EQ(s->outlet<ImageView>("loginHeaderView")->image()->name(), "login_header");
  EXPECT_TRUE(pwd->isSecureTextEntry());
  EXPECT_EQ(btn->titleLabel()->font(), Font::boldSystem(17));
  EXPECT_EQ(s->outlet<ActivityIndicatorView>("indicatorView")->style(), ActivityIndicatorStyle::Gray);
  ASSERT_TRUE(ui.typeInto(*name, "admin"));
  // The count shows that delegate=owner in the file connected the field to the screen.
  EXPECT_EQ(s->begins, 1);
  ui.pressReturn();
  EXPECT_FALSE(name->isFirstResponder());
  ui.tap(*btn);
  EXPECT_EQ(s->logins, 1);
  // This item has no outlet, so it is looked up by its title.
  ui.tap(*ui.findButton("设置"));
  EXPECT_EQ(s->settings, 1);
  // Unknown names are logged and passed over.
  bool unknownClass = false, unknownAction = false;
  // Two names in the file lead nowhere: the class Gauge, and the action netConfig:, which
  // LoginLike does not register. Each has to leave a message while the rest of the screen still
  // works.
  for (auto& m : messages) {
    if (m.find("unknown class Gauge") != std::string::npos) unknownClass = true;
    if (m.find("netConfig:") != std::string::npos) unknownAction = true;
  }
  EXPECT_TRUE(unknownClass);
  EXPECT_TRUE(unknownAction);
  ui.tapBarItem(*item);  // nothing happens, and nothing breaks
  setUiLogHandler(nullptr);
  // The folder is a global setting, so it is cleared before the directory behind it is deleted.
  Layout::setFolder({});
  std::filesystem::remove_all(dir);
}

// A number a layout gives that its property cannot hold (past an int for a
// tag, past a double anywhere) is refused like text: logged, left unset.
TEST_F(ControllerTest, NumbersOutOfRangeInALayoutAreRefusedLikeText) {
  // One tag text, the value the tag should end up with, and whether the text is refused. A
  // fraction is cut off, so 12.9 gives 12. 2147483647 is the largest int and accepted, while
  // 2147483648 is one too many and leaves the tag at 0. 1e10 fits a double but not an int; 1e999
  // fits neither.
  struct Case {
    std::string tag;
    int expected;
    bool refused;
  } cases[] = {
      {"7", 7, false},
      {"12.9", 12, false},
      {"2147483647", std::numeric_limits<int>::max(), false},
      {"-2147483648", std::numeric_limits<int>::min(), false},
      {"2147483648", 0, true},
      {"-2147483649", 0, true},
      {"1e10", 0, true},
      {"1e999", 0, true},
      {"nan", 0, true},
      {"seven", 0, true},
  };
  std::vector<std::string> messages;
  setUiLogHandler([&](const std::string& m) { messages.push_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    messages.clear();
    std::string error;
    // The same text goes into a view and into a bar item, so both are held to the same rule.
    auto layout = Layout::parse("View frame=0,0,320,100 tag=" + c.tag + "\n  Toolbar frame=0,0,320,44\n" +
                                    "    BarButtonItem title=\"a\" tag=" + c.tag + "\n",
                                &error);
    ASSERT_TRUE(layout) << error;
    auto root = layout->instantiate(LayoutOwner{});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), c.expected);
    ASSERT_EQ(root->subviews().size(), 1u);
    auto* bar = dynamic_cast<Toolbar*>(root->subviews()[0].get());
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->items()[0]->tag(), c.expected);
    size_t told = 0;
    for (const auto& m : messages)
      if (m.find("takes no tag=" + c.tag) != std::string::npos) ++told;
    // A refused text is reported once for the view and once for the bar item, hence two messages;
    // an accepted one gives none.
    EXPECT_EQ(told, c.refused ? 2u : 0u);
  }
  // A frame past a double's range is no frame.
  messages.clear();
  auto layout = Layout::parse("View frame=0,0,1e999,10 alpha=inf\n");
  ASSERT_TRUE(layout);
  auto root = layout->instantiate(LayoutOwner{});
  // One bad number discards the whole frame, not just the width. The alpha likewise keeps its
  // default of 1, and each of the two refusals logs one message.
  EXPECT_EQ(root->frame(), Rect{});
  EXPECT_EQ(root->alpha(), 1);
  EXPECT_EQ(messages.size(), 2u);
  setUiLogHandler(nullptr);
}

TEST_F(ControllerTest, ApplicationLifeCycleAndRecordedServices) {
  // The application object is shared by the process, so it is reset before the test and again at
  // the end.
  Application::resetForTesting();
  struct Delegate : ApplicationDelegate {
    std::vector<std::string> calls;
    bool didFinishLaunching(Application&, const LaunchOptions&) override { calls.push_back("launch"); return true; }
    void didBecomeActive(Application&) override { calls.push_back("active"); }
    void willResignActive(Application&) override { calls.push_back("resign"); }
    void didEnterBackground(Application&) override { calls.push_back("background"); }
    void willEnterForeground(Application&) override { calls.push_back("foreground"); }
    bool openURL(Application&, const std::string& url, const std::string&) override {
      calls.push_back("open " + url);
      return true;
    }
  };
  auto d = std::make_shared<Delegate>();
  Application& app = Application::shared();
  app.setDelegate(d);
  app.launch();
  app.enterBackground();
  app.enterForeground();
  EXPECT_TRUE(app.handleOpenURL("kivClientApp://login?name=a"));
  // Launching also makes the application active. On the way out it resigns before entering the
  // background, and on the way back it enters the foreground before becoming active.
  EXPECT_EQ(d->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                                "open kivClientApp://login?name=a"}));
  app.openURL("prefs:root=WIFI");
  // An outgoing URL is recorded in a list that the test can read back.
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"prefs:root=WIFI"});
  Application::resetForTesting();
}
