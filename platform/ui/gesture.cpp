/*
 * Turns the touches of one finger into gesture states and sends the actions as the states change.
 * Each touch handler first records the touch's position, then decides whether the gesture goes on,
 * is recognised or fails. State changes that can send actions go through setState(), where the
 * delegate may refuse a gesture. A long press also depends on a main run loop timer, which has to
 * be cancelled whenever the touch ends or the recogniser is reset. After a gesture has ended or
 * failed, reset() must run before the next one can be recognised.
 */
#include "platform/ui/gesture.h"

#include <cmath>

#include "platform/foundation/run_loop.h"

namespace phone {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(std::function<void(GestureRecognizer&)> fn) {
  actions_.add(ControlEvents::ValueChanged, [fn = std::move(fn)](Trackable* s, const Event*) {
    // The sender arrives as a Trackable, a virtual base, from which only dynamic_cast can get back
    // to the recogniser.
    if (auto* g = dynamic_cast<GestureRecognizer*>(s)) fn(*g);
  });
}

void GestureRecognizer::setEnabled(bool e) {
  enabled_ = e;
  // reset() is virtual, so disabling a long press also stops its pending timer. No action is sent
  // for a gesture cut off this way.
  if (!e) reset();
}

Point GestureRecognizer::locationInView(const View* v) const {
  // Touches are stored in window coordinates, which is also the answer when there is no view.
  return v ? v->convertPointFrom(location_, nullptr) : location_;
}

bool GestureRecognizer::shouldReceive(const Touch& t) {
  if (auto* d = delegate_.get()) return d->gestureRecognizerShouldReceiveTouch(*this, t);
  return true;
}

void GestureRecognizer::setState(GestureState s) {
  // The delegate is asked once per gesture: at Began, or at Ended for gestures such as taps that
  // skip Began. An Ended that follows Began is not asked about again.
  if ((s == GestureState::Began || (s == GestureState::Ended && state_ == GestureState::Possible))) {
    if (auto* d = delegate_.get(); d && !d->gestureRecognizerShouldBegin(*this)) {
      state_ = GestureState::Failed;
      return;
    }
  }
  // Stored before the send, so that actions read the new state. Possible and Failed are silent.
  state_ = s;
  if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
      s == GestureState::Cancelled)
    actions_.send(ControlEvents::ValueChanged, this, nullptr, nullptr);
}

void GestureRecognizer::touchCancelled(const Touch& t) {
  track(t);
  // Only a gesture that has already reported Began tells its targets of the cancellation; the
  // others fail without an action.
  if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
  else state_ = GestureState::Failed;
}

void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  touching_ = false;
}

// ----- tap -----

void TapGestureRecognizer::touchBegan(const Touch& t) {
  track(t);
  start_ = t.locationInWindow;
}
void TapGestureRecognizer::touchMoved(const Touch& t) {
  track(t);
  // A finger may wander up to 10 points from its start: a move of (6, 8) is exactly 10 and still a
  // tap.
  if (std::hypot(t.locationInWindow.x - start_.x, t.locationInWindow.y - start_.y) > 10 &&
      state() == GestureState::Possible)
    setState(GestureState::Failed);
}
void TapGestureRecognizer::touchEnded(const Touch& t) {
  track(t);
  if (state() != GestureState::Possible) return;
  // Too few taps leave the state at Possible, not Failed.
  if (t.tapCount < numberOfTapsRequired()) return;
  setState(GestureState::Ended);
}

// ----- long press -----

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
  // Zero means that no timer is pending.
  if (timer_) RunLoop::main().cancel(timer_);
  timer_ = 0;
}

void LongPressGestureRecognizer::touchBegan(const Touch& t) {
  track(t);
  start_ = t.locationInWindow;
  cancelTimer();
  // The timer may outlive the recogniser, so it holds only a weak reference.
  WeakRef<LongPressGestureRecognizer> self(this);
  timer_ = RunLoop::main().performAfter(minimumPressDuration(), [self] {
    auto* g = self.get();
    if (!g) return;
    // This timer has fired; clearing its id keeps cancelTimer() from cancelling it later.
    g->timer_ = 0;
    if (g->state() == GestureState::Possible) g->setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchMoved(const Touch& t) {
  track(t);
  if (state() == GestureState::Possible) {
    if (std::hypot(t.locationInWindow.x - start_.x, t.locationInWindow.y - start_.y) > allowableMovement()) {
      cancelTimer();
      setState(GestureState::Failed);
    }
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    // Once the press has begun, the movement limit no longer applies.
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchEnded(const Touch& t) {
  track(t);
  cancelTimer();
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
  else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchCancelled(const Touch& t) {
  cancelTimer();
  GestureRecognizer::touchCancelled(t);
}

void LongPressGestureRecognizer::reset() {
  cancelTimer();
  GestureRecognizer::reset();
}

// ----- swipe -----

void SwipeGestureRecognizer::touchBegan(const Touch& t) {
  track(t);
  start_ = t.locationInWindow;
  startTime_ = t.timestamp;
}

// Takes the axis with the larger movement as the direction. That movement must reach 50 points and
// the sideways drift may be at most half of it: (60, -20) is a swipe to the right, (60, 40) is
// none, as 40 > 30. The direction must also be among the accepted bits.
bool SwipeGestureRecognizer::check(const Touch& t) {
  double dx = t.locationInWindow.x - start_.x, dy = t.locationInWindow.y - start_.y;
  const double minimum = 50;
  SwipeDirection d;
  double along, across;
  if (std::fabs(dx) >= std::fabs(dy)) {
    d = dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    along = std::fabs(dx);
    across = std::fabs(dy);
  } else {
    d = dy > 0 ? SwipeDirection::Down : SwipeDirection::Up;
    along = std::fabs(dy);
    across = std::fabs(dx);
  }
  if (along < minimum || across > along * 0.5) return false;
  if (!(direction() & uint32_t(d))) return false;
  // Set before the caller moves to Ended, so that actions can read recognizedDirection().
  last_ = d;
  return true;
}

void SwipeGestureRecognizer::touchMoved(const Touch& t) {
  track(t);
  // Recognised as soon as the finger has gone far enough, without waiting for it to lift.
  if (state() == GestureState::Possible && check(t)) setState(GestureState::Ended);
}

void SwipeGestureRecognizer::touchEnded(const Touch& t) {
  track(t);
  if (state() == GestureState::Possible) {
    if (check(t)) setState(GestureState::Ended);
    else setState(GestureState::Failed);
  }
}

}  // namespace phone
