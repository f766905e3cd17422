// The broadband replies: the bill list, one bill's detail, its steps and the
// monitoring counts, each read only on its own success status, with absent
// nodes kept absent and node names matched exactly.
#include <gtest/gtest.h>

#include "client/broadband/BnetRecords.h"

using kiv::BaseParser;

namespace {

// Wraps the given nodes in the envelope around a reply, so each case writes only what stands
// inside the service element.
std::string reply(const std::string& service) {
  return "<Root><Header><Time>t</Time><ServCode>x</ServCode></Header><Body><service>" + service +
         "</service></Body></Root>";
}

// Builds n tasks with one bill each, numbered from 0: tasks(2) gives BN0 and BN1. For 0 it gives
// an empty string.
std::string tasks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += "<saTask><saBill><dealCode>BN" + std::to_string(i) + "</dealCode></saBill></saTask>";
  return out;
}

TEST(BnetReplies, ListRepliesByStatusAndCount) {
  // Bills and total are separate expectations because the total comes from the count node and not
  // from the number of bills read.
  struct Case {
    const char* what;
    std::string service;
    size_t bills;
    long long total;
  };
  // In the fourth case the 4 bills of the first data_info give way to the 1 of the last, while the
  // total is 9. Without the success status both stay 0, even where 3 bills and a count of 3 are
  // present.
  const Case cases[] = {
      {"37 on all pages, 15 here", "<status>200 OK</status><count>37</count><data_info>" + tasks(15) + "</data_info>",
       15, 37},
      {"status 0 is no success", "<status>0</status><count>37</count><data_info>" + tasks(2) + "</data_info>", 0, 0},
      {"no status", "<count>3</count><data_info>" + tasks(3) + "</data_info>", 0, 0},
      {"only the last data_info", "<status>200 OK</status><data_info>" + tasks(4) + "</data_info><data_info>" +
                                      tasks(1) + "</data_info><count>9</count>",
       1, 9},
      {"the last count, leading digits", "<status>200 OK</status><count>2</count><count>12abc</count>", 0, 12},
      {"count without digits", "<status>200 OK</status><count>x3</count><data_info>" + tasks(1) + "</data_info>", 1,
       0},
      {"no count", "<status>200 OK</status><data_info>" + tasks(2) + "</data_info>", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = BaseParser::parse<kiv::BnetParser>(reply(c.service));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->billList.size(), c.bills);
    EXPECT_EQ(p->totalCount, c.total);
  }
  // The text breaks off inside the status. A parser object still comes back, with an empty list
  // and a total of 0, although the success words were already there.
  auto broken = BaseParser::parse<kiv::BnetParser>(std::string("<Root><Body><service><status>200 OK"));
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->billList.empty());
  EXPECT_EQ(broken->totalCount, 0);
}

TEST(BnetReplies, ABillIsReadFromItsLastSaBillWithExactNames) {
  // Two opposite rules meet in the first task. Of two saBill elements the last is read, so OLD is
  // dropped, but inside that bill the first dealCode wins, so "later" is ignored.
  auto p = BaseParser::parse<kiv::BnetParser>(reply(
      "<status>200 OK</status><count>3</count><data_info>"
      "<saTask><saBill><dealCode>OLD</dealCode></saBill><saBill><dealCode>BN1</dealCode><dealCode>later</dealCode>"
      "<DISPSN>BN1-01</DISPSN><CLOGCODE>CIR-1</CLOGCODE><PROCESSFLAG>accept</PROCESSFLAG>"
      "<CONTACTOR>钱经理</CONTACTOR><HASTENNUM>2</HASTENNUM><ISHISTORY>N</ISHISTORY>"
      "<SPECIALTYNAME>upper</SPECIALTYNAME><bigSpecialtyName>数据</bigSpecialtyName><specialty>SP_BNET</specialty>"
      "<CONTACTPHONE/></saBill></saTask>"
      "<saTask><saBill><MAINSN>BN2</MAINSN><CONTACTOR>x</CONTACTOR></saBill></saTask>"
      "<saTask/></data_info>"));
  // Each saTask gives one record, even the empty third one. The assertion keeps the indexing below
  // inside the list.
  ASSERT_EQ(p->billList.size(), 3u);
  const auto& a = *p->billList[0];
  EXPECT_EQ(a.mainSn, "BN1");  // the first child of that name
  EXPECT_EQ(a.dispSn, "BN1-01");
  EXPECT_EQ(a.clogCode, "CIR-1");
  EXPECT_EQ(a.processFlag, "accept");
  EXPECT_EQ(a.contactor, "钱经理");
  EXPECT_EQ(a.hastenNum, "2");
  EXPECT_EQ(a.isHistory, "N");
  EXPECT_EQ(a.bigSpecialtyName, "数据");
  EXPECT_EQ(a.specialty, "SP_BNET");
  EXPECT_EQ(a.contactPhone, "");     // present and empty
  EXPECT_FALSE(a.specialtyName);     // "SPECIALTYNAME" is another node
  EXPECT_FALSE(a.returnCode);        // filled by no reply
  EXPECT_FALSE(a.totalCount);
  // This bill carries its number as MAINSN, the name used in the detail reply, and the list parser
  // must not accept it.
  const auto& b = *p->billList[1];
  EXPECT_FALSE(b.mainSn);  // the bill number is "dealCode" only
  EXPECT_FALSE(b.contactPhone);
  EXPECT_EQ(b.contactor, "x");
  // A task without a bill still gives a record, with every field absent.
  EXPECT_FALSE(p->billList[2]->mainSn);
  EXPECT_FALSE(p->billList[2]->contactor);
}

