/*
 * Drives buttons, text fields, small controls, gestures and a scroll view with simulated touches
 * and typing, and checks the state they end in as well as the calls they send. A typical test
 * creates a UiDriver, shows a controller so that its view loads, adds views to it and lets the
 * driver deliver the input through the window. Handlers and delegates append to vectors, so the
 * order of the calls is checked together with their number. The button state test works on a
 * button alone, without a window.
 */
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {
// The main run loop outlives each test, so it is reset to keep pending work from reaching the next
// one.
struct ControlTest : ::testing::Test {
  void TearDown() override { RunLoop::main().reset(); }
};

// A screen with a few controls in a window.
struct Screen1 : ViewController {
  // The button exists as soon as the screen does, but it joins the view and gets its title and
  // actions only in viewDidLoad, so a test has to show the screen before touching it.
  std::shared_ptr<Button> button = Button::make(ButtonType::Custom, {20, 100, 100, 40});
  std::vector<std::string> log;
  int pressed = 0;
  Control* lastSender = nullptr;
  void viewDidLoad() override {
    view()->addSubview(button);
    button->setTitle("OK");
    button->addTarget(this, &Screen1::onPress, ControlEvents::TouchUpInside);
    button->addAction([this](Trackable*, const Event* e) {
      // The event pointer is checked before use; "event" is logged only when an event came and
      // carries a touch.
      log.push_back(e && e->touch() ? "event" : "no event");
    }, ControlEvents::TouchDown);
  }
  void onPress(Button& sender, const Event* e) {
    ++pressed;
    lastSender = &sender;
  }
};
}  // namespace

TEST_F(ControlTest, TapSendsTouchDownThenUpInsideWithSenderAndEvent) {
  UiDriver ui;
  auto s = std::make_shared<Screen1>();
  ui.show(s);
  ASSERT_TRUE(ui.tap(*s->button));
  EXPECT_EQ(s->pressed, 1);
  EXPECT_EQ(s->lastSender, s->button.get());
  EXPECT_EQ(s->log, std::vector<std::string>{"event"});
  // The comparison is exact: a plain tap may not send drag events between the press and the
  // release.
  EXPECT_EQ(s->button->sentEvents(),
            (std::vector<ControlEvents>{ControlEvents::TouchDown, ControlEvents::TouchUpInside}));
  EXPECT_FALSE(s->button->isHighlighted());
}

TEST_F(ControlTest, DragOutOfAControlEndsOutside) {
  UiDriver ui;
  auto s = std::make_shared<Screen1>();
  ui.show(s);
  s->button->clearSentEvents();
  // The button covers x 20 to 120 and y 100 to 140, so a finger ending at (300, 500) is far
  // outside it in both directions.
  ASSERT_TRUE(ui.drag(*s->button, {300, 500}, 3));
  EXPECT_EQ(s->pressed, 0);
  auto ev = s->button->sentEvents();
  // Down, exit, outside and up make four events at least. The number of drag events depends on the
  // steps, so only the first, the last and the presence of the two middle kinds are checked.
  ASSERT_GE(ev.size(), 4u);
  EXPECT_EQ(ev.front(), ControlEvents::TouchDown);
  EXPECT_NE(std::find(ev.begin(), ev.end(), ControlEvents::TouchDragExit), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), ControlEvents::TouchDragOutside), ev.end());
  EXPECT_EQ(ev.back(), ControlEvents::TouchUpOutside);
  // A small drag stays inside (70 points of slack).
  s->button->clearSentEvents();
  Rect f = s->button->convertRectTo(s->button->bounds(), nullptr);
  // The right edge is at 120, so the finger lifts at 150, only 30 points out, and the release
  // still counts as inside.
  ASSERT_TRUE(ui.drag(*s->button, {f.maxX() + 30, f.midY()}, 2));
  EXPECT_EQ(s->button->sentEvents().back(), ControlEvents::TouchUpInside);
  // This press is the first one counted, since the drag that ended outside added none.
  EXPECT_EQ(s->pressed, 1);
}

TEST_F(ControlTest, DisabledHiddenAndCoveredButtonsGetNoTap) {
  UiDriver ui;
  auto s = std::make_shared<Screen1>();
  ui.show(s);
  s->button->setEnabled(false);
  ui.tap(*s->button);
  EXPECT_EQ(s->pressed, 0);
  s->button->setEnabled(true);
  // The cover fills the screen and is added after the button, so it lies on top and takes the
  // touch; tap() then answers false. Once its interaction is switched off, the touch passes
  // through to the button beneath.
  auto cover = std::make_shared<View>(Rect{0, 0, 320, 568});
  s->view()->addSubview(cover);
  EXPECT_FALSE(ui.tap(*s->button));
  cover->setUserInteractionEnabled(false);
  EXPECT_TRUE(ui.tap(*s->button));
  EXPECT_EQ(s->pressed, 1);
  s->button->setHidden(true);
  EXPECT_FALSE(ui.tap(*s->button));
}

