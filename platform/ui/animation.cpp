/*
 * Records which views change inside an animation block and works out what they show until the
 * animation ends. The views hold their end values from the start; a flight keeps both ends and is
 * evaluated against the main run loop's clock when presentation() is asked. In instant mode no
 * flights are made and completions run before the call returns. All of it shares one State,
 * without locking.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/foundation/run_loop.h"
#include "platform/ui/view.h"

namespace phone {

namespace {
// One view's running animation. The start time already includes the delay, so duration covers the
// movement alone.
struct Flight {
  uint64_t id;
  Rect fromFrame, toFrame;
  double fromAlpha, toAlpha;
  Transform fromTransform, toTransform;
  double start, duration;
  AnimationCurve curve;
};
// depth and disabled are counters, so blocks can nest. Flights are keyed by address, so a
// destroyed view has to be forgotten, or a new view at the same address would inherit its flight.
struct State {
  bool timed = false;
  int depth = 0;
  int disabled = 0;
  uint64_t nextId = 1;
  // The block being recorded.
  std::vector<std::pair<View*, std::tuple<Rect, double, Transform>>> before;
  std::vector<Animator::Record> history;
  std::map<const View*, Flight> flights;
  int inFlight = 0;
};
State& st() {
  static State s;
  return s;
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

void Animator::setTimed(bool timed) { st().timed = timed; }
bool Animator::timed() { return st().timed; }
bool Animator::recording() { return st().depth > 0 && st().disabled == 0; }
const std::vector<Animator::Record>& Animator::history() { return st().history; }
void Animator::clearHistory() { st().history.clear(); }
int Animator::inFlight() { return st().inFlight; }

double Animator::curveValue(AnimationCurve c, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (c) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

// Must run before the new value is written. Only a view's first change in a block is kept, so
// later ones do not move the starting point.
void Animator::willChange(View* v) {
  auto& b = st().before;
  for (auto& e : b)
    if (e.first == v) return;
  Rect f;
  double a = v->alpha();
  Transform t = v->transform();
  f = v->frame();
  // An animation already running goes on from where it shows now.
  presentation(v, &f, &a, &t);
  b.push_back({v, {f, a, t}});
}

void Animator::forget(const View* v) { st().flights.erase(v); }

// Returns false and leaves the outputs untouched when nothing is running, which willChange()
// relies on to keep the model values.
bool Animator::presentation(const View* v, Rect* frame, double* alpha, Transform* transform) {
  auto& fl = st().flights;
  auto it = fl.find(v);
  if (it == fl.end()) return false;
  const Flight& f = it->second;
  double now = RunLoop::main().now();
  double t = f.duration <= 0 ? 1 : (now - f.start) / f.duration;
  // During the delay the time is negative, so the view stays at its old values.
  if (t < 0) t = 0;
  if (t >= 1) return false;
  double k = curveValue(f.curve, t);
  *frame = {lerp(f.fromFrame.x(), f.toFrame.x(), k), lerp(f.fromFrame.y(), f.toFrame.y(), k),
            lerp(f.fromFrame.width(), f.toFrame.width(), k), lerp(f.fromFrame.height(), f.toFrame.height(), k)};
  *alpha = lerp(f.fromAlpha, f.toAlpha, k);
  // Blending the angle rather than the matrix terms keeps a turning view from shrinking halfway.
  double a0 = f.fromTransform.rotationAngle(), a1 = f.toTransform.rotationAngle();
  *transform = Transform::rotation(lerp(a0, a1, k));
  return true;
}

void Animator::afterAnimation(double duration, std::function<void()> fn, CallOwner owner) {
  if (!st().timed) {
    if (fn && !owner.gone()) fn();
    return;
  }
  ++st().inFlight;
  // The loop is not told of the owner: the animation ends (and leaves the
  // count in flight) whether or not its completion still has someone to run for.
  RunLoop::main().performAfter(std::max(0.0, duration), [fn = std::move(fn), owner = std::move(owner)] {
    // Counted down first, so the completion does not find its own animation in flight.
    --st().inFlight;
    if (fn && !owner.gone()) fn();
  });
}

void Animator::animate(double duration, const std::function<void()>& changes,
                       std::function<void(bool)> completion, AnimationOptions options) {
  animate(CallOwner{}, duration, changes, std::move(completion), std::move(options));
}

// Only the outermost block makes flights. Views changed in a nested block move with the outer
// duration and curve, while the nested completion keeps its own timing.
void Animator::animate(CallOwner owner, double duration, const std::function<void()>& changes,
                       std::function<void(bool)> completion, AnimationOptions options) {
  State& s = st();
  bool outer = s.depth == 0;
  std::vector<std::pair<View*, std::tuple<Rect, double, Transform>>> saved;
  if (outer) s.before.clear();
  ++s.depth;
  if (changes) changes();
  --s.depth;
  Record rec{options.name, duration, options.delay, options.curve, {}};
  if (outer) {
    saved.swap(s.before);
    uint64_t id = s.nextId++;
    double start = RunLoop::main().now() + options.delay;
    for (auto& [v, vals] : saved) {
      rec.views.push_back(v);
      if (!s.timed) continue;
      auto& [f0, a0, t0] = vals;
      // Replaces a flight the view already had; its start values came from what was showing, so
      // there is no jump.
      s.flights[v] = Flight{id, f0, v->frame(), a0, v->alpha(), t0, v->transform(), start, duration, options.curve};
    }
  }
  s.history.push_back(rec);
  // At 1001 records the oldest 500 go, leaving 501.
  if (s.history.size() > 1000) s.history.erase(s.history.begin(), s.history.begin() + 500);
  afterAnimation(
      options.delay + duration,
      [completion = std::move(completion)] {
        if (completion) completion(true);
      },
      std::move(owner));
}

void Animator::performWithoutAnimation(const std::function<void()>& changes) {
  ++st().disabled;
  if (changes) changes();
  --st().disabled;
}

}  // namespace phone
