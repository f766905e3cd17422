/*
 * Exercises views without drawing them: geometry, the subview tree, autoresizing, layout marking,
 * hit testing, coordinate conversion, animation and label measuring. Tests build small trees by
 * hand, change one property at a time and read the result back, so the order of steps matters:
 * later expectations often start from the state that earlier lines left. Run loop, animator and
 * text measurer settings reach beyond a single view, which is why they are put back after use.
 */
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {
struct ViewTest : ::testing::Test {
  // Clears what a test left on the shared run loop, such as the timed animation's work, before the
  // next one starts.
  void TearDown() override { RunLoop::main().reset(); }
};
}  // namespace

TEST_F(ViewTest, FrameBoundsAndCentreAgree) {
  auto v = std::make_shared<View>(Rect{10, 20, 100, 50});
  // The centre is the frame's origin plus half its size: 10 + 50 = 60 and 20 + 25 = 45.
  EXPECT_EQ(v->center(), (Point{60, 45}));
  EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
  v->setCenter({0, 0});
  // Setting the centre moves the frame and keeps its size, so the origin goes to minus half the
  // size.
  EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));
  // Under a transform the frame is the box around the turned view, so a quarter turn swaps width
  // and height. The comparison has a tolerance because the rotation is computed in floating point.
  v->setTransform(Transform::rotation(kPi / 2));
  Rect f = v->frame();
  EXPECT_NEAR(f.width(), 50, 1e-9);
  EXPECT_NEAR(f.height(), 100, 1e-9);
}

TEST_F(ViewTest, SubviewOrderingAndTags) {
  auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  a->setTag(1); b->setTag(2); c->setTag(3);
  root->addSubview(a);
  root->addSubview(b);
  // Index 0 is the back and the last entry the front. From here the order runs c, a, b; then a, b,
  // c; then c, a, b; then c, b, a.
  root->insertSubview(c, 0);
  EXPECT_EQ(root->subviews()[0], c);
  root->insertSubviewAbove(c, b.get());
  EXPECT_EQ(root->subviews().back(), c);
  root->sendSubviewToBack(c.get());
  EXPECT_EQ(root->subviews().front(), c);
  root->bringSubviewToFront(a.get());
  EXPECT_EQ(root->subviews().back(), a);
  // The order stays c, b, a: b is already a subview, so it is moved within the list and not added
  // twice.
  root->insertSubviewBelow(b, a.get());
  EXPECT_EQ(root->subviews()[1], b);
  auto deep = std::make_shared<View>();
  deep->setTag(9);
  b->addSubview(deep);
  // The search goes below the direct children, since the tagged view sits inside b.
  EXPECT_EQ(root->viewWithTag(9), deep.get());
  EXPECT_EQ(deep->superview(), b.get());
  deep->removeFromSuperview();
  EXPECT_EQ(deep->superview(), nullptr);
  EXPECT_EQ(root->viewWithTag(9), nullptr);
  // Moving a view to another superview takes it out of the first.
  a->addSubview(b);
  EXPECT_EQ(b->superview(), a.get());
  // Only c and a are left, because b now belongs to a.
  EXPECT_EQ(root->subviews().size(), 2u);
}

// The child is held from outside and outlives its parent, so the parent must clear the child's
// link back to it when it goes; otherwise that link would dangle.
TEST_F(ViewTest, SuperviewLetsChildrenGoCleanly) {
  auto child = std::make_shared<View>();
  {
    auto parent = std::make_shared<View>();
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent.get());
  }
  EXPECT_EQ(child->superview(), nullptr);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
  auto parent = std::make_shared<View>(Rect{0, 0, 320, 480});
  auto fill = std::make_shared<View>(Rect{0, 0, 320, 480});
  fill->setAutoresizingMask(Autoresizing::FlexibleSize);
  auto bottomBar = std::make_shared<View>(Rect{0, 436, 320, 44});
  bottomBar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  auto centred = std::make_shared<View>(Rect{110, 190, 100, 100});
  centred->setAutoresizingMask(Autoresizing::FlexibleMargins);
  auto fixed = std::make_shared<View>(Rect{10, 10, 50, 50});
  parent->addSubview(fill);
  parent->addSubview(bottomBar);
  parent->addSubview(centred);
  parent->addSubview(fixed);
  // The parent grows by 88 points in height and keeps its width. The fill view takes all 88, the
  // bar's top margin takes them (436 + 88 = 524), and the centred view's two margins share them
  // (190 + 44 = 234).
  parent->setFrame({0, 0, 320, 568});
  EXPECT_EQ(fill->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(bottomBar->frame(), (Rect{0, 524, 320, 44}));
  EXPECT_EQ(centred->frame(), (Rect{110, 234, 100, 100}));
  EXPECT_EQ(fixed->frame(), (Rect{10, 10, 50, 50}));
  // With autoresizing off, even a flexible subview keeps its frame when the parent shrinks.
  parent->setAutoresizesSubviews(false);
  parent->setFrame({0, 0, 100, 100});
  EXPECT_EQ(fill->frame(), (Rect{0, 0, 320, 568}));
}

