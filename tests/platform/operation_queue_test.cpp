#include "platform/foundation/operation_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using phone::OperationQueue;
using phone::RunLoop;

namespace {

class OperationQueueTest : public ::testing::Test {
 protected:
  // On the virtual clock: the loop must wait for the workers, not jump ahead.
  void SetUp() override { loop.setVirtualClock(true); }
  RunLoop loop;
};

TEST_F(OperationQueueTest, WorkRunsOffTheLoopThreadAndItsResultsComeBackOnItInOrder) {
  OperationQueue queue(2, loop);
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> seen;
  std::atomic<bool> workOnLoopThread{false};
  queue.addOperation([&](const OperationQueue::Poster& post) {
    workOnLoopThread = std::this_thread::get_id() == loopThread;
    for (int i = 0; i < 3; ++i)
      post([&seen, i, loopThread] {
        EXPECT_EQ(std::this_thread::get_id(), loopThread);
        seen.push_back(i);
      });
  });
  ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 3; }, 30));
  EXPECT_FALSE(workOnLoopThread);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(loop.runUntil([&] { return queue.isIdle(); }, 30));
  EXPECT_EQ(queue.operationCount(), 0u);
}

TEST_F(OperationQueueTest, RunsUpToItsLimitAtOnceAndStartsOperationsInOrder) {
  // Two operations that can only finish when both run at the same time.
  {
    OperationQueue queue(2, loop);
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    std::atomic<int> metTheOther{0}, finished{0};
    for (int i = 0; i < 2; ++i)
      queue.addOperation([&](const OperationQueue::Poster& post) {
        std::unique_lock<std::mutex> lock(m);
        ++arrived;
        cv.notify_all();
        if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 2; })) ++metTheOther;
        post([&] { ++finished; });
      });
    ASSERT_TRUE(loop.runUntil([&] { return finished == 2; }, 30));
    EXPECT_EQ(metTheOther, 2);
  }
  // One at a time: in the order added.
  OperationQueue serial(1, loop);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i)
    serial.addOperation([&order, i](const OperationQueue::Poster& post) {
      // Only one worker touches the list at a time.
      order.push_back(i);
      post([] {});
    });
  ASSERT_TRUE(loop.runUntil([&] { return serial.isIdle(); }, 30));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(OperationQueueTest, DestroyingTheQueueNeverWaitsAndItsWorkStillFinishes) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> started{false};
  int delivered = 0;
  auto queue = std::make_unique<OperationQueue>(1, loop);
  queue->addOperation([&, released](const OperationQueue::Poster& post) {
    started = true;
    released.wait();
    post([&] { ++delivered; });
  });
  // A second one that is still queued when the queue goes.
  queue->addOperation([&](const OperationQueue::Poster& post) { post([&] { ++delivered; }); });
  // Both are in flight: the first blocked, the second waiting for it.
  while (!started) std::this_thread::yield();
  EXPECT_EQ(queue->operationCount(), 2u);
  // Returns while the worker is blocked; a join here would never return.
  queue.reset();
  release.set_value();
  ASSERT_TRUE(loop.runUntil([&] { return delivered == 2; }, 30));
}

TEST_F(OperationQueueTest, AnOperationThatThrowsDoesNotStopTheWorker) {
  OperationQueue queue(1, loop);
  bool after = false;
  queue.addOperation([](const OperationQueue::Poster&) { throw std::runtime_error("broken"); });
  queue.addOperation([&](const OperationQueue::Poster& post) { post([&] { after = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return after; }, 30));
}

}  // namespace
