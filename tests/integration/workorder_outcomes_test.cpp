// Every bill request ends in exactly one outcome for its target, whatever the
// transport does: each failure kind of the transport (found before sending,
// from the connection, from the answer) and each kind of failed reply reaches
// the one-shot services' targets and the lookups' delegates once. For the
// services an answer without a reply document, or with a fault in its header,
// is a failure like the transport's: one box, and serviceFailed().
#include <gtest/gtest.h>

#include <functional>

#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/CoInterfaceBO.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/FaultCauseBO.h"
#include "platform/ui/alert.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/window.h"
#include "support/backoffice_fixture.h"

namespace {

// What one request made of its target: every answer, and whether it was a failure.
struct Probe : kiv::CommonServiceTarget,
               kiv::DictionaryItemTarget,
               kiv::ComListTarget,
               kiv::CoInterfaceDelegate,
               kiv::FaultCauseDelegate,
               kiv::DictionaryItemDelegate {
  // A test expects exactly 1 here, so a second answer through any of the interfaces shows as 2
  // instead of quietly replacing the first.
  int calls = 0;
  bool failed = false;
  bool empty = false;
  // Only the three LoadFailed methods fill this. The service callbacks leave it absent, so the
  // text is checked for the lookups alone.
  std::optional<std::string> message;

  // Every callback ends here. The flags describe the last answer only, while the count covers all
  // of them.
  void answer(bool failure, bool nothingLoaded = false) {
    ++calls;
    failed = failure;
    empty = nothingLoaded;
  }
  void callback(bool ok, const kiv::Value::Map&) override { answer(!ok); }
  void serviceFailed() override { answer(true); }
  // An absent optional is the failure signal. A present but empty list counts as success and does
  // not set the empty flag.
  void getDicArray(const std::optional<kiv::DictionaryItems>& items) override { answer(!items); }
  void callback4List(const std::optional<std::vector<kiv::Row>>& rows, const std::optional<std::string>&) override {
    answer(!rows);
  }
  // A load that brings nothing is recorded apart from a failure, because a lookup may end a failed
  // reply either way and the first test accepts both.
  void coInterfaceDidLoad(const kiv::Organisations& o) override { answer(false, o.empty()); }
  void coInterfaceLoadFailed(const std::optional<std::string>& m) override {
    answer(true);
    message = m;
  }
  void faultCaueDidLoad(const kiv::FaultCauses& c) override { answer(false, c.empty()); }
  void faultCaueLoadFailed(const std::optional<std::string>& m) override {
    answer(true);
    message = m;
  }
  void dictionaryItemDidLoad(const kiv::OptionTable& items) override { answer(false, items.empty()); }
  void dictionaryItemLoadFailed(const std::optional<std::string>& m) override {
    answer(true);
    message = m;
  }
};

// One way of sending a request. The code ties it to the test server's misbehaviour and to the
// stored interface record, so it must be the code that start really sends.
struct Client {
  std::string name;
  std::string code;
  bool isService;  // shows the failure box itself
  // The sender is a local shared pointer inside each start function, so no test holds it while the
  // answer is still pending.
  std::function<void(const std::shared_ptr<Probe>&, phone::View*)> start;
};

class WorkorderOutcomeTest : public testsupport::BackOfficeTest {
 protected:
  void SetUp() override {
    BackOfficeTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = "zhangwei";
    user->mobilePhone = "13800000001";
    user->nativeNetId = "0571";
    kiv::Global::setUser(user);
  }
  // Boxes are listed without reference to a window or test, so any left by an assertion that ended
  // a test early are closed here, before the window goes.
  void TearDown() override {
    dismissBoxes();
    window.reset();
    BackOfficeTest::TearDown();
  }
  static void dismissBoxes() {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
  }
  static size_t boxes() { return phone::ModalBox::visibleBoxes().size(); }

  // Starts the client's request and pumps the loop until its answers stop.
  std::shared_ptr<Probe> run(const Client& client) {
    // The first wait ends at the first answer or at its limit, and the short second one gives a
    // surplus answer time to arrive. A request that never answers comes back with calls at 0,
    // which fails the caller's check.
    auto probe = std::make_shared<Probe>();
    client.start(probe, window.get());
    phone::RunLoop::main().runUntil([&] { return probe->calls > 0; }, 30);
    phone::RunLoop::main().runFor(0.05);
    return probe;
  }

