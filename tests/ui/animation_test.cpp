// Animation completions that belong to an owner: they run when the animation
// ends while the owner lives, and never once it has gone, timed or instant.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {

// Timed mode and the virtual clock are process-wide, so TearDown undoes both for the tests that
// follow.
struct AnimationOwnerTest : ::testing::Test {
  void SetUp() override {
    RunLoop::main().setVirtualClock(true);
    Animator::setTimed(true);
  }
  void TearDown() override {
    Animator::setTimed(false);
    RunLoop::main().reset();
  }
};

TEST_F(AnimationOwnerTest, ACompletionRunsForALiveOwnerAndNeverForAGoneOne) {
  auto bar = std::make_shared<View>(Rect{0, -50, 320, 50});
  auto kept = std::make_shared<View>();
  auto gone = std::make_shared<View>();
  std::vector<std::string> ran;
  // The count is shared by the whole process, so the checks compare with this starting value
  // instead of zero.
  int before = Animator::inFlight();
  Animator::animate(kept.get(), 0.5, [&] { bar->setFrame({0, 0, 320, 50}); }, [&](bool) { ran.push_back("kept"); });
  Animator::animate(gone.get(), 0.5, [&] { bar->setFrame({0, -50, 320, 50}); }, [&](bool) { ran.push_back("gone"); });
  // The owner may be a raw pointer, as here, or the shared pointer itself, as on the next line.
  Animator::afterAnimation(0.35, [&] { ran.push_back("gone transition"); }, gone.get());
  Animator::afterAnimation(0.35, [&] { ran.push_back("shared"); }, kept);
  EXPECT_EQ(Animator::inFlight(), before + 4);
  RunLoop::main().advance(0.2);
  gone.reset();  // goes while its animations run
  RunLoop::main().advance(0.5);
  // The clock reaches 0.7, past both durations: "shared" falls due at 0.35 and "kept" at 0.5,
  // hence this order.
  EXPECT_EQ(ran, (std::vector<std::string>{"shared", "kept"}));
  EXPECT_EQ(Animator::inFlight(), before) << "the animations ended even though one completion had nobody to run for";
  // The frame set for the gone owner still holds, so losing an owner drops the completion but not
  // the change.
  EXPECT_EQ(bar->presentationFrame().y(), -50);
}

TEST_F(AnimationOwnerTest, InstantAnimationsRunTheCompletionOfALiveOwnerAtOnce) {
  Animator::setTimed(false);
  auto owner = std::make_shared<View>();
  bool done = false;
  // An empty animation block is accepted, and the completion receives true before animate()
  // returns.
  Animator::animate(owner.get(), 0.5, {}, [&](bool finished) { done = finished; });
  EXPECT_TRUE(done);
  done = false;
  Animator::afterAnimation(0.2, [&] { done = true; }, owner.get());
  EXPECT_TRUE(done);
}

}  // namespace
