// Every request of a bill screen ends in exactly one outcome on it, driven as
// a user drives the screens against a misbehaving test back office: each kind
// of failure on the paged lists and the details of each module ends in one
// "加载失败！" box and no overlay; a list keeps its rows and its load-more row
// and the next tap asks for the same page again; a detail keeps its overlay
// until its query ends and offers no action on a bill that did not load; a
// reply for a screen that went back is dropped.
#include <gtest/gtest.h>

#include <functional>

#include "client/broadband/BnetBillListVC.h"
#include "client/broadband/BnetDetailVC.h"
#include "client/fault/CusfaultBillListVC.h"
#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/NetfaultBillListVC.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/fault/NetfaultRevertVC.h"
#include "client/opening/OpenBillListVC.h"
#include "client/opening/OpenBillRequests.h"
#include "client/workorder/PellBarView.h"
#include "platform/ui/animation.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/navigation_controller.h"
#include "screens/bnet_support.h"

namespace {

// A way the back office fails a request: a misbehaviour rule without its code.
struct FailureKind {
  // Shows up in the failure traces, and two tests compare it to pick the one kind they take a
  // snapshot of, so renaming an entry can drop a picture without failing a test.
  const char* name;
  // A piece of a JSON object without braces; misbehave() puts the code, the count and the delay in
  // front of it and closes the object.
  const char* rule;
};
const FailureKind kFailures[] = {
    {"soap fault", R"("mode": "fault")"},
    {"http 500", R"("mode": "http_error", "status": 500)"},
    {"garbage", R"("mode": "nonxml")"},
    {"portal page", R"("mode": "html")"},
    {"empty body", R"("mode": "empty")"},
    {"truncated zlib", R"("mode": "bad_payload")"},
    {"dropped connection", R"("mode": "close")"},
};

// A paged list of a module: how to fill the back office with more than a
// page, the screen, its page query and the key that names the page asked for.
struct ListScreen {
  const char* name;
  std::string code;
  // The modules name the page field differently, "begin" or "PAGE", so the test reads it from the
  // recorded request through this key.
  std::string pageKey;
  // Returns one JSON object without a comma; the caller joins the items. The same n gives the same
  // ids, so every round can send the same bills again.
  std::function<std::string(int)> bill;  // the n-th extra bill, as an upsert item
  std::string module;
  // Makes a new screen on each call, so no round starts with rows or a page number left from the
  // one before.
  std::function<std::shared_ptr<kiv::BaseBillListVC>()> make;
};

std::vector<ListScreen> listScreens() {
  // Adding 100 keeps the numbers at three digits for the twenty bills used, so i = 3 gives CTX103
  // and i = 19 gives CTX119. The bill functions copy this helper because they outlive the call.
  auto n = [](int i) { return std::to_string(100 + i); };
  return {
      {"customer-fault list", kiv::CusfaultBillListVC::kListCode, "begin",
       [n](int i) {
         return R"({"taskId": "CTX)" + n(i) + R"(", "taskSn": "X)" + n(i) +
                R"(", "taskStatus": "s_repair_receive", "dealObject": "U1001"})";
       },
       "cusfault", [] { return std::make_shared<kiv::CusfaultBillListVC>(); }},
      {"network-fault list", kiv::NetfaultBillListVC::kListCode, "begin",
       [n](int i) {
         return R"({"taskId": "NTX)" + n(i) + R"(", "taskSn": "X)" + n(i) +
                R"(", "taskStatus": "ACCEPT", "dealLoginName": "zhangwei"})";
       },
       "netfault", [] { return std::make_shared<kiv::NetfaultBillListVC>(); }},
      {"broadband list", kiv::BnetBillListVC::kListCode, "PAGE",
       [n](int i) {
         return R"({"mainSn": "BNX)" + n(i) + R"(", "billState": "DEALING", "userId": "U1001"})";
       },
       "bnet", [] { return std::make_shared<kiv::BnetBillListVC>(); }},
      {"opening list", kiv::openbill::kListCode, "begin",
       [n](int i) {
         return R"({"billId": "OPX)" + n(i) + R"(", "taskId": "OPTX)" + n(i) +
                R"(", "billState": "WAITACCEPT", "userId": "U1001"})";
       },
       "open", [] { return std::make_shared<kiv::OpenBillListVC>(); }},
  };
}

