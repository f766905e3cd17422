// The general screen facilities: the activity overlay, the drop-down list,
// the page dots, the slide-up bar and the alert with handler buttons.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/driver.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/facilities/page_dots.h"
#include "platform/ui/facilities/slide_up_bar.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {

// The animator's timing flag and the main run loop are shared by all tests in the program.
// TearDown switches timing off and then resets the loop, so neither timed animations nor queued
// work carry over into the next test.
struct FacilitiesTest : ::testing::Test {
  void TearDown() override {
    Animator::setTimed(false);
    RunLoop::main().reset();
  }
};

// A plain screen with a button under whatever is laid over it.
struct PlainScreen : ViewController {
  std::shared_ptr<Button> button = Button::make(ButtonType::Custom, {20, 300, 120, 40});
  // Counts the presses that reached the button, which lets a test tell a tap that got through from
  // one taken by something lying on top.
  int pressed = 0;
  void viewDidLoad() override {
    button->setTitle("提交");
    // The action holds a bare this, so the screen has to outlive its button's use; the tests keep
    // it in a shared pointer to the end.
    button->addAction([this] { ++pressed; }, ControlEvents::TouchUpInside);
    view()->addSubview(button);
  }
};

// Gives the duration of the newest entry in the animation history, or -1 when there is none, which
// no real duration equals. Ask right after the call under test, since a later animation would
// become the newest entry.
double lastAnimationDuration() {
  auto& h = Animator::history();
  return h.empty() ? -1 : h.back().duration;
}

}  // namespace

// ----- activity overlay -----

TEST_F(FacilitiesTest, BezelOverlayCoversTheViewTakesItsTouchesAndShowsAChangeableLabel) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  auto overlay = ActivityOverlay::showBezel(s->view(), "正在加载数据...", 180);
  ui.settle();
  ASSERT_TRUE(overlay->isShown());
  // The lookup goes by the covered view, not by the overlay, and hands back a bare pointer, hence
  // the get() in the comparison.
  EXPECT_EQ(ActivityOverlay::shownOver(s->view()), overlay.get());
  EXPECT_EQ(overlay->frame(), s->view()->bounds());
  ASSERT_NE(overlay->bezel(), nullptr);
  // Copied here so that the height with the short label is still at hand for the comparison after
  // the long one is set.
  Rect box = overlay->bezel()->frame();
  EXPECT_EQ(box.width(), 180);
  // Half a point of slack lets the box sit on whole points and still count as centred.
  EXPECT_NEAR(box.midX(), s->view()->bounds().midX(), 0.5);
  EXPECT_NEAR(box.midY(), s->view()->bounds().midY(), 0.5);
  EXPECT_TRUE(overlay->spinner()->isAnimating());
  EXPECT_TRUE(ui.isShown("正在加载数据..."));
  // The screen under it gets no tap while it is up.
  EXPECT_FALSE(ui.tap(*s->button));
  EXPECT_EQ(s->pressed, 0);

  overlay->setLabelText("加载失败");
  ui.settle();
  EXPECT_TRUE(ui.isShown("加载失败"));
  EXPECT_FALSE(ui.isShown("正在加载数据..."));
  // The label stays inside the box whatever its length.
  overlay->setLabelText("一段很长很长的提示文字，要折成几行才放得下");
  // The box has to be laid out for the new text before it is measured, so the run is settled
  // first.
  ui.settle();
  EXPECT_TRUE(overlay->bezel()->bounds().contains(overlay->label()->frame()));
  EXPECT_GT(overlay->bezel()->frame().height(), box.height());
}

