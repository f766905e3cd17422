// Gesture recognisers: tap, long press (0.5 s by default, reporting Began
// when the time has passed, Changed while the finger moves, Ended when it
// lifts) and swipe. A recogniser sees the touches of its view and of its
// view's subviews; when it recognises and cancelsTouchesInView is set (the
// default), the touched view's touch is cancelled. A tap recogniser of a
// superview does not take a tap from a control (the control's own action
// wins), as on the platform.
#pragma once

#include <vector>

#include "platform/ui/control.h"

namespace phone {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer;
class GestureRecognizerDelegate : public virtual Trackable {
 public:
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& g, const Touch& touch) { return true; }
};

class GestureRecognizer : public virtual Trackable {
 public:
  GestureRecognizer() = default;
  ~GestureRecognizer() override;
  virtual const char* className() const { return "GestureRecognizer"; }

  template <class T, class M>
  void addTarget(T* target, M member) {
    actions_.add(ControlEvents::ValueChanged, bindAction(target, member), target);
  }
  void addAction(Action a) { actions_.add(ControlEvents::ValueChanged, std::move(a)); }
  void addAction(std::function<void(GestureRecognizer&)> fn);
  void removeTarget(const void* target) { actions_.removeTarget(target, ControlEvents::AllEvents); }

  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
  void setDelegate(WeakRef<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  int numberOfTouches() const { return touching_ ? 1 : 0; }
  // Where the touch is (or was last), in the coordinates of `v`.
  Point locationInView(const View* v) const;

  // ----- driven by the window -----
  virtual void touchBegan(const Touch& t) {}
  virtual void touchMoved(const Touch& t) {}
  virtual void touchEnded(const Touch& t) {}
  virtual void touchCancelled(const Touch& t);
  // Back to Possible for the next touch.
  virtual void reset();
  bool shouldReceive(const Touch& t);
  // Recognised in a way that takes the touch from the view.
  bool hasRecognized() const {
    return state_ == GestureState::Began || state_ == GestureState::Changed || state_ == GestureState::Ended;
  }
  // A tap recogniser (steps aside for controls).
  virtual bool isTap() const { return false; }
  void attach(View* v) { view_ = v; }

 protected:
  // Moves to a state; Began, Changed and Ended send the actions. The first
  // recognition asks the delegate whether it should begin.
  void setState(GestureState s);
  void track(const Touch& t) {
    touching_ = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
    location_ = t.locationInWindow;
  }
  Point start_;

 private:
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true, cancelsTouches_ = true, touching_ = false;
  Point location_;
  ActionList actions_;
  WeakRef<GestureRecognizerDelegate> delegate_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  void touchBegan(const Touch& t) override;
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;
  bool isTap() const override { return true; }

 private:
  int taps_ = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  ~LongPressGestureRecognizer() override;
  const char* className() const override { return "LongPressGestureRecognizer"; }
  double minimumPressDuration() const { return minimum_; }
  void setMinimumPressDuration(double d) { minimum_ = d; }
  double allowableMovement() const { return movement_; }
  void setAllowableMovement(double m) { movement_ = m; }
  void touchBegan(const Touch& t) override;
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;
  void touchCancelled(const Touch& t) override;
  void reset() override;

 private:
  void cancelTimer();
  double minimum_ = 0.5, movement_ = 10;
  uint64_t timer_ = 0;
};

enum class SwipeDirection : uint32_t { Right = 1, Left = 2, Up = 4, Down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "SwipeGestureRecognizer"; }
  // A set of SwipeDirection bits; Right by default.
  uint32_t direction() const { return direction_; }
  void setDirection(uint32_t d) { direction_ = d; }
  void setDirection(SwipeDirection d) { direction_ = uint32_t(d); }
  // The direction of the last recognised swipe.
  SwipeDirection recognizedDirection() const { return last_; }
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;
  void touchBegan(const Touch& t) override;

 private:
  bool check(const Touch& t);
  uint32_t direction_ = uint32_t(SwipeDirection::Right);
  SwipeDirection last_ = SwipeDirection::Right;
  double startTime_ = 0;
};

}  // namespace phone
