// The network-fault codes against the test back office, through the stored
// templates: a list page read by the list reader, accepting a task, its
// detail with the steps the accept and a feedback added, and a close-out that
// takes the task off the list.
#include <gtest/gtest.h>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/NetfaultBillDetailParser.h"
#include "client/fault/NetfaultBillListParser.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/alert.h"
#include "platform/ui/window.h"
#include "support/backoffice_fixture.h"

using kiv::Value;
using testsupport::Json;

namespace {

// Runs the network-fault requests through the client's own senders and parsers and checks what
// comes back against the back office's recorded state. The fixture puts a window, a logged-in user
// and a database in place; its helpers then send a request, pump the main run loop until the
// answer is in, and hand back text, a parsed page or a success flag. The tests depend on call
// order, since an accept, a feedback or a close-out changes what later queries return. The struct
// below only counts callbacks and keeps the last success flag.
struct Answer : kiv::CommonServiceTarget {
  int calls = 0;
  bool ok = false;
  void callback(bool success, const Value::Map&) override { ++calls, ok = success; }
};

class NetfaultBackOfficeTest : public testsupport::BackOfficeTest {
 protected:
  // The base set-up runs first, and the global user and database are in place before a test sends
  // anything. The login name matches the one the queries below send.
  void SetUp() override {
    BackOfficeTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = "zhangwei";
    user->mobilePhone = "13800000001";
    kiv::Global::setUser(user);
    kiv::Global::setDB(kiv::SqlDataManager::create());
  }
  void TearDown() override {
    // Presses the first button of every box still showing while the window exists, so no box
    // outlives its test; the base tear-down comes last, mirroring the set-up.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    BackOfficeTest::TearDown();
  }
  // The reply text of one request (nothing on a transport failure).
  std::optional<std::string> query(const std::string& code, Value::Map values) {
    std::optional<std::string> text;
    // A separate flag ends the wait, because a reply without text leaves the optional empty and
    // could not be told from no reply yet.
    bool done = false;
    kiv::RequestReceiver::send(code, values, [&](const kiv::SoapResult& r) {
      done = true;
      if (auto* t = kiv::replyText(r)) text = *t;
    });
    phone::RunLoop::main().runUntil([&] { return done; }, 30);
    return text;
  }
  // Each call gets a fresh target, so its count starts at zero. Expecting exactly one callback
  // tells a refusal (count 1, flag false) from a wait that ran out (count 0, flag also false).
  bool act(const std::string& code, Value::Map values) {
    auto answer = std::make_shared<Answer>();
    auto service = std::make_shared<kiv::CommonService>();
    service->setClassName(answer);
    service->callService(std::move(values), code);
    phone::RunLoop::main().runUntil([&] { return answer->calls > 0; }, 30);
    EXPECT_EQ(answer->calls, 1);
    return answer->ok;
  }
  // Fetches up to 15 rows from row offset begin. The filters are sent as empty strings, which
  // leaves the list unnarrowed.
  std::shared_ptr<kiv::NetfaultBillListParser> page(int begin) {
    auto text = query("monBillDealService.queryDealTask_iphone",
                      {{"loginName", Value("zhangwei")}, {"begin", Value(std::to_string(begin))},
                       {"length", Value("15")}, {"billTitle", Value("")}, {"billSn", Value("")},
                       {"taskStatus", Value("")}, {"alarmStatus", Value("")}});
    // A non-fatal check, since ASSERT macros cannot be used in a function that returns a value;
    // the parser then gets empty text instead of a missing one.
    EXPECT_TRUE(text);
    return kiv::BaseParser::parse<kiv::NetfaultBillListParser>(kiv::BaseParser::deleteThreeBlanks(text.value_or("")));
  }
  // Reads the back office's state over its control address, not through the client's parsers, so a
  // parser mistake cannot hide a wrong state.
  Json netfault() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills?module=netfault");
    return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  std::shared_ptr<phone::Window> window;
};

// The keys the accept and feedback calls share. The task is named by taskSn alone, with taskId
// sent empty; operateSrc repeats the user's mobile number from the set-up.
Value::Map who(const std::string& taskSn) {
  return {{"operateSrc", Value("13800000001")}, {"operateWay", Value("PDA")}, {"loginName", Value("zhangwei")},
          {"taskId", Value("")}, {"taskSn", Value(taskSn)}};
}

TEST_F(NetfaultBackOfficeTest, ATaskFromTheListToItsCloseOut) {
  auto first = page(0);
  ASSERT_TRUE(first && first->netBillListArray);
  EXPECT_EQ(first->totalCount, 5);
  ASSERT_EQ(first->netBillListArray->size(), 5u);
  const auto& row = *first->netBillListArray->front();
  EXPECT_EQ(row.taskSn, "NFT-001");
  EXPECT_EQ(row.taskStatus, "ACCEPT");
  EXPECT_EQ(row.complaintCausecomplaintcause, "设备告警");
  EXPECT_EQ(row.title, "城东汇聚机房 OLT 板卡告警");
  EXPECT_EQ(first->netBillListArray->at(2)->title, "");  // present and empty

  EXPECT_TRUE(act("monBillDealService.acceptTask_iphone", who("NFT-001")));
  EXPECT_FALSE(act("monBillDealService.acceptTask_iphone", who("NFT-001")));  // accepted already
  Value::Map note = who("NFT-001");
  // Feedback goes out without taskId, so the key is removed, not just left empty.
  note.erase("taskId");
  note["feedbackContent"] = Value("已到站，正在更换板卡");
  EXPECT_TRUE(act("monBillDealService.feedback_iphone", note));

  auto text = query("monBillDealService.queryTasksn_iphone", {{"loginName", Value("zhangwei")}, {"taskSn", Value("NFT-001")}});
  auto detail = kiv::BaseParser::parse<kiv::NetfaultBillDetailParser>(text);
  // Both lists are optional and are dereferenced below, so a missing one has to stop the test
  // here.
  ASSERT_TRUE(detail && detail->notNullProperties && detail->actionListArray);
  EXPECT_EQ(detail->billDetailModel->taskId, "NT20261219001");
  EXPECT_EQ(detail->notNullProperties->front(), "billSn");
  EXPECT_EQ(std::count(detail->notNullProperties->begin(), detail->notNullProperties->end(), "alarmEndTime"), 0);
  // One step was there before, then come the accept and the feedback. The refused second accept
  // must add nothing, or the size would be 4.
  ASSERT_EQ(detail->actionListArray->size(), 3u);
  EXPECT_EQ(detail->actionListArray->at(1)->actionType, "接单");
  EXPECT_EQ(detail->actionListArray->at(2)->dealInfo, "已到站，正在更换板卡");

  Value::Map close = {{"loginName", Value("zhangwei")},      {"operateWay", Value("PDA")},
                      {"operateSrc", Value("13800000001")},  {"taskSn", Value("NFT-001")},
                      {"taskId", Value("")},                 {"faultCause", Value("NC_FIBER")},
                      {"dealResult", Value("IDI_MON_DEALRESULT_01")}, {"distance", Value("12")},
                      {"remark", Value("更换板卡后恢复")},   {"dispInaccurate", Value("N")},
                      {"dispInaccurateReason", Value("4")},  {"faultReason", Value("01")}};
  EXPECT_TRUE(act("monBillDealService.revertTask_iphone", close));

  Json state = netfault();
  // Accept, feedback and close make three; the refused accept is not recorded, which puts the
  // close at index 2.
  ASSERT_EQ(state["actions"].size(), 3u);
  EXPECT_EQ(state["actions"][2]["action"].string, "close");
  EXPECT_EQ(state["actions"][2]["params"]["dispInaccurateReason"].string, "4");
  EXPECT_EQ(state["actions"][2]["stateAfter"].string, "FINISH");
  // The closed task leaves the list: the total drops from 5 to 4 and the next task moves to the
  // front.
  auto after = page(0);
  EXPECT_EQ(after->totalCount, 4);
  EXPECT_EQ(after->netBillListArray->front()->taskSn, "NFT-002");
}

TEST_F(NetfaultBackOfficeTest, PagesOfFifteenAndAnUnknownTask) {
  std::string upsert = R"({"module": "netfault", "upsert": [)";
  // Only the first entry goes without a leading comma, which keeps the array valid JSON. The tasks
  // X0 to X34 are assigned to the login that page() queries for.
  for (int i = 0; i < 35; ++i)
    upsert += std::string(i ? "," : "") + R"({"taskId": "NTX)" + std::to_string(i) + R"(", "taskSn": "X)" +
              std::to_string(i) + R"(", "taskStatus": "ACCEPT", "dealLoginName": "zhangwei"})";
  upsert += "]}";
  phone::HttpRequest req;
  req.method = "POST";
  req.url = server->url("/control/bills");
  req.body = upsert;
  req.headers.push_back({"Content-Type", "application/json"});
  ASSERT_TRUE(phone::HttpConnection::sendSynchronous(req));

  auto third = page(30);
  ASSERT_TRUE(third->netBillListArray);
  // The 5 tasks already there and the 35 added make 40, so offset 30 leaves 10 rows. The added
  // ones follow the first five, so row 30 is number 30 - 5 = 25.
  EXPECT_EQ(third->totalCount, 40);
  ASSERT_EQ(third->netBillListArray->size(), 10u);
  EXPECT_EQ(third->netBillListArray->front()->taskSn, "X25");
  EXPECT_EQ(page(0)->netBillListArray->size(), 15u);

  auto text = query("monBillDealService.queryTasksn_iphone", {{"loginName", Value("zhangwei")}, {"taskSn", Value("NOPE")}});
  auto detail = kiv::BaseParser::parse<kiv::NetfaultBillDetailParser>(text);
  // An unknown task still parses into a detail object; what shows the miss is the absent property
  // list and a billSn that is absent, not an empty string.
  ASSERT_TRUE(detail);
  EXPECT_FALSE(detail->notNullProperties);
  EXPECT_EQ(detail->billDetailModel->billSn, std::nullopt);
}

}  // namespace
