// The service-opening requests against the test back office: the list page
// read by its parser, accepting and closing out a bill (the back office's
// state changes), feedback and the call trace recorded, every key of each
// template sent.
#include <gtest/gtest.h>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/user/UserModel.h"
#include "client/opening/OpenBillRequests.h"
#include "client/opening/OpenListParser.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/alert.h"
#include "platform/ui/window.h"
#include "support/backoffice_fixture.h"

using testsupport::Json;
namespace openbill = kiv::openbill;

namespace {

// Drives the service-opening requests with the values their builders produce and checks both the
// answers and what the back office recorded. A helper sends each request and pumps the run loop
// until it is answered; the bill list is then read again, or the control address asked, to see the
// effect. Accepting and closing change the stored bill, so the order of calls within a test
// matters. The struct below counts callbacks and keeps the last success flag.
struct Target : kiv::CommonServiceTarget {
  int calls = 0;
  bool ok = false;
  void callback(bool success, const kiv::Value::Map&) override { ++calls, ok = success; }
};

class OpeningBackOfficeTest : public testsupport::BackOfficeTest {
 protected:
  void SetUp() override {
    BackOfficeTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
    // The user is kept as a member because the request builders take a pointer to it in every
    // test.
    user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = "zhangwei";
    user->mobilePhone = "13800000001";
    user->nativeNetId = "0571";
    kiv::Global::setUser(user);
    kiv::Global::setDB(kiv::SqlDataManager::create());
  }
  void TearDown() override {
    // Boxes left open are dismissed through their first button before the window and the back
    // office are torn down.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    BackOfficeTest::TearDown();
  }
  // Runs the loop a little longer after the condition holds, so that an unwanted second callback
  // arrives in time to be counted by act().
  void wait(const std::function<bool()>& done) {
    phone::RunLoop::main().runUntil(done, 30);
    phone::RunLoop::main().runFor(0.05);
  }
  // Asks the back office directly and blocks until it answers; a failed request is parsed as empty
  // text.
  Json get(const std::string& path) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url(path);
    return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  // The page, read as the list reads it.
  std::shared_ptr<kiv::OpenListParser> page(const std::string& serviceNo, const std::string& billSn, int begin) {
    std::optional<std::string> text;
    bool done = false;
    auto values = openbill::listQuery(user.get(), serviceNo, billSn, begin);
    kiv::RequestReceiver::send(openbill::kListCode, values, [&](const kiv::SoapResult& r) {
      // The text is cleaned only when the reply has some; otherwise the parser is handed an empty
      // optional. The flag is set either way, so a fault ends the wait too.
      if (auto* t = kiv::replyText(r)) text = kiv::BaseParser::deleteThreeBlanks(*t);
      done = true;
    });
    wait([&] { return done; });
    return kiv::BaseParser::parse<kiv::OpenListParser>(text);
  }
  bool act(const std::string& code, const kiv::Value::Map& values) {
    auto target = std::make_shared<Target>();
    auto service = std::make_shared<kiv::CommonService>();
    service->setClassName(target);
    service->callService(values, code);
    wait([&] { return target->calls > 0; });
    // Catches a missing answer and a doubled one alike; the flag returned below means a real
    // refusal only when this holds.
    EXPECT_EQ(target->calls, 1);
    return target->ok;
  }
  // Looks the bill up in a freshly requested first page, so null means it is not among those rows
  // or the page could not be read. The result is a snapshot: later changes in the back office do
  // not show in it.
  std::shared_ptr<kiv::OpenListModel> bill(const std::string& billId) {
    auto p = page("", "", 0);
    if (p && p->openListArray)
      for (auto& r : *p->openListArray)
        if (r->billId == billId) return r;
    return nullptr;
  }
  // Takes the newest recorded request with this code, since the same code may have been sent
  // several times. No recorded request gives an empty list.
  std::vector<std::string> sentKeys(const std::string& code) {
    Json list = get("/control/requests?code=" + code)["requests"];
    std::vector<std::string> keys;
    if (list.size() == 0) return keys;
    for (const auto& [k, v] : list[list.size() - 1]["request"]["service"].object) keys.push_back(k);
    return keys;
  }
  std::shared_ptr<phone::Window> window;
  std::shared_ptr<kiv::UserModel> user;
};

TEST_F(OpeningBackOfficeTest, APageIsReadWithItsTotalAndTheSearchNarrowsIt) {
  auto first = page("", "", 0);
  ASSERT_TRUE(first && first->openListArray);
  EXPECT_EQ(first->returnCode(), "200 OK");
  EXPECT_EQ(first->totalCount, 5);
  ASSERT_EQ(first->openListArray->size(), 5u);
  const auto& top = *first->openListArray->front();  // the most reminded first
  EXPECT_EQ(top.billId, "OP20261201003");
  EXPECT_EQ(top.taskStatus, "accept");
  EXPECT_EQ(top.hastenNum, "3");
  EXPECT_EQ(top.instAddr, "杭州市西湖区文三路 478 号华星时代广场 A 座 1203 室");
  // Both search arguments were empty, yet serviceNo and billSn are still among the keys sent. The
  // comparison is exact, so an added or dropped key fails it.
  EXPECT_EQ(sentKeys(openbill::kListCode), (std::vector<std::string>{"begin", "billSn", "billStatus", "length",
                                                                      "loginName", "orderCode", "serviceNo",
                                                                      "taskStatus"}));

  auto later = page("", "", 15);
  // Offset 15 lies past the five rows: the array must be present but empty, and the total still
  // counts the whole list.
  ASSERT_TRUE(later->openListArray);
  EXPECT_TRUE(later->openListArray->empty());
  EXPECT_EQ(later->totalCount, 5);

  auto searched = page("057188001004", "", 0);
  // Searching by service number, then by bill number, each has to leave exactly one row.
  ASSERT_TRUE(searched->openListArray);
  ASSERT_EQ(searched->openListArray->size(), 1u);
  EXPECT_EQ(searched->openListArray->front()->billStatus, "suspend");
  auto byNumber = page("", "KT-2026-1205", 0);
  ASSERT_EQ(byNumber->openListArray->size(), 1u);
  EXPECT_EQ(byNumber->openListArray->front()->linkPhone, "123456");
}

TEST_F(OpeningBackOfficeTest, AcceptThenCloseOutChangeTheBillInTheBackOffice) {
  // This snapshot is taken before the accept and serves all the requests below, so the second
  // accept sends the same values as the first.
  auto record = bill("OP20261201003");
  ASSERT_TRUE(record);
  EXPECT_TRUE(act(openbill::kAcceptCode, openbill::acceptValues(user.get(), *record)));
  EXPECT_FALSE(act(openbill::kAcceptCode, openbill::acceptValues(user.get(), *record)));  // once only
  EXPECT_EQ(sentKeys(openbill::kAcceptCode).size(), 9u);
  // Read again from the back office, because the record above still holds the old status.
  EXPECT_EQ(bill("OP20261201003")->taskStatus, "revert");

  // The preset and the remark together make 20 keys, and the recorded request must hold 20 as
  // well, so none is lost on the way through the template.
  auto values = openbill::revertPreset(user.get(), *record);
  openbill::addRevertValues(values, "已开通，用户确认");
  EXPECT_EQ(values.size(), 20u);
  EXPECT_TRUE(act(openbill::kRevertCode, values));
  EXPECT_EQ(sentKeys(openbill::kRevertCode).size(), 20u);
  EXPECT_FALSE(bill("OP20261201003"));  // closed bills leave the list

  Json state = get("/control/bills?module=open");
  // Only the accept and the close are recorded; the refused accept would have made it three.
  ASSERT_EQ(state["actions"].size(), 2u);
  EXPECT_EQ(state["actions"][0]["action"].string, "accept");
  EXPECT_EQ(state["actions"][0]["params"]["serviceNo"].string, "057188001003");
  EXPECT_EQ(state["actions"][1]["action"].string, "close");
  EXPECT_EQ(state["actions"][1]["params"]["remark"].string, "已开通，用户确认");
  EXPECT_EQ(state["actions"][1]["params"]["isNormalRevert"].string, "Y");
  EXPECT_EQ(state["actions"][1]["params"]["tvVendor"].string, "");
}

TEST_F(OpeningBackOfficeTest, FeedbackAndTheCallTraceAreRecorded) {
  auto record = bill("OP20261201004");
  ASSERT_TRUE(record);
  EXPECT_TRUE(act(openbill::kFeedbackCode,
                  openbill::feedbackValues(user.get(), *record, "R02", "反馈原因：用户不在家;备注：改约周六")));
  // A reason code the back office does not accept is refused and leaves no action behind, which is
  // why two actions, not three, are expected below.
  EXPECT_FALSE(act(openbill::kFeedbackCode, openbill::feedbackValues(user.get(), *record, "R99", "x")));
  EXPECT_TRUE(act(openbill::kCallTraceCode, openbill::callTraceValues(user.get(), *record, "95000")));
  Json state = get("/control/bills?module=open");
  ASSERT_EQ(state["actions"].size(), 2u);
  EXPECT_EQ(state["actions"][0]["params"]["feedbackCode"].string, "R02");
  // The feedback goes out with an empty service number, unlike the accept request, which carries
  // the bill's own.
  EXPECT_EQ(state["actions"][0]["params"]["serviceNo"].string, "");
  EXPECT_EQ(state["actions"][1]["action"].string, "call");
  // The number passed to the builder, 95000, ends up inside this sentence together with the number
  // dialled.
  EXPECT_EQ(state["actions"][1]["params"]["dealInfo"].string, "通过95000拨过电话13500009999");
  // This key carries the user's mobile number from the set-up, not a network address.
  EXPECT_EQ(state["actions"][1]["params"]["operateMachineIp"].string, "13800000001");
  // After both calls the bill at index 3 of the back office's store still waits to be accepted.
  EXPECT_EQ(state["bills"]["open"][3]["billState"].string, "WAITACCEPT");
}

}  // namespace
