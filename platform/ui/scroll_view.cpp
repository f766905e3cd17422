#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"

namespace phone {

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(const Rect& frame) : ScrollView() { setFrame(frame); }

void ScrollView::setContentSize(Size s) {
  contentSize_ = s;
  setNeedsLayout();
  setNeedsDisplay();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point mn = minimumContentOffset();
  double mx = contentSize_.width + contentInset_.right - bounds().width();
  double my = contentSize_.height + contentInset_.bottom - bounds().height();
  return {std::max(mn.x, mx), std::max(mn.y, my)};
}

int ScrollView::currentHorizontalPage() const {
  double w = bounds().width();
  if (w <= 0) return 0;
  return int(std::lround(contentOffset().x / w));
}

void ScrollView::applyOffset(Point p) {
  if (p == contentOffset()) return;
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  contentOffsetChanged();
  auto keep = self();
  if (auto* d = delegate_.get()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  ++animationToken_;
  if (!animated) {
    applyOffset(offset);
    return;
  }
  Point from = contentOffset();
  if (!Animator::timed()) {
    applyOffset(offset);
    auto keep = self();
    if (auto* d = delegate_.get()) d->scrollViewDidEndScrollingAnimation(*this);
    return;
  }
  // Over run-loop time: steps of 1/60 s for 0.3 s, did-scroll at each.
  uint64_t token = animationToken_;
  WeakRef<ScrollView> ref(this);
  const int steps = 18;
  for (int i = 1; i <= steps; ++i) {
    double t = Animator::curveValue(AnimationCurve::EaseInOut, double(i) / steps);
    Point p{from.x + (offset.x - from.x) * t, from.y + (offset.y - from.y) * t};
    bool last = i == steps;
    RunLoop::main().performAfter(0.3 * i / steps, [ref, token, p, last] {
      ScrollView* sv = ref.get();
      if (!sv || sv->animationToken_ != token) return;
      sv->applyOffset(p);
      if (last)
        if (auto* d = sv->delegate_.get()) d->scrollViewDidEndScrollingAnimation(*sv);
    }, this);
  }
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  Point o = contentOffset();
  const Rect& b = bounds();
  if (r.maxY() > o.y + b.height()) o.y = r.maxY() - b.height();
  if (r.minY() < o.y) o.y = r.minY();
  if (r.maxX() > o.x + b.width()) o.x = r.maxX() - b.width();
  if (r.minX() < o.x) o.x = r.minX();
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  o.x = std::clamp(o.x, mn.x, mx.x);
  o.y = std::clamp(o.y, mn.y, mx.y);
  setContentOffset(o, animated);
}

bool ScrollView::canScroll(double dx, double dy) const {
  if (!scrollEnabled_ || isHidden()) return false;
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  bool h = mx.x > mn.x || alwaysBounceHorizontal_;
  bool v = mx.y > mn.y || alwaysBounceVertical_;
  if (std::fabs(dx) >= std::fabs(dy)) return h;
  return v;
}

Point ScrollView::clampForDrag(Point o) const {
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  return {std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
}

void ScrollView::beginDrag() {
  auto keep = self();
  ++animationToken_;
  tracking_ = true;
  dragging_ = true;
  if (auto* d = delegate_.get()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::moveDrag(double dx, double dy) {
  if (!dragging_) return;
  Point o = contentOffset();
  // The content follows the finger; no bounce past the ends in the stand-in.
  applyOffset(clampForDrag({o.x - dx, o.y - dy}));
}

void ScrollView::endDrag() {
  if (!dragging_) return;
  auto keep = self();
  tracking_ = false;
  dragging_ = false;
  Point o = contentOffset();
  Point target = o;
  if (paging_) {
    double w = bounds().width(), h = bounds().height();
    if (w > 0) target.x = std::round(o.x / w) * w;
    if (h > 0) target.y = std::round(o.y / h) * h;
    target = clampForDrag(target);
  }
  bool decelerate = !(target == o);
  if (auto* d = delegate_.get()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) {
    decelerating_ = true;
    if (auto* d = delegate_.get()) d->scrollViewWillBeginDecelerating(*this);
    applyOffset(target);
    decelerating_ = false;
    if (auto* d = delegate_.get()) d->scrollViewDidEndDecelerating(*this);
  }
}

void ScrollView::dragBy(double dx, double dy, int steps) {
  if (!scrollEnabled_) return;
  beginDrag();
  steps = std::max(1, steps);
  for (int i = 0; i < steps; ++i) moveDrag(dx / steps, dy / steps);
  endDrag();
}

void ScrollView::scrollToTop() {
  if (!scrollsToTop_) return;
  auto* d = delegate_.get();
  if (d && !d->scrollViewShouldScrollToTop(*this)) return;
  setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
  if (auto* d2 = delegate_.get()) d2->scrollViewDidScrollToTop(*this);
}

bool ScrollView::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "contentSize") {
    Rect r;
    if (!parseRect("0,0," + value, &r)) return false;
    setContentSize(r.size);
    return true;
  }
  if (key == "paging") return applyParsed(value, parseBool, [&](bool b) { setPagingEnabled(b); });
  if (key == "scrollEnabled") return applyParsed(value, parseBool, [&](bool b) { setScrollEnabled(b); });
  if (key == "indicators") return applyParsed(value, parseBool, [&](bool b) { showsH_ = showsV_ = b; });
  return View::setLayoutProperty(key, value);
}

std::string ScrollView::describe() const {
  return View::describe() + " content=" + toString(contentSize_) + " offset=" + toString(contentOffset());
}

}  // namespace phone
