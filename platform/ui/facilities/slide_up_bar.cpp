/*
 * Slides a bar view up from the bottom edge of its superview and back. frameFor() works out the
 * frame for either state from the bar view's height; place() applies it at once when the content
 * or superview changes, and slide() moves to it when the state changes. shown_ switches at the
 * start of a slide, so it tells where the bar is heading, not whether it has arrived.
 */
#include "platform/ui/facilities/slide_up_bar.h"

#include <algorithm>

#include "platform/ui/animation.h"

namespace phone {

SlideUpBar::SlideUpBar(double visibleHeightWhileHidden, WeakRef<SlideUpBarDelegate> delegate)
    : visibleHeight_(std::max(0.0, visibleHeightWhileHidden)), delegate_(std::move(delegate)) {
  setBackgroundColor(Color::clear());
  setClipsToBounds(true);
  // When the superview resizes, the width follows and the free space above takes up the change in
  // height, which keeps the bar on the bottom edge.
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  swipeUp_ = std::make_shared<SwipeGestureRecognizer>();
  swipeUp_->setDirection(SwipeDirection::Up);
  swipeUp_->addTarget(this, &SlideUpBar::swiped);
  swipeDown_ = std::make_shared<SwipeGestureRecognizer>();
  swipeDown_->setDirection(SwipeDirection::Down);
  swipeDown_->addTarget(this, &SlideUpBar::swiped);
  addGestureRecognizer(swipeUp_);
  addGestureRecognizer(swipeDown_);
}

void SlideUpBar::setBarView(std::shared_ptr<View> view) {
  if (barView_) barView_->removeFromSuperview();
  barView_ = std::move(view);
  if (barView_) addSubview(barView_);
  place();
}

double SlideUpBar::shownHeight() const {
  double full = barView_ ? barView_->frame().height() : 0;
  return shown_ ? full : std::min(visibleHeight_, full);
}

Rect SlideUpBar::frameFor(bool shown) const {
  double full = barView_ ? barView_->frame().height() : 0;
  // With a superview 480 high, a bar view of 200 and a visible height of 30, hidden gives y 450
  // and height 30, shown gives y 280 and height 200.
  double h = shown ? full : std::min(visibleHeight_, full);
  Rect area = superview() ? superview()->bounds() : Rect(0, 0, full > 0 && barView_ ? barView_->frame().width() : 0, h);
  return Rect(area.x(), area.maxY() - h, area.width(), h);
}

void SlideUpBar::place() {
  // Without a superview there is no edge to anchor to; didMoveToSuperview() places the bar later.
  if (!superview()) return;
  setFrame(frameFor(shown_));
  setNeedsLayout();
}

void SlideUpBar::didMoveToSuperview() { place(); }

void SlideUpBar::layoutSubviews() {
  // The bar view keeps its own height, hangs from the top and is as wide as the bar.
  if (barView_) barView_->setFrame(Rect(0, 0, bounds().width(), barView_->frame().height()));
}

void SlideUpBar::show(bool animated, std::function<void()> completion) { slide(true, animated, std::move(completion)); }

void SlideUpBar::hide(bool animated, std::function<void()> completion) { slide(false, animated, std::move(completion)); }

void SlideUpBar::toggle(bool animated, std::function<void()> completion) {
  slide(!shown_, animated, std::move(completion));
}

void SlideUpBar::slide(bool shown, bool animated, std::function<void()> completion) {
  // The state is already the one asked for: the completion runs at once, even if an animation
  // towards it is still going, and the delegate hears nothing.
  if (shown == shown_) {
    if (completion) completion();
    return;
  }
  shown_ = shown;
  // Numbers the slides so that an overtaken one can tell. If hide() follows show() before the
  // animation ends, the first slide holds 1 against a current 2 and skips the delegate, though its
  // completion still runs.
  uint64_t generation = ++generation_;
  auto keep = self();
  auto done = [this, keep, generation, shown, completion = std::move(completion)](bool) {
    // A later slide reports for itself.
    if (generation == generation_) {
      if (auto* d = delegate_.get()) {
        if (shown) d->slideUpBarDidAppear(*this);
        else d->slideUpBarDidDisappear(*this);
      }
    }
    if (completion) completion();
  };
  Rect target = frameFor(shown);
  if (animated) {
    Animator::animate(kSlideDuration, [this, target] { setFrame(target); }, std::move(done));
  } else {
    setFrame(target);
    done(true);
  }
}

void SlideUpBar::swiped(GestureRecognizer& g) {
  auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&g);
  if (!swipe || g.state() != GestureState::Ended) return;
  // Both recognizers share this handler, so the direction is told by which of the two called.
  SwipeDirection dir = swipe == swipeUp_.get() ? SwipeDirection::Up : SwipeDirection::Down;
  // The delegate is told before the bar moves, and also of a swipe that changes nothing, such as
  // up while shown.
  if (auto* d = delegate_.get()) d->slideUpBarDidSwipe(*this, dir);
  if (dir == SwipeDirection::Up) show();
  else hide();
}

std::string SlideUpBar::describe() const {
  return View::describe() + (shown_ ? " shown" : " hidden");
}

}  // namespace phone
