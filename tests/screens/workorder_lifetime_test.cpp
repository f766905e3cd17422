// Screens that go while something of theirs is still pending: the transfer
// form popped before its overlay's delayed removal, and the paged list left
// while its search toolbar slides out. Both run on the real clock with timed
// animations, as in the window; a delayed call or completion reaching the
// freed screen is a use after free that the sanitizer builds abort on.
#include <gtest/gtest.h>

#include "client/fault/CusfaultDetailVC.h"
#include "client/workorder/ChangeDispatchVC.h"
#include "cusfault_support.h"
#include "platform/ui/animation.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

// Real time and timed animations for one test.
struct RealClock {
  RealClock() {
    phone::RunLoop::main().setVirtualClock(false);
    phone::Animator::setTimed(true);
  }
  ~RealClock() {
    phone::Animator::setTimed(false);
    phone::RunLoop::main().setVirtualClock(true);
  }
};

class ScreenLifetime : public CusfaultScreenTest {
 protected:
  bool runUntil(const std::function<bool()>& done, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  // From the detail's menu to the transfer form, the remark typed.
  kiv::ChangeDispatchVC* openTransferForm(kiv::CusfaultDetailVC& detail) {
    EXPECT_TRUE(ui->tap(*detail.rightButton()));
    ui->wait(0.4);  // the menu slides up
    for (const auto& item : detail.menuBar()->items()) {
      if (item->title() == "转派") EXPECT_TRUE(ui->tap(*item->containView()));
    }
    EXPECT_TRUE(runUntil([&] { return ui->visible<kiv::ChangeDispatchVC>() != nullptr; }));
    ui->wait(0.5);  // the push
    auto* form = ui->visible<kiv::ChangeDispatchVC>();
    if (!form) return nullptr;
    auto* remark = ui->find<phone::TextView>();
    EXPECT_TRUE(remark);
    if (remark) {
      ui->tap(*remark);
      ui->type("用户改约到周五");
    }
    return form;
  }
  // Sends the transfer and answers the box it ends in.
  std::string send(kiv::ChangeDispatchVC& form) {
    EXPECT_TRUE(ui->tap(*form.rightButton()));
    EXPECT_TRUE(runUntil([&] { return ui->alert() != nullptr; }));
    return ui->alert() ? ui->alert()->message() : "";
  }
};

TEST_F(ScreenLifetime, TheTransferFormPoppedByItsSuccessBoxTakesItsDelayedCallsWithIt) {
  RealClock real;
  auto* detail = openDetail("CT20261201004");
  ASSERT_TRUE(detail);
  auto* form = openTransferForm(*detail);
  ASSERT_TRUE(form);
  std::weak_ptr<void> formLife = form->lifeToken();
  EXPECT_EQ(send(*form), "转派成功！");
  snapshot("lifetime_transfer_succeeded");
  ui->pressAlertButton("确定");  // pops the form, within the overlay's 1.5 s
  ASSERT_TRUE(runUntil([&] { return formLife.expired(); }, 5)) << "the popped form is let go";
  ui->wait(1.6);  // past the moment its overlay was to be removed
  EXPECT_EQ(ui->visible<kiv::CusfaultDetailVC>(), detail);
  EXPECT_FALSE(ui->alert());
  snapshot("lifetime_transfer_back_on_the_detail");
  ASSERT_EQ(actions("dispatch").size(), 1u);
}

TEST_F(ScreenLifetime, BackWithinTheFailureBoxsDelayLeavesNothingRunningForTheForm) {
  RealClock real;
  auto* detail = openDetail("CT20261201004");
  ASSERT_TRUE(detail);
  auto* form = openTransferForm(*detail);
  ASSERT_TRUE(form);
  std::weak_ptr<void> formLife = form->lifeToken();
  // The bill moved to another group meanwhile: the back office refuses the transfer.
  ASSERT_TRUE(testsupport::postControl(
      *server, "/control/bills",
      R"({"module": "cusfault", "upsert": [{"taskId": "CT20261201004", "dealObjectGroup": "ORG9999"}]})"));
  EXPECT_EQ(send(*form), "转派失败！");
  snapshot("lifetime_transfer_failed");
  ui->pressAlertButton("确定");
  ui->wait(0.3);  // the box fades
  EXPECT_EQ(ui->visible<kiv::ChangeDispatchVC>(), form) << "a failure keeps the form";
  ASSERT_TRUE(ui->tapBackButton()) << ui->dump();  // well within the 1.5 s
  ASSERT_TRUE(runUntil([&] { return formLife.expired(); }, 5));
  ui->wait(1.6);
  EXPECT_EQ(ui->visible<kiv::CusfaultDetailVC>(), detail);
  EXPECT_FALSE(ui->alert());
  snapshot("lifetime_transfer_failed_back_on_the_detail");
  EXPECT_EQ(actions("dispatch").size(), 0u);
}

TEST_F(ScreenLifetime, LeavingTheListWhileItsSearchToolbarSlidesOutIsSafe) {
  RealClock real;
  signIn();
  auto home = std::make_shared<phone::ViewController>();
  home->setTitle("首页");
  nav = std::make_shared<kiv::CommonNC>(home);
  ui->show(nav);
  std::weak_ptr<void> listLife;
  {
    auto pushed = std::make_shared<kiv::CusfaultBillListVC>();
    pushed->setTitle("客户障碍");
    listLife = pushed->lifeToken();
    nav->pushViewController(pushed, true);
  }
  auto* shown = ui->visible<kiv::CusfaultBillListVC>();
  ASSERT_TRUE(shown);
  ASSERT_TRUE(runUntil([&] { return shown->loadedCount() > 0 && !shown->isPagePending(); }));
  ui->wait(1.6);  // the push and the overlay are done
  auto* segments = shown->rightControl();
  ASSERT_TRUE(segments);
  auto searchSegment = segments->convertPointTo({segments->bounds().width() / 4, segments->bounds().height() / 2},
                                                &ui->window());
  ASSERT_TRUE(ui->tapAt(searchSegment));
  ui->wait(0.7);  // slid in
  ASSERT_TRUE(shown->searchToolBar());
  EXPECT_EQ(shown->searchToolBar()->frame().y(), 0);
  snapshot("lifetime_list_search_shown");
  ASSERT_TRUE(ui->tapAt(searchSegment));  // slides out over 0.5 s
  ui->wait(0.1);
  ASSERT_TRUE(ui->tapBackButton());  // and the user leaves meanwhile
  ASSERT_TRUE(runUntil([&] { return listLife.expired(); }, 0.45)) << "the list goes before the slide ends";
  ui->wait(1.0);
  EXPECT_EQ(ui->visibleController(), home.get());
  snapshot("lifetime_list_left");
}

}  // namespace
