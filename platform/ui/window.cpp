/*
 * Hosts a tree of views with one root view controller and a set of overlays, and turns raw touch,
 * wheel and zoom input into calls on views, gesture recognisers and scroll views. One touch is
 * tracked at a time: its Began picks the hit view and collects the recognisers, the later phases
 * reuse that state, and Ended or Cancelled clears it. Recognisers see each phase before the view
 * does, and either they or a scroll view can take the touch away, after which the view is told it
 * was cancelled. Layout is settled before hit testing, so positions are current.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace phone {

Screen& Screen::main() {
  static Screen s;
  return s;
}

namespace {
// A plain pointer that keeps no window alive; the destructor clears it when the key window goes.
Window* gKey = nullptr;
}

Window::Window() : Window(Screen::main().bounds()) {}
Window::Window(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::black());
  Application::shared().addWindow(this);
}

Window::~Window() {
  if (gKey == this) gKey = nullptr;
  Application::shared().removeWindow(this);
}

Window* Window::keyWindow() { return gKey; }
void Window::makeKeyWindow() { gKey = this; }

// Only the first call runs the appearance callbacks; later ones just make the window key. Layout
// sits between begin and end, so the root view has its frames when the transition ends.
void Window::makeKeyAndVisible() {
  makeKeyWindow();
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    layoutTree();
    root_->endAppearanceTransition();
  }
}

// Swaps the root; the same controller is a no-op and null leaves the window without one. The local
// reference keeps the old controller alive until its transition has ended, after the new tree is
// laid out.
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (vc == root_) return;
  auto old = root_;
  if (old && visible_) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view_->removeFromSuperview();
  root_ = vc;
  if (vc) {
    View* v = vc->view();
    v->setFrame(bounds());
    // Index 0 puts the root view beneath overlays already in the window.
    insertSubview(vc->viewPtr(), 0);
    if (visible_) vc->beginAppearanceTransition(true, false);
  }
  layoutTree();
  if (old && visible_) old->endAppearanceTransition();
  if (vc && visible_) vc->endAppearanceTransition();
}

ViewController* Window::topPresentedController() const {
  ViewController* c = root_.get();
  while (c && c->presentedViewController()) c = c->presentedViewController();
  return c;
}

// The superview test is needed because a view that left the window stays listed until the next
// addOverlay() prunes it.
bool Window::isOverlay(const View* v) const {
  if (!v || v->superview() != this) return false;
  for (auto& o : overlays_)
    if (o.lock().get() == v) return true;
  return false;
}

void Window::addOverlay(std::shared_ptr<View> view) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(),
                                 [&](auto& w) { auto p = w.lock(); return !p || p->superview() != this; }),
                  overlays_.end());
  overlays_.push_back(view);
  addSubview(std::move(view));
}

void Window::insertContentView(std::shared_ptr<View> view) {
  // Below the first overlay still in the window.
  const View* firstOverlay = nullptr;
  for (auto& s : subviews())
    for (auto& o : overlays_)
      if (auto ov = o.lock(); ov && ov.get() == s.get() && !firstOverlay) firstOverlay = s.get();
  if (firstOverlay) insertSubviewBelow(std::move(view), firstOverlay);
  else addSubview(std::move(view));
}

Responder* Window::nextResponder() const {
  if (viewController()) return viewController();
  return &Application::shared();
}

View* Window::firstResponder() const { return dynamic_cast<View*>(firstResponder_.get()); }

void Window::setFirstResponder(Responder* r) { firstResponder_ = r ? WeakRef<Responder>(r) : WeakRef<Responder>(); }

// Stops as soon as no view is marked. The cap ends the loop for views that mark themselves on
// every layout; what is still marked waits for a later call.
void Window::layoutTree() {
  // Layout may mark views again (a table that grows); a few passes settle it.
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false;
    std::function<void(View*)> check = [&](View* v) {
      if (v->needsLayout()) any = true;
      for (auto& s : v->subviews()) if (!any) check(s.get());
    };
    check(this);
    if (!any) return;
    layoutIfNeeded();
  }
}

// ----- touches -----

namespace {
std::vector<Touch> one(const Touch& t) { return {t}; }
}  // namespace

// Tells the hit view once per touch that it lost it. The flag is set before the callback, so a
// nested call does nothing, and touchView_ stays set because recognisers and scrolling still
// follow the finger.
void Window::cancelTouchInView() {
  if (touchCancelled_ || !touchView_) return;
  touchCancelled_ = true;
  Touch t;
  t.phase = TouchPhase::Cancelled;
  t.locationInWindow = touchLast_;
  t.previousLocationInWindow = touchLast_;
  t.startLocationInWindow = touchStart_;
  t.view = touchView_.get();
  t.window = this;
  t.timestamp = RunLoop::main().now();
  Event e{EventType::Touches, t.timestamp, one(t)};
  touchView_->touchesCancelled(e.touches, e);
}

View* Window::sendTouch(TouchPhase phase, Point location) {
  auto keepSelf = self();
  // Only a new touch is refused; one already under way still gets its end, so its state is
  // cleared.
  if (Application::shared().isIgnoringInteractionEvents() && phase == TouchPhase::Began) return nullptr;
  double now = RunLoop::main().now();
  Touch t;
  t.phase = phase;
  t.locationInWindow = location;
  t.previousLocationInWindow = touchLast_;
  t.window = this;
  t.timestamp = now;

  if (phase == TouchPhase::Began) {
    // A Began that arrives during another touch first cancels that one.
    if (touchView_) sendTouch(TouchPhase::Cancelled, touchLast_);
    layoutTree();
    View* hit = hitTest(location, nullptr);
    if (!hit) return nullptr;
    touchView_ = hit->self();
    if (!touchView_) return nullptr;
    touchCancelled_ = false;
    touchStart_ = touchLast_ = location;
    t.previousLocationInWindow = location;
    touchStartTime_ = now;
    bool near = std::hypot(location.x - lastTapPoint_.x, location.y - lastTapPoint_.y) < 30;
    // Counts quick taps from the previous release to this press. A release at 10.0 s and a press
    // at 10.2 s, 14 points away, gives 2; a press at 10.4 s starts again at 1.
    tapCount_ = (now - lastTapTime_ < 0.35 && near) ? tapCount_ + 1 : 1;
    t.tapCount = tapCount_;
    // The recognisers of the hit view and its ancestors. A tap recogniser
    // above a control steps aside for the control.
    touchGestures_.clear();
    bool inControl = false;
    for (View* v = hit; v; v = v->superview()) {
      for (auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        if (g->isTap() && inControl) continue;
        touchGestures_.push_back(g);
      }
      // Set after the control's own recognisers were collected, so those stay and only tap
      // recognisers further up are dropped. A disabled control blocks none.
      if (dynamic_cast<Control*>(v) && static_cast<Control*>(v)->isEnabled()) inControl = true;
    }
    dragScroll_.reset();
  }
  if (!touchView_) return nullptr;
  auto view = touchView_;
  t.view = view.get();
  t.startLocationInWindow = touchStart_;
  t.tapCount = tapCount_;
  Event e{EventType::Touches, now, one(t)};

  // Recognisers first.
  for (auto& g : std::vector<std::shared_ptr<GestureRecognizer>>(touchGestures_)) {
    if (phase == TouchPhase::Began) {
      g->reset();
      if (!g->shouldReceive(t)) continue;
      g->touchBegan(t);
    } else if (phase == TouchPhase::Moved) g->touchMoved(t);
    else if (phase == TouchPhase::Ended) g->touchEnded(t);
    else if (phase == TouchPhase::Cancelled) g->touchCancelled(t);
    // Recognition on Ended cancels the view here, so it gets touchesCancelled instead of
    // touchesEnded.
    if (g->hasRecognized() && g->cancelsTouchesInView()) cancelTouchInView();
  }

  switch (phase) {
    case TouchPhase::Began:
      if (!touchCancelled_) view->touchesBegan(e.touches, e);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
      double dx = location.x - touchLast_.x, dy = location.y - touchLast_.y;
      if (!dragScroll_ && !touchCancelled_) {
        double tx = location.x - touchStart_.x, ty = location.y - touchStart_.y;
        // Up to 10 points of travel still counts as a tap.
        if (std::hypot(tx, ty) > 10) {
          for (View* v = view.get(); v; v = v->superview()) {
            auto* sv = dynamic_cast<ScrollView*>(v);
            if (sv && sv->canScroll(tx, ty)) {
              // Controls keep a drag that starts on them only when the scroll
              // view may not take it.
              if (!sv->canCancelContentTouches() && view.get() != sv) break;
              dragScroll_ = std::static_pointer_cast<ScrollView>(sv->self());
              if (view.get() != sv) cancelTouchInView();
              dragScroll_->beginDrag();
              // The first step covers the whole travel since the press, so the content catches up
              // with the finger. Moves of 6 and 6 points start the drag on the second, with 12.
              dx = tx;
              dy = ty;
              break;
            }
          }
        }
      }
      if (dragScroll_) dragScroll_->moveDrag(dx, dy);
      else if (!touchCancelled_) view->touchesMoved(e.touches, e);
      break;
    }
    case TouchPhase::Ended:
      if (dragScroll_) {
        auto sv = dragScroll_;
        // Emptied before endDrag(), so a touch sent from inside it cannot end the same drag twice.
        dragScroll_.reset();
        sv->endDrag();
        if (sv.get() == view.get()) touchCancelled_ = true;
        else cancelTouchInView();
      } else if (!touchCancelled_) {
        view->touchesEnded(e.touches, e);
      }
      lastTapTime_ = now;
      lastTapPoint_ = location;
      break;
    case TouchPhase::Cancelled:
      if (dragScroll_) {
        dragScroll_->endDrag();
        dragScroll_.reset();
      }
      cancelTouchInView();
      break;
  }
  // Updated last, because the drag step and the previous location are measured from the old value.
  touchLast_ = location;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    touchView_.reset();
    touchGestures_.clear();
    layoutTree();
  }
  return view.get();
}

// Scrolls the nearest scroll view that can still move in the wheel's direction; one at its edge
// passes it outward. At offset 90 of 100, a dy of -30 stops at 100.
ScrollView* Window::scrollWheel(Point location, double dx, double dy) {
  layoutTree();
  View* hit = hitTest(location, nullptr);
  for (View* v = hit; v; v = v->superview()) {
    auto* sv = dynamic_cast<ScrollView*>(v);
    if (!sv || !sv->isScrollEnabled()) continue;
    Point max = sv->maximumContentOffset(), min = sv->minimumContentOffset(), at = sv->contentOffset();
    bool canX = (dx < 0 && at.x < max.x) || (dx > 0 && at.x > min.x);
    bool canY = (dy < 0 && at.y < max.y) || (dy > 0 && at.y > min.y);
    if (!canX && !canY) continue;
    auto keep = sv->self();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    Point to{std::clamp(at.x - dx, min.x, std::max(min.x, max.x)), std::clamp(at.y - dy, min.y, std::max(min.y, max.y))};
    sv->setContentOffset(to, false);
    return sv;
  }
  return nullptr;
}

ScrollView* Window::zoomWheel(Point location, double notches) {
  if (notches == 0) return nullptr;
  layoutTree();
  View* hit = hitTest(location, nullptr);
  for (View* v = hit; v; v = v->superview()) {
    auto* sv = dynamic_cast<ScrollView*>(v);
    if (!sv || !sv->canZoom()) continue;
    auto keep = sv->self();
    // Each notch multiplies by 1.25: two give 1.5625, minus one gives 0.8.
    sv->zoomBy(std::pow(1.25, notches), sv->convertPointFrom(location, nullptr));
    return sv;
  }
  return nullptr;
}

View* Window::tapAt(Point location) {
  View* v = sendTouch(TouchPhase::Began, location);
  if (!v) return nullptr;
  // Holds the view through Ended, whose handlers may remove it from the tree.
  auto keep = v->self();
  sendTouch(TouchPhase::Ended, location);
  return v;
}

}  // namespace phone
