/*
 * Drives posted calls, delayed calls, timers and I/O sources from the one thread that turns the
 * loop. Posted calls wait in posted_; delayed calls and timers sit in scheduled_ by id, while
 * order_ sorts the same ids by deadline, so both must change together. turn() runs what is due,
 * polls the sources until the next deadline, dispatches them and runs what became due meanwhile.
 * Entries are taken out of the containers before user code or captured objects can run, because
 * either may call back into the loop.
 */
#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace phone {

namespace {
Seconds realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Timer::fire() {
  if (!valid_) return;
  if (owner_.gone()) {
    invalidate();
    return;
  }
  auto self = shared_from_this();  // the callback may drop the last outside reference
  // Copied because invalidate() empties cb_, and the callback may invalidate its own timer while
  // it is running.
  auto cb = cb_;
  if (!repeats_) invalidate();
  if (cb) cb(*self);
}

void Timer::invalidate() {
  if (!valid_) return;
  auto self = weak_from_this().lock();  // the loop's entry may hold the last reference
  valid_ = false;
  // loop_ is null once the loop has been destroyed, so a timer held elsewhere can still be
  // invalidated.
  if (loop_) loop_->unscheduleTimer(this);
  auto cb = std::move(cb_);  // its captures go after the timer's state is final
  cb_ = nullptr;
}

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

RunLoop::RunLoop() = default;

RunLoop::~RunLoop() {
  // Work on a copy with sources_ already empty: a source that removes itself in the callback then
  // leaves this iteration undisturbed.
  auto sources = sources_;
  sources_.clear();
  for (Source* s : sources) s->loopWillBeDestroyed();
  for (auto& [id, e] : scheduled_)
    if (e.timer) e.timer->loop_ = nullptr;
}

void RunLoop::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

bool RunLoop::Entry::gone() const { return timer ? timer->owner_.gone() : owner.gone(); }

// Ids start at 1, which leaves 0 free to mean "no entry" in a timer. Entries with the same
// deadline keep the order they were inserted in, since a multimap adds equal keys at the end of
// their range.
uint64_t RunLoop::insert(Seconds due, std::function<void()> fn, CallOwner owner, std::shared_ptr<Timer> timer) {
  uint64_t id = nextId_++;
  order_.emplace(due, id);
  scheduled_.emplace(id, Entry{id, due, std::move(fn), std::move(owner), std::move(timer)});
  return id;
}

uint64_t RunLoop::performAfter(Seconds delay, std::function<void()> fn, CallOwner owner) {
  return insert(now() + std::max(0.0, delay), std::move(fn), std::move(owner), nullptr);
}

// Several ids can share one deadline, so the range is searched for the id. The exact comparison of
// doubles works because the entry's due and the key in order_ are the same stored value.
void RunLoop::unlink(uint64_t id, Seconds due) {
  auto range = order_.equal_range(due);
  for (auto o = range.first; o != range.second; ++o)
    if (o->second == id) {
      order_.erase(o);
      break;
    }
}

void RunLoop::cancelPerforms(const void* target) {
  if (!target) return;
  // The calls' captures are released only after the bookkeeping is done: a
  // destructor they run may schedule or cancel again.
  std::vector<Entry> dropped;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    // Timers are left alone here; they end through invalidate() or with their owner.
    if (it->second.owner.target() == target && !it->second.timer) {
      unlink(it->first, it->second.due);
      dropped.push_back(std::move(it->second));
      it = scheduled_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RunLoop::cancel(uint64_t id) {
  auto it = scheduled_.find(id);
  if (it == scheduled_.end()) return false;
  unlink(id, it->second.due);
  if (it->second.timer) it->second.timer->entry_ = 0;
  // Moved out so that the captures are destroyed on return, after both containers have let go of
  // the id.
  Entry dropped = std::move(it->second);
  scheduled_.erase(it);
  return true;
}

void RunLoop::dropGone() {
  std::vector<Entry> dropped;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->second.gone()) {
      unlink(it->first, it->second.due);
      if (auto timer = it->second.timer) {
        timer->entry_ = 0;
        timer->valid_ = false;
      }
      dropped.push_back(std::move(it->second));
      it = scheduled_.erase(it);
    } else {
      ++it;
    }
  }
  // Callbacks are cleared after the walk, as destroying their captures may change scheduled_ and
  // would upset the iterator.
  for (auto& e : dropped)
    if (e.timer) e.timer->cb_ = nullptr;
}

size_t RunLoop::pendingCount() const {
  size_t n = posted_.size();
  for (const auto& [id, e] : scheduled_)
    if (!e.gone()) ++n;
  return n;
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(Seconds interval, bool repeats, Timer::Callback cb, CallOwner owner) {
  std::shared_ptr<Timer> timer(
      new Timer(this, std::max(0.0, interval), repeats, std::move(cb), std::move(owner)));
  rescheduleTimer(timer, now() + timer->interval_);
  return timer;
}

void RunLoop::rescheduleTimer(const std::shared_ptr<Timer>& timer, Seconds due) {
  // The entry carries no owner of its own: Entry::gone() asks the timer's owner instead.
  timer->entry_ = insert(due, nullptr, nullptr, timer);
}

void RunLoop::unscheduleTimer(Timer* timer) {
  if (timer->entry_) {
    uint64_t id = timer->entry_;
    timer->entry_ = 0;
    cancel(id);
  }
}

Seconds RunLoop::now() const { return virtual_ ? virtualNow_ : realNow(); }

void RunLoop::setVirtualClock(bool on) {
  if (on == virtual_) return;
  // Keep the pending deadlines relative to the clock that is now in force.
  Seconds from = now();
  virtual_ = on;
  Seconds to = now();
  if (from != to) {
    std::multimap<Seconds, uint64_t> moved;
    // Each deadline keeps its distance from now: due at 105 with the old clock at 100 and the new
    // one at 0 becomes 105 - 100 + 0 = 5.
    for (auto& [due, id] : order_) {
      auto& e = scheduled_.at(id);
      e.due = due - from + to;
      moved.emplace(e.due, id);
    }
    order_.swap(moved);
  }
}

void RunLoop::runDue() {
  // Posted calls first, in order; calls posted meanwhile wait for the next turn.
  if (!posted_.empty()) {
    std::vector<std::function<void()>> batch;
    batch.swap(posted_);
    for (auto& fn : batch)
      if (fn) fn();
  }
  // Calls and timers whose owners have gone leave before anything runs.
  dropGone();
  Seconds t = now();
  // Only what was due when the pass began runs in it.
  while (!order_.empty() && order_.begin()->first <= t) {
    uint64_t id = order_.begin()->second;
    // The id leaves order_ and scheduled_ before its call runs, so the callback may schedule or
    // cancel freely; cancelling itself finds nothing and answers false.
    order_.erase(order_.begin());
    auto it = scheduled_.find(id);
    if (it == scheduled_.end()) continue;
    Entry e = std::move(it->second);
    scheduled_.erase(it);
    if (e.gone()) {
      // The owner went during this pass.
      if (e.timer) {
        e.timer->entry_ = 0;
        e.timer->invalidate();
      }
      continue;
    }
    if (e.timer) {
      auto timer = e.timer;
      timer->entry_ = 0;
      if (!timer->valid_) continue;
      if (timer->repeats_) {
        // The next firing counts from the planned time, not from the late one, so delays do not
        // add up. With interval 1 and due 10, a pass at 10.2 plans 11; a pass at 13.5 skips the
        // missed firings and plans 14.5. The floor of a millisecond puts the next firing after t,
        // otherwise an interval of 0 would keep this loop going forever.
        Seconds next = e.due + std::max(timer->interval_, 1e-3);
        if (next <= t) next = t + std::max(timer->interval_, 1e-3);
        // Rescheduled before firing, so that a callback which invalidates the timer also removes
        // the new entry.
        rescheduleTimer(timer, next);
      }
      timer->fire();
    } else if (e.fn) {
      e.fn();
    }
  }
}

bool RunLoop::turn(Seconds maxWait) {
  runDue();
  if (stopped_) return true;
  Seconds wait = std::max(0.0, maxWait);
  if (!posted_.empty()) wait = 0;
  if (!order_.empty()) wait = std::min(wait, std::max(0.0, order_.begin()->first - now()));

  std::vector<pollfd> fds;
  std::vector<size_t> starts;
  bool anyActive = false;
  Seconds realWait = wait;
  for (Source* s : sources_) {
    // starts[i] is where the descriptors of source i begin in fds; the next start, or the end of
    // fds, closes its range.
    starts.push_back(fds.size());
    s->prepare(fds, realWait);
    anyActive = anyActive || s->active();
  }
  if (virtual_) {
    // Virtual time: never sleep for a timer; while transfers are in flight,
    // wait for them in short real slices.
    if (anyActive) {
      realWait = std::min(realWait, 0.005);
    } else {
      // The jump goes no further than wait: with the next call 60 s away and a wait of 0.05 the
      // clock moves by 0.05 per turn.
      if (wait > 0 && !order_.empty()) virtualNow_ = std::max(virtualNow_, std::min(order_.begin()->first, virtualNow_ + wait));
      else if (wait > 0) virtualNow_ += wait;
      realWait = 0;
    }
  }
  // Rounded up, so that a remainder of 0.0004 s sleeps 1 ms instead of spinning with a timeout of
  // 0.
  int ms = static_cast<int>(std::ceil(std::max(0.0, realWait) * 1000.0));
  if (!fds.empty() || ms > 0) ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), ms);
  if (virtual_ && anyActive && wait > 0) {
    // Keep virtual time moving with real time while waiting on transfers.
    virtualNow_ += std::min(wait, static_cast<double>(ms) / 1000.0);
  }
  // The copy keeps its indexes in step with starts while a dispatch adds or removes sources; a
  // source removed by an earlier dispatch is skipped.
  auto sources = sources_;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (std::find(sources_.begin(), sources_.end(), sources[i]) == sources_.end()) continue;
    size_t begin = starts[i];
    size_t end = i + 1 < starts.size() ? starts[i + 1] : fds.size();
    std::vector<pollfd> mine(fds.begin() + begin, fds.begin() + end);
    sources[i]->dispatch(mine);
  }
  runDue();
  return stopped_;
}

