// The customer-fault codes against the test back office, read by the
// module's own parsers: a page of the list and its total, the detail with
// the steps the client's actions left, feedback and close-out recorded with
// the keys the client sent, and the material queries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/CusfaultBillDetailParser.h"
#include "client/fault/CusfaultBillListParser.h"
#include "client/fault/MatListParser.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/alert.h"
#include "platform/ui/window.h"
#include "support/backoffice_fixture.h"
#include "support/cusfault_support.h"

using testsupport::Json;

namespace {

// Counts the callbacks as well as keeping the result, so that act() can tell one answer from none
// or several.
struct Answer : kiv::CommonServiceTarget {
  int calls = 0;
  bool ok = false;
  void callback(bool success, const kiv::Value::Map&) override { ++calls, ok = success; }
};

class CusfaultBackOfficeTest : public testsupport::BackOfficeTest {
 protected:
  void SetUp() override {
    BackOfficeTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
    auto user = std::make_shared<kiv::UserModel>();
    // The user and the database are set on the process-wide kiv::Global before any request, since
    // the requests below are given neither of them.
    user->userId = "U1001";
    user->loginName = "zhangwei";
    user->mobilePhone = "13800000001";
    kiv::Global::setUser(user);
    kiv::Global::setDB(kiv::SqlDataManager::create());
    // Puts the customer-fault bills into the back office. This is fatal because the tests of lists
    // and details look for these records.
    ASSERT_TRUE(testsupport::addCusfaultBills(*server));
  }
  void TearDown() override {
    // Answers every box still on screen with its first button while the window exists, so that
    // none is left over for the next test.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    BackOfficeTest::TearDown();
  }
  // The reply text of one request (nothing after a failure).
  std::optional<std::string> fetch(const std::string& code, kiv::Value::Map values) {
    bool done = false;
    std::optional<std::string> text;
    kiv::RequestReceiver::send(code, values, [&](const kiv::SoapResult& r) {
      done = true;
      // replyText gives a pointer that is null when the reply is no text; the result then stays
      // empty although the wait has ended.
      if (auto* t = kiv::replyText(r)) text = *t;
    });
    phone::RunLoop::main().runUntil([&] { return done; }, 30);
    return text;
  }
  // Runs an action through CommonService, which reports only success or failure, whereas fetch()
  // hands back the reply's text. The local reference keeps the answer object alive during the
  // wait.
  bool act(const std::string& code, kiv::Value::Map values) {
    auto answer = std::make_shared<Answer>();
    auto service = std::make_shared<kiv::CommonService>();
    service->setClassName(answer);
    service->callService(values, code);
    phone::RunLoop::main().runUntil([&] { return answer->calls > 0; }, 30);
    // Not fatal, so the result is still returned; a count of 0 means that the wait ran out.
    EXPECT_EQ(answer->calls, 1);
    return answer->ok;
  }
  // Reads what the back office itself recorded, over plain HTTP and not through the client's
  // request code, so an action is checked independently of the client.
  Json bills(const std::string& query) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills" + query);
    return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  // "begin" is the offset of the first row, not a page number. With 15 rows to a page, page(0) is
  // the first page and page(15) the second.
  static kiv::Value::Map page(int begin) {
    return {{"loginName", "zhangwei"}, {"scope", "all"}, {"begin", std::to_string(begin)}, {"length", "15"},
            {"dealCode", ""},          {"billSn", ""},   {"orderCode", ""}};
  }
  // The keys shared by accepting and feedback; the phone number and login name match the user set
  // in SetUp. A test adds the action's own keys to the returned map.
  static kiv::Value::Map user(const std::string& taskId) {
    return {{"operateSrc", "13800000001"}, {"operateWay", "PDA"}, {"loginName", "zhangwei"}, {"taskId", taskId}};
  }
  std::shared_ptr<phone::Window> window;
};

TEST_F(CusfaultBackOfficeTest, AListPageReadsAsRecordsWithItsTotal) {
  auto text = fetch("interfaceBO.saTaskInfoList_iphone", page(0));
  ASSERT_TRUE(text);
  auto parser = kiv::BaseParser::parse<kiv::CusfaultBillListParser>(kiv::BaseParser::deleteThreeBlanks(*text));
  ASSERT_TRUE(parser->cusBillListArray);
  EXPECT_EQ(parser->totalCount, 4);
  // Fatal, because the rows are read by index below.
  ASSERT_EQ(parser->cusBillListArray->size(), 4u);
  const auto& rich = *parser->cusBillListArray->at(2);
  EXPECT_EQ(rich.taskId, "CT20261201004");
  EXPECT_EQ(rich.isHd, "Y");
  EXPECT_EQ(rich.taskStatusLabel, "待接单");
  EXPECT_EQ(rich.hurryNum, "2");
  EXPECT_EQ(parser->cusBillListArray->at(0)->userLinkPhone, "13900001111");
  // Past the last bill: an empty page that still tells the total.
  auto after = kiv::BaseParser::parse<kiv::CusfaultBillListParser>(fetch("interfaceBO.saTaskInfoList_iphone", page(15)));
  // The list must be there but hold nothing; a missing list would not be the same answer.
  ASSERT_TRUE(after->cusBillListArray);
  EXPECT_TRUE(after->cusBillListArray->empty());
  EXPECT_EQ(after->totalCount, 4);
}

TEST_F(CusfaultBackOfficeTest, AcceptFeedbackAndCloseOutShowInTheDetailAndTheStore) {
  const std::string task = "CT20261201004";
  // The order of the actions matters: the list of steps checked below has to show accepting before
  // feedback.
  EXPECT_TRUE(act("interfaceBO.saReceiveBill_iphone", user(task)));
  auto fb = user(task);
  fb["dialPhone"] = "";
  fb["controlCode"] = "02";
  // The angle brackets and the two spaces in a row are there on purpose. The text has to pass
  // through the request, the store and the detail reply, and it is compared exactly below.
  fb["controlInfo"] = "反馈原因：用户要求改约;备注：  明早 <9点>";
  EXPECT_TRUE(act("interfaceBO.saFeedback_iphone", fb));
  auto detail = kiv::BaseParser::parse<kiv::CusfaultBillDetailParser>(
      fetch("interfaceBO.saBillDetailInfo_iphone", {{"taskId", task}}));
  ASSERT_TRUE(detail);
  const auto& d = *detail->billDetailModel;
  EXPECT_EQ(d.cusBillVO->userType, "大客户");
  EXPECT_EQ(d.userInfVO->physicsCode, "PHY-0571-778");
  // The state that the bill has after feedback; it is not closed yet.
  EXPECT_EQ(d.cusTaskVO->taskStatus, "s_repair_revert");
  EXPECT_EQ(d.cusTaskVO->dealObjectGroup, "ORG0101");
  ASSERT_TRUE(detail->notNullProperties);
  // The order of the names is compared too, not only which names are present.
  EXPECT_EQ(*detail->notNullProperties,
            (std::vector<std::string>{"equipment", "oltName", "oltIp", "onuSN", "userSide_ODB_addr",
                                      "jJX_USER_SIDE_PORT", "voip_password", "circuit_speed"}));
  ASSERT_TRUE(detail->actionListArray);
  std::vector<std::string> steps;
  // A step without a type becomes "?", so it shows up in the comparison below instead of failing
  // on an empty value.
  for (const auto& a : *detail->actionListArray) steps.push_back(a->actionType.value_or("?"));
  // The first step was there before the client acted; the other two come from the calls above.
  EXPECT_EQ(steps, (std::vector<std::string>{"派单", "接单", "反馈"}));
  EXPECT_EQ(detail->actionListArray->back()->dealInfo, "反馈原因：用户要求改约;备注：  明早 <9点>");

  kiv::Value::Map close = {{"loginName", "zhangwei"},  {"operateWay", "PDA"},  {"operateSrc", "13800000001"},
                           {"faultCause", "CC_ONU"},   {"faultParagraph", "2"}, {"repairMode", "3"},
                           {"useMeter", "01"},         {"isModifyResource", "N"}, {"materialStr", ""},
                           {"remark", "故障原因：光猫损坏;"}, {"taskId", task}, {"isDispAccurate", "Y"},
                           {"isArrive", "Y"}};
  // The same request is sent twice. The first closes the bill and the second must be refused, so
  // the store may hold only one close action.
  EXPECT_TRUE(act("interfaceBO.saRevertBill_iphone", close));
  EXPECT_FALSE(act("interfaceBO.saRevertBill_iphone", close));  // closed already
  Json closed = bills("?module=cusfault&action=close")["actions"];
  ASSERT_EQ(closed.size(), 1u);
  // Each recorded action keeps the state it led to and the parameters as the client sent them.
  EXPECT_EQ(closed[0]["stateAfter"].string, "s_repair_close");
  EXPECT_EQ(closed[0]["params"]["faultCause"].string, "CC_ONU");
}

TEST_F(CusfaultBackOfficeTest, MaterialQueries) {
  kiv::Value::Map base = {{"orgId", "U1001"}, {"businessId", "0001024"}, {"specialId", "SP_FTTH"}};
  // A copy, so that the serial number does not get into the later query, which starts from the
  // same base.
  auto bySerial = base;
  bySerial["termSerial"] = "ZTEG00000001";
  auto stock = kiv::BaseParser::parse<kiv::MatListParser>(fetch("matInfBO.getMatStockByOrgIdInfTrem_iphone", bySerial));
  ASSERT_TRUE(stock && stock->matListArray);
  ASSERT_EQ(stock->matListArray->size(), 1u);
  EXPECT_EQ(stock->matListArray->front()->stockId, "ST-1001");
  bySerial["termSerial"] = "BROKEN-0001";  // its only row has no id
  auto broken = kiv::BaseParser::parse<kiv::MatListParser>(fetch("matInfBO.getMatStockByOrgIdInfTrem_iphone", bySerial));
  // The row without an id is dropped by the parser, but the list itself is still there.
  ASSERT_TRUE(broken->matListArray);
  EXPECT_TRUE(broken->matListArray->empty());
  // This query selects by "userFlag" instead of a serial number, and its single row is identified
  // by its material id.
  auto reclaimed = base;
  reclaimed["userFlag"] = "2";
  auto rows = kiv::BaseParser::parse<kiv::MatListParser>(fetch("matInfBO.selectMatByOrgId_iphone", reclaimed));
  ASSERT_TRUE(rows->matListArray);
  ASSERT_EQ(rows->matListArray->size(), 1u);
  EXPECT_EQ(rows->matListArray->front()->materialId, "M-RTR-09");
}

}  // namespace
