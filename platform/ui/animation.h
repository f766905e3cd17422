// View animations: frame, centre, bounds, alpha and transform changes made
// inside an animation block take their end values at once (the model); what is
// shown moves from the old values to the new over the duration (the
// presentation, which the presenter draws). The completion is always called:
// at once when animations are instant (the default, and what tests use), or
// after delay + duration of run-loop time when they are timed (the window),
// unless the owner named with the animation has gone by then: a completion
// never runs for a screen or view that was destroyed while it animated.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/geometry.h"

namespace phone {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  std::string name;  // as the platform's named animations ("start")
  bool allowUserInteraction = false;
};

class Animator {
 public:
  static void setTimed(bool timed);
  static bool timed();

  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {}, AnimationOptions options = {});
  // The same, with the completion belonging to `owner` (typically `this` of a
  // view or controller, or a shared_ptr): it is dropped when the owner has
  // gone before the animation ends.
  static void animate(CallOwner owner, double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {}, AnimationOptions options = {});
  // Runs a completion the way an animation of `duration` would: at once when
  // instant, after the duration when timed; never once its owner has gone.
  // Transitions use it.
  static void afterAnimation(double duration, std::function<void()> fn, CallOwner owner = {});
  static void performWithoutAnimation(const std::function<void()>& changes);

  // Every animation block run, newest last (tests read names and durations).
  struct Record {
    std::string name;
    double duration = 0;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::vector<const View*> views;  // views changed in the block (do not dereference)
  };
  static const std::vector<Record>& history();
  static void clearHistory();
  // Animations whose completion has not run yet.
  static int inFlight();

  // ----- used by View -----
  static bool recording();
  static void willChange(View* view);
  static bool presentation(const View* view, Rect* frame, double* alpha, Transform* transform);
  static void forget(const View* view);
  static double curveValue(AnimationCurve curve, double t);
};

}  // namespace phone