// The detail gets only the task id, as from a tapped row; what else it shows has to come from its
// own query.
std::shared_ptr<kiv::CusfaultBillListModel> cusfaultBill(const std::string& taskId) {
  auto b = std::make_shared<kiv::CusfaultBillListModel>();
  b->taskId = taskId;
  return b;
}

// The status decides which step the detail's bar offers: the tests below see 接单 for ACCEPT and 回单
// for REVERT.
std::shared_ptr<kiv::NetfaultBillListModel> netfaultTask(const std::string& taskSn, const std::string& status) {
  auto t = std::make_shared<kiv::NetfaultBillListModel>();
  t->taskSn = taskSn;
  t->taskStatus = status;
  t->specialty = "NET_TRANS";
  return t;
}

class BillOutcomes : public bnetsupport::BnetScreenTest {
 protected:
  void TearDown() override {
    // Answering a box can bring up another one, so the visible boxes are collected anew in five
    // passes. This comes before the base class takes its part down, so that no box is left for the
    // next test.
    for (int i = 0; i < 5; ++i)
      for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    BnetScreenTest::TearDown();
  }
  // Makes the next request of this code fail once; the one after it is answered normally, which
  // the retry checks need. With 0.5 seconds and the soap fault the rule reads {"code": "...",
  // "times": 1, "seconds": 0.500000, "mode": "fault"}.
  void misbehave(const std::string& code, const FailureKind& kind, double seconds = 0) {
    std::string rule = R"({"code": ")" + code + R"(", "times": 1, "seconds": )" + std::to_string(seconds) + ", " +
                       kind.rule + "}";
    ASSERT_TRUE(server->control(rule)) << rule;
  }
  // The requests of a code that the back office received, oldest first.
  std::vector<testsupport::Json> sent(const std::string& code) {
    testsupport::Json all = testsupport::Json::parse(server->requests());
    std::vector<testsupport::Json> found;
    const auto& list = all["requests"];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]["code"].string == code) found.push_back(list[i]);
    return found;
  }
  size_t boxes() { return phone::ModalBox::visibleBoxes().size(); }
  // Both no overlay and one that is there but no longer shown count as false.
  bool overlayOver(phone::ViewController& screen) {
    auto* o = phone::ActivityOverlay::shownOver(screen.view());
    return o && o->isShown();
  }
  // Asserts the one box of a failed request and answers it.
  void expectOneFailureBox(const std::string& where) {
    ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; })) << where;
    ui->wait(0.3);  // a second box would come now
    EXPECT_EQ(boxes(), 1u) << where;
    EXPECT_EQ(ui->alert()->title(), "系统提示") << where;
    EXPECT_EQ(ui->alert()->message(), "加载失败！") << where;
  }
  // Both are set by showRoot(), which a test must call before it pushes anything. The list tests
  // that put up their own navigation controller do not use them.
  std::shared_ptr<kiv::CommonNC> nav;
  std::shared_ptr<kiv::BaseVC> root;
  // Puts a plain screen at the bottom, so that a pushed detail has something to go back to and a
  // test can check that root is what the user sees again.
  void showRoot() {
    root = std::make_shared<kiv::BaseVC>();
    root->setTitle("工单");
    nav = std::make_shared<kiv::CommonNC>(root);
    ui->show(nav);
    ui->settle();
  }
};

// ----- the paged lists

