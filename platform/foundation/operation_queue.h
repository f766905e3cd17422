// An operation queue: work that runs on worker threads of the queue's own,
// with results handed back to a run loop (the main one by default).
//
//   phone::OperationQueue queue(2);
//   queue.addOperation([](const phone::OperationQueue::Poster& post) {
//     auto bytes = encodeSomething();            // on a worker thread
//     post([bytes] { show(bytes); });            // later, on the loop's thread
//   });
//
// Up to `maxConcurrentOperations` operations run at once, taken in the order
// they were added. The thread that owns the loop never waits for a worker:
// not when adding, not when the queue is destroyed. A queue that is
// destroyed lets its queued and running operations finish on their threads,
// and what they post still runs on the loop; whatever a posted call reaches
// must therefore be checked for being still there (hold it weakly).
//
// While the queue has work in flight it counts as an active source of the
// loop, so a loop on the virtual clock waits for it instead of jumping ahead.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/foundation/run_loop.h"

namespace phone {

class OperationQueue {
 public:
  class State;

  // Hands calls to the queue's loop, from any thread. Copyable; a copy keeps
  // the queue's shared state (not the queue) alive.
  class Poster {
   public:
    void operator()(std::function<void()> fn) const;

   private:
    friend class OperationQueue;
    explicit Poster(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  using Work = std::function<void(const Poster& post)>;

  explicit OperationQueue(int maxConcurrentOperations = 2, RunLoop& loop = RunLoop::main());
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // Queues the work and returns at once.
  void addOperation(Work work);
  // Posts to the loop from any thread (the same as an operation's Poster).
  Poster poster() const;

  // Operations queued or running (a snapshot; workers move it on).
  size_t operationCount() const;
  // No operation queued or running and no posted call waiting for the loop.
  bool isIdle() const;
  int maxConcurrentOperations() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace phone
