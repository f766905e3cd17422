// Scroll views: bounce past the ends, paging, zoom (by rectangle, by scale,
// by the wheel) and the window's wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {

struct Recorder : ScrollViewDelegate {
  std::vector<std::string> calls;
  std::vector<Point> offsets;
  View* zoomView = nullptr;
  void scrollViewDidScroll(ScrollView& v) override {
    calls.push_back("scroll");
    offsets.push_back(v.contentOffset());
  }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willDrag"); }
  void scrollViewDidEndDragging(ScrollView&, bool decel) override { calls.push_back(decel ? "endDrag+decel" : "endDrag"); }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willDecel"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("endDecel"); }
  View* viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
  void scrollViewDidZoom(ScrollView&) override { calls.push_back("zoom"); }
  void scrollViewDidEndZooming(ScrollView&, View* v, double scale) override {
    calls.push_back("endZoom " + std::to_string(int(std::lround(scale * 100))));
  }
};

struct ScrollZoomTest : ::testing::Test {
  void TearDown() override {
    Animator::setTimed(false);
    RunLoop::main().reset();
  }
};

// A pager of three 320-point pages.
std::shared_ptr<ScrollView> pager(Recorder& rec) {
  auto sv = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
  sv->setContentSize({960, 240});
  sv->setPagingEnabled(true);
  sv->setDelegate(&rec);
  return sv;
}

TEST_F(ScrollZoomTest, ADragPastAnEndBouncesAtHalfSpeedAndSpringsBack) {
  Recorder rec;
  auto sv = pager(rec);
  // 80 points to the right on the first page: the content follows by 40.
  sv->beginDrag();
  sv->moveDrag(80, 0);
  EXPECT_EQ(sv->contentOffset(), (Point{-40, 0}));
  // A page index from the offset reads -1 for that moment.
  EXPECT_EQ(int(std::floor(sv->contentOffset().x / 320)), -1);
  sv->endDrag();
  EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"willDrag", "scroll", "endDrag+decel", "willDecel", "scroll",
                                                 "endDecel"}));

  // Past the last page the same; vertically nothing moves (content is lower
  // than the view) unless it always bounces that way.
  sv->setContentOffset({640, 0});
  sv->beginDrag();
  sv->moveDrag(-100, -60);
  EXPECT_EQ(sv->contentOffset(), (Point{690, 0}));
  sv->endDrag();
  EXPECT_EQ(sv->contentOffset(), (Point{640, 0}));
  sv->setAlwaysBounceVertical(true);
  sv->beginDrag();
  sv->moveDrag(0, 60);
  EXPECT_EQ(sv->contentOffset(), (Point{640, -30}));
  sv->endDrag();
  EXPECT_EQ(sv->contentOffset(), (Point{640, 0}));

  // Without bounce the offset stops at the end.
  sv->setBounces(false);
  sv->dragBy(-200, 0);
  EXPECT_EQ(sv->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollZoomTest, PagingSettlesOnTheNearestPage) {
  struct Case {
    double from, drag, expected;
  };
  const Case cases[] = {
      {0, -150, 0},      // less than half a page: back
      {0, -170, 320},    // more than half: the next page
      {320, 170, 0},     // and back
      {640, -300, 640},  // the last page stays the last
      {320, -900, 640},  // a long drag moves to the end, not beyond
  };
  for (const auto& c : cases) {
    Recorder rec;
    auto sv = pager(rec);
    sv->setContentOffset({c.from, 0});
    sv->dragBy(c.drag, 0);
    EXPECT_EQ(sv->contentOffset().x, c.expected) << c.from << " by " << c.drag;
  }
}

TEST_F(ScrollZoomTest, TheSpringBackTakesRunLoopTimeWhenAnimationsAreTimed) {
  UiDriver ui;  // virtual clock
  Animator::setTimed(true);
  Recorder rec;
  auto sv = pager(rec);
  sv->beginDrag();
  sv->moveDrag(100, 0);
  sv->endDrag();
  EXPECT_TRUE(sv->isDecelerating());
  EXPECT_EQ(sv->contentOffset().x, -50);
  ui.wait(0.1);
  double mid = sv->contentOffset().x;
  EXPECT_GT(mid, -50);
  EXPECT_LT(mid, 0);
  ui.wait(0.5);
  EXPECT_EQ(sv->contentOffset().x, 0);
  EXPECT_FALSE(sv->isDecelerating());
  EXPECT_EQ(rec.calls.back(), "endDecel");
}

// A 320 x 480 page with a zoomable image view filling it.
struct ZoomPage {
  Recorder rec;
  std::shared_ptr<ScrollView> page = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
  std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 320, 480});
  ZoomPage() {
    page->setContentSize({320, 480});
    page->addSubview(content);
    page->setMaximumZoomScale(5);
    rec.zoomView = content.get();
    page->setDelegate(&rec);
  }
};