TEST_F(ControlTest, ButtonStatesFallBackToNormal) {
  auto b = Button::make(ButtonType::Custom, {0, 0, 60, 32});
  b->setTitle("back");
  b->setBackgroundImage(Image::named("backBtnUnSelectedImage"));
  // Only the background gets a highlighted version. The title is set for the normal state alone,
  // which is what makes the fallback visible further down.
  b->setBackgroundImage(Image::named("backBtnSelectedImage"), ControlState::Highlighted);
  b->setTitleEdgeInsets({0, 8, 0, 0});
  b->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  b->titleLabel()->setFont(Font::system(14));
  EXPECT_EQ(b->currentBackgroundImage()->name(), "backBtnUnSelectedImage");
  b->setHighlighted(true);
  EXPECT_EQ(b->currentBackgroundImage()->name(), "backBtnSelectedImage");
  EXPECT_EQ(b->currentTitle(), "back");
  b->setHighlighted(false);
  // The label gets its frame during layout, so this call has to come before the check. With left
  // alignment and a left inset of 8, the title starts at x 8.
  b->layoutIfNeeded();
  EXPECT_EQ(b->titleLabel()->frame().x(), 8);
  b->setSelected(true);
  // Nothing was set for the selected state, so the title comes from the normal one.
  EXPECT_EQ(b->currentTitle(), "back");
}

TEST_F(ControlTest, UpChainActionsReachTheScreen) {
  UiDriver ui;
  auto s = std::make_shared<Screen1>();
  int reached = 0;
  // The handler is registered on the controller under a name, and the button knows only that name.
  // The tap has to climb from the button through the inner view to the screen to find it.
  s->registerAction("gotoDetailButtonTapped:withEvent:", [&](Trackable* sender, const Event* e) {
    EXPECT_NE(dynamic_cast<Button*>(sender), nullptr);
    EXPECT_NE(e, nullptr);
    ++reached;
  });
  ui.show(s);
  auto inner = std::make_shared<View>(Rect{0, 300, 320, 100});
  auto detail = Button::make(ButtonType::DetailDisclosure, {286, 8, 32, 32});
  detail->addUpChainAction("gotoDetailButtonTapped:withEvent:", ControlEvents::TouchUpInside);
  inner->addSubview(detail);
  s->view()->addSubview(inner);
  ASSERT_TRUE(ui.tap(*detail));
  EXPECT_EQ(reached, 1);
}

namespace {
// Logs the steps of an edit in order. Only the name field has this screen as its delegate, so
// editing the password field adds nothing to the log.
struct FieldScreen : ViewController, TextFieldDelegate {
  std::shared_ptr<TextField> name = std::make_shared<TextField>(Rect{20, 80, 280, 31});
  std::shared_ptr<TextField> pwd = std::make_shared<TextField>(Rect{20, 120, 280, 31});
  std::vector<std::string> calls;
  void viewDidLoad() override {
    name->setDelegate(this);
    name->setTag(1);
    pwd->setSecureTextEntry(true);
    pwd->setPlaceholder("password");
    view()->addSubview(name);
    view()->addSubview(pwd);
    // Resigning here is what ends the edit after Return, so "end" is logged after "doneEditing".
    name->addAction([this] { calls.push_back("doneEditing"); name->resignFirstResponder(); },
                    ControlEvents::EditingDidEndOnExit);
  }
  void textFieldDidBeginEditing(TextField& f) override { calls.push_back("begin"); }
  void textFieldDidEndEditing(TextField& f) override { calls.push_back("end"); }
  bool textFieldShouldReturn(TextField& f) override {
    // Answering true lets the Return key go on to the EditingDidEndOnExit action.
    calls.push_back("return");
    return true;
  }
  bool textFieldShouldChangeCharacters(TextField& f, TextRange r, const std::string& s) override {
    // Refuses a change only when the inserted text is exactly "!". Typing "zhang!san" therefore
    // loses just that character because the text arrives piece by piece; inserted as one string it
    // would be accepted whole.
    return s != "!";
  }
};
}  // namespace