TEST_F(BillOutcomes, AFailedPageKeepsTheRowsAndTheNextTapAsksForItAgain) {
  for (const auto& screen : listScreens()) {
    std::string upsert;
    // A comma goes before each item but the first. Twenty bills are more than the fifteen of one
    // page, so there is a second page to fail.
    for (int i = 0; i < 20; ++i) upsert += std::string(i ? "," : "") + screen.bill(i);
    for (const auto& kind : kFailures) {
      SCOPED_TRACE(std::string(screen.name) + ": " + kind.name);
      // The reset comes before the upsert, so each round starts from the same bills and an empty
      // request record.
      server->reset();
      ASSERT_TRUE(changeBills(R"({"module": ")" + screen.module + R"(", "upsert": [)" + upsert + "]}"));
      auto list = screen.make();
      ui->show(std::make_shared<kiv::CommonNC>(list));
      ASSERT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() == 15; }));
      // Time for a late box to appear before the next line rules one out.
      ui->wait(1.6);
      ASSERT_FALSE(ui->alert()) << alertMessage();
      int total = list->totalCount();
      ASSERT_GT(total, 15);
      auto* table = list->baseTableView().get();
      // Fifteen bills and the load-more row make 16 rows, so the load-more row has index 15, the
      // row scrolled to below.
      ASSERT_EQ(table->numberOfRows(0), 16);

      // Set only now that the first page is in. The rule is used up by the next request of this
      // code, so set earlier it would fail the first page instead of the second.
      misbehave(screen.code, kind);
      // The button sits in a table row, so the row has to be on screen before the button can be
      // found and tapped.
      table->scrollToRow({0, 15}, phone::TableViewScrollPosition::Bottom, false);
      ui->settle();
      auto* more = ui->findButton(kiv::Global::lang("loadMore"));
      ASSERT_TRUE(more);
      ASSERT_TRUE(ui->tap(*more));
      ASSERT_TRUE(waitFor([&] { return !list->isPagePending(); }));
      expectOneFailureBox(screen.name);
      ui->wait(1.6);
      EXPECT_FALSE(overlayOver(*list));
      EXPECT_EQ(list->loadedCount(), 15);
      EXPECT_EQ(list->totalCount(), total);
      EXPECT_EQ(table->numberOfRows(0), 16);  // the load-more row stays
      if (std::string(kind.name) == "portal page") snapshot("outcome_list_failed_page_" + screen.module);
      ui->pressAlertButton("确定");
      ui->settle();

      auto failed = sent(screen.code);
      // The first page and the failed one, at least; back() is then the failed one.
      ASSERT_GE(failed.size(), 2u);
      // Kept as a copy of the text, to be compared with the retry's request further down.
      std::string failedPage = failed.back()["request"]["service"][screen.pageKey].string;
      table->scrollToRow({0, 15}, phone::TableViewScrollPosition::Bottom, false);
      ui->settle();
      // The table may have rebuilt its rows since the failure, so the button is looked up again
      // and the old pointer is not used.
      more = ui->findButton(kiv::Global::lang("loadMore"));
      ASSERT_TRUE(more);
      ASSERT_TRUE(ui->tap(*more));
      ASSERT_TRUE(waitFor([&] { return !list->isPagePending() && list->loadedCount() > 15; }));
      ui->wait(1.6);
      // Had the list moved its page on before the failure, the retry would ask for the page after
      // this one and the bills between would be skipped.
      EXPECT_EQ(sent(screen.code).back()["request"]["service"][screen.pageKey].string, failedPage);
      EXPECT_FALSE(ui->alert()) << alertMessage();
      EXPECT_FALSE(overlayOver(*list));
      // An empty screen replaces the list before the next round resets the back office.
      ui->show(std::make_shared<kiv::BaseVC>());
      ui->settle();
    }
  }
}