  // The first three clients are services, which show the failure box themselves; the last three
  // are lookups, which hand a message to their delegate. Only the last one uses the view it is
  // given.
  std::vector<Client> clients() {
    return {
        {"action", "interfaceBO.saReceiveBill_iphone", true,
         [](auto probe, phone::View*) {
           auto s = std::make_shared<kiv::CommonService>();
           s->setClassName(probe);
           s->callService({{"operateSrc", kiv::Value("13800000001")},
                           {"operateWay", kiv::Value("PDA")},
                           {"loginName", kiv::Value("zhangwei")},
                           {"taskId", kiv::Value("CT20261201001")}},
                          "interfaceBO.saReceiveBill_iphone");
         }},
        {"dictionary", "coInterfaceBO.dictionaryItem_iphone", true,
         [](auto probe, phone::View*) {
           auto s = std::make_shared<kiv::DictionaryItemService>();
           s->setClassName(probe);
           s->callService({{"dictionaryCode", kiv::Value("IDD_SA_FEEDBACK_TYPE")}, {"dictionaryItem", kiv::Value("")}},
                          kiv::DictionaryItemService::kInterfaceCode);
         }},
        {"list", "coInterfaceBO.selectAllUserByOrgId_iphone", true,
         [](auto probe, phone::View*) {
           auto s = std::make_shared<kiv::ComListService>();
           // The node path is set before the call, and this service takes its target as the last
           // argument of callService instead of through setClassName.
           s->setListNodeName("userVOs/userVO");
           s->callService({{"orgId", kiv::Value("ORG0101")}}, "coInterfaceBO.selectAllUserByOrgId_iphone", probe);
         }},
        {"organisations", kiv::CoInterfaceBO::kAreaNetworkCode, false,
         [](auto probe, phone::View*) {
           auto bo = std::make_shared<kiv::CoInterfaceBO>();
           bo->setCoDelegate(probe);
           bo->getOrgInfoByNativeNetId(std::string("0571"));
         }},
        {"fault causes", kiv::FaultCauseBO::kInterfaceCode, false,
         [](auto probe, phone::View*) {
           auto bo = std::make_shared<kiv::FaultCauseBO>();
           bo->setDelegate(probe);
           bo->loadFaultCause("SP_BNET");
         }},
        {"dictionary items", kiv::DictionaryItemBI::kDictionaryCode, false,
         [](auto probe, phone::View* view) {
           auto bi = std::make_shared<kiv::DictionaryItemBI>();
           bi->setDicDelegate(probe);
           bi->setOperView(view);
           bi->getDictionaryItemValue(std::string("BNET_RESPONSE_TYPE"));
         }},
    };
  }

  // The start functions get this as a raw pointer, so the fixture has to keep the window alive
  // until the run is over.
  std::shared_ptr<phone::Window> window;