TEST_F(FacilitiesTest, HidingRemovesTheOverlayAndAlwaysCallsCompletion) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  auto overlay = ActivityOverlay::show(s->view(), "系统处理中...");
  EXPECT_EQ(overlay->style(), ActivityOverlayStyle::Plain);
  EXPECT_EQ(overlay->bezel(), nullptr);
  EXPECT_EQ(overlay->frame(), s->view()->bounds());
  int done = 0;
  // Timing is off here, so even the animated hide has finished when the call returns. The
  // completion count and the detached overlay can be checked without running the loop.
  overlay->hide(true, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_EQ(ActivityOverlay::shownOver(s->view()), nullptr);
  // The same tap that a shown overlay swallows now lands on the button, so pressed goes from 0 to
  // 1.
  EXPECT_TRUE(ui.tap(*s->button));
  EXPECT_EQ(s->pressed, 1);
  // Hiding what is already gone still completes.
  overlay->hide(true, [&] { ++done; });
  EXPECT_EQ(done, 2);
  // No view to cover: made, shown nowhere, and hiding it completes.
  auto nowhere = ActivityOverlay::showBezel(nullptr, "x");
  EXPECT_FALSE(nowhere->isShown());
  nowhere->hide(true, [&] { ++done; });
  EXPECT_EQ(done, 3);
}

TEST_F(FacilitiesTest, TimedHideFadesOutBeforeRemovalAndAShowInBetweenKeepsTheOverlay) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  // From here on animations take run-loop time instead of ending inside the call. The screen was
  // put up before this line, so only the overlay's own animations are timed.
  Animator::setTimed(true);
  auto overlay = ActivityOverlay::showBezel(s->view(), "上传中");
  int done = 0;
  overlay->hide(true, [&] { ++done; });
  EXPECT_EQ(lastAnimationDuration(), ActivityOverlay::kFadeDuration);
  // While the fade runs the state queries disagree on purpose: the overlay is hiding and no longer
  // counts as shown, yet it still has its superview. Code that needs to know whether the view is
  // attached must ask for the superview, not isShown().
  EXPECT_TRUE(overlay->isHiding());
  EXPECT_FALSE(overlay->isShown());
  EXPECT_EQ(overlay->superview(), s->view());  // still fading
  overlay->hide(true, [&] { ++done; });          // joins the running fade
  // The extra 0.05 s carries the loop past the end of the fade. Both completions wait for that one
  // end, so done goes from 0 to 2 in this run.
  RunLoop::main().runFor(ActivityOverlay::kFadeDuration + 0.05);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(overlay->superview(), nullptr);

  // Shown again while the fade runs: it stays.
  overlay->showOver(s->view());
  overlay->hide(true);
  overlay->showOver(s->view());
  // Gives a removal left over from the abandoned fade the time to fire. It would detach the
  // overlay, and a fade that was not undone would leave the alpha below 1.
  RunLoop::main().runFor(1);
  EXPECT_TRUE(overlay->isShown());
  EXPECT_EQ(overlay->alpha(), 1);
}

// ----- drop-down list -----

namespace {
// Writes the control's action and the delegate's callbacks into one log, so the tests can check
// the order between the two channels and not just how often each one spoke.
struct ListScreen : ViewController, DropDownListDelegate {
  std::shared_ptr<DropDownList> list = std::make_shared<DropDownList>(Rect{22, 45, 240, 45});
  std::vector<std::string> log;
  void viewDidLoad() override {
    list->setPlaceholder("请选择");
    list->setEntries({"用户原因", "线路原因", "设备原因"});
    list->setDelegate(this);
    // Reads the index when the action fires, not when it is added, so a logged "changed 1" also
    // proves that the selection was stored before value-changed was sent.
    list->addAction([this] { log.push_back("changed " + std::to_string(list->selectedIndex())); },
                    ControlEvents::ValueChanged);
    view()->addSubview(list);
  }
  void dropDownListDidSelect(DropDownList& l, int index) override {
    // Notes the open state at the moment of the call, which shows whether the list had closed
    // before the delegate heard of the choice.
    log.push_back("select " + std::to_string(index) + (l.isOpen() ? " open" : " closed"));
  }
  void dropDownListDidShow(DropDownList&) override { log.push_back("show"); }
  void dropDownListDidHide(DropDownList&) override { log.push_back("hide"); }
};
}  // namespace