TEST_F(ViewTest, LayoutSubviewsRunsWhenMarked) {
  struct Counting : View {
    int runs = 0;
    void layoutSubviews() override { ++runs; }
  };
  auto v = std::make_shared<Counting>();
  v->layoutIfNeeded();
  // A new view starts out marked, so the first call runs the layout; the second finds no mark and
  // does nothing.
  EXPECT_EQ(v->runs, 1);
  v->layoutIfNeeded();
  EXPECT_EQ(v->runs, 1);
  // The new size marks the view again without an explicit setNeedsLayout.
  v->setFrame({0, 0, 10, 10});
  v->layoutIfNeeded();
  EXPECT_EQ(v->runs, 2);
  v->setNeedsLayout();
  v->layoutIfNeeded();
  EXPECT_EQ(v->runs, 3);
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndNonInteractiveViews) {
  auto root = std::make_shared<Window>();
  auto back = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto front = std::make_shared<View>(Rect{0, 0, 160, 568});
  root->addSubview(back);
  root->addSubview(front);
  // The two overlap for x below 160, where the later subview wins. At x = 200 only the back view
  // is there.
  EXPECT_EQ(root->hitTest({10, 10}, nullptr), front.get());
  EXPECT_EQ(root->hitTest({200, 10}, nullptr), back.get());
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({10, 10}, nullptr), back.get());
  // Each condition is undone before the next is set, so the result can be put down to that one
  // alone.
  front->setHidden(false);
  front->setAlpha(0);
  EXPECT_EQ(root->hitTest({10, 10}, nullptr), back.get());
  front->setAlpha(1);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({10, 10}, nullptr), back.get());
  // A label passes touches on; its interactive superview takes them.
  auto label = std::make_shared<Label>(Rect{0, 0, 50, 20});
  back->addSubview(label);
  EXPECT_EQ(root->hitTest({200, 10}, nullptr), back.get());
  EXPECT_EQ(root->hitTest({5, 5}, nullptr), back.get());
  // A subview sticking out of its superview is not hit outside it.
  auto small = std::make_shared<View>(Rect{300, 0, 20, 20});
  auto out = std::make_shared<View>(Rect{15, 0, 20, 20});
  back->addSubview(small);
  small->addSubview(out);
  // The inner view spans x 315 to 335 in window terms and its superview 300 to 320. At 318 both
  // contain the point; at 330 only the inner one does, so there is no hit.
  EXPECT_EQ(root->hitTest({318, 5}, nullptr), out.get());
  EXPECT_EQ(root->hitTest({330, 5}, nullptr), nullptr);
}

TEST_F(ViewTest, ConvertsPointsAndRectsBetweenViews) {
  auto win = std::make_shared<Window>();
  auto a = std::make_shared<View>(Rect{10, 20, 200, 200});
  auto b = std::make_shared<View>(Rect{5, 5, 50, 50});
  auto scroll = std::make_shared<ScrollView>(Rect{0, 100, 320, 200});
  auto inner = std::make_shared<View>(Rect{0, 300, 10, 10});
  win->addSubview(a);
  a->addSubview(b);
  win->addSubview(scroll);
  scroll->setContentSize({320, 1000});
  scroll->addSubview(inner);
  // A null view stands for window coordinates; the origins add up to 10 + 5 and 20 + 5.
  EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{15, 25}));
  EXPECT_EQ(b->convertPointFrom({15, 25}, nullptr), (Point{0, 0}));
  EXPECT_EQ(b->convertRectTo(b->bounds(), a.get()), (Rect{5, 5, 50, 50}));
  scroll->setContentOffset({0, 250});
  // Scrolling moves the content up by the offset: 100 + 300 - 250 = 150. Measured from b, whose
  // origin is (15, 25), that becomes (-15, 125).
  EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{0, 150}));
  EXPECT_EQ(inner->convertPointTo({0, 0}, b.get()), (Point{-15, 125}));
}