TEST(BnetReplies, DetailOnStatusZeroTheLastContentWins) {
  // Success for a detail is status 0, the very value that the bill list refuses. Of the two
  // BILLCONTENT elements the second is kept.
  auto p = BaseParser::parse<kiv::BnetDetailParser>(reply(
      "<status>0</status><BILLCONTENT><MAINSN>FIRST</MAINSN></BILLCONTENT>"
      "<BILLCONTENT><MAINSN>BN1</MAINSN><PREDETAILINFO>断网</PREDETAILINFO><FAULTADDR>城东</FAULTADDR>"
      "<specialtyName>专线</specialtyName><PROCESSNAME>处理中</PROCESSNAME></BILLCONTENT>"));
  ASSERT_TRUE(p->bnetDetailModel);
  EXPECT_EQ(p->bnetDetailModel->mainSn, "BN1");
  EXPECT_EQ(p->bnetDetailModel->predetailInfo, "断网");
  EXPECT_EQ(p->bnetDetailModel->faultAddr, "城东");
  EXPECT_EQ(p->bnetDetailModel->specialtyName, "专线");
  EXPECT_EQ(p->bnetDetailModel->processName, "处理中");
  EXPECT_FALSE(p->bnetDetailModel->dispSn);
  // The status is handed on as the text it arrived in, not as a number.
  EXPECT_EQ(p->returnCode(), "0");

  // Three ways to get no detail: the list's success status, a good status without content, and
  // content without a status.
  for (std::string service : {"<status>200 OK</status><BILLCONTENT><MAINSN>BN1</MAINSN></BILLCONTENT>",
                              "<status>0</status>", "<BILLCONTENT><MAINSN>BN1</MAINSN></BILLCONTENT>"}) {
    SCOPED_TRACE(service);
    auto q = BaseParser::parse<kiv::BnetDetailParser>(reply(service));
    ASSERT_TRUE(q->bnetDetailModel);  // the empty record made at creation
    EXPECT_FALSE(q->bnetDetailModel->mainSn);
  }
  // The message and the record follow different rules: "200 OK" gives the success text here, yet
  // the loop above shows that it fills no detail.
  EXPECT_EQ(BaseParser::parse<kiv::BnetDetailParser>(reply("<status>200 OK</status>"))->message(), "操作成功!");
}

