// The service-opening list reply: the records of the last "data_info", the
// total of its last "pager/count", failing statuses, and the record's fields
// read by name.
#include <gtest/gtest.h>

#include <climits>

#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "client/opening/OpenListParser.h"

using kiv::OpenListModel;
using kiv::OpenListParser;

namespace {

// The service text goes in unescaped, so callers pass ready markup. Header and Body stay the same
// for every case, which leaves the service's children alone to decide the outcome.
std::string reply(const std::string& service) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Time>2026-12-19 08:00:00</Time>"
         "<ServCode>iphone_openInterfaceBO.queryBillList</ServCode></Header><Body><service>" +
         service + "</service></Body></Root>";
}

std::string bill(const std::string& serviceNo, const std::string& extra = "") {
  return "<opBill><serviceNo>" + serviceNo + "</serviceNo>" + extra + "</opBill>";
}

// A missing list and a list without records both come back empty here, so a test that must tell
// them apart also looks at openListArray itself.
std::vector<std::string> serviceNos(const OpenListParser& p) {
  std::vector<std::string> out;
  if (p.openListArray)
    for (const auto& r : *p.openListArray) out.push_back(r->serviceNo);
  return out;
}

TEST(OpeningListParser, RecordsAndTotalOfTheReply) {
  struct Case {
    const char* what;
    std::string service;
    // Tells a missing list from an empty one. An empty data_info still gives a list, of no
    // records, while a reply without data_info, or with the status "500", "200 ok" or none at all,
    // gives no list and leaves the total at 0 even where a count was sent.
    bool hasList;
    std::vector<std::string> records;
    int total;
  } cases[] = {
      {"two bills and a count",
       "<status>200 OK</status><data_info>" + bill("A1") + bill("A2") + "<pager><count>32</count></pager></data_info>",
       true,
       {"A1", "A2"},
       32},
      {"no bill, a count", "<status>200 OK</status><data_info><pager><count>7</count></pager></data_info>", true, {}, 7},
      {"bills without a pager", "<status>200 OK</status><data_info>" + bill("B1") + "</data_info>", true, {"B1"}, 0},
      {"an empty data_info", "<status>200 OK</status><data_info/>", true, {}, 0},
      {"no data_info", "<status>200 OK</status>", false, {}, 0},
      {"a failing status with data",
       "<status>500</status><data_info>" + bill("C1") + "<pager><count>3</count></pager></data_info>", false, {}, 0},
      {"a status in other case", "<status>200 ok</status><data_info>" + bill("C2") + "</data_info>", false, {}, 0},
      {"no status", "<data_info>" + bill("C3") + "</data_info>", false, {}, 0},
      {"only the last data_info counts",
       "<status>200 OK</status><data_info>" + bill("D1") + bill("D2") + "<pager><count>9</count></pager></data_info>" +
           "<data_info>" + bill("D3") + "<pager><count>4</count></pager></data_info>",
       true,
       {"D3"},
       4},
      {"the last of several counts",
       "<status>200 OK</status><data_info><pager><count>5</count></pager><pager><count>6</count></pager></data_info>",
       true,
       {},
       6},
      {"bills nested deeper are not bills",
       "<status>200 OK</status><data_info><list>" + bill("E1") + "</list>" + bill("E2") + "</data_info>", true, {"E2"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = kiv::BaseParser::parse<OpenListParser>(reply(c.service));
    // The parser object exists for each of these replies, the failing ones included; a failure
    // shows in the missing list and not in a null pointer.
    ASSERT_TRUE(p);
    EXPECT_EQ(bool(p->openListArray), c.hasList);
    EXPECT_EQ(serviceNos(*p), c.records);
    EXPECT_EQ(p->totalCount, c.total);
  }
}

// Leading blanks and a plus sign are skipped and reading stops at the first character that is no
// digit, so "15.9" gives 15 and "x15" gives 0. A negative count becomes 0, and one too large for
// an int, such as 99999999999, stops at INT_MAX instead of wrapping.
TEST(OpeningListParser, TheCountIsTheLeadingIntegerOfItsText) {
  struct Case {
    std::string text;
    int count;
  } cases[] = {
      {"15", 15},  {" 15", 15},     {"15 bills", 15}, {"15.9", 15}, {"+3", 3},         {"", 0},
      {"abc", 0},  {"x15", 0},      {"-4", 0},        {"007", 7},   {"99999999999", INT_MAX},
  };
  for (const auto& c : cases) {
    auto p = kiv::BaseParser::parse<OpenListParser>(
        reply("<status>200 OK</status><data_info><pager><count>" + c.text + "</count></pager></data_info>"));
    EXPECT_EQ(p->totalCount, c.count) << "[" << c.text << "]";
  }
}

TEST(OpeningListParser, EveryFieldIsReadFromTheElementOfItsName) {
  const auto& names = OpenListModel::fieldNames();
  ASSERT_EQ(names.size(), 48u);
  EXPECT_EQ(names.front(), "billId");
  EXPECT_EQ(names[10], "taskStatus");
  EXPECT_EQ(names.back(), "bandAccPwd");
  std::string children;
  // Each element carries its own index as text, so billId gets "v0", taskStatus "v10" and
  // bandAccPwd "v47". With 48 different values, two fields swapped in the parser or in the name
  // table would show up below.
  for (size_t i = 0; i < names.size(); ++i) children += "<" + names[i] + ">v" + std::to_string(i) + "</" + names[i] + ">";
  auto p = kiv::BaseParser::parse<OpenListParser>(
      reply("<status>200 OK</status><data_info><opBill>" + children + "<unknown>x</unknown></opBill></data_info>"));
  ASSERT_TRUE(p->openListArray);
  ASSERT_EQ(p->openListArray->size(), 1u);
  const auto& record = *p->openListArray->front();
  for (size_t i = 0; i < names.size(); ++i) {
    // field answers a null pointer for a name it does not know, as the last check shows, so the
    // pointer is tested before it is dereferenced.
    ASSERT_TRUE(record.field(names[i])) << names[i];
    EXPECT_EQ(*record.field(names[i]), "v" + std::to_string(i)) << names[i];
  }
  EXPECT_EQ(record.field("unknown"), nullptr);
}

// An opBill without children still counts as a record, and its fields read as empty texts and not
// as null. Texts keep their case, "Accept" staying "Accept", and a BR element inside a text
// becomes a line break.
TEST(OpeningListParser, MissingChildrenLeaveFieldsEmptyAndTextsStayAsSent) {
  auto p = kiv::BaseParser::parse<OpenListParser>(
      reply("<status>200 OK</status><data_info><opBill/>" +
            bill("S1", "<taskStatus>Accept</taskStatus><instAddr>A<BR/>B</instAddr><linkMan></linkMan>") +
            "</data_info>"));
  ASSERT_TRUE(p->openListArray);
  ASSERT_EQ(p->openListArray->size(), 2u);
  const auto& empty = *(*p->openListArray)[0];
  for (const auto& name : OpenListModel::fieldNames()) EXPECT_EQ(*empty.field(name), "") << name;
  const auto& second = *(*p->openListArray)[1];
  EXPECT_EQ(second.taskStatus, "Accept");
  EXPECT_EQ(second.instAddr, "A\nB");
  EXPECT_EQ(second.linkMan, "");
}

// Only an absent text gives no parser. The empty text, plain words and a document cut off before
// its end give a parser without a list and with a total of 0, so callers must check both levels.
TEST(OpeningListParser, NoTextNoDocumentAndAnUnreadableOne) {
  EXPECT_FALSE(kiv::BaseParser::parse<OpenListParser>(std::nullopt));
  for (std::string text : {"", "not xml", "<Root><Body><service><status>200 OK</status>"}) {
    auto p = kiv::BaseParser::parse<OpenListParser>(text);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->openListArray) << text;
    EXPECT_EQ(p->totalCount, 0) << text;
  }
}

// The password's value must be gone from the text meant for the log, while the account beside it
// stays readable, so the masking may not blank the whole record.
TEST(OpeningListParser, TheAccountPasswordIsMaskedInALoggedReply) {
  std::string text = reply("<status>200 OK</status><data_info>" +
                           bill("M1", "<netAccount>hz-0001</netAccount><bandAccPwd>Op#2026x1</bandAccPwd>") +
                           "</data_info>");
  std::string logged = kiv::SoapRequest::maskPasswords(text);
  EXPECT_EQ(logged.find("Op#2026x1"), std::string::npos);
  EXPECT_NE(logged.find("hz-0001"), std::string::npos);
}

}  // namespace