TEST_F(ControlTest, TypingGoesToTheFirstResponderThroughTheDelegate) {
  UiDriver ui;
  auto s = std::make_shared<FieldScreen>();
  ui.show(s);
  // No field is the first responder yet, so the typed text has nowhere to go.
  EXPECT_FALSE(ui.type("x"));
  ASSERT_TRUE(ui.typeInto(*s->name, "zhang!san"));
  EXPECT_EQ(s->name->text(), "zhangsan");
  EXPECT_TRUE(s->name->isFirstResponder());
  EXPECT_TRUE(ui.pressReturn());
  EXPECT_FALSE(s->name->isFirstResponder());
  EXPECT_EQ(s->calls, (std::vector<std::string>{"begin", "return", "doneEditing", "end"}));
  // An empty secure field shows its placeholder in plain text; the masking applies to typed text
  // only.
  EXPECT_EQ(s->pwd->displayedText(), "password");
  ASSERT_TRUE(ui.typeInto(*s->pwd, "密码1"));
  // The mask counts characters and not bytes: two Chinese characters and a digit give three
  // bullets, though they take seven bytes in UTF-8.
  EXPECT_EQ(s->pwd->displayedText(), "\u2022\u2022\u2022");
  EXPECT_TRUE(ui.deleteBackward());
  EXPECT_EQ(s->pwd->text(), "密码");
  // Tapping another field moves the first responder.
  ui.tap(*s->name);
  EXPECT_TRUE(s->name->isFirstResponder());
  EXPECT_FALSE(s->pwd->isEditing());
  // Called on the screen's view, this finds the editing field among its subviews and makes it
  // resign.
  EXPECT_TRUE(s->view()->endEditing(true));
  EXPECT_EQ(ui.window().firstResponder(), nullptr);
}

TEST_F(ControlTest, SwitchSegmentsPagesAndSlider) {
  UiDriver ui;
  auto s = std::make_shared<ViewController>();
  ui.show(s);
  auto sw = std::make_shared<Switch>(Rect{180, 10, 0, 0});
  // The rectangle asked for no size at all; the switch brings its own 51 by 31 and keeps only the
  // origin.
  EXPECT_EQ(sw->frame().size, (Size{51, 31}));
  int changes = 0;
  sw->addAction([&] { ++changes; }, ControlEvents::ValueChanged);
  s->view()->addSubview(sw);
  ui.tap(*sw);
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(changes, 1);

  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"", ""});
  seg->setFrame({80, 100, 70, 25});
  seg->setImage(Image::named("search_icon"), 0);
  seg->setImage(Image::named("sys_refresh_select"), 1);
  seg->setMomentary(true);
  // Starts at a value that is no segment index, so a handler that never ran would fail the check.
  int chosen = -2;
  // The index has to be read inside the handler: a momentary control drops its selection once the
  // event has been sent.
  seg->addAction([&](Trackable* sender, const Event*) { chosen = dynamic_cast<SegmentedControl*>(sender)->selectedSegmentIndex(); },
                 ControlEvents::ValueChanged);
  s->view()->addSubview(seg);
  // The control spans x 80 to 150, so its two segments are 35 points wide and meet at 115. A touch
  // at 140 lands in the second one, index 1.
  ui.tapAt({140, 110});
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::NoSegment);
  EXPECT_EQ(seg->imageForSegment(0)->name(), "search_icon");

  auto pc = std::make_shared<PageControl>(Rect{0, 400, 320, 36});
  pc->setNumberOfPages(3);
  // With this set, a tap moves currentPage at once while displayedPage stays behind until
  // updateCurrentPageDisplay() is called.
  pc->setDefersCurrentPageDisplay(true);
  s->view()->addSubview(pc);
  // A tap in the right half goes one page forward, from 0 to 1 and not to the last page; the later
  // tap at x 10 goes one page back.
  ui.tapAt({300, 410});
  EXPECT_EQ(pc->currentPage(), 1);
  EXPECT_EQ(pc->displayedPage(), 0);
  pc->updateCurrentPageDisplay();
  EXPECT_EQ(pc->displayedPage(), 1);
  ui.tapAt({10, 410});
  EXPECT_EQ(pc->currentPage(), 0);

  auto slider = std::make_shared<Slider>(Rect{180, 200, 100, 30});
  slider->setMinimumValue(3);
  slider->setMaximumValue(6);
  std::vector<double> values;
  slider->addAction([&] { values.push_back(slider->value()); }, ControlEvents::ValueChanged);
  s->view()->addSubview(slider);
  // The target is the right end of the track, 180 + 100 = 280, so the value ends at the maximum of
  // 6.
  ui.drag(*slider, {280, 215}, 4);
  ASSERT_FALSE(values.empty());
  EXPECT_DOUBLE_EQ(slider->value(), 6);
  slider->slideTo(4.5);
  // slideTo() reports its change as a drag does, so 4.5 arrives through the same action.
  EXPECT_DOUBLE_EQ(values.back(), 4.5);

  // Tested without a window: the spinner is visible only between startAnimating() and
  // stopAnimating().
  ActivityIndicatorView spinner(ActivityIndicatorStyle::Gray);
  EXPECT_TRUE(spinner.isHidden());
  spinner.startAnimating();
  EXPECT_FALSE(spinner.isHidden());
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());
}