 public:
  // Public because the arrange functions outside the class call it. Code and mode are pasted into
  // the JSON as they are, so neither may contain a quote. A failed assertion leaves only this
  // helper, and the test goes on.
  void misbehave(const std::string& code, const std::string& mode) {
    ASSERT_TRUE(server->control("{\"code\": \"" + code + "\", \"mode\": \"" + mode + "\"}"));
  }
};

struct Kind {
  std::string name;
  // Called once for each client just before its request. The kinds that change global settings
  // ignore both arguments; the others need the fixture and the code to instruct the server.
  std::function<void(WorkorderOutcomeTest&, const std::string& code)> arrange;
  bool transport;  // a failure of the transport (else a reply that fails)
};

TEST_F(WorkorderOutcomeTest, EachFailureKindReachesTheTargetExactlyOnce) {
  // Three of the kinds overwrite the service address, so the working one is kept to be put back at
  // the start of each round.
  auto address = server->address();
  // Turns a mode name into an arrange function. The name is captured by value because the function
  // runs long after this call has returned.
  auto mode = [](const std::string& m) {
    return [m](WorkorderOutcomeTest& t, const std::string& code) { t.misbehave(code, m); };
  };
  // The first four kinds fail through the client's own settings, and the rest through what the
  // server does for one code. Only the last two deliver a reply document that then fails.
  const Kind kinds[] = {
      {"no network", [](auto&, auto&) { phone::setNetworkKindOverride(phone::NetworkKind::None); }, true},
      {"unknown host", [](auto&, auto&) { kiv::Global::setServiceIP(std::string("http://no-such-host.invalid:1")); },
       true},
      {"no connection", [](auto&, auto&) { kiv::Global::setServiceIP(std::string("ftp://127.0.0.1:1")); }, true},
      {"closed port", [](auto&, auto&) { kiv::Global::setServiceIP(std::string("http://127.0.0.1:1")); }, true},
      {"not xml", mode("nonxml"), true},
      {"empty answer", mode("empty"), true},
      {"soap fault", mode("fault"), true},
      {"unprefixed fault", mode("fault_noprefix"), true},
      {"authentication challenge", mode("auth"), true},
      {"connection closed", mode("close"), true},
      {"http error", mode("http_error"), true},
      {"undecodable return text", mode("bad_payload"), false},
      {"fault in the reply header", mode("reply_fault"), false},
  };
  for (const auto& client : clients()) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(client.name + ": " + kind.name);
      // Server, address and network are all restored before the next kind is arranged. Without
      // this, "no network" would also fail every later round and hide what that round is meant to
      // test.
      server->reset();
      kiv::Global::setServiceIP(address);
      phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
      kind.arrange(*this, client.code);
      // Counted after arranging and before sending, so the difference later is the number of boxes
      // this one request opened.
      size_t before = boxes();
      auto probe = run(client);
      EXPECT_EQ(probe->calls, 1);
      // A service must fail for every kind. A lookup must fail for the transport kinds only:
      // "fault causes" with "bad_payload" goes to the outer else, where an empty result is
      // accepted too.
      if (kind.transport || client.isService) {
        EXPECT_TRUE(probe->failed);
        if (client.isService) {
          EXPECT_EQ(boxes() - before, 1u);
          auto* alert = dynamic_cast<phone::AlertView*>(phone::ModalBox::topBox());
          // The cast gives null when the top box is of another type, and the assertion stops the
          // test before the pointer is used.
          ASSERT_TRUE(alert);
          EXPECT_EQ(alert->title() + "/" + alert->message(), "系统提示/加载失败！");
        } else {
          EXPECT_EQ(boxes(), before);
          EXPECT_EQ(probe->message, "加载失败！");
        }
      } else {
        EXPECT_TRUE(probe->failed || probe->empty);
        EXPECT_EQ(boxes(), before);
      }
      // No busy overlay stays over the view.
      EXPECT_FALSE(phone::ActivityOverlay::shownOver(window.get()) &&
                   phone::ActivityOverlay::shownOver(window.get())->isShown());
      // Closes this round's box so that the next round's count and its look at the top box are not
      // disturbed by it.
      dismissBoxes();
    }
  }
}

TEST_F(WorkorderOutcomeTest, ACodeWithoutTemplateStillEndsInOneFailure) {
  for (const auto& client : clients()) {
    SCOPED_TRACE(client.name);
    // Removes the stored interface record for the code, so the client has nothing to build its
    // request from. The failure must then come from the client itself.
    ASSERT_TRUE(kiv::InterfaceBO().deleteData(client.code));
    size_t before = boxes();
    auto probe = run(client);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_TRUE(probe->failed);
    // The same split as for the transport failures: one box from a service, none from a lookup.
    EXPECT_EQ(boxes() - before, client.isService ? 1u : 0u);
    dismissBoxes();
  }
  // An empty request list at the server shows that each failure was decided before anything was
  // sent.
  EXPECT_EQ(testsupport::Json::parse(server->requests())["requests"].size(), 0u);
}

// The counterpart of the failure tests: the same requests with nothing arranged against them. It
// shows that the failures above come from the arranged conditions and not from a request that
// could never work.
TEST_F(WorkorderOutcomeTest, TheSameClientsSucceedAgainstAWorkingBackOffice) {
  for (const auto& client : clients()) {
    SCOPED_TRACE(client.name);
    auto probe = run(client);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_FALSE(probe->failed);
    EXPECT_FALSE(probe->empty);
  }
  EXPECT_EQ(boxes(), 0u);
}

}  // namespace