TEST_F(FacilitiesTest, DropDownOpensOverTheWindowAndATapOnARowChoosesClosesAndTells) {
  UiDriver ui;
  auto s = std::make_shared<ListScreen>();
  ui.show(s);
  EXPECT_EQ(s->list->displayedText(), "请选择");
  EXPECT_EQ(s->list->selectedIndex(), -1);
  EXPECT_FALSE(s->list->selectedEntry());
  // The list's frame is in window coordinates and independent of the control, which itself sits at
  // (22, 45). The conversion to the window further down gives (33, 150) again.
  s->list->setListFrame({33, 150, 240, 100});

  ASSERT_TRUE(ui.tap(*s->list->button()));
  ASSERT_TRUE(s->list->isOpen());
  Control* layer = s->list->popupLayer();
  // The layer is an overlay of the window and fills it, so a touch beside the list lands on the
  // layer and not on the screen below.
  EXPECT_TRUE(ui.window().isOverlay(layer));
  EXPECT_EQ(layer->frame(), ui.window().bounds());
  EXPECT_EQ(layer->backgroundColor(), Color::black().withAlpha(0.1));
  TableView* table = s->list->listTable();
  EXPECT_EQ(table->convertRectTo(table->bounds(), nullptr).origin, (Point{33, 150}));
  EXPECT_EQ(ui.rowTexts(*table), (std::vector<std::string>{"用户原因", "线路原因", "设备原因"}));
  EXPECT_EQ(table->rectForRow({0, 1}).height(), 30);

  ASSERT_TRUE(ui.selectRow(*table, {0, 1}));
  EXPECT_EQ(s->list->selectedIndex(), 1);
  EXPECT_EQ(s->list->selectedEntry(), "线路原因");
  EXPECT_EQ(s->list->button()->currentTitle(), "线路原因");
  EXPECT_FALSE(s->list->isOpen());
  EXPECT_EQ(layer->superview(), nullptr);
  // Closed first, then value-changed, then the delegate.
  EXPECT_EQ(s->log, (std::vector<std::string>{"show", "hide", "changed 1", "select 1 closed"}));
}

TEST_F(FacilitiesTest, DropDownClosesOnATapOutsideTheListWithoutChoosing) {
  UiDriver ui;
  auto s = std::make_shared<ListScreen>();
  ui.show(s);
  s->list->setListFrame({10, 100, 300, 100});
  ASSERT_TRUE(ui.tap(*s->list->button()));
  // The list covers y 100 to 200, so y 450 misses it; x 160 lies within its width, and only the
  // height puts the tap outside.
  ASSERT_TRUE(ui.tapAt({160, 450}));  // on the layer, below the list
  EXPECT_FALSE(s->list->isOpen());
  EXPECT_EQ(s->list->popupLayer()->superview(), nullptr);
  EXPECT_EQ(s->list->selectedIndex(), -1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"show", "hide"}));
  // A tap inside the list's frame but on no row does not close it either way
  // through the layer: the list takes it.
  ASSERT_TRUE(ui.tap(*s->list->button()));
  // Three rows of 30 points end at y 190 while the list's frame ends at 200, so y 195 is inside
  // the list but below its last row.
  EXPECT_TRUE(ui.tapAt({160, 195}));
  EXPECT_TRUE(s->list->isOpen());
}

TEST_F(FacilitiesTest, DropDownSelectAsIfTouchedDisabledAndNewEntries) {
  UiDriver ui;
  auto s = std::make_shared<ListScreen>();
  ui.show(s);
  // As if touched: the same report as a tap, with the list closed.
  EXPECT_TRUE(s->list->selectIndex(0));
  EXPECT_EQ(s->list->button()->currentTitle(), "用户原因");
  EXPECT_EQ(s->log, (std::vector<std::string>{"changed 0", "select 0 closed"}));
  // With three entries the valid indexes are 0 to 2. A refused index returns false and leaves the
  // earlier choice of 0 as it was.
  EXPECT_FALSE(s->list->selectIndex(3));
  EXPECT_FALSE(s->list->selectIndex(-1));
  EXPECT_EQ(s->list->selectedIndex(), 0);

  s->list->setEnabled(false);
  // The result of the tap is not checked, because all that matters for a disabled control is that
  // the list stays closed.
  ui.tap(*s->list->button());
  EXPECT_FALSE(s->list->isOpen());
  s->list->setEnabled(true);

  // A shorter list drops a choice it no longer holds; the title stays as shown.
  s->list->selectIndex(2);
  s->list->setEntries({"只有一项"});
  // Index 2 does not exist in a list of one entry. The choice goes back to -1, no choice, and is
  // not moved to the nearest remaining entry.
  EXPECT_EQ(s->list->selectedIndex(), -1);
  s->list->setEntries({});
  // An empty list may still be opened; it simply has no rows.
  ASSERT_TRUE(ui.tap(*s->list->button()));
  EXPECT_TRUE(ui.rowTexts(*s->list->listTable()).empty());
}

