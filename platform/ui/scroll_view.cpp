/*
 * Scrolls and zooms content by moving the origin of the view's bounds, which is the offset. Offset
 * changes made here end in applyOffset(), which tells the subclass hook and then the delegate.
 * Timed movements queue their steps on the run loop with a copy of animationToken_; whatever
 * raises the token makes the older steps do nothing. A drag runs beginDrag(), moveDrag(),
 * endDrag(), and the last may hand over to decelerateTo(). Zooming goes through applyZoom(), which
 * resizes the content before it places the offset.
 */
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

// Content 1000 high with a bottom inset of 20 in a view 480 high gives 1000 + 20 - 480 = 540.
// Content smaller than the view would give less than the minimum, so the minimum is used instead;
// std::clamp in the callers depends on this order of limits.
Point ScrollView::maximumContentOffset() const {
  Point mn = minimumContentOffset();
  double mx = contentSize_.width + contentInset_.right - bounds().width();
  double my = contentSize_.height + contentInset_.bottom - bounds().height();
  return {std::max(mn.x, mx), std::max(mn.y, my)};
}

// Rounds to the nearest page: offset 500 at width 320 is 1.56, so page 2. A view without width is
// on page 0.
int ScrollView::currentHorizontalPage() const {
  double w = bounds().width();
  if (w <= 0) return 0;
  return int(std::lround(contentOffset().x / w));
}