TEST_F(ViewTest, LayerLookAndKeyWindow) {
  auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
  v->layer().setCornerRadius(5);
  v->layer().setBorderWidth(1.5);
  v->layer().setBorderColor(Color::gray());
  v->setClipsToBounds(true);
  // Clipping is set on the view but read back from its layer, so the two must share one state.
  EXPECT_TRUE(v->layer().masksToBounds());
  v->setBackgroundColor(Color::black().withAlpha(0.1));
  EXPECT_DOUBLE_EQ(v->backgroundColor().a, 0.1);
  v->setBackgroundColor(Color::patternImage(Image::named("page_bg")));
  EXPECT_EQ(v->backgroundColor().pattern->name(), "page_bg");
  auto before = v->displayRequestCount();
  v->setNeedsDisplay();
  EXPECT_GT(v->displayRequestCount(), before);
  auto w = std::make_shared<Window>();
  w->makeKeyAndVisible();
  EXPECT_EQ(Window::keyWindow(), w.get());
  EXPECT_EQ(Application::shared().keyWindow(), w.get());
}

TEST_F(ViewTest, AnimationsEndAtOnceInTestsAndOverTimeWhenTimed) {
  auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
  bool done = false;
  Animator::animate(0.5, [&] { v->setAlpha(0); v->setFrame({100, 0, 10, 10}); }, [&](bool f) { done = f; },
                    {.name = "start"});
  // Without timing, the changes and the completion have both run by the time animate returns.
  EXPECT_TRUE(done);
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(Animator::history().back().name, "start");

  // The virtual clock lets the test step through the animation without waiting in real time.
  RunLoop::main().setVirtualClock(true);
  Animator::setTimed(true);
  done = false;
  Animator::animate(0.5, [&] { v->setFrame({200, 0, 10, 10}); }, [&](bool) { done = true; },
                    AnimationOptions{0, AnimationCurve::Linear, "", false});
  EXPECT_FALSE(done);
  EXPECT_EQ(v->frame().x(), 200);  // the model is at the end at once
  RunLoop::main().advance(0.25);
  // Half of the 0.5 seconds on a linear curve lies midway between 100, left by the first
  // animation, and 200.
  EXPECT_NEAR(v->presentationFrame().x(), 150, 1);
  // This brings the total to 0.55 seconds, just past the end, so the completion must have run.
  RunLoop::main().advance(0.3);
  EXPECT_TRUE(done);
  EXPECT_EQ(v->presentationFrame().x(), 200);
  // The setting is not tied to one view and would carry over into later tests.
  Animator::setTimed(false);
}

TEST_F(ViewTest, LabelMeasuresAndCutsText) {
  auto l = std::make_shared<Label>(Rect{0, 0, 40, 20});
  l->setFont(Font::system(10));
  l->setText("abcdefghijklmnop");
  EXPECT_TRUE(l->isTruncated());
  std::string shown = l->displayedText();
  EXPECT_NE(shown, l->text());
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  // The measurement can be replaced (the graphics layer does).
  setTextMeasurer([](const std::string& t, const Font&, double, int) { return Size{double(t.size()), 10}; });
  // The replacement gives one point per byte, so the 16 letters measure 16 and fit the 40 point
  // label.
  EXPECT_FALSE(l->isTruncated());
  setTextMeasurer(nullptr);
  l->setText("中文");
  l->setFont(Font::system(14));
  // Two characters at 14 points each. They take six bytes in UTF-8, so a width counted in bytes
  // would come out wrong.
  EXPECT_EQ(l->sizeThatFits({}).width, 28);
}