TEST_F(FacilitiesTest, DropDownFadesInAndOutOverRunLoopTime) {
  UiDriver ui;
  auto s = std::make_shared<ListScreen>();
  ui.show(s);
  Animator::setTimed(true);
  s->list->show();
  EXPECT_EQ(lastAnimationDuration(), DropDownList::kShowDuration);
  s->list->hide();
  EXPECT_EQ(lastAnimationDuration(), DropDownList::kHideDuration);
  EXPECT_NE(s->list->popupLayer()->superview(), nullptr);  // fading out
  // Long enough for the hide animation to end. The layer is detached at that point and not when
  // hide() is called.
  RunLoop::main().runFor(0.25);
  EXPECT_EQ(s->list->popupLayer()->superview(), nullptr);
  // Opened again while it fades out: the layer stays.
  s->list->show();
  s->list->hide();
  s->list->show();
  // The middle hide() was overtaken by the last show(), so its end must not take the layer away
  // while the loop runs on.
  RunLoop::main().runFor(1);
  EXPECT_NE(s->list->popupLayer()->superview(), nullptr);
  EXPECT_TRUE(s->list->isOpen());
}

namespace {
// A picker on the control: rows of its own, a tap that keeps the list open.
struct CheckPicker : DropDownList {
  using DropDownList::DropDownList;
  // Row numbers in the order they were tapped, kept apart from the control's own selection, which
  // this picker does not touch.
  std::vector<int> chosen;
  // Lets the base class build the cell and replaces only the text, so the rest of the cell stays
  // as the plain list makes it. The row number indexes entries() directly and must therefore be
  // below its size.
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    auto c = DropDownList::cellForRow(t, p);
    c->textLabel()->setText("> " + entries()[size_t(p.row)]);
    return c;
  }
  // Does not call the base method, and that is what keeps the list open: storing the choice,
  // changing the title and closing all happen there.
  void didSelectRow(TableView& t, IndexPath p) override { chosen.push_back(p.row); }
};
}  // namespace

TEST_F(FacilitiesTest, APickerOnTheDropDownShowsItsOwnRowsAndAddsToTheLayer) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  auto picker = std::make_shared<CheckPicker>(Rect{20, 120, 200, 31});
  picker->setLabelText("- 正在加载 -");
  picker->setEntries({"一", "二"});
  picker->setListFrame({10, 100, 300, 60});
  auto close = Button::make(ButtonType::Custom, {0, 60, 22, 22});
  close->setTitle("X");
  // The layer exists before the list is first opened, and views added to it then are still there
  // once it is shown, as the search for "X" at the end confirms.
  picker->popupLayer()->addSubview(close);
  s->view()->addSubview(picker);
  ui.settle();
  ASSERT_TRUE(ui.tap(*picker->button()));
  EXPECT_EQ(ui.rowTexts(*picker->listTable()), (std::vector<std::string>{"> 一", "> 二"}));
  ASSERT_TRUE(ui.selectRow(*picker->listTable(), {0, 1}));
  EXPECT_EQ(picker->chosen, std::vector<int>{1});
  EXPECT_TRUE(picker->isOpen());
  // The title is still the text given to setLabelText, because the overridden row tap never stored
  // a choice that could replace it.
  EXPECT_EQ(picker->button()->currentTitle(), "- 正在加载 -");
  EXPECT_NE(ui.findButton("X"), nullptr);
}

// ----- page dots -----