TEST(BnetReplies, StepsAndMonitoringCounts) {
  // Only the last RESULTSET counts, so the step with id 9 is dropped and the two steps of the
  // second set remain in their order.
  auto steps = BaseParser::parse<kiv::BnetStepDetailsParser>(reply(
      "<status>0</status><RESULTSET><PROCQUEUEINFO><STEPID>9</STEPID></PROCQUEUEINFO></RESULTSET>"
      "<RESULTSET><PROCQUEUEINFO><PROCOPERNAME>张伟</PROCOPERNAME><PROCTIME>2026-12-18 08:12:00</PROCTIME>"
      "<STEPNAME>派单</STEPNAME><PROCDESC>派往城东</PROCDESC><STEPID>0</STEPID></PROCQUEUEINFO>"
      "<PROCQUEUEINFO><STEPID>1</STEPID></PROCQUEUEINFO></RESULTSET>"));
  ASSERT_EQ(steps->setpList.size(), 2u);
  EXPECT_EQ(steps->setpList[0]->procOperName, "张伟");
  EXPECT_EQ(steps->setpList[0]->procTime, "2026-12-18 08:12:00");
  EXPECT_EQ(steps->setpList[0]->stepName, "派单");
  EXPECT_EQ(steps->setpList[0]->procDesc, "派往城东");
  EXPECT_EQ(steps->setpList[0]->stepId, "0");
  EXPECT_FALSE(steps->setpList[1]->procDesc);
  EXPECT_EQ(steps->totalCount, 0);  // no TOTALCOUNT

  // The total of 4 is taken from TOTALCOUNT although only two entries follow, so it must not be
  // used as the size of the list. DATETYPE ends up in billType.
  auto mon = BaseParser::parse<kiv::BnetMonParser>(reply(
      "<status>0</status><TOTALCOUNT>4</TOTALCOUNT><RESULT><MonBillNumInfo><DATETYPE>2</DATETYPE>"
      "<TOTALNUM>7</TOTALNUM><ONEHOURNUM>1</ONEHOURNUM><TWOHOURNUM>2</TWOHOURNUM><OVERTIMENUM>3</OVERTIMENUM>"
      "</MonBillNumInfo><MonBillNumInfo><DATETYPE>5</DATETYPE></MonBillNumInfo></RESULT>"));
  ASSERT_EQ(mon->monList.size(), 2u);
  EXPECT_EQ(mon->monList[0]->billType, "2");
  EXPECT_EQ(mon->monList[0]->totalNum, "7");
  EXPECT_EQ(mon->monList[0]->oneHourNum, "1");
  EXPECT_EQ(mon->monList[0]->twoHourNum, "2");
  EXPECT_EQ(mon->monList[0]->overTimeNum, "3");
  EXPECT_FALSE(mon->monList[1]->totalNum);
  EXPECT_EQ(mon->totalCount, 4);

  // None of these is the status 0 that both parsers require, so the entry and the TOTALCOUNT of 3
  // are ignored. The last one is a status node that is present but empty, and returnCode() gives
  // back that empty text.
  for (std::string status : {"1", "200 OK", ""}) {
    SCOPED_TRACE(status);
    auto s = BaseParser::parse<kiv::BnetStepDetailsParser>(
        reply("<status>" + status + "</status><TOTALCOUNT>3</TOTALCOUNT><RESULTSET><PROCQUEUEINFO/></RESULTSET>"));
    EXPECT_TRUE(s->setpList.empty());
    EXPECT_EQ(s->totalCount, 0);
    auto m = BaseParser::parse<kiv::BnetMonParser>(
        reply("<status>" + status + "</status><RESULT><MonBillNumInfo/></RESULT>"));
    EXPECT_TRUE(m->monList.empty());
    EXPECT_EQ(m->returnCode(), status);
  }
}

TEST(BnetReplies, NumbersFromLeadingDigits) {
  struct Case {
    std::optional<std::string> text;
    // The expected results of leadingNumber and signedLeadingNumber for the same text. They differ
    // only where the text begins with a sign.
    long long plain, withSign;
  };
  // Reading starts at the first character and stops at the first that does not fit: "12ab" gives
  // 12 and "x3" gives 0. For "-4" the plain reader finds no digit and gives 0, the signed one -4.
  // A leading space is not skipped, so " 6" is 0 in both.
  const Case cases[] = {{std::nullopt, 0, 0}, {"", 0, 0},    {"7", 7, 7},   {"12ab", 12, 12},
                        {"x3", 0, 0},         {"-4", 0, -4}, {"+5", 0, 5}, {" 6", 0, 0}};
  for (const auto& c : cases) {
    // Absent text gets a label of its own, so that its trace differs from that of the empty
    // string.
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(kiv::bnet::leadingNumber(c.text), c.plain);
    EXPECT_EQ(kiv::bnet::signedLeadingNumber(c.text), c.withSign);
  }
}

}  // namespace