TEST_F(BillOutcomes, AFirstPageWithoutAReplyDocumentSaysLoadFailedNotNoBills) {
  for (const auto& screen : listScreens()) {
    // Both kinds bring an answer that holds no reply document. A list that took this for zero
    // bills would tell the user that there are none.
    for (const char* mode : {R"("mode": "html")", R"("mode": "bad_payload")"}) {
      SCOPED_TRACE(std::string(screen.name) + ": " + mode);
      // The rule is set before the screen exists, because the list asks for its first page as soon
      // as it is shown. The empty name is harmless here, since misbehave() reads only the rule.
      misbehave(screen.code, FailureKind{"", mode});
      auto list = screen.make();
      ui->show(std::make_shared<kiv::CommonNC>(list));
      expectOneFailureBox(screen.name);
      EXPECT_EQ(list->loadedCount(), 0);
      ui->pressAlertButton("确定");
      ui->wait(1.6);
      EXPECT_FALSE(ui->alert()) << alertMessage();
      EXPECT_FALSE(overlayOver(*list));
      ui->show(std::make_shared<kiv::BaseVC>());
      ui->settle();
      server->reset();
    }
  }
}

// ----- the details

struct DetailScreen {
  const char* name;
  std::string code;
  // Returns a screen that already has its input: initData() comes before the push, as the detail
  // needs to know its bill when it starts its query.
  std::function<std::shared_ptr<kiv::BaseDetailVC>()> make;
};

TEST_F(BillOutcomes, AFailedDetailQueryEndsInOneBoxAndTheBillOffersNoAction) {
  // Fetched once, ahead of the loop that resets the back office, and shared by all rounds through
  // the capture.
  auto bnetBill = listedBill("BN20261201005");
  const DetailScreen details[] = {
      {"customer-fault detail", kiv::CusfaultDetailVC::kDetailCode,
       [] {
         auto d = std::make_shared<kiv::CusfaultDetailVC>();
         d->initData(kiv::ScreenInput(cusfaultBill("CT20261201001")));
         return d;
       }},
      {"network-fault detail", kiv::NetfaultDetailVC::kDetailCode,
       [] {
         auto d = std::make_shared<kiv::NetfaultDetailVC>();
         d->initData(kiv::ScreenInput(netfaultTask("NFT-001", "ACCEPT")));
         return d;
       }},
      {"broadband detail", kiv::BnetDetailVC::kBillCode,
       [bnetBill] {
         auto d = std::make_shared<kiv::BnetDetailVC>();
         d->initData(kiv::ScreenInput(bnetBill));
         return d;
       }},
  };
  for (const auto& screen : details) {
    for (const auto& kind : kFailures) {
      SCOPED_TRACE(std::string(screen.name) + ": " + kind.name);
      server->reset();
      showRoot();
      auto detail = screen.make();
      // The half second holds the answer back, so the overlay check after the push runs while the
      // query is still open. Without it the failure could arrive first.
      misbehave(screen.code, kind, 0.5);
      nav->pushViewController(detail, false);
      ui->settle();
      // Shown, and still waiting: the overlay says so.
      EXPECT_TRUE(overlayOver(*detail));
      expectOneFailureBox(screen.name);
      // One kind for each screen is enough for a picture; the code in the name keeps the screens'
      // pictures apart.
      if (std::string(kind.name) == "http 500") snapshot("outcome_detail_failed_" + std::string(screen.code));
      ui->pressAlertButton("确定");
      ui->wait(1.6);
      EXPECT_FALSE(ui->alert()) << alertMessage();
      EXPECT_FALSE(overlayOver(*detail));
      // The menu offers nothing for a bill that did not load.
      ui->tap(*detail->rightButton());
      ui->settle();
      // A grid that was not created and one that is not up are both accepted. The slide-up bar is
      // held to more: it must not exist.
      EXPECT_FALSE(detail->menuBar() && detail->menuBar()->isShown());
      EXPECT_FALSE(detail->swipeBar());
    }
  }
}