TEST_F(FacilitiesTest, PageDotsDrawNothingBelowTwoPagesAndPlaceDotsBySizeAndSpacing) {
  // Pairs a page count with the number of dots expected for it; one page gives no dots just as
  // zero does.
  struct Case {
    int pages;
    size_t dots;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{5, 5}}) {
    PageDotControl dots({0, 0, 320, 36});
    dots.setDotSize(5);
    dots.setDotSpacing(5);
    dots.setNumberOfPages(c.pages);
    // The control stands alone, in no window, so the test asks for the layout itself before it
    // reads the dots.
    dots.layoutIfNeeded();
    EXPECT_EQ(dots.dots().size(), c.dots) << c.pages << " pages";
    EXPECT_EQ(dots.showsDots(), c.dots > 0);
    if (c.dots == 0) continue;
    double width = c.pages * 5 + (c.pages - 1) * 5;
    EXPECT_EQ(dots.widthForNumberOfPages(c.pages), width);
    // Five pages take 5 * 5 + 4 * 5 = 45 points, so the row starts at 137.5, rounded to 138, and
    // the dots follow at 148, 158, 168 and 178. Two pages take 15 points and start at 153. The top
    // is (36 - 5) / 2 = 15.5, rounded to 16.
    double x0 = std::round((320 - width) / 2);
    for (size_t i = 0; i < c.dots; ++i)
      EXPECT_EQ(dots.dots()[i]->frame(), Rect(x0 + 10 * double(i), 16, 5, 5)) << c.pages << " pages, dot " << i;
  }
}

TEST_F(FacilitiesTest, PageDotsDeferTheRedrawOfTheCurrentPageUntilTold) {
  PageDotControl dots({0, 0, 100, 20});
  Color current = Color::white(0.9), other = Color::white(0.7);
  dots.setCurrentDotColor(current);
  dots.setDotColor(other);
  dots.setNumberOfPages(3);
  // With deferring on, currentPage() and displayedPage() may differ until
  // updateCurrentPageDisplay() brings the dots up to date.
  dots.setDefersCurrentPageDisplay(true);
  // Both helpers look the dot up anew on each call, so they stay usable after a redraw. The
  // current dot is filled with its colour; the others are clear with a border in the plain dot
  // colour.
  auto filled = [&](size_t i) { return dots.dots()[i]->backgroundColor() == current; };
  auto outlined = [&](size_t i) {
    return dots.dots()[i]->backgroundColor() == Color::clear() && dots.dots()[i]->layer().borderWidth() > 0 &&
           dots.dots()[i]->layer().borderColor() == other;
  };
  EXPECT_TRUE(filled(0));
  EXPECT_TRUE(outlined(1) && outlined(2));
  dots.setCurrentPage(2);
  EXPECT_EQ(dots.currentPage(), 2);
  EXPECT_EQ(dots.displayedPage(), 0);
  EXPECT_TRUE(filled(0));
  dots.updateCurrentPageDisplay();
  EXPECT_EQ(dots.displayedPage(), 2);
  EXPECT_TRUE(filled(2));
  EXPECT_TRUE(outlined(0) && outlined(1));
  // Without deferring the dots follow at once; pages are kept in range.
  dots.setDefersCurrentPageDisplay(false);
  // Three pages allow 0 to 2, so 7 is brought down to 2 instead of being ignored.
  dots.setCurrentPage(7);
  EXPECT_EQ(dots.currentPage(), 2);
  dots.setCurrentPage(1);
  EXPECT_TRUE(filled(1));
}

TEST_F(FacilitiesTest, TappingThePageDotsStepsAPageAndSendsValueChanged) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  // Spans x 60 to 260 with its middle at 160, so the taps at x 250 step forward and the one at x
  // 70 steps back.
  auto dots = std::make_shared<PageDotControl>(Rect{60, 450, 200, 36});
  dots->setNumberOfPages(3);
  std::vector<int> pages;
  // The shared pointer is captured by reference; a copy inside the control's own action would make
  // the control keep itself alive.
  dots->addAction([&] { pages.push_back(dots->currentPage()); }, ControlEvents::ValueChanged);
  s->view()->addSubview(dots);
  ui.settle();
  ASSERT_TRUE(ui.tapAt({250, 468}));  // right half
  ASSERT_TRUE(ui.tapAt({250, 468}));
  ASSERT_TRUE(ui.tapAt({250, 468}));  // already on the last page: nothing
  ASSERT_TRUE(ui.tapAt({70, 468}));   // left half
  // The page goes 0, 1, 2, stays at 2, then 1. The third tap is taken by the control but changes
  // nothing, so it adds no entry.
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 1}));
}

// ----- slide-up bar -----

