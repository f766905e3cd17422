// The broadband replies of the bill back office read by their parsers: the
// user's bill list, one bill's detail and steps (a feedback becomes a step),
// and the monitoring counts, each request filled from its own template.
#include <gtest/gtest.h>

#include "client/broadband/BnetRecords.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"
#include "support/backoffice_fixture.h"

using testsupport::Json;

namespace {

class BnetBackOfficeTest : public testsupport::BackOfficeTest {
 protected:
  // Sends one request and runs the main loop until its answer comes. The callback writes to locals
  // of this call, so the wait has to happen here. The result is empty when the reply holds no
  // text.
  std::optional<std::string> fetch(const std::string& code, kiv::Value::Map data) {
    std::optional<std::string> text;
    bool done = false;
    kiv::RequestReceiver::send(code, data, [&](const kiv::SoapResult& r) {
      // Set for every answer, so that a failure ends the wait too instead of running into the
      // limit.
      done = true;
      if (auto t = kiv::replyText(r)) text = *t;
    });
    // EXPECT is used because the fatal ASSERT macros only work in functions that return void.
    EXPECT_TRUE(phone::RunLoop::main().runUntil([&] { return done; }, 20));
    return text;
  }
};

TEST_F(BnetBackOfficeTest, ListDetailStepsAndCountsReadAsTheScreensReadThem) {
  // The reply goes through deleteThreeBlanks before it is parsed; a missing reply becomes an empty
  // string for it.
  auto list = kiv::BaseParser::parse<kiv::BnetParser>(kiv::BaseParser::deleteThreeBlanks(
      fetch("interfaceBO.saTaskInfoList_iphone",
            {{"loginName", "zhangwei"}, {"PAGESIZE", "4"}, {"PAGE", "1"}, {"SUBNAME", ""}, {"billSn", ""},
             {"begin", "0"}, {"length", "15"}, {"orderCode", "firstrecepttime"}})
          .value_or("")));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->returnCode(), "200 OK");
  // The total counts the whole list, while the page holds the 4 rows asked for with PAGESIZE, not
  // the 15 of "length".
  EXPECT_EQ(list->totalCount, 6);
  ASSERT_EQ(list->billList.size(), 4u);
  const auto& bill = *list->billList[1];
  EXPECT_EQ(bill.mainSn, "BN20261201005");
  EXPECT_EQ(bill.dispSn, "BN20261201005-01");
  EXPECT_EQ(bill.processFlag, "REVERT");
  EXPECT_EQ(bill.contactor, "钱经理");
  EXPECT_EQ(bill.alarmFlag, "y");
  EXPECT_EQ(bill.repeatNum, "3");
  EXPECT_EQ(bill.isHistory, "N");
  EXPECT_EQ(bill.specialty, "SP_BNET");

  // The server's log is in order of arrival, so its last entry is the list request just sent.
  // Finding the values under "service" shows that the template was filled from the map.
  Json sent = Json::parse(server->requests());
  const Json& last = sent["requests"][sent["requests"].size() - 1];
  EXPECT_EQ(last["request"]["service"]["loginName"].string, "zhangwei");
  EXPECT_EQ(last["request"]["service"]["orderCode"].string, "firstrecepttime");

  // Has to come before the steps are fetched: this feedback is the step expected there first.
  auto feedback = kiv::BaseParser::parse<kiv::BaseParser>(
      fetch("iphone_bnetBill_feedBack", {{"LOGINNAME", "zhangwei"}, {"MAINSN", "BN20261201005"}, {"REMARK", "到场"}}));
  // Success is "0" here, while the list reports "200 OK".
  EXPECT_EQ(feedback->returnCode(), "0");

  auto detail = kiv::BaseParser::parse<kiv::BnetDetailParser>(fetch(
      "iphone_bnetBill_getDetailsInfo", {{"MAINSN", "BN20261201005"}, {"DISPSN", "BN20261201005-01"}, {"ISHISTORY", "N"}}));
  EXPECT_EQ(detail->bnetDetailModel->faultAddr, "城东路 88 号");
  EXPECT_EQ(detail->bnetDetailModel->bigSpecialtyName, "数据业务");

  auto steps = kiv::BaseParser::parse<kiv::BnetStepDetailsParser>(
      fetch("iphone_bnetBill_getBnetStepInfo", {{"MAINSN", "BN20261201005"}, {"DISPSN", "BN20261201005-01"},
                                                {"ISHISTORY", "N"}, {"ORDERFLAG", "DESC"}, {"PAGESIZE", "10"},
                                                {"PAGE", "1"}}));
  // ORDERFLAG is DESC, so the newest step, the feedback, stands at index 0 and the bill's first
  // step, with id "0", behind it.
  ASSERT_EQ(steps->setpList.size(), 2u);
  EXPECT_EQ(steps->totalCount, 2);
  EXPECT_EQ(steps->setpList[0]->stepName, "反馈");
  EXPECT_EQ(steps->setpList[0]->procDesc, "到场");
  EXPECT_EQ(steps->setpList[1]->stepId, "0");

  auto mon = kiv::BaseParser::parse<kiv::BnetMonParser>(kiv::BaseParser::deleteThreeBlanks(
      fetch("iphone_bnetBill_monBillNum", {{"USERID", "U1001"}, {"NATIVENETID", "0571"}}).value_or("")));
  ASSERT_EQ(mon->monList.size(), 2u);
  EXPECT_EQ(mon->monList[1]->billType, "2");
  EXPECT_EQ(mon->monList[1]->totalNum, "2");
  EXPECT_EQ(mon->monList[1]->overTimeNum, "1");
}

}  // namespace