TEST_F(BillOutcomes, AReplyForAScreenThatWentBackIsDropped) {
  // The push and the pop slide on their real clock.
  struct Timed {
    Timed() { phone::Animator::setTimed(true); }
    // Restores the setting also when an ASSERT leaves the test early, so later tests do not run on
    // the real clock.
    ~Timed() { phone::Animator::setTimed(false); }
  } timed;
  const std::pair<std::string, std::function<std::shared_ptr<phone::ViewController>()>> screens[] = {
      {kiv::CusfaultDetailVC::kDetailCode,
       [] {
         auto d = std::make_shared<kiv::CusfaultDetailVC>();
         d->initData(kiv::ScreenInput(cusfaultBill("CT20261201001")));
         return d;
       }},
      {kiv::NetfaultDetailVC::kDetailCode,
       [] {
         auto d = std::make_shared<kiv::NetfaultDetailVC>();
         d->initData(kiv::ScreenInput(netfaultTask("NFT-001", "ACCEPT")));
         return d;
       }},
      {kiv::CusfaultBillListVC::kListCode, [] { return std::make_shared<kiv::CusfaultBillListVC>(); }},
      {kiv::NetfaultBillListVC::kListCode, [] { return std::make_shared<kiv::NetfaultBillListVC>(); }},
  };
  for (const auto& [code, make] : screens) {
    for (const char* mode : {R"("mode": "delay")", R"("mode": "fault")"}) {
      SCOPED_TRACE(code + " " + mode);
      server->reset();
      showRoot();
      // Watches the screen without keeping it alive. The block below ends the test's own
      // reference, so that from then on only the application's objects can hold the screen.
      std::weak_ptr<phone::ViewController> gone;
      {
        auto screen = make();
        gone = screen;
        // The answer is due after 1.5 seconds and the back tap comes after about 0.5, so the
        // request is still open when the screen leaves. One mode only delays the answer, the other
        // ends in a failure.
        misbehave(code, FailureKind{"", mode}, 1.5);
        nav->pushViewController(screen, true);
      }
      phone::RunLoop::main().runFor(0.5);
      ui->settle();
      ASSERT_TRUE(ui->tapBackButton());
      // Expires only when nothing holds the screen any more. A waiting request that owned its
      // screen would keep it alive and this wait could run out.
      ASSERT_TRUE(waitFor([&] { return gone.expired(); }, 5));
      // The answer comes for nobody.
      phone::RunLoop::main().runFor(1.5);
      ui->settle();
      // Going back must not send the query again, and the late answer must neither raise a box nor
      // change the visible screen.
      EXPECT_EQ(sent(code).size(), 1u);
      EXPECT_FALSE(ui->alert()) << alertMessage();
      EXPECT_EQ(ui->visibleController(), root.get());
    }
  }
}

// ----- the network-fault detail's actions

class NetfaultDetailActions : public BillOutcomes {
 protected:
  // Returns when the bill is loaded, so the caller can use the bar at once. The wait is checked
  // with EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
  // value.
  std::shared_ptr<kiv::NetfaultDetailVC> open(std::shared_ptr<kiv::NetfaultBillListModel> task) {
    showRoot();
    auto detail = std::make_shared<kiv::NetfaultDetailVC>();
    detail->initData(kiv::ScreenInput(task));
    nav->pushViewController(detail, false);
    ui->settle();
    EXPECT_TRUE(waitFor([&] { return detail->detailBill() != nullptr; }));
    ui->wait(1.6);
    return detail;
  }
  // The titles of the slide-up bar's buttons.
  std::vector<std::string> barTitles(kiv::NetfaultDetailVC& detail) {
    std::vector<std::string> out;
    // No bar, or a bar of another kind, gives an empty list, so a comparison with expected titles
    // fails with a readable message instead of a crash.
    auto* bar = detail.swipeBar() ? dynamic_cast<kiv::PellBarView*>(detail.swipeBar()->barView()) : nullptr;
    if (bar)
      for (const auto& b : bar->menuArray())
        if (auto* item = dynamic_cast<kiv::UIDealMenuItem*>(b.get())) out.push_back(item->name()->text());
    return out;
  }
  // Slides the bar up with its handle and taps the button of that title.
  void tapBar(kiv::NetfaultDetailVC& detail, const std::string& title, const std::string& picture = "") {
    // The detail must have its slide-up bar by now; barTitles() is the one to use where it may be
    // missing.
    auto* bar = dynamic_cast<kiv::PellBarView*>(detail.swipeBar()->barView());
    ASSERT_TRUE(bar);
    ASSERT_TRUE(ui->tap(*bar->mainButton()));
    // The buttons come into place with the slide, so the tap and the picture wait for it.
    ui->wait(0.6);
    if (!picture.empty()) snapshot(picture);
    for (const auto& b : bar->menuArray())
      if (auto* item = dynamic_cast<kiv::UIDealMenuItem*>(b.get()); item && item->name()->text() == title) {
        ASSERT_TRUE(ui->tap(*item)) << title;
        ui->settle();
        // Leaves at the first match, so the FAIL below is reached only when no button has the
        // title.
        return;
      }
    FAIL() << "no bar button " << title;
  }
};