namespace {
struct BarScreen : ViewController, SlideUpBarDelegate {
  std::shared_ptr<SlideUpBar> bar;
  std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 320, 200});
  std::vector<std::string> log;
  void viewDidLoad() override {
    view()->setFrame({0, 0, 320, 416});
    // 48 is the height left visible while the bar is hidden, against 200 for the whole content.
    // The screen is also the delegate and fills the log.
    bar = std::make_shared<SlideUpBar>(48, this);
    content->setBackgroundColor(Color::rgb255(113, 160, 203));
    bar->setBarView(content);
    view()->addSubview(bar);
  }
  void slideUpBarDidAppear(SlideUpBar&) override { log.push_back("appear"); }
  void slideUpBarDidDisappear(SlideUpBar&) override { log.push_back("disappear"); }
  void slideUpBarDidSwipe(SlideUpBar&, SwipeDirection d) override {
    log.push_back(d == SwipeDirection::Up ? "swipe up" : "swipe down");
  }
};
}  // namespace

TEST_F(FacilitiesTest, SlideUpBarShowsItsTopPartWhileHiddenAndAllOfItWhenShown) {
  UiDriver ui;
  auto s = std::make_shared<BarScreen>();
  ui.show(s);
  // Read back from the view once it is on screen, so the expected frames hold whatever height it
  // has there.
  double H = s->view()->bounds().height();
  EXPECT_FALSE(s->bar->isShown());
  EXPECT_EQ(s->bar->frame(), Rect(0, H - 48, 320, 48));
  // The content keeps its full 200 points while the bar is 48 high. Clipping is what keeps the
  // lower 152 points from being drawn outside the bar.
  EXPECT_TRUE(s->bar->clipsToBounds());
  EXPECT_EQ(s->content->frame().origin, (Point{0, 0}));  // its top part shows

  s->bar->show();
  // The bottom edge stays at H and only the top moves, from H - 48 up to H - 200.
  EXPECT_EQ(s->bar->frame(), Rect(0, H - 200, 320, 200));
  s->bar->show();  // already shown: no second report
  s->bar->toggle();
  EXPECT_EQ(s->bar->frame(), Rect(0, H - 48, 320, 48));
  int done = 0;
  s->bar->hide(true, [&] { ++done; });  // already hidden: completes, reports nothing
  EXPECT_EQ(done, 1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"appear", "disappear"}));
}

TEST_F(FacilitiesTest, SlideUpBarFollowsSwipesAndReportsThem) {
  UiDriver ui;
  auto s = std::make_shared<BarScreen>();
  ui.show(s);
  ASSERT_TRUE(ui.swipe(*s->bar, SwipeDirection::Up));
  EXPECT_TRUE(s->bar->isShown());
  ASSERT_TRUE(ui.swipe(*s->bar, SwipeDirection::Down));
  EXPECT_FALSE(s->bar->isShown());
  // The swipe is reported before the slide it starts, and the appear or disappear report follows
  // when that slide is over.
  EXPECT_EQ(s->log, (std::vector<std::string>{"swipe up", "appear", "swipe down", "disappear"}));
}

TEST_F(FacilitiesTest, SlideUpBarReportsWhenItsSlideEndsAndOnlyForTheLastSlide) {
  UiDriver ui;
  auto s = std::make_shared<BarScreen>();
  ui.show(s);
  Animator::setTimed(true);
  s->bar->show();
  EXPECT_EQ(lastAnimationDuration(), SlideUpBar::kSlideDuration);
  // With timing on, show() alone reports nothing; the report belongs to the end of the slide.
  EXPECT_TRUE(s->log.empty());
  RunLoop::main().runFor(0.35);
  EXPECT_EQ(s->log, std::vector<std::string>{"appear"});
  // Hidden and shown again before the first slide ended: one report.
  s->bar->hide();
  s->bar->show();
  RunLoop::main().runFor(0.35);
  // The second "appear" is from the last show(). The hide it overtook leaves no "disappear",
  // although the bar had begun to move.
  EXPECT_EQ(s->log, (std::vector<std::string>{"appear", "appear"}));
}