TEST_F(ControlTest, GesturesTapLongPressAndSwipe) {
  UiDriver ui;
  auto s = std::make_shared<ViewController>();
  ui.show(s);
  auto square = Button::make(ButtonType::Custom, {12, 17, 90, 110});
  int taps = 0, longs = 0;
  std::vector<GestureState> states;
  square->addAction([&] { ++taps; }, ControlEvents::TouchUpInside);
  auto lp = std::make_shared<LongPressGestureRecognizer>();
  lp->addAction([&](GestureRecognizer& g) {
    states.push_back(g.state());
    // The callback runs for each state change, so counting only Began makes one hold count once.
    if (g.state() == GestureState::Began) ++longs;
  });
  square->addGestureRecognizer(lp);
  s->view()->addSubview(square);
  ui.tap(*square);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(longs, 0);
  ui.longPress(*square, 0.6);
  EXPECT_EQ(longs, 1);
  EXPECT_EQ(taps, 1);  // the long press took the touch from the button
  // The earlier short tap left no state here, so it never got as far as Began.
  EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));

  auto area = std::make_shared<View>(Rect{0, 200, 320, 300});
  auto swipe = std::make_shared<SwipeGestureRecognizer>();
  // Directions are bits that can be combined. recognizedDirection() then tells which one happened,
  // and a swipe to the left is outside this mask.
  swipe->setDirection(uint32_t(SwipeDirection::Up) | uint32_t(SwipeDirection::Down));
  int swipes = 0;
  swipe->addAction([&](GestureRecognizer&) { ++swipes; });
  area->addGestureRecognizer(swipe);
  auto tapRec = std::make_shared<TapGestureRecognizer>();
  int areaTaps = 0;
  tapRec->addAction([&](GestureRecognizer&) { ++areaTaps; });
  area->addGestureRecognizer(tapRec);
  s->view()->addSubview(area);
  ui.swipe(*area, SwipeDirection::Up);
  EXPECT_EQ(swipes, 1);
  EXPECT_EQ(swipe->recognizedDirection(), SwipeDirection::Up);
  ui.swipe(*area, SwipeDirection::Left);
  EXPECT_EQ(swipes, 1);
  ui.tap(*area);
  // Exactly one, so neither of the swipes over the same area was also taken for a tap.
  EXPECT_EQ(areaTaps, 1);
}

TEST_F(ControlTest, ScrollViewDragPagingAndDelegateCalls) {
  struct Recorder : ScrollViewDelegate {
    std::vector<std::string> calls;
    void scrollViewDidScroll(ScrollView&) override {
      // Consecutive scroll calls are folded into one entry, so the expected lists do not depend on
      // how many steps a drag or an animation takes.
      if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willDrag"); }
    void scrollViewDidEndDragging(ScrollView&, bool d) override { calls.push_back(d ? "endDrag+decel" : "endDrag"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("endDecel"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("endAnimation"); }
  };
  UiDriver ui;
  auto s = std::make_shared<ViewController>();
  ui.show(s);
  auto sv = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
  // Three pages of 320 points side by side, with no room to scroll vertically.
  sv->setContentSize({960, 568});
  sv->setPagingEnabled(true);
  auto rec = std::make_shared<Recorder>();
  sv->setDelegate(rec);
  auto child = Button::make(ButtonType::Custom, {10, 10, 100, 100});
  int taps = 0;
  child->addAction([&] { ++taps; }, ControlEvents::TouchUpInside);
  sv->addSubview(child);
  s->view()->addSubview(sv);
  // A finger drag that starts on a button scrolls and cancels the button.
  ui.drag(*child, {-110, 60}, 5);
  EXPECT_EQ(taps, 0);
  // The finger goes from the button's centre at x 60 to -110, which is 170 points and more than
  // half a page, so paging settles on the second page at 320.
  EXPECT_EQ(sv->contentOffset().x, 320);
  // The second "scroll" is the movement to the page boundary after the finger has lifted, which is
  // why the end of the drag announces a deceleration.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willDrag", "scroll", "endDrag+decel", "scroll", "endDecel"}));
  rec->calls.clear();
  sv->setContentOffset({640, 0}, true);
  // A programmed scroll ends with the animation call and sends none of the dragging ones. Offset
  // 640 is page 2, counted from 0.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"scroll", "endAnimation"}));
  EXPECT_EQ(sv->currentHorizontalPage(), 2);
  sv->setScrollEnabled(false);
  sv->dragBy(300, 0);
  EXPECT_EQ(sv->contentOffset().x, 640);
}