bool RunLoop::runUntil(const std::function<bool()>& done, Seconds timeout) {
  Seconds end = now() + timeout;
  stopped_ = false;
  while (true) {
    // Asked before the time is checked, so a condition that already holds succeeds even with a
    // timeout of 0.
    if (done && done()) return true;
    Seconds left = end - now();
    if (left <= 0) return done ? done() : false;
    turn(std::min(left, 0.05));
    if (stopped_) {
      stopped_ = false;
      return done ? done() : false;
    }
  }
}

void RunLoop::runFor(Seconds seconds) { runUntil(nullptr, seconds); }

int RunLoop::drain() {
  dropGone();
  int n = 0;
  Seconds t = now();
  while (!posted_.empty() || (!order_.empty() && order_.begin()->first <= t)) {
    n += static_cast<int>(posted_.size());
    runDue();
    if (n > 100000) break;  // a call that keeps posting itself
  }
  return n;
}

void RunLoop::run() {
  // A stop() made before run() is forgotten; one made during a turn ends the loop after that turn.
  stopped_ = false;
  while (!stopped_) turn(1.0);
  stopped_ = false;
}

void RunLoop::stop() { stopped_ = true; }

void RunLoop::addSource(Source* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void RunLoop::removeSource(Source* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void RunLoop::advance(Seconds seconds) {
  if (!virtual_) return;
  Seconds end = virtualNow_ + std::max(0.0, seconds);
  while (true) {
    runDue();
    if (order_.empty() || order_.begin()->first > end) break;
    // The clock stops at each deadline on the way, so a callback sees its own time in now().
    // Advancing by 10 from 0 with a timer repeating every 4 fires it at 4 and 8, then leaves the
    // clock at 10.
    virtualNow_ = std::max(virtualNow_, order_.begin()->first);
  }
  virtualNow_ = end;
  runDue();
}

// Sources, the clock mode and the virtual time stay as they are; timers still held outside become
// invalid.
void RunLoop::reset() {
  posted_.clear();
  for (auto& [id, e] : scheduled_)
    if (e.timer) {
      e.timer->entry_ = 0;
      e.timer->valid_ = false;
    }
  scheduled_.clear();
  order_.clear();
  stopped_ = false;
}

}  // namespace phone