// An unchanged offset returns early, so neither the hook nor the delegate hears of it. No clamping
// happens here; a bounce needs offsets outside the limits.
void ScrollView::applyOffset(Point p) {
  if (p == contentOffset()) return;
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  contentOffsetChanged();
  // Holds the view while the delegate runs, as the delegate may drop the last other reference to
  // it.
  auto keep = self();
  if (auto* d = delegate_.get()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // Raised for a jump as well, so that steps still queued from an earlier movement cannot pull the
  // offset back.
  ++animationToken_;
  if (!animated) {
    applyOffset(offset);
    return;
  }
  Point from = contentOffset();
  // Without timed animation the view jumps at once, but the end call is still made, so a delegate
  // waiting for it goes on.
  if (!Animator::timed()) {
    applyOffset(offset);
    auto keep = self();
    if (auto* d = delegate_.get()) d->scrollViewDidEndScrollingAnimation(*this);
    return;
  }
  // Over run-loop time: steps of 1/60 s for 0.3 s, did-scroll at each.
  uint64_t token = animationToken_;
  // The queued steps hold a weak reference: they do not keep the view alive, and they stop once it
  // is gone.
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
  // The far edge is tested before the near one, so a rectangle larger than the view ends with its
  // top left showing. In a view 400 high at offset 0, a rectangle from 100 to 700 first gives 300,
  // then 100.
  if (r.maxY() > o.y + b.height()) o.y = r.maxY() - b.height();
  if (r.minY() < o.y) o.y = r.minY();
  if (r.maxX() > o.x + b.width()) o.x = r.maxX() - b.width();
  if (r.minX() < o.x) o.x = r.minX();
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  o.x = std::clamp(o.x, mn.x, mx.x);
  o.y = std::clamp(o.y, mn.y, mx.y);
  setContentOffset(o, animated);
}

// The larger part of the movement picks the axis, and a tie counts as horizontal. An axis can
// scroll when its limits differ or when it is set to bounce regardless.
bool ScrollView::canScroll(double dx, double dy) const {
  if (!scrollEnabled_ || isHidden()) return false;
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  bool h = mx.x > mn.x || alwaysBounceHorizontal_;
  bool v = mx.y > mn.y || alwaysBounceVertical_;
  if (std::fabs(dx) >= std::fabs(dy)) return h;
  return v;
}

Point ScrollView::clampForDrag(Point o) const { return clampOffset(o); }

Point ScrollView::clampOffset(Point o) const {
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  return {std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
}

// Inside the limits `raw` equals its clamped value and comes back unchanged. With a maximum of
// 540, a finger at 600 gives 540 + 60 / 2 = 570. An axis that cannot scroll stays clamped.
Point ScrollView::rubberBand(Point raw) const {
  Point c = clampOffset(raw);
  if (!bounces_) return c;
  Point mn = minimumContentOffset(), mx = maximumContentOffset();
  // Only along an axis that scrolls (or always bounces).
  bool h = mx.x > mn.x || alwaysBounceHorizontal_;
  bool v = mx.y > mn.y || alwaysBounceVertical_;
  Point out = c;
  if (h) out.x = c.x + (raw.x - c.x) / 2;
  if (v) out.y = c.y + (raw.y - c.y) / 2;
  return out;
}

void ScrollView::beginDrag() {
  auto keep = self();
  // Taking hold of the view stops any running animation or deceleration.
  ++animationToken_;
  tracking_ = true;
  dragging_ = true;
  decelerating_ = false;
  // The finger's position is kept apart from the shown offset. If each move started from the shown
  // offset, the part past an end would be halved again every time.
  dragRaw_ = contentOffset();
  if (auto* d = delegate_.get()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::moveDrag(double dx, double dy) {
  if (!dragging_) return;
  // The content follows the finger; past an end it lags behind (bounce).
  dragRaw_ = {dragRaw_.x - dx, dragRaw_.y - dy};
  applyOffset(rubberBand(dragRaw_));
}

// Without a drag in progress this does nothing. The flags are cleared before the delegate is
// called, so it already sees the drag as over.
void ScrollView::endDrag() {
  if (!dragging_) return;
  auto keep = self();
  tracking_ = false;
  dragging_ = false;
  Point o = contentOffset();
  Point target = clampOffset(o);
  if (paging_) {
    double w = bounds().width(), h = bounds().height();
    // Settles on the nearest page: at width 320, offset 400 is 1.25 pages and goes back to 320,
    // while 500 goes on to 640. The second clamp is for a last page that is not a full one.
    if (w > 0) target.x = std::round(o.x / w) * w;
    if (h > 0) target.y = std::round(o.y / h) * h;
    target = clampOffset(target);
  }
  // A drag that ends exactly on its resting place has no deceleration, and the delegate is told
  // so.
  bool decelerate = !(target == o);
  if (auto* d = delegate_.get()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) decelerateTo(target);
}

void ScrollView::decelerateTo(Point target) {
  decelerating_ = true;
  if (auto* d = delegate_.get()) d->scrollViewWillBeginDecelerating(*this);
  // Takes the view as a parameter and captures nothing, so the queued steps can copy it without
  // holding the view.
  auto finish = [](ScrollView& sv) {
    sv.decelerating_ = false;
    if (auto* d = sv.delegate_.get()) d->scrollViewDidEndDecelerating(sv);
  };
  if (!Animator::timed()) {
    applyOffset(target);
    finish(*this);
    return;
  }
  // Over run-loop time: 0.25 s of easing out; a new drag stops it.
  uint64_t token = ++animationToken_;
  Point from = contentOffset();
  WeakRef<ScrollView> ref(this);
  const int steps = 15;
  for (int i = 1; i <= steps; ++i) {
    double t = Animator::curveValue(AnimationCurve::EaseOut, double(i) / steps);
    Point p{from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t};
    bool last = i == steps;
    RunLoop::main().performAfter(0.25 * i / steps, [ref, token, p, last, finish] {
      ScrollView* sv = ref.get();
      if (!sv || sv->animationToken_ != token) return;
      auto keep = sv->self();
      sv->applyOffset(p);
      if (last) finish(*sv);
    }, this);
  }
}

// ----- zoom -----

View* ScrollView::zoomingView() {
  // The delegate is asked each time and the answer is not kept, so it may name a different view
  // later.
  auto* d = delegate_.get();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

bool ScrollView::canZoom() const {
  auto* self = const_cast<ScrollView*>(this);
  return maxZoom_ > minZoom_ && self->zoomingView() != nullptr;
}

// The order matters: clampOffset() works from the content size, so the new size has to be set
// before the offset is clamped. The did-zoom call comes last, when scale, size and offset agree.
void ScrollView::applyZoom(double scale, Point offset) {
  auto keep = self();
  View* z = zoomingView();
  zoomScale_ = scale;
  if (z) {
    // The zoomed view's frame starts at the content's origin; the content is
    // as large as the zoomed view.
    Size b = z->bounds().size;
    z->setTransform(scale == 1 ? Transform::identity() : Transform::scale(scale, scale));
    // The bounds are not affected by the transform, so `b` is the unscaled size. A view of 200 by
    // 100 at scale 2 gets its centre at (200, 100) and a content size of 400 by 200.
    z->setCenter({b.width * scale / 2, b.height * scale / 2});
    setContentSize({b.width * scale, b.height * scale});
  }
  applyOffset(clampOffset(offset));
  if (auto* d = delegate_.get()) d->scrollViewDidZoom(*this);
}

void ScrollView::animateZoom(double scale, Point offset) {
  auto keep = self();
  uint64_t token = ++animationToken_;
  // The zooming flag is cleared first, so the delegate sees the zoom as finished.
  auto end = [](ScrollView& sv) {
    sv.zooming_ = false;
    if (auto* d = sv.delegate_.get()) d->scrollViewDidEndZooming(sv, sv.zoomingView(), sv.zoomScale_);
  };
  if (!Animator::timed()) {
    zooming_ = true;
    applyZoom(scale, offset);
    end(*this);
    return;
  }
  zooming_ = true;
  double fromScale = zoomScale_;
  Point from = contentOffset();
  WeakRef<ScrollView> ref(this);
  const int steps = 18;
  for (int i = 1; i <= steps; ++i) {
    double t = Animator::curveValue(AnimationCurve::EaseInOut, double(i) / steps);
    double s = fromScale + (scale - fromScale) * t;
    Point p{from.x + (offset.x - from.x) * t, from.y + (offset.y - from.y) * t};
    bool last = i == steps;
    RunLoop::main().performAfter(0.3 * i / steps, [ref, token, s, p, last, end, scale, offset] {
      ScrollView* sv = ref.get();
      if (!sv || sv->animationToken_ != token) return;
      auto keep = sv->self();
      // The last step uses the requested scale and offset themselves, so rounding in the
      // interpolation cannot leave the zoom slightly off.
      if (last) {
        sv->applyZoom(scale, offset);
        end(*sv);
      } else {
        sv->applyZoom(s, p);
      }
    }, this);
  }
}

void ScrollView::setZoomScale(double scale, bool animated) {
  // Should the maximum be below the minimum, the inner std::max makes the minimum win and keeps
  // the range valid for std::clamp.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  // The middle of what is shown stays in the middle.
  const Rect& b = bounds();
  double old = zoomScale_ > 0 ? zoomScale_ : 1;
  Point mid{b.minX() + b.width() / 2, b.minY() + b.height() / 2};
  // At width 320 and offset 0, going from scale 1 to 2 moves the middle from 160 to 320, so the
  // new offset is 320 - 160 = 160.
  Point offset{mid.x / old * scale - b.width() / 2, mid.y / old * scale - b.height() / 2};
  // With no view to scale, just the number is stored; content size and offset stay, and there is
  // no did-zoom call.
  if (!zoomingView()) {
    zoomScale_ = scale;
    return;
  }
  if (animated) {
    animateZoom(scale, offset);
    return;
  }
  ++animationToken_;
  applyZoom(scale, offset);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  View* z = zoomingView();
  if (!z || rect.width() <= 0 || rect.height() <= 0) return;
  const Rect& b = bounds();
  // The smaller ratio lets the whole rectangle fit: 100 by 100 in a view of 320 by 480 gives 3.2,
  // not 4.8.
  double scale = std::min(b.width() / rect.width(), b.height() / rect.height());
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  Point c = rect.center();
  Point offset{c.x * scale - b.width() / 2, c.y * scale - b.height() / 2};
  // Clamped against the content size that the new scale gives.
  Size zs = z->bounds().size;
  // clampOffset() will not do here, because contentSize_ still belongs to the old scale.
  offset.x = std::clamp(offset.x, -contentInset_.left, std::max(-contentInset_.left, zs.width * scale + contentInset_.right - b.width()));
  offset.y = std::clamp(offset.y, -contentInset_.top, std::max(-contentInset_.top, zs.height * scale + contentInset_.bottom - b.height()));
  if (animated) {
    animateZoom(scale, offset);
    return;
  }
  ++animationToken_;
  zooming_ = true;
  applyZoom(scale, offset);
  zooming_ = false;
  if (auto* d = delegate_.get()) d->scrollViewDidEndZooming(*this, zoomingView(), zoomScale_);
}

void ScrollView::zoomBy(double factor, Point at) {
  if (!canZoom() || factor <= 0) return;
  double old = zoomScale_ > 0 ? zoomScale_ : 1;
  double scale = std::clamp(old * factor, minZoom_, maxZoom_);
  // At a limit the scale does not change, and the delegate is not called.
  if (scale == zoomScale_) return;
  // The content point under `at` stays under it.
  Point o = contentOffset();
  // `at` includes the offset. With `at` 200, offset 100 and a scale going from 1 to 2, the point
  // moves to 400 and the offset becomes 400 - 100 = 300, so it stays 100 from the left edge.
  Point offset{at.x / old * scale - (at.x - o.x), at.y / old * scale - (at.y - o.y)};
  ++animationToken_;
  zooming_ = true;
  applyZoom(scale, offset);
  zooming_ = false;
  if (auto* d = delegate_.get()) d->scrollViewDidEndZooming(*this, zoomingView(), zoomScale_);
}

void ScrollView::dragBy(double dx, double dy, int steps) {
  if (!scrollEnabled_) return;
  beginDrag();
  // At least one step, which also keeps the division below from dividing by zero.
  steps = std::max(1, steps);
  for (int i = 0; i < steps; ++i) moveDrag(dx / steps, dy / steps);
  endDrag();
}

void ScrollView::scrollToTop() {
  if (!scrollsToTop_) return;
  auto* d = delegate_.get();
  if (d && !d->scrollViewShouldScrollToTop(*this)) return;
  setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
  // The delegate is fetched again, since the calls made during the scroll may have replaced or
  // destroyed it.
  if (auto* d2 = delegate_.get()) d2->scrollViewDidScrollToTop(*this);
}

// A contentSize of "320,960" is read as the rectangle "0,0,320,960". A size that cannot be parsed
// returns false and changes nothing; unknown keys go on to View.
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