TEST_F(NetfaultDetailActions, AnAcceptedTaskOffersTheCloseOutOnItsBar) {
  auto task = netfaultTask("NFT-001", "ACCEPT");
  auto detail = open(task);
  EXPECT_EQ(barTitles(*detail), (std::vector<std::string>{"反馈", "接单"}));
  tapBar(*detail, "接单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(alertMessage(), "已接单！");
  ui->pressAlertButton("确定");
  ui->wait(1.6);
  EXPECT_FALSE(overlayOver(*detail));
  // The bar is built again from the new state: the close-out, not a second accept.
  EXPECT_EQ(barTitles(*detail), (std::vector<std::string>{"反馈", "回单"}));
  tapBar(*detail, "回单", "outcome_netfault_detail_accepted_bar");
  ASSERT_TRUE(waitFor([&] { return ui->visible<kiv::NetfaultRevertVC>() != nullptr; }));
  // One accept was sent over the whole test, so building the bar again did not repeat it. The
  // cause query likewise went out once before the form came up.
  EXPECT_EQ(sent(kiv::NetfaultDetailVC::kAcceptCode).size(), 1u);
  EXPECT_EQ(sent(kiv::NetfaultRevertVC::kCauseCode).size(), 1u);
}

TEST_F(NetfaultDetailActions, ARefusedAcceptAndAFailedCauseQuerySayItOnce) {
  // The task was taken meanwhile: the back office refuses the accept.
  auto task = netfaultTask("NFT-001", "ACCEPT");
  auto detail = open(task);
  // Changed after the detail has loaded, so the screen still holds ACCEPT and offers 接单 while the
  // back office already has REVERT.
  ASSERT_TRUE(changeBills(R"({"module": "netfault", "upsert": [{"taskId": "NT20261219001", "taskStatus": "REVERT"}]})"));
  tapBar(*detail, "接单");
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  ui->wait(0.3);
  EXPECT_EQ(boxes(), 1u);
  EXPECT_EQ(alertMessage(), "接单失败！");
  ui->pressAlertButton("确定");
  ui->wait(1.6);
  EXPECT_FALSE(overlayOver(*detail));
  // The screen must change its own copy of the task only on success. Had it moved the status on
  // before the answer, the bar would now offer 回单 for a task this user did not get.
  EXPECT_EQ(task->taskStatus, "ACCEPT");
  EXPECT_EQ(barTitles(*detail), (std::vector<std::string>{"反馈", "接单"}));

  // A task to close out whose cause query fails: one box, no form.
  for (const auto& kind : kFailures) {
    SCOPED_TRACE(kind.name);
    // Each round opens a new detail on a new root, so a box or a screen left by the previous kind
    // cannot pass for this one's.
    auto reverting = open(netfaultTask("NFT-001", "REVERT"));
    EXPECT_EQ(barTitles(*reverting), (std::vector<std::string>{"反馈", "回单"}));
    // Set after the detail has loaded; the cause query goes out only with the tap on 回单.
    misbehave(kiv::NetfaultRevertVC::kCauseCode, kind);
    tapBar(*reverting, "回单");
    expectOneFailureBox("cause query");
    ui->pressAlertButton("确定");
    ui->wait(1.6);
    EXPECT_FALSE(overlayOver(*reverting));
    // The form opens only with its causes, so after the failure the user is still on the detail.
    EXPECT_EQ(ui->visibleController(), reverting.get());
  }
}

}  // namespace
