// The broadband monitoring screen: the counts of the user's area network by
// category under the four images, and what a refused or failed query shows.
#include <gtest/gtest.h>

#include "KivSDK/core/ScreenRegistry.h"
#include "client/broadband/BnetBillMonitoringVC.h"
#include "screens/bnet_support.h"

namespace {

using kiv::BnetBillMonitoringVC;

// Drives the monitoring screen from opening to its count labels. A test opens the screen by name
// through the registry, waits until its detail array is filled from the back office, and then
// reads labels by category and slot. Replies the back office does not give are wrapped in the
// envelope built here and handed straight to the screen's callback. A screen's own query has to be
// over before such a reply is handed in, or the two would mix.
std::string reply(const std::string& service) {
  return "<Root><Header><Time>t</Time><ServCode>iphone_bnetBill_monBillNum</ServCode></Header><Body><service>" +
         service + "</service></Body></Root>";
}

class BnetMonitoring : public bnetsupport::BnetScreenTest {
 protected:
  std::shared_ptr<BnetBillMonitoringVC> open() {
    auto screen = std::dynamic_pointer_cast<BnetBillMonitoringVC>(kiv::createScreen("BnetBillMonitoringVC"));
    EXPECT_TRUE(screen);
    ui->show(std::make_shared<kiv::CommonNC>(screen));
    ui->settle();
    return screen;
  }
  // A label that was not made reads as "(none)", so a missing category can be compared as text and
  // is not confused with a count of "(0)".
  static std::string label(BnetBillMonitoringVC& s, int category, int which) {
    auto* l = s.countLabel(category, which);
    return l ? l->text() : "(none)";
  }
};

TEST_F(BnetMonitoring, TheCountsOfEachCategoryStandUnderItsImage) {
  auto screen = open();
  // Read before the run loop is driven on, while the query is still open; after the reply the
  // loading text can no longer be relied on.
  ASSERT_TRUE(screen->overlay());
  EXPECT_EQ(screen->overlay()->labelText(), "正在加载数据...");
  // The filled array is the sign that the reply was taken in; the panel and its labels are read
  // after it.
  EXPECT_TRUE(waitFor([&] { return !screen->monDetailArray().empty(); }));
  auto sent = lastService(BnetBillMonitoringVC::kCode);
  EXPECT_EQ(sent["USERID"].string, "U1001");
  EXPECT_EQ(sent["NATIVENETID"].string, "0571");
  EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("bill_bnet_mon_title"));
  ASSERT_TRUE(screen->monView());
  EXPECT_EQ(screen->monView()->tag(), BnetBillMonitoringVC::kPanelTag);
  EXPECT_EQ(label(*screen, 1, 0), kiv::Global::lang("bill_bnet_mon_totalNumJT") + "(1)");
  EXPECT_EQ(label(*screen, 1, 1), kiv::Global::lang("bill_bnet_mon_oneHourNum") + "(1)");
  EXPECT_EQ(label(*screen, 2, 0), kiv::Global::lang("bill_bnet_mon_totalNumCS") + "(2)");
  EXPECT_EQ(label(*screen, 2, 2), kiv::Global::lang("bill_bnet_mon_twoHourNum") + "(1)");
  EXPECT_EQ(label(*screen, 2, 3), kiv::Global::lang("bill_bnet_mon_overtTimeNum") + "(1)");
  EXPECT_EQ(screen->countLabel(2, 0)->frame(), (phone::Rect{190, 110, 100, 20}));
  EXPECT_EQ(screen->countLabel(2, 3)->frame(), (phone::Rect{160, 155, 200, 20}));
  // Categories without a record get no label at all, rather than one with a zero.
  EXPECT_FALSE(screen->countLabel(3, 0));
  EXPECT_FALSE(screen->countLabel(4, 0));
  // The overlay may outlast the reply for a moment, so its absence is checked after a pause and
  // not at once.
  ui->wait(1.1);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(screen->view()));
  snapshot("bnet_monitoring_counts");
}

TEST_F(BnetMonitoring, RepliesAndTheirLabelsOrMessages) {
  auto screen = open();
  EXPECT_TRUE(waitFor([&] { return !screen->monDetailArray().empty(); }));
  ui->wait(1.1);
  // total3 is the expected text of category 3, slot 0; an empty message means that no box may
  // appear.
  struct Case {
    const char* what;
    std::string service;
    std::string total3, message;
  };
  // A record with TOTALNUM "abc" still makes a label, "(0)", while a record of category 5 leaves
  // category 3 at "(none)". Status "1" is itself the message shown; an empty status gets the
  // general failure text.
  const Case cases[] = {
      {"a count without digits is 0",
       "<status>0</status><RESULT><MonBillNumInfo><DATETYPE>3</DATETYPE><TOTALNUM>abc</TOTALNUM></MonBillNumInfo>"
       "</RESULT>",
       kiv::Global::lang("bill_bnet_mon_totalNumSJ") + "(0)", ""},
      {"category 5 shows nothing",
       "<status>0</status><RESULT><MonBillNumInfo><DATETYPE>5</DATETYPE><TOTALNUM>9</TOTALNUM></MonBillNumInfo>"
       "</RESULT>",
       "(none)", ""},
      {"status 1", "<status>1</status>", "(none)", "1"},
      {"empty status", "<status></status>", "(none)", "查询操作失败！"},
  };
  // A new screen for each case keeps the labels of one reply from passing for those of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fresh = std::make_shared<BnetBillMonitoringVC>();
    ui->show(std::make_shared<kiv::CommonNC>(fresh));
    ui->settle();
    // The screen's own query must end first; its later arrival would otherwise replace the reply
    // under test.
    EXPECT_TRUE(waitFor([&] { return !fresh->monDetailArray().empty(); }));
    ui->wait(1.1);
    fresh->handlerCallback(kiv::SoapResult(reply(c.service)));
    ui->settle();
    EXPECT_EQ(label(*fresh, 3, 0), c.total3);
    // A box has to be dismissed within its case: the next case would find it, and TearDown fails
    // on one left open.
    if (c.message.empty()) {
      EXPECT_FALSE(ui->alert());
    } else {
      EXPECT_EQ(alertMessage(), c.message);
      EXPECT_EQ(ui->alert()->title(), "系统提示");
      dismissAlert();
    }
    ui->wait(1.1);
  }
  // The empty delivery after a fault reads as no status.
  screen = open();
  EXPECT_TRUE(waitFor([&] { return !screen->monDetailArray().empty(); }));
  ui->wait(1.1);
  screen->handlerCallback(kiv::SoapResult());
  ui->settle();
  EXPECT_EQ(alertMessage(), "查询操作失败！");
  snapshot("bnet_monitoring_refused");
  dismissAlert();
}

TEST_F(BnetMonitoring, AFaultSaysLoadFailedAndShowsNoCounts) {
  // Set before the screen opens, because opening sends the query; "times": 1 limits the fault to
  // that one request.
  server->control(R"({"code": "iphone_bnetBill_monBillNum", "mode": "fault", "times": 1})");
  auto screen = open();
  EXPECT_TRUE(waitFor([&] {
    return screen->overlay() && screen->overlay()->labelText() == kiv::Global::lang("loadFailed");
  }));
  snapshot("bnet_monitoring_failed");
  // A fault is told by the overlay alone, which goes by itself: after the pause there is no
  // overlay, label or box.
  ui->wait(1.6);
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(screen->view()));
  EXPECT_FALSE(screen->countLabel(1, 0));
  EXPECT_FALSE(ui->alert());
}

}  // namespace
