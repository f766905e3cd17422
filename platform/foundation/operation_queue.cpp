#include "platform/foundation/operation_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace phone {

// What the queue, its workers and its posters share. It is also the queue's
// source on the loop: an eventfd wakes the loop when a worker posted.
class OperationQueue::State : public RunLoop::Source, public std::enable_shared_from_this<State> {
 public:
  State(int maxConcurrent, RunLoop& loop) : max_(std::max(1, maxConcurrent)), loop_(&loop) {
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~State() override {
    if (wake_ >= 0) ::close(wake_);
  }

  void add(Work work) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(work));
    startWorkersLocked();
  }

  void post(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(std::move(fn));
    }
    signal();
  }

  size_t operationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size() + size_t(running_);
  }
  bool idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return idleLocked();
  }
  int max() const { return max_; }

  // The queue object went away: stay on the loop until the work in flight
  // is done and its posted calls have run, then leave it.
  void orphan() {
    if (!loop_) return;
    if (idle()) {
      loop_->removeSource(this);
      loop_ = nullptr;
      return;
    }
    keepAlive_ = shared_from_this();
  }

  // ----- RunLoop::Source -----
  void prepare(std::vector<pollfd>& fds, Seconds& timeout) override {
    if (wake_ >= 0) fds.push_back(pollfd{wake_, POLLIN, 0});
    // Without a wake-up descriptor the loop looks again soon.
    else if (active()) timeout = std::min(timeout, 0.005);
  }

  void dispatch(const std::vector<pollfd>& fds) override {
    auto keep = shared_from_this();
    if (wake_ >= 0) {
      uint64_t count = 0;
      while (::read(wake_, &count, sizeof count) > 0) {
      }
    }
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch.swap(results_);
    }
    for (auto& fn : batch)
      if (fn) fn();
    if (keepAlive_ && idle()) {
      if (loop_) loop_->removeSource(this);
      loop_ = nullptr;
      keepAlive_.reset();
    }
  }

  bool active() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !idleLocked();
  }

  void loopWillBeDestroyed() override {
    loop_ = nullptr;
    keepAlive_.reset();
  }

  void attach() {
    if (loop_) loop_->addSource(this);
  }

 private:
  bool idleLocked() const { return pending_.empty() && running_ == 0 && results_.empty(); }

  void signal() {
    if (wake_ < 0) return;
    uint64_t one = 1;
    ssize_t n = ::write(wake_, &one, sizeof one);
    (void)n;
  }

  void startWorkersLocked() {
    while (threads_ < max_ && size_t(threads_) < pending_.size() + size_t(running_)) {
      try {
        std::thread(&State::workerMain, shared_from_this()).detach();
      } catch (const std::system_error&) {
        // No thread now; the next operation added tries again.
        return;
      }
      ++threads_;
    }
  }

  static void workerMain(std::shared_ptr<State> self) {
    Poster poster(self);
    while (true) {
      Work work;
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (self->pending_.empty()) {
          --self->threads_;
          break;
        }
        work = std::move(self->pending_.front());
        self->pending_.pop_front();
        ++self->running_;
      }
      try {
        if (work) work(poster);
      } catch (...) {
        // An operation's failure is its own to report; the worker goes on.
      }
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        --self->running_;
      }
      // Wakes the loop so that it sees the queue go idle.
      self->signal();
    }
  }

  mutable std::mutex mutex_;
  std::deque<Work> pending_;
  std::vector<std::function<void()>> results_;
  int running_ = 0;
  int threads_ = 0;
  const int max_;
  int wake_ = -1;
  // Used on the loop's thread only.
  RunLoop* loop_;
  std::shared_ptr<State> keepAlive_;
};

void OperationQueue::Poster::operator()(std::function<void()> fn) const {
  if (state_) state_->post(std::move(fn));
}

OperationQueue::OperationQueue(int maxConcurrentOperations, RunLoop& loop)
    : state_(std::make_shared<State>(maxConcurrentOperations, loop)) {
  state_->attach();
}

OperationQueue::~OperationQueue() { state_->orphan(); }

void OperationQueue::addOperation(Work work) { state_->add(std::move(work)); }

OperationQueue::Poster OperationQueue::poster() const { return Poster(state_); }

size_t OperationQueue::operationCount() const { return state_->operationCount(); }

bool OperationQueue::isIdle() const { return state_->idle(); }

int OperationQueue::maxConcurrentOperations() const { return state_->max(); }

}  // namespace phone
