/*
 * Implements the view tree: geometry, parent and child links, layout, hit testing, coordinate
 * conversion and the text form of view properties. A view stores its centre, bounds and transform,
 * and derives its frame from them. Superviews own their subviews through shared pointers, while
 * the link back up is a plain pointer that has to be cleared on detachment. Changes mark views as
 * needing layout or display and raise a global generation number; layout itself runs later, in one
 * posted pass from the key window down. Setters that can be animated notify the Animator before
 * they change a value.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace phone {

namespace {
// Grows with changes to the tree, so a caller can compare two readings to learn whether something
// changed in between.
uint64_t gGeneration = 0;
// True while a layout pass is waiting in the run loop; it folds many requests into one pass.
bool gLayoutPosted = false;

void postLayoutPass() {
  if (gLayoutPosted) return;
  gLayoutPosted = true;
  RunLoop::main().post([] {
    // Cleared before the layout runs, so that a request made during the pass can post a new one
    // instead of being dropped.
    gLayoutPosted = false;
    // The key window is looked up when the pass runs, not when it was posted, as it may have
    // changed by then.
    if (Window* w = Window::keyWindow()) w->layoutTree();
  });
}
}  // namespace

uint64_t treeGeneration() { return gGeneration; }
void noteTreeChanged() { ++gGeneration; }

// ----- Layer -----

void Layer::changed() {
  // A layer has no drawing state of its own to invalidate; its owner view redraws for it. Without
  // an owner there is nothing to do.
  if (owner_) owner_->setNeedsDisplay();
}
void Layer::setCornerRadius(double r) { cornerRadius_ = r; changed(); }
void Layer::setBorderWidth(double w) { borderWidth_ = w; changed(); }
void Layer::setBorderColor(const Color& c) { borderColor_ = c; changed(); }
void Layer::setShadowColor(const Color& c) { shadowColor_ = c; changed(); }
void Layer::setShadowOpacity(double o) { shadowOpacity_ = o; changed(); }
void Layer::setShadowOffset(Size s) { shadowOffset_ = s; changed(); }
void Layer::setShadowRadius(double r) { shadowRadius_ = r; changed(); }
void Layer::setMasksToBounds(bool m) { masksToBounds_ = m; changed(); }
void Layer::setContents(std::shared_ptr<Image> image) { contents_ = std::move(image); changed(); }

// One animation may run per key. Adding under a key in use first removes the old one, whose
// completion is then called with false. The new one ends through a timer callback, which
// recognises it by its generation number.
void Layer::addAnimation(const std::string& key, LayerAnimation animation) {
  animation.beginTime = RunLoop::main().now();
  removeAnimation(key);
  // history_ also keeps the entry after the animation has ended or been removed, unlike
  // animations_.
  history_.emplace_back(key, animation);
  animations_.emplace_back(key, animation);
  uint64_t gen = ++generation_;
  // Ties the timer below to this very animation. If "spin" is added as number 1 and again as
  // number 2, the first timer finds 2 under the key and leaves the newer animation running.
  ids_[key] = gen;
  changed();
  double duration = animation.duration;
  // The owner view keeps the layer alive; the token tells when it is gone.
  WeakRef<View> owner(owner_);
  Animator::afterAnimation(duration, [this, owner, key, gen] {
    if (!owner || ids_[key] != gen) return;  // gone, or replaced by a newer one under the key
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& p) { return p.first == key; });
    // removeAnimation does not touch ids_, so an animation removed early still passes the
    // generation test and is caught here; its completion has already been called with false.
    if (it == animations_.end()) return;
    // Copied out because erasing the entry destroys it. It is called last, when the list is
    // consistent again, since it may add or remove animations itself.
    auto completion = it->second.completion;
    if (it->second.removedOnCompletion) animations_.erase(it);
    changed();
    if (completion) completion(true);
  });
}

// Calls the completion with false to mark an animation that did not run to its end. An unknown key
// is ignored.
void Layer::removeAnimation(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& p) { return p.first == key; });
  if (it == animations_.end()) return;
  auto completion = it->second.completion;
  animations_.erase(it);
  if (completion) completion(false);
}

// Takes the first entry afresh in each round instead of iterating, because a completion called by
// removeAnimation may alter the list.
void Layer::removeAllAnimations() {
  while (!animations_.empty()) removeAnimation(animations_.front().first);
}

// The result points into the layer's list, so it must not be kept past the removal of that
// animation.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  for (auto& [k, a] : animations_)
    if (k == key) return &a;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> out;
  for (auto& [k, a] : animations_) out.push_back(k);
  return out;
}

// ----- View -----

View::View() = default;
View::View(const Rect& frame) { setFrame(frame); }

// Subviews and recognisers may be held elsewhere and outlive this view. Their plain pointers back
// to it are cleared so that they do not dangle.
View::~View() {
  Animator::forget(this);
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->attach(nullptr);
}

// The frame is not stored. With a transform it is the smallest upright rectangle around the
// transformed corners: a 100 by 50 view turned by 90 degrees reports a 50 by 100 frame about the
// same centre.
Rect View::frame() const {
  Size s = bounds_.size;
  if (transform_.isIdentity()) return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
  // The corners are taken relative to the centre, because the transform works about the centre and
  // not about the top left corner.
  Point corners[4] = {{-s.width / 2, -s.height / 2}, {s.width / 2, -s.height / 2}, {-s.width / 2, s.height / 2},
                      {s.width / 2, s.height / 2}};
  // Start values beyond ordinary coordinates, so that the first corner replaces all four.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (auto& c : corners) {
    Point p = transform_.apply(c);
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y); x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  return {center_.x + x0, center_.y + y0, x1 - x0, y1 - y0};
}

void View::setFrame(const Rect& f) {
  Rect r = f;
  // A negative size is turned into the same area with a positive one: x 10 with width -4 becomes x
  // 6 with width 4.
  if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }
  if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }
  // Has to come before the fields are written, while the animator can still read the old values.
  if (Animator::recording()) Animator::willChange(this);
  Size old = bounds_.size;
  center_ = r.center();
  bounds_.size = r.size;
  // A mere move skips the resize hook, the autoresizing and the layout, since nothing inside the
  // view depends on its position.
  if (!(old == r.size)) {
    boundsSizeChanged(old);
    // Works on a copy of the list, because a subview's resize can run overridden code that adds or
    // removes subviews here.
    if (autoresizesSubviews_)
      for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->resizeWithOldSuperviewSize(old);
    setNeedsLayout();
  }
  noteTreeChanged();
}

// The centre stays put, so a new size grows or shrinks the view about its middle. The origin
// shifts the coordinate system of the subviews, which is what scrolling amounts to.
void View::setBounds(const Rect& b) {
  if (Animator::recording()) Animator::willChange(this);
  Size old = bounds_.size;
  bounds_ = b;
  if (!(old == b.size)) {
    boundsSizeChanged(old);
    if (autoresizesSubviews_)
      for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->resizeWithOldSuperviewSize(old);
  }
  // Requested even if only the origin moved, unlike in setFrame, because layouts may depend on the
  // visible part of the content.
  setNeedsLayout();
  noteTreeChanged();
}

void View::setCenter(Point c) {
  if (Animator::recording()) Animator::willChange(this);
  center_ = c;
  noteTreeChanged();
}

void View::setTransform(const Transform& t) {
  if (Animator::recording()) Animator::willChange(this);
  transform_ = t;
  noteTreeChanged();
}

// Called after the superview has taken its new size; old is the size before. The change along each
// axis is shared among the flexible parts in proportion to their lengths. Growing from 100 to 200
// with x 20, width 60 and flexible left margin and width adds 25 to x and 75 to the width, and the
// right margin remains 20.
void View::resizeWithOldSuperviewSize(Size old) {
  if (!superview_ || autoresizingMask_ == Autoresizing::None) return;
  Size now = superview_->bounds_.size;
  Rect f = frame();
  auto axis = [](double oldTotal, double newTotal, double& start, double& length, bool flexStart, bool flexLength,
                 bool flexEnd) {
    double delta = newTotal - oldTotal;
    if (delta == 0) return;
    double end = oldTotal - start - length;
    double sum = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
    int count = int(flexStart) + int(flexLength) + int(flexEnd);
    // With no flexible part on this axis, position and length stay as they are, which pins the
    // view to the left or top.
    if (count == 0) return;
    double ds, dl;
    // Proportions need a positive total. Otherwise the change is split evenly: a view of width 0
    // with only its width flexible takes all 320 points when its superview grows from 0 to 320.
    if (sum > 0) {
      ds = flexStart ? delta * start / sum : 0;
      dl = flexLength ? delta * length / sum : 0;
    } else {
      ds = flexStart ? delta / count : 0;
      dl = flexLength ? delta / count : 0;
    }
    start += ds;
    length += dl;
    // A superview shrinking by more than the view can give must not yield a negative length, which
    // setFrame would flip into a positive one.
    if (length < 0) length = 0;
  };
  double x = f.x(), w = f.width(), y = f.y(), h = f.height();
  axis(old.width, now.width, x, w, has(autoresizingMask_, Autoresizing::FlexibleLeftMargin),
       has(autoresizingMask_, Autoresizing::FlexibleWidth), has(autoresizingMask_, Autoresizing::FlexibleRightMargin));
  axis(old.height, now.height, y, h, has(autoresizingMask_, Autoresizing::FlexibleTopMargin),
       has(autoresizingMask_, Autoresizing::FlexibleHeight),
       has(autoresizingMask_, Autoresizing::FlexibleBottomMargin));
  // Going through setFrame passes the new size on to this view's own subviews and lets a running
  // animation record it.
  setFrame({x, y, w, h});
}

// ----- hierarchy -----

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // The root of a detached tree is an ordinary view, for which the cast gives null; that is how
  // callers tell that a view is in no window.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

// Tells this view first and then its descendants. It is called twice per change, with did false
// before the links change and true afterwards.
void View::notifyWindowChange(Window* newWindow, bool did) {
  if (did) didMoveToWindow();
  else willMoveToWindow(newWindow);
  for (auto& s : subviews_) s->notifyWindowChange(newWindow, did);
}

// The common path for adding, inserting and reordering. Null and the view itself are ignored. A
// new child gets its "will" callbacks before the links change and its "did" callbacks after, and
// an index past the end means the end.
void View::attach(std::shared_ptr<View> view, size_t index) {
  if (!view || view.get() == this) return;
  if (view->superview_ == this) {
    // moving inside the same superview
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t old = size_t(it - subviews_.begin());
    subviews_.erase(it);
    // Removing the view moved later entries down by one. Moving A to index 2 in [A, B, C] leaves
    // [B, C] and index 1, so the result is [B, A, C]: A stands before the view that was at index
    // 2.
    if (index > old) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + long(index), view);
    setNeedsDisplay();
    return;
  }
  if (isDescendantOf(view.get())) return;  // no cycles
  // Both windows are read before the links change; afterwards the old one could no longer be
  // found.
  Window* oldWindow = view->window();
  Window* newWindow = window();
  view->willMoveToSuperview(this);
  // Moving within one window sends no window callbacks.
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, false);
  // Detaches directly instead of calling removeFromSuperview, so a view that changes parent keeps
  // the focus and is not told of a spell without a superview.
  if (view->superview_) view->superview_->detachChild(view.get());
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + long(index), view);
  view->superview_ = this;
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, true);
  didAddSubview(view.get());
  view->setNeedsLayout();
  setNeedsLayout();
  noteTreeChanged();
}

// The caller must hold a reference to child: the erase may drop the list's last one, and child is
// written to afterwards. attach holds its parameter and removeFromSuperview holds keep for this.
void View::detachChild(View* child) {
  willRemoveSubview(child);
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& p) { return p.get() == child; });
  if (it != subviews_.end()) subviews_.erase(it);
  child->superview_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }
void View::insertSubview(std::shared_ptr<View> view, size_t index) { attach(std::move(view), index); }

// The index is that of the place after the sibling; if the sibling is not a subview here, the view
// goes to the front.
void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& p) { return p.get() == sibling; });
  attach(std::move(view), it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

// Takes the sibling's own index, which pushes the sibling one place up. With an unknown sibling
// the view goes to the back.
void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& p) { return p.get() == sibling; });
  attach(std::move(view), it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  auto keep = self();  // the superview holds what may be the last reference
  // Remembered now, because after detachChild the view can no longer reach its window.
  Window* w = window();
  if (w) {
    // Focus is given up while the view is still in the window, so that the callbacks for the end
    // of editing find an intact tree.
    if (View* fr = w->firstResponder(); fr && (fr == this || fr->isDescendantOf(this))) fr->resignFirstResponder();
    notifyWindowChange(nullptr, false);
  }
  willMoveToSuperview(nullptr);
  parent->detachChild(this);
  didMoveToSuperview();
  if (w) notifyWindowChange(nullptr, true);
  parent->setNeedsLayout();
  noteTreeChanged();
}

namespace {
// Moves the view to the end (front) or the start (back) of the list, keeping
// the others in order; false when it is not in the list.
template <class List>
bool moveSubview(List& subviews, const View* view, bool toFront) {
  auto it = std::find_if(subviews.begin(), subviews.end(), [&](auto& p) { return p.get() == view; });
  if (it == subviews.end()) return false;
  // Rotation shifts the others by one without reordering them: in [A, B, C, D], B to the front
  // gives [A, C, D, B], and C to the back gives [C, A, B, D].
  if (toFront) std::rotate(it, it + 1, subviews.end());
  else std::rotate(subviews.begin(), it, it + 1);
  return true;
}
}  // namespace

void View::bringSubviewToFront(const View* view) {
  if (moveSubview(subviews_, view, true)) noteTreeChanged();
}

void View::sendSubviewToBack(const View* view) {
  if (moveSubview(subviews_, view, false)) noteTreeChanged();
}

void View::exchangeSubviews(size_t a, size_t b) {
  // Invalid indexes leave the order as it is.
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
  noteTreeChanged();
}

// Gives -1 for a view without a superview.
int View::indexInSuperview() const {
  if (!superview_) return -1;
  auto& s = superview_->subviews_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return int(i);
  return -1;
}

// A view counts as its own descendant. attach relies on this walk to refuse cycles, and the focus
// checks rely on it to cover the view itself.
bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

// Searches depth first, starting with this view, so with duplicate tags an ancestor or an earlier
// subview wins.
View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithTag(tag)) return v;
  return nullptr;
}

// ----- appearance -----

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  if (hidden) {
    if (Window* w = window())
      if (View* fr = w->firstResponder(); fr && fr->isDescendantOf(this)) fr->resignFirstResponder();
  }
  noteTreeChanged();
}

void View::setAlpha(double a) {
  if (Animator::recording()) Animator::willChange(this);
  // Values outside 0 to 1 are clamped rather than refused, so 1.5 is stored as 1.
  alpha_ = std::clamp(a, 0.0, 1.0);
  noteTreeChanged();
}

void View::setBackgroundColor(const Color& c) {
  backgroundColor_ = c;
  setNeedsDisplay();
}

void View::setContentMode(ContentMode m) {
  contentMode_ = m;
  setNeedsDisplay();
}

// The nearest ancestor with a colour of its own decides, the view itself included; system blue is
// used when none has one.
Color View::tintColor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->tintColor_) return *v->tintColor_;
  return Color::systemBlue();
}

void View::setTintColor(const Color& c) {
  tintColor_ = c;
  setNeedsDisplay();
}

bool View::isVisibleOnScreen() const {
  if (!window()) return false;
  // Each level is tested on its own and alphas are not multiplied: two nested views at 0.05 count
  // as visible, though together they are fainter than 0.01.
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_ || v->alpha_ < 0.01) return false;
  return true;
}

// ----- layout -----

void View::setNeedsLayout() {
  // A view already marked has had its pass posted, so repeated requests cost nothing.
  if (needsLayout_) return;
  needsLayout_ = true;
  postLayoutPass();
}

void View::layoutIfNeeded() {
  // The superviews' layout may change this view's frame: lay them out first.
  if (superview_ && superview_->needsLayout_) {
    // The superview's pass comes down to this view in the loop at the end, so nothing is left to
    // do here afterwards.
    superview_->layoutIfNeeded();
    return;
  }
  if (needsLayout_) {
    needsLayout_ = false;
    // The controller frames the layout: it is told before, places its content after the view's own
    // layoutSubviews, and is told again when all of that is done.
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) {
      controller_->layoutContent();
      controller_->viewDidLayoutSubviews();
    }
    // What the layout itself changed does not ask for another pass.
    needsLayout_ = false;
    noteTreeChanged();
  }
  // Goes by index and holds each subview by a shared pointer, because layout code may add or
  // remove subviews during the loop.
  for (size_t i = 0; i < subviews_.size(); ++i) {
    auto s = subviews_[i];
    // A subview that needs no layout is still entered if it has children, since one further down
    // may need it. Unmarked leaves are skipped.
    if (s->needsLayout_ || !s->subviews_.empty()) s->layoutIfNeeded();
  }
}

// Keeps the top left corner of the frame, whereas setting the bounds alone would keep the centre.
void View::sizeToFit() {
  Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame({f.x(), f.y(), s.width, s.height});
}

// ----- drawing -----

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  // Counts requests, not draws: two calls before a redraw add 2.
  ++displayRequests_;
  noteTreeChanged();
}
void View::setNeedsDisplayInRect(const Rect&) { setNeedsDisplay(); }

// ----- interaction -----

bool View::pointInside(Point p, const Event*) const { return bounds_.contains(p); }

// The point is in this view's coordinates. As a failed test returns before the subviews are asked,
// a child sticking out of its parent cannot be hit there, and a parent without interaction shuts
// off its whole subtree.
View* View::hitTest(Point p, const Event* event) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  // Runs from last to first, because later subviews lie on top. The form i-- > 0 lets an unsigned
  // index count down through 0 without wrapping.
  for (size_t i = subviews_.size(); i-- > 0;) {
    View* s = subviews_[i].get();
    if (View* hit = s->hitTest(s->pointFromSuperview(p), event)) return hit;
  }
  return this;
}

// Returns whether editing has ended in this subtree, so it is also true when there is no window or
// the focus lies elsewhere.
bool View::endEditing(bool force) {
  Window* w = window();
  if (!w) return true;
  View* fr = w->firstResponder();
  if (!fr || !fr->isDescendantOf(this)) return true;
  if (force) {
    bool ok = fr->resignFirstResponder();
    // Used when the responder refuses, for instance because its delegate forbids the end of
    // editing: the window's focus is then cleared directly.
    if (!ok) w->setFirstResponder(nullptr);
    return true;
  }
  return fr->resignFirstResponder();
}

// A view with a controller hands events to it first; others hand them straight to the superview.
Responder* View::nextResponder() const {
  if (controller_) return controller_;
  return superview_;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
  // A recogniser serves one view at a time, so it leaves its former view before this one takes it.
  if (g->view() && g->view() != this) g->view()->removeGestureRecognizer(g.get());
  g->attach(this);
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  // Compared by address. When found, the recogniser's link to the view is cleared before the
  // erase, which may destroy it.
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& p) { return p.get() == g; });
  if (it == gestures_.end()) return;
  (*it)->attach(nullptr);
  gestures_.erase(it);
}

// ----- coordinates -----

Point View::pointToSuperview(Point p) const {
  // Measured from the middle of the bounds, since centre and transform refer to that point. With
  // bounds origin (0, 100), size 320 by 480 and centre (160, 240), the point (10, 110) becomes
  // (-150, -230) and ends up at (10, 10): the content appears scrolled up by 100.
  Point q{p.x - (bounds_.origin.x + bounds_.size.width / 2), p.y - (bounds_.origin.y + bounds_.size.height / 2)};
  if (!transform_.isIdentity()) q = transform_.apply(q);
  return {center_.x + q.x, center_.y + q.y};
}

Point View::pointFromSuperview(Point p) const {
  // Undoes pointToSuperview step by step in reverse order: subtract the centre, invert the
  // transform, add the middle of the bounds.
  Point q{p.x - center_.x, p.y - center_.y};
  if (!transform_.isIdentity()) q = transform_.inverted().apply(q);
  return {q.x + bounds_.origin.x + bounds_.size.width / 2, q.y + bounds_.origin.y + bounds_.size.height / 2};
}

// Converts by way of the root, so both views must belong to the same tree. A null target means the
// root's coordinates.
Point View::convertPointTo(Point p, const View* to) const {
  if (to == this) return p;
  // Up to the root (the window) ...
  const View* v = this;
  while (v->superview_) {
    p = v->pointToSuperview(p);
    v = v->superview_;
  }
  if (!to) return p;
  return to->convertPointFrom(p, nullptr);
}

Point View::convertPointFrom(Point p, const View* from) const {
  if (from == this) return p;
  // From here on p is in root coordinates, which is also what a null from stands for.
  if (from) p = from->convertPointTo(p, nullptr);
  // ... and down from the root.
  std::vector<const View*> chain;
  // Collects the views from this one upwards, without the root, whose coordinates p already has.
  // The list is then walked backwards, because each conversion needs a point in the superview's
  // coordinates.
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (size_t i = chain.size(); i-- > 0;) p = chain[i]->pointFromSuperview(p);
  return p;
}

// All four corners are converted, as under a rotation any of them may become the outermost; the
// result is the upright rectangle around them.
Rect View::convertRectTo(const Rect& r, const View* to) const {
  Point a = convertPointTo(r.origin, to);
  Point b = convertPointTo({r.maxX(), r.maxY()}, to);
  Point c = convertPointTo({r.maxX(), r.minY()}, to);
  Point d = convertPointTo({r.minX(), r.maxY()}, to);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
  Point a = convertPointFrom(r.origin, from);
  Point b = convertPointFrom({r.maxX(), r.maxY()}, from);
  Point c = convertPointFrom({r.maxX(), r.minY()}, from);
  Point d = convertPointFrom({r.minX(), r.maxY()}, from);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

// ----- presentation -----

Rect View::presentationFrame() const {
  // Starts from the view's set value, which is the answer if the animator writes nothing. The
  // other two variables merely receive outputs that are not used here.
  Rect f = frame();
  double a;
  Transform t;
  Animator::presentation(this, &f, &a, &t);
  return f;
}
double View::presentationAlpha() const {
  Rect f;
  // Same scheme as in presentationFrame, with the alpha as the value that counts.
  double a = alpha_;
  Transform t;
  Animator::presentation(this, &f, &a, &t);
  return a;
}
Transform View::presentationTransform() const {
  Rect f;
  double a;
  Transform t = transform_;
  Animator::presentation(this, &f, &a, &t);
  return t;
}

// ----- layouts and description -----

bool parseNumber(const std::string& text, double* out) {
  // The whole text must be a number: "12px" stops at "p" and is refused. On failure *out keeps its
  // value, which the other parsers here do as well.
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!end || *end != 0) return false;
  // Past the range of a double ("1e999"), or no number at all ("nan").
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parseInteger(const std::string& text, int* out) {
  // Goes through double, so a fraction is accepted and cut towards zero: "2.9" gives 2 and "-2.9"
  // gives -2.
  double v;
  if (!parseNumber(text, &v)) return false;
  // The cast of a number past an int's range is undefined: refused.
  if (!(v > double(std::numeric_limits<int>::min()) - 1.0 && v < double(std::numeric_limits<int>::max()) + 1.0))
    return false;
  *out = int(v);
  return true;
}

bool parseBool(const std::string& text, bool* out) {
  // Exact spellings only; "Yes", for example, is refused and not taken as false.
  if (text == "yes" || text == "true" || text == "YES" || text == "1" || text == "Y") { *out = true; return true; }
  if (text == "no" || text == "false" || text == "NO" || text == "0" || text == "N") { *out = false; return true; }
  return false;
}

bool parseRect(const std::string& text, Rect* out) {
  double v[4];
  std::stringstream ss(text);
  std::string part;
  int n = 0;
  while (std::getline(ss, part, ',')) {
    size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
    // The count is tested before v is written, so a fifth part cannot run past the array. An empty
    // or blank part, as in "1,,2,3", is refused too.
    if (a == std::string::npos || n >= 4) return false;
    if (!parseNumber(part.substr(a, b - a + 1), &v[n++])) return false;
  }
  // Fewer than four numbers is an error; missing ones are not filled in with 0.
  if (n != 4) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

namespace {
bool parseContentMode(const std::string& t, ContentMode* m) {
  static const std::pair<const char*, ContentMode> names[] = {
      {"scaleToFill", ContentMode::ScaleToFill}, {"scaleAspectFit", ContentMode::ScaleAspectFit},
      {"scaleAspectFill", ContentMode::ScaleAspectFill}, {"redraw", ContentMode::Redraw},
      {"center", ContentMode::Center}, {"top", ContentMode::Top}, {"bottom", ContentMode::Bottom},
      {"left", ContentMode::Left}, {"right", ContentMode::Right}, {"topLeft", ContentMode::TopLeft},
      {"topRight", ContentMode::TopRight}, {"bottomLeft", ContentMode::BottomLeft},
      {"bottomRight", ContentMode::BottomRight}};
  for (auto& [n, v] : names)
    if (t == n) { *m = v; return true; }
  return false;
}
// Combines names separated by "|", long or short: "width|top" and
// "flexibleWidth|flexibleTopMargin" give the same mask. One unknown name refuses the whole text,
// and *out is written only at the end. An empty text gives None.
bool parseAutoresizing(const std::string& t, Autoresizing* out) {
  Autoresizing m = Autoresizing::None;
  std::stringstream ss(t);
  std::string part;
  while (std::getline(ss, part, '|')) {
    if (part == "width" || part == "flexibleWidth") m = m | Autoresizing::FlexibleWidth;
    else if (part == "height" || part == "flexibleHeight") m = m | Autoresizing::FlexibleHeight;
    else if (part == "left" || part == "flexibleLeftMargin") m = m | Autoresizing::FlexibleLeftMargin;
    else if (part == "right" || part == "flexibleRightMargin") m = m | Autoresizing::FlexibleRightMargin;
    else if (part == "top" || part == "flexibleTopMargin") m = m | Autoresizing::FlexibleTopMargin;
    else if (part == "bottom" || part == "flexibleBottomMargin") m = m | Autoresizing::FlexibleBottomMargin;
    else if (part == "none") {}
    else return false;
  }
  *out = m;
  return true;
}
}  // namespace

bool View::setLayoutProperty(const std::string& key, const std::string& value) {
  // Each branch parses into a local first and changes the view only on success. False means an
  // unknown key or a bad value; subclasses try their own keys before falling back to this method.
  bool b;
  double d;
  if (key == "frame") {
    Rect r;
    if (!parseRect(value, &r)) return false;
    setFrame(r);
  } else if (key == "tag") {
    int t;
    if (!parseInteger(value, &t)) return false;
    tag_ = t;
  } else if (key == "hidden") {
    if (!parseBool(value, &b)) return false;
    setHidden(b);
  } else if (key == "alpha") {
    if (!parseNumber(value, &d)) return false;
    setAlpha(d);
  } else if (key == "background") {
    // rfind with position 0 tests for the prefix alone; the 8 below is the length of "pattern:",
    // so the rest is the image name.
    if (value.rfind("pattern:", 0) == 0) {
      setBackgroundColor(Color::patternImage(Image::named(value.substr(8))));
    } else {
      bool ok;
      Color c = Color::parse(value, &ok);
      if (!ok) return false;
      setBackgroundColor(c);
    }
  } else if (key == "autoresize") {
    Autoresizing m;
    if (!parseAutoresizing(value, &m)) return false;
    autoresizingMask_ = m;
  } else if (key == "interaction") {
    if (!parseBool(value, &b)) return false;
    userInteractionEnabled_ = b;
  } else if (key == "clips") {
    if (!parseBool(value, &b)) return false;
    setClipsToBounds(b);
  } else if (key == "cornerRadius") {
    if (!parseNumber(value, &d)) return false;
    layer_.setCornerRadius(d);
  } else if (key == "borderWidth") {
    if (!parseNumber(value, &d)) return false;
    layer_.setBorderWidth(d);
  } else if (key == "borderColor") {
    bool ok;
    Color c = Color::parse(value, &ok);
    if (!ok) return false;
    layer_.setBorderColor(c);
  } else if (key == "contentMode") {
    ContentMode m;
    if (!parseContentMode(value, &m)) return false;
    setContentMode(m);
  } else if (key == "opaque") {
    if (!parseBool(value, &b)) return false;
    opaque_ = b;
  } else {
    return false;
  }
  return true;
}

std::string View::describe() const {
  std::string s = className();
  s += " " + frame().toString();
  // Default-like values such as tag 0 or full alpha are left out, which keeps the tree listing
  // short.
  if (tag_) s += " tag=" + std::to_string(tag_);
  if (hidden_) s += " hidden";
  // to_string writes six decimals, and four characters keep two of them: 0.5 shows as 0.50.
  if (alpha_ < 1) s += " alpha=" + std::to_string(alpha_).substr(0, 4);
  if (!userInteractionEnabled_) s += " no-touch";
  return s;
}

void View::describeInto(std::string& out, int depth) const {
  // Two spaces per level, so a grandchild of the starting view is indented by four. Subviews are
  // listed from back to front.
  out += std::string(size_t(depth) * 2, ' ') + describe() + "\n";
  for (auto& s : subviews_) s->describeInto(out, depth + 1);
}

std::string View::describeTree() const {
  std::string out;
  describeInto(out, 0);
  return out;
}

// Places content of size c in the bounds b. Apart from the scaling modes the content keeps its
// size, so it may reach beyond b, even to negative coordinates.
Rect contentRect(ContentMode mode, Size c, const Rect& b) {
  double w = c.width, h = c.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // Empty content has no aspect ratio, and the divisions below would be by zero.
      if (w <= 0 || h <= 0) return b;
      // The smaller ratio fits the content inside, the larger one covers the bounds. For 200 by
      // 100 content in 100 by 100 bounds at the origin, fit uses 0.5 and gives 100 by 50 at y 25;
      // fill uses 1 and gives 200 by 100 at x -50.
      double s = mode == ContentMode::ScaleAspectFit ? std::min(b.width() / w, b.height() / h)
                                                     : std::max(b.width() / w, b.height() / h);
      return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    case ContentMode::Center: return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top: return {b.midX() - w / 2, b.minY(), w, h};
    case ContentMode::Bottom: return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left: return {b.minX(), b.midY() - h / 2, w, h};
    case ContentMode::Right: return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft: return {b.minX(), b.minY(), w, h};
    case ContentMode::TopRight: return {b.maxX() - w, b.minY(), w, h};
    case ContentMode::BottomLeft: return {b.minX(), b.maxY() - h, w, h};
    case ContentMode::BottomRight: return {b.maxX() - w, b.maxY() - h, w, h};
  }
  // Reached only with a value outside the listed modes; it then acts like ScaleToFill.
  return b;
}

}  // namespace phone
