/*
 * Drives phone::RunLoop through its posted calls, delayed calls, timers and polled sources, and
 * checks what ran, in which order and when. The fixture's tests run on a virtual clock: work is
 * queued first, then drain(), advance() or runUntil() makes the loop run it, so nothing happens
 * between those calls. The RunLoopRealClock tests build their own loop and really wait. Callbacks
 * write to locals of the test by reference, so the loop is run while those locals are still alive.
 */
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

using phone::RunLoop;

namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { loop.setVirtualClock(true); }
  RunLoop loop;
};

TEST_F(RunLoopTest, PostedCallsRunInOrderAndLaterPostsWaitForTheNextTurn) {
  std::vector<int> seen;
  loop.post([&] {
    seen.push_back(1);
    // Posted while the first call is running, so it lands behind the 2 that is already queued.
    // drain() must go on to this later turn as well, or the list would end at 1, 2.
    loop.post([&] { seen.push_back(3); });
  });
  loop.post([&] { seen.push_back(2); });
  loop.drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, DelayedCallsRunAtTheirTimeAndCancelPerTarget) {
  int a = 0, b = 0;
  // The addresses serve as the two targets' identities; the test gives the ints no value.
  int targetA, targetB;
  loop.performAfter(1.0, [&] { ++a; }, &targetA);
  loop.performAfter(1.0, [&] { ++b; }, &targetB);
  loop.performAfter(2.0, [&] { ++a; }, &targetA);
  loop.advance(0.5);
  EXPECT_EQ(a + b, 0);
  loop.cancelPerforms(&targetA);
  // The clock goes from 0.5 to 5.5, past both due times of targetA. Its calls at 1.0 and 2.0 are
  // both gone after one cancel, while targetB's call at 1.0 is untouched.
  loop.advance(5.0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(RunLoopTest, DelayedCallsOfEqualTimeKeepTheirOrder) {
  std::string order;
  for (char c : std::string("abcde")) loop.performAfter(1.0, [&order, c] { order += c; });
  loop.advance(1.0);
  EXPECT_EQ(order, "abcde");
}

TEST_F(RunLoopTest, CancelOneCall) {
  int n = 0;
  auto id = loop.performAfter(1.0, [&] { ++n; });
  EXPECT_TRUE(loop.cancel(id));
  // The id no longer names a pending call, so a second cancel reports false.
  EXPECT_FALSE(loop.cancel(id));
  loop.advance(2.0);
  EXPECT_EQ(n, 0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
  int fired = 0;
  auto timer = loop.scheduleTimer(60.0, true, [&](phone::Timer&) { ++fired; });
  timer->fire();  // fired at once, as a save-now
  EXPECT_EQ(fired, 1);
  // Firing by hand does not use up a scheduled turn: 180 seconds bring three more ticks, 1 + 3 =
  // 4.
  loop.advance(60.0 * 3);
  EXPECT_EQ(fired, 4);
  timer->invalidate();
  loop.advance(600.0);
  EXPECT_EQ(fired, 4);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndMayInvalidateItselfOrDropTheLastReference) {
  int fired = 0;
  std::shared_ptr<phone::Timer> held = loop.scheduleTimer(20.0, false, [&](phone::Timer& t) {
    ++fired;
    // The test's reference goes while the timer's callback is still running, so the loop has to
    // keep the timer alive until the callback returns.
    held.reset();  // the owner lets go from inside the callback
  });
  loop.advance(19.0);
  EXPECT_EQ(fired, 0);
  loop.advance(1.0);
  EXPECT_EQ(fired, 1);
  loop.advance(100.0);
  EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedInsideItsCallback) {
  int fired = 0;
  auto timer = loop.scheduleTimer(1.0, true, [&](phone::Timer& t) {
    if (++fired == 2) t.invalidate();
  });
  loop.advance(10.0);
  EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, RunUntilReturnsWhenTheConditionHoldsOrTheTimeIsUp) {
  bool done = false;
  loop.performAfter(30.0, [&] { done = true; });
  // Giving up at 10 leaves the call pending. The second wait starts there and reaches the due time
  // of 30 within its own limit of 60.
  EXPECT_FALSE(loop.runUntil([&] { return done; }, 10.0));
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 60.0));
}

TEST_F(RunLoopTest, ResetDropsPendingWork) {
  int n = 0;
  loop.post([&] { ++n; });
  auto t = loop.scheduleTimer(1.0, true, [&](phone::Timer&) { ++n; });
  loop.reset();
  loop.advance(10.0);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(t->isValid());
}

// An owner with a life token, as every view and controller has one.
struct Owned {
  // The Owned object holds the one lasting reference, so pointers from lifeToken() expire when it
  // is destroyed.
  std::shared_ptr<char> token = std::make_shared<char>(0);
  std::weak_ptr<void> lifeToken() const { return token; }
};

// Owners: any pointer, shared and weak pointers (also to const objects).
static_assert(std::is_constructible_v<phone::CallOwner, const int*>);
static_assert(std::is_constructible_v<phone::CallOwner, std::shared_ptr<const int>>);
static_assert(std::is_constructible_v<phone::CallOwner, std::weak_ptr<const int>>);

TEST_F(RunLoopTest, DelayedCallsAndTimersOfAnOwnerThatHasGoneNeverRun) {
  std::vector<std::string> ran;
  auto kept = std::make_unique<Owned>();
  auto gone = std::make_unique<Owned>();
  auto shared = std::make_shared<int>(0);
  loop.performAfter(1.0, [&] { ran.push_back("kept"); }, kept.get());
  loop.performAfter(1.0, [&] { ran.push_back("gone"); }, gone.get());
  loop.performAfter(2.0, [&] { ran.push_back("gone later"); }, gone.get());
  loop.performAfter(1.0, [&] { ran.push_back("shared"); }, shared);
  loop.performAfter(1.0, [&] { ran.push_back("weak"); }, std::weak_ptr<int>(shared));
  int plain;
  loop.performAfter(1.0, [&] { ran.push_back("plain"); }, &plain);  // no life token: grouped only
  int ticks = 0;
  auto timer = loop.scheduleTimer(0.5, true, [&](phone::Timer&) { ++ticks; }, gone.get());
  // Six delayed calls and the timer. Once both owners go, just "kept" and "plain" remain. The loop
  // may hold no strong reference to `shared`, or resetting it would not end its two calls.
  EXPECT_EQ(loop.pendingCount(), 7u);
  loop.advance(0.6);
  EXPECT_EQ(ticks, 1);
  gone.reset();
  shared.reset();
  EXPECT_EQ(loop.pendingCount(), 2u) << "what belongs to gone owners is no longer pending";
  loop.advance(5.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept", "plain"}));
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer->isValid());
  timer->fire();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(RunLoopTest, AnOwnerMayStillCancelItsCallsAndAnOwnerGoneDuringAPassDropsTheRest) {
  auto owner = std::make_unique<Owned>();
  int n = 0;
  loop.performAfter(1.0, [&] { ++n; }, owner.get());
  loop.cancelPerforms(owner.get());
  loop.advance(2.0);
  EXPECT_EQ(n, 0);
  // The first call of a pass destroys the owner; its second call, due in the
  // same pass, is dropped.
  loop.performAfter(1.0, [&] {
    ++n;
    owner.reset();
  }, owner.get());
  loop.performAfter(1.0, [&] { n += 10; }, owner.get());
  // Both calls are due now. If the second still ran after the owner's end, n would be 11.
  loop.advance(1.0);
  EXPECT_EQ(n, 1);
}

TEST_F(RunLoopTest, ADroppedCallReleasesWhatItHolds) {
  auto owner = std::make_unique<Owned>();
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  // The closure's copy becomes the last strong reference after held.reset(), so `watch` shows
  // exactly when the loop destroys the closure. That must happen long before the 60 seconds are
  // up.
  loop.performAfter(60.0, [held] {}, owner.get());
  held.reset();
  EXPECT_FALSE(watch.expired());
  owner.reset();
  loop.drain();  // any turn of the loop lets go of the dead owner's calls
  EXPECT_TRUE(watch.expired());
}

TEST(RunLoopRealClock, ShortDelayRunsInRealTime) {
  RunLoop loop;
  bool done = false;
  loop.performAfter(0.01, [&] { done = true; });
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 5.0));
}