TEST_F(ScrollZoomTest, ZoomingToARectangleScalesTheZoomingViewAndCentresTheRectangle) {
  ZoomPage z;
  ASSERT_TRUE(z.page->canZoom());
  // A rectangle of a fifth of the page around (100, 200): the maximum scale.
  z.page->zoomToRect({100 - 32, 200 - 48, 64, 96}, false);
  EXPECT_DOUBLE_EQ(z.page->zoomScale(), 5);
  EXPECT_EQ(z.page->contentSize(), (Size{1600, 2400}));
  EXPECT_EQ(z.content->frame(), (Rect{0, 0, 1600, 2400}));
  EXPECT_EQ(z.content->bounds().size, (Size{320, 480}));
  // (100, 200) of the content is now in the middle of the page.
  EXPECT_EQ(z.page->contentOffset(), (Point{500 - 160, 1000 - 240}));
  EXPECT_EQ(z.content->convertPointTo({100, 200}, z.page.get()), (Point{500, 1000}));
  EXPECT_EQ(z.rec.calls.back(), "endZoom 500");

  // Near a corner the offset stays inside the content.
  z.page->zoomToRect({0, 0, 64, 96}, false);
  EXPECT_EQ(z.page->contentOffset(), (Point{0, 0}));
  // The whole page: back to scale 1, nothing to scroll.
  z.page->zoomToRect(z.content->bounds(), false);
  EXPECT_DOUBLE_EQ(z.page->zoomScale(), 1);
  EXPECT_TRUE(z.content->transform().isIdentity());
  EXPECT_EQ(z.content->frame(), (Rect{0, 0, 320, 480}));
  EXPECT_EQ(z.page->contentOffset(), (Point{0, 0}));
  EXPECT_FALSE(z.page->canScroll(-50, 0));
}

TEST_F(ScrollZoomTest, TheScaleStaysBetweenTheLimitsAndNeedsAZoomingView) {
  ZoomPage z;
  const std::pair<double, double> cases[] = {{2, 2}, {9, 5}, {0.2, 1}, {1, 1}};
  for (auto [asked, got] : cases) {
    z.page->setZoomScale(asked);
    EXPECT_DOUBLE_EQ(z.page->zoomScale(), got) << asked;
    EXPECT_DOUBLE_EQ(z.page->contentSize().width, 320 * got);
  }
  // A very small rectangle cannot zoom past the maximum either.
  z.page->zoomToRect({10, 10, 1, 1}, false);
  EXPECT_DOUBLE_EQ(z.page->zoomScale(), 5);

  // Without a zooming view nothing is scaled.
  Recorder plain;
  auto sv = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
  sv->setMaximumZoomScale(5);
  sv->setDelegate(&plain);
  EXPECT_FALSE(sv->canZoom());
  sv->zoomBy(2, {10, 10});
  EXPECT_DOUBLE_EQ(sv->zoomScale(), 1);
}

TEST_F(ScrollZoomTest, AnimatedZoomRunsOverRunLoopTimeAndEndsOnce) {
  UiDriver ui;
  Animator::setTimed(true);
  ZoomPage z;
  z.page->zoomToRect({128, 192, 64, 96}, true);
  EXPECT_TRUE(z.page->isZooming());
  ui.wait(0.15);
  EXPECT_GT(z.page->zoomScale(), 1);
  EXPECT_LT(z.page->zoomScale(), 5);
  ui.wait(0.5);
  EXPECT_DOUBLE_EQ(z.page->zoomScale(), 5);
  EXPECT_FALSE(z.page->isZooming());
  EXPECT_EQ(std::count(z.rec.calls.begin(), z.rec.calls.end(), "endZoom 500"), 1);
}

TEST_F(ScrollZoomTest, TheWindowsWheelZoomsAroundThePointerAndScrollsTheViewUnderIt) {
  UiDriver ui;
  auto screen = std::make_shared<ViewController>();
  ui.show(screen);
  ZoomPage z;
  z.page->setFrame({0, 20, 320, 480});
  screen->view()->addSubview(z.page);
  // Two notches in at a point of the page: that point stays where it is.
  Point at{80, 120};
  Point before = z.content->convertPointFrom(at, nullptr);
  EXPECT_EQ(ui.window().zoomWheel(at, 2), z.page.get());
  EXPECT_NEAR(z.page->zoomScale(), 1.5625, 1e-9);
  Point after = z.content->convertPointFrom(at, nullptr);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  // Zoomed in, the wheel scrolls the page's content; it stops at the top.
  double y = z.page->contentOffset().y;
  EXPECT_EQ(ui.window().scrollWheel(at, 0, -40), z.page.get());
  EXPECT_EQ(z.page->contentOffset().y, y + 40);
  ui.window().scrollWheel(at, 0, 4000);
  EXPECT_EQ(z.page->contentOffset().y, 0);
  // Out past the minimum: scale 1 again; nothing under a point off the page.
  ui.window().zoomWheel(at, -10);
  EXPECT_DOUBLE_EQ(z.page->zoomScale(), 1);
  EXPECT_EQ(ui.window().zoomWheel({160, 540}, 1), nullptr);
}

// A view that reports the tap counts it sees.
struct TapCounter : View {
  using View::View;
  std::vector<int> began;
  void touchesBegan(const std::vector<Touch>& t, const Event&) override { began.push_back(t[0].tapCount); }
  void touchesEnded(const std::vector<Touch>&, const Event&) override {}
};

TEST_F(ScrollZoomTest, ADoubleTapReachesTheViewWithATapCountOfTwo) {
  UiDriver ui;
  auto screen = std::make_shared<ViewController>();
  ui.show(screen);
  auto v = std::make_shared<TapCounter>(Rect{0, 100, 320, 200});
  screen->view()->addSubview(v);
  ASSERT_TRUE(ui.doubleTapAt({100, 150}));
  EXPECT_EQ(v->began, (std::vector<int>{1, 2}));
  ui.wait(1);
  ui.tapAt({100, 150});
  EXPECT_EQ(v->began.back(), 1);
}

}  // namespace