TEST_F(FacilitiesTest, SlideUpBarOfAnEmptyBarViewShowsNothing) {
  UiDriver ui;
  auto s = std::make_shared<BarScreen>();
  ui.show(s);
  // The visible strip is limited by the content: with a bar view of height 0, the 48 points asked
  // for shrink to 0 as well, hidden or shown.
  s->bar->setBarView(std::make_shared<View>(Rect{0, 0, 320, 0}));
  EXPECT_EQ(s->bar->frame().height(), 0);
  EXPECT_EQ(s->bar->shownHeight(), 0);
  s->bar->show();
  EXPECT_EQ(s->bar->frame().height(), 0);
}

// ----- alert with handler buttons -----

TEST_F(FacilitiesTest, HandlerAlertRunsTheHandlerOfThePressedButtonOnly) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  std::vector<std::string> ran;
  // The cancel item comes first and gets index 0, the others follow. Its handler is empty, so
  // pressing it has to close the alert without calling anything.
  auto alert = HandlerAlert::show("系统提示", "确认回单？", AlertItem{"取消", {}},
                                  {AlertItem{"确定", [&] { ran.push_back("confirm"); }}});
  ASSERT_EQ(ui.alert(), alert.get());
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->message(), "确认回单？");
  ASSERT_TRUE(ui.pressAlertButton("取消"));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(ui.alert(), nullptr);

  // The returned pointer is dropped here, yet the button can be pressed on the next line: a shown
  // alert does not depend on its caller to stay alive.
  HandlerAlert::show("系统提示", "确认回单？", AlertItem{"取消", [&] { ran.push_back("cancel"); }},
                     {AlertItem{"确定", [&] { ran.push_back("confirm"); }}});
  ASSERT_TRUE(ui.pressAlertButton("确定"));
  EXPECT_EQ(ran, std::vector<std::string>{"confirm"});
  // One button, no cancel item.
  HandlerAlert::show("系统提示", "转派成功！", std::nullopt, {AlertItem{"确定", [&] { ran.push_back("ok"); }}});
  // -1 means there is no cancel button. Index 0 then belongs to the first ordinary item, which is
  // pressed by number instead of by title.
  EXPECT_EQ(ui.alert()->cancelButtonIndex(), -1);
  ASSERT_TRUE(ui.pressAlertButton(0));
  EXPECT_EQ(ran, (std::vector<std::string>{"confirm", "ok"}));
}

namespace {
// A dialog on the alert: a reason list and a remark field, read by the
// handler of its confirm button.
struct ReasonDialog : HandlerAlert {
  std::shared_ptr<DropDownList> combo = std::make_shared<DropDownList>(Rect{22, 45, 240, 45});
  std::shared_ptr<TextField> remark = std::make_shared<TextField>(Rect{22, 110, 240, 100});
  // The handler is moved into the confirm item while the base is built; the two views are added
  // afterwards, in the body. The message is empty, and the views are placed one below the other,
  // the list at y 45 to 90 and the remark at 110 to 210.
  ReasonDialog(std::function<void()> onConfirm)
      : HandlerAlert("反馈", "", AlertItem{"取消", {}}, {AlertItem{"确定", std::move(onConfirm)}}) {
    addContentView(combo);
    addContentView(remark);
  }
};
}  // namespace

TEST_F(FacilitiesTest, ADialogOnTheHandlerAlertIsReadByItsHandler) {
  UiDriver ui;
  auto s = std::make_shared<PlainScreen>();
  ui.show(s);
  std::string read;
  // Declared before it is assigned because the handler refers to it. Captured by reference, it is
  // read when the button is pressed; a copy taken now would stay null.
  std::shared_ptr<ReasonDialog> dialog;
  dialog = std::make_shared<ReasonDialog>([&] {
    // selectedEntry() is empty when nothing was chosen, and "?" would then stand in its place.
    read = dialog->combo->selectedEntry().value_or("?") + "/" + dialog->remark->text();
  });
  dialog->combo->setEntries({"一般反馈", "其他"});
  dialog->combo->selectIndex(0);
  dialog->show();
  ASSERT_TRUE(ui.typeInto(*dialog->remark, "已处理"));
  ASSERT_TRUE(ui.pressAlertButton("确定"));
  EXPECT_EQ(read, "一般反馈/已处理");
  // Lets go of the dialog while the locals its handler refers to still exist.
  dialog.reset();
}