// A source whose descriptor becomes readable: the loop wakes for it.
TEST(RunLoopRealClock, SourcesArePolledAndDispatched) {
  // prepare() offers the pipe's read end for polling, dispatch() takes the byte, and active()
  // turns false once it has arrived.
  struct PipeSource : RunLoop::Source {
    int fds[2];
    bool got = false;
    PipeSource() { EXPECT_EQ(::pipe(fds), 0); }
    ~PipeSource() override {
      ::close(fds[0]);
      ::close(fds[1]);
    }
    void prepare(std::vector<pollfd>& out, phone::Seconds&) override { out.push_back({fds[0], POLLIN, 0}); }
    void dispatch(const std::vector<pollfd>& in) override {
      // A read on an empty pipe would block the loop, so it waits for POLLIN.
      if (!in.empty() && (in[0].revents & POLLIN)) {
        char c;
        got = ::read(fds[0], &c, 1) == 1;
      }
    }
    bool active() const override { return !got; }
  } source;
  RunLoop loop;
  loop.addSource(&source);
  loop.performAfter(0.02, [&] { EXPECT_EQ(::write(source.fds[1], "x", 1), 1); });
  EXPECT_TRUE(loop.runUntil([&] { return source.got; }, 5.0));
  loop.removeSource(&source);
}

}  // namespace
