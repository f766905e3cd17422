// The main run loop of the stand-in: posted calls, delayed calls that can be
// cancelled per target and that die with their owner, one-shot and repeating
// timers, and I/O sources (the HTTP transfers) polled between them. Everything
// runs on the thread that drives the loop. Tests drive it with runUntil() and
// may switch to a virtual clock, so that a 60-second timer costs no real time.
#pragma once

#include <poll.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace phone {

using Seconds = double;

class RunLoop;

// Who a delayed call or a timer belongs to: a target address, which
// cancelPerforms() names, and a life token, a weak reference to something the
// owner holds for as long as it lives. A call whose owner has gone is dropped,
// never run (as a context object does for a single-shot timer in Qt).
//
// Any object with a lifeToken() (every view, controller, delegate and bar
// item) lends its life when it is named as the target, so
//   loop.performAfter(1.5, [this] { removeActivityView(); }, this);
// never reaches a screen that has been destroyed meanwhile. An object held by
// shared_ptr lends its life through that pointer.
class CallOwner {
 public:
  CallOwner() = default;
  CallOwner(std::nullptr_t) {}
  template <class T>
  CallOwner(const T* target) : target_(target) {
    if constexpr (requires(const T* p) {
                    { p->lifeToken() } -> std::convertible_to<std::weak_ptr<void>>;
                  }) {
      if (target) {
        life_ = target->lifeToken();
        tracked_ = true;
      }
    }
  }
  template <class T>
  CallOwner(const std::shared_ptr<T>& owner) : target_(owner.get()) {
    if (owner) {
      life_ = std::const_pointer_cast<std::remove_const_t<T>>(owner);
      tracked_ = true;
    }
  }
  template <class T>
  CallOwner(const std::weak_ptr<T>& owner) : CallOwner(owner.lock()) {}
  // A target with a life token of its own choosing.
  CallOwner(const void* target, std::weak_ptr<void> life) : target_(target), life_(std::move(life)), tracked_(true) {}

  const void* target() const { return target_; }
  // True once the owner that lent its life has gone.
  bool gone() const { return tracked_ && life_.expired(); }

 private:
  const void* target_ = nullptr;
  std::weak_ptr<void> life_;
  bool tracked_ = false;
};

// A run-loop timer. Held by shared_ptr; the loop keeps it alive while valid.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;

  Seconds interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  bool isValid() const { return valid_; }
  // Runs the callback now; a one-shot timer is then invalidated, a repeating
  // one keeps its schedule. A timer whose owner has gone is invalidated
  // instead.
  void fire();
  // Stops the timer; its callback is never called again.
  void invalidate();

 private:
  friend class RunLoop;
  Timer(RunLoop* loop, Seconds interval, bool repeats, Callback cb, CallOwner owner)
      : loop_(loop), interval_(interval), repeats_(repeats), cb_(std::move(cb)), owner_(std::move(owner)) {}
  RunLoop* loop_;
  Seconds interval_;
  bool repeats_;
  Callback cb_;
  CallOwner owner_;
  bool valid_ = true;
  uint64_t entry_ = 0;
};

class RunLoop {
 public:
  // An I/O source polled by the loop (for example the curl multi handle).
  class Source {
   public:
    virtual ~Source() = default;
    // Adds the descriptors to wait for and lowers `timeout` (seconds of real
    // time) to the source's own next deadline.
    virtual void prepare(std::vector<pollfd>& fds, Seconds& timeout) = 0;
    // Called after every poll with the descriptors this source added.
    virtual void dispatch(const std::vector<pollfd>& fds) = 0;
    // True while the source has work in flight; the virtual clock does not
    // jump ahead while any source is active.
    virtual bool active() const = 0;
    // The loop is being destroyed: the source must not use it again.
    virtual void loopWillBeDestroyed() {}
  };

  // The loop of the main thread.
  static RunLoop& main();

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Runs fn on the next turn of the loop, after calls posted before it.
  void post(std::function<void()> fn);

  // Runs fn after `delay` seconds, unless its owner has gone by then. The
  // owner's target groups calls for cancelPerforms().
  uint64_t performAfter(Seconds delay, std::function<void()> fn, CallOwner owner = {});
  // Cancels every pending delayed call of the target.
  void cancelPerforms(const void* target);
  // Cancels one delayed call; false when it already ran or was unknown.
  bool cancel(uint64_t id);

  // A timer that first fires after `interval` seconds; it stops for good when
  // its owner has gone.
  std::shared_ptr<Timer> scheduleTimer(Seconds interval, bool repeats, Timer::Callback cb, CallOwner owner = {});

  // Runs until done() answers true or `timeout` seconds of loop time passed;
  // answers done()'s last value.
  bool runUntil(const std::function<bool()>& done, Seconds timeout);
  // Runs for `seconds` of loop time.
  void runFor(Seconds seconds);
  // Runs every call that is due now, without waiting; answers how many ran.
  int drain();
  // Runs until stop().
  void run();
  void stop();

  void addSource(Source* source);
  void removeSource(Source* source);

  // Loop time in seconds: monotonic real time, or the virtual clock.
  Seconds now() const;
  // With the virtual clock on, an idle loop jumps straight to its next due
  // call instead of sleeping.
  void setVirtualClock(bool on);
  bool virtualClock() const { return virtual_; }
  // Moves the virtual clock on by `seconds`, running what falls due.
  void advance(Seconds seconds);

  // Drops every pending call and timer (between tests).
  void reset();

  // Posted calls, and delayed calls and timers whose owners live.
  size_t pendingCount() const;

 private:
  friend class Timer;
  struct Entry {
    uint64_t id;
    Seconds due;
    std::function<void()> fn;
    CallOwner owner;
    std::shared_ptr<Timer> timer;  // set for timers
    bool gone() const;
  };
  bool turn(Seconds maxWait);
  void runDue();
  void dropGone();
  void unlink(uint64_t id, Seconds due);
  void unscheduleTimer(Timer* timer);
  void rescheduleTimer(const std::shared_ptr<Timer>& timer, Seconds due);
  uint64_t insert(Seconds due, std::function<void()> fn, CallOwner owner, std::shared_ptr<Timer> timer);

  std::vector<std::function<void()>> posted_;
  std::multimap<Seconds, uint64_t> order_;
  std::map<uint64_t, Entry> scheduled_;
  std::vector<Source*> sources_;
  uint64_t nextId_ = 1;
  bool virtual_ = false;
  Seconds virtualNow_ = 0;
  bool stopped_ = false;
};

}  // namespace phone
