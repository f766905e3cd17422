// How the customer-fault list and detail replies become records: which
// element fills which field, the total of the pager, the user-type names, the
// parts that stand outside "saBill", and what a failed or empty reply leaves.
#include <gtest/gtest.h>

#include <climits>

#include "client/fault/CusRevertVO.h"
#include "client/fault/CusfaultBillDetailParser.h"
#include "client/fault/CusfaultBillListParser.h"
#include "client/fault/MatListParser.h"

using namespace kiv;

namespace {

// Builds the envelope shared by the test replies. Status and data_info are left to the caller,
// because the failure cases need to omit one of them or send a bad status.
std::string reply(const std::string& service) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Time>2026-12-19 08:00:00</Time>"
         "<ServCode>x</ServCode></Header><Body><service>" +
         service + "</service></Body></Root>";
}

// The successful form: status "200 OK" with the given text inside data_info. An empty argument
// still produces the data_info element, which is not the same as leaving it out.
std::string ok(const std::string& dataInfo) { return reply("<status>200 OK</status><data_info>" + dataInfo + "</data_info>"); }

std::shared_ptr<CusfaultBillListParser> list(const std::string& text) {
  return BaseParser::parse<CusfaultBillListParser>(text);
}
std::shared_ptr<CusfaultBillDetailParser> detail(const std::string& text) {
  return BaseParser::parse<CusfaultBillDetailParser>(text);
}

}  // namespace

// The reply is built from conflicts: two saBill in one task, a repeated dealCode, a taskId in both
// task and bill, and is_hd beside isHd. Each one has a single expected winner below.
TEST(CusfaultListParser, FieldsComeFromTaskAndTheLastBill) {
  auto p = list(ok(
      "<saTask><taskId>T1</taskId><taskSn>3</taskSn><taskStatus>s_repair_receive</taskStatus>"
      "<taskStatusLabel>待接单</taskStatusLabel><subTaskStatus>hangup</subTaskStatus>"
      "<saBill><dealCode>OLD</dealCode><billId>B0</billId></saBill>"
      "<saBill><dealCode>DC-0</dealCode><dealCode>DC-1</dealCode><billId>B1</billId><is_hd>Y</is_hd><isHd>N</isHd>"
      "<taskId>FROM_BILL</taskId><userLinkPhone>13900001111</userLinkPhone><line_type>EPON-FTTH</line_type>"
      "<userType>10001</userType><faultAddress>文三路 88 号</faultAddress></saBill></saTask>"
      "<saTask><taskId>T2</taskId><saBill><dealCode>DC-2</dealCode></saBill></saTask>"
      "<pager><count>42</count></pager>"));
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->cusBillListArray);
  ASSERT_EQ(p->cusBillListArray->size(), 2u);
  const auto& a = *p->cusBillListArray->at(0);
  EXPECT_EQ(a.taskId, "T1");  // from saTask, not from saBill
  EXPECT_EQ(a.taskSn, "3");
  EXPECT_EQ(a.taskStatus, "s_repair_receive");
  EXPECT_EQ(a.taskStatusLabel, "待接单");
  EXPECT_EQ(a.subTaskStatus, "hangup");
  EXPECT_EQ(a.dealCode, "DC-1");  // the second saBill fills the record, its last dealCode
  EXPECT_EQ(a.billId, "B1");
  EXPECT_EQ(a.isHd, "Y");  // "is_hd", not "isHd"
  EXPECT_EQ(a.userLinkPhone, "13900001111");
  EXPECT_EQ(a.line_type, "EPON-FTTH");
  EXPECT_EQ(a.userType, "10001");  // the list keeps the code
  EXPECT_EQ(a.faultAddress, "文三路 88 号");
  EXPECT_FALSE(a.customerName);  // missing element: absent, not empty
  const auto& b = *p->cusBillListArray->at(1);
  // The second saTask starts a record of its own: it has no taskStatus, and the "s_repair_receive"
  // of the first task must not carry over.
  EXPECT_EQ(b.taskId, "T2");
  EXPECT_EQ(b.dealCode, "DC-2");
  EXPECT_FALSE(b.taskStatus);
  // The total comes from the pager, not from the rows: 42 records exist while this reply holds
  // two.
  EXPECT_EQ(p->totalCount, 42);
}

TEST(CusfaultListParser, EveryFieldHasItsElement) {
  // Each of the 49 fields read from a reply naming every element after itself.
  std::string task, bill;
  // The field table drives both halves of the test: its names build the reply, and its member
  // pointers read the record back.
  for (const auto& f : CusfaultBillListModel::fields()) {
    // The value repeats the element name, for example "billId-v", so two fields with swapped
    // elements would show up. isTaskField decides whether the element is placed in saTask or in
    // saBill.
    std::string element = std::string("<") + f.name + ">" + f.name + "-v</" + f.name + ">";
    (CusfaultBillListModel::isTaskField(f.name) ? task : bill) += element;
  }
  // Both loops walk the table itself, so a field dropped from it would go unnoticed without this
  // fixed count.
  EXPECT_EQ(CusfaultBillListModel::fields().size(), 49u);
  auto p = list(ok("<saTask>" + task + "<saBill>" + bill + "</saBill></saTask>"));
  ASSERT_TRUE(p->cusBillListArray);
  ASSERT_EQ(p->cusBillListArray->size(), 1u);
  const auto& r = *p->cusBillListArray->front();
  for (const auto& f : CusfaultBillListModel::fields()) EXPECT_EQ(r.*(f.member), std::string(f.name) + "-v") << f.name;
}

// Two rules meet here. A list exists once the status is good and data_info is present, even with
// no rows; otherwise list and total stay unset and 0, as in the "500" reply whose count of 4 is
// ignored. The count is read as a leading number: " 42" gives 42, "15条" gives 15, "+3" gives 3,
// "abc" gives 0, and a number too large for int becomes INT_MAX.
TEST(CusfaultListParser, PagerCountAndStatuses) {
  // hasList is kept apart from rows because a missing list and an empty list are different
  // results, and rows is compared only when there is a list.
  struct Case {
    const char* name;
    std::string text;
    bool hasList;
    size_t rows;
    int total;
  } cases[] = {
      {"no saTask", ok("<pager><count>7</count></pager>"), true, 0, 7},
      {"count missing", ok("<saTask><taskId>1</taskId></saTask>"), true, 1, 0},
      {"count of letters", ok("<pager><count>abc</count></pager>"), true, 0, 0},
      {"blank then number", ok("<pager><count> 42</count></pager>"), true, 0, 42},
      {"number then text", ok("<pager><count>15条</count></pager>"), true, 0, 15},
      {"signed", ok("<pager><count>+3</count></pager>"), true, 0, 3},
      {"last pager, last count", ok("<pager><count>1</count></pager><pager><count>2</count><count>9</count></pager>"),
       true, 0, 9},
      {"huge count is clamped", ok("<pager><count>99999999999999</count></pager>"), true, 0, INT_MAX},
      {"empty count", ok("<pager><count></count></pager>"), true, 0, 0},
      {"no data_info", reply("<status>200 OK</status>"), false, 0, 0},
      {"failing status", reply("<status>500</status><data_info><saTask/><pager><count>4</count></pager></data_info>"),
       false, 0, 0},
      {"no status", reply("<data_info><saTask/></data_info>"), false, 0, 0},
      {"not xml", "<<garbage", false, 0, 0},
  };
  for (const auto& c : cases) {
    auto p = list(c.text);
    // Even text that is not XML yields a parser object; callers tell failure by the missing list,
    // not by a null result.
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(bool(p->cusBillListArray), c.hasList) << c.name;
    if (p->cusBillListArray) {
      EXPECT_EQ(p->cusBillListArray->size(), c.rows) << c.name;
    }
    EXPECT_EQ(p->totalCount, c.total) << c.name;
  }
  // Only here is the result null: no reply text at all, as opposed to a text that cannot be
  // parsed.
  EXPECT_EQ(BaseParser::parse<CusfaultBillListParser>(std::nullopt), nullptr);
}

namespace {
// A filled saBill. billExtra goes inside the bill, before its closing tag, because that is where
// the detail parser looks for the user, line, task and action parts. netRate is included on
// purpose, to show that the detail reply's value is not taken over.
std::string fullDetail(const std::string& billExtra, const std::string& userType = "10001") {
  return ok("<saBill><billId>B9</billId><billSn>SN9</billSn><dealCode>DC9</dealCode><customerName>陈小姐</customerName>"
            "<userType>" + userType + "</userType><cn2>否</cn2><extInfo>加急</extInfo><netAccount>acc</netAccount>"
            "<netRate>100M</netRate><faultAddress>古墩路 7 号</faultAddress><isDepositE8b>是</isDepositE8b>" +
            billExtra + "</saBill>");
}
}  // namespace

TEST(CusfaultDetailParser, BillUserLineTaskAndSteps) {
  // The line part mixes filled elements, an empty termType and a name in the wrong case, which
  // together decide the list of filled properties checked further down.
  auto p = detail(fullDetail(
      "<saUserInfo><physicsCode>PC1</physicsCode><relateCode>RC1</relateCode><lineType>FTTH</lineType></saUserInfo>"
      "<saLineInfo><equipment>OLT-1</equipment><termType></termType><jJX_USER_SIDE_PORT>P7</jJX_USER_SIDE_PORT>"
      "<JJX_USER_SIDE_PORT>wrong case</JJX_USER_SIDE_PORT><aDSL_SIDE_PORT>A2</aDSL_SIDE_PORT>"
      "<terminal_type_name>E8-C</terminal_type_name></saLineInfo>"
      "<saTask><taskId>T9</taskId><taskSn>2</taskSn><dealObjectGroup>ORG0101</dealObjectGroup></saTask>"
      "<action><actionType>派单</actionType><operator>张伟</operator><operatorGroup>一组</operatorGroup></action>"
      "<action><actionType>接单</actionType><dealInfo>old</dealInfo><dealInfo>已接单</dealInfo></action>"));
  ASSERT_TRUE(p);
  const auto& d = *p->billDetailModel;
  EXPECT_EQ(d.cusBillVO->billId, "B9");
  EXPECT_EQ(d.cusBillVO->dealCode, "DC9");
  // The reply carries "10001"; the detail parser turns the code into its name, whereas the list
  // parser keeps the code.
  EXPECT_EQ(d.cusBillVO->userType, "大客户");
  EXPECT_EQ(d.cusBillVO->cn2, "否");
  EXPECT_EQ(d.cusBillVO->extInfo, "加急");
  EXPECT_EQ(d.cusBillVO->isDepositE8b, "是");
  EXPECT_FALSE(d.cusBillVO->netRate);  // not read from the detail reply
  EXPECT_FALSE(d.cusBillVO->callPhone);
  // The install address is filled from the bill's faultAddress; saUserInfo in this reply has no
  // address element.
  EXPECT_EQ(d.userInfVO->installAddr, "古墩路 7 号");
  EXPECT_EQ(d.userInfVO->physicsCode, "PC1");
  EXPECT_EQ(d.userInfVO->relateCode, "RC1");
  EXPECT_EQ(d.userInfVO->lineType, "FTTH");
  EXPECT_FALSE(d.userInfVO->imsFlag);
  EXPECT_EQ(d.lineInfVO->equipment, "OLT-1");
  EXPECT_EQ(d.lineInfVO->termType, "");  // empty: present, but not listed
  EXPECT_EQ(d.lineInfVO->jJX_USER_SIDE_PORT, "P7");  // names match exactly
  ASSERT_TRUE(p->notNullProperties);
  // Names of the line fields with a non-empty value, in reply order. Five known elements arrive,
  // termType is empty and drops out, and JJX_USER_SIDE_PORT matches no field, which leaves four.
  EXPECT_EQ(*p->notNullProperties,
            (std::vector<std::string>{"equipment", "jJX_USER_SIDE_PORT", "aDSL_SIDE_PORT", "terminal_type_name"}));
  // Has to agree with the length of the list above, so an empty element such as termType is not
  // counted here either.
  EXPECT_EQ(d.lineInfVOCount, 4);
  EXPECT_EQ(d.cusTaskVO->taskId, "T9");
  EXPECT_EQ(d.cusTaskVO->dealObjectGroup, "ORG0101");
  EXPECT_FALSE(d.cusTaskVO->subTaskStatus);
  ASSERT_TRUE(p->actionListArray);
  // Each action element becomes its own record, in reply order.
  ASSERT_EQ(p->actionListArray->size(), 2u);
  EXPECT_EQ(p->actionListArray->at(0)->actionType, "派单");
  // The element is called "operator", a reserved word in C++, so the member has a different name.
  EXPECT_EQ(p->actionListArray->at(0)->operatorName, "张伟");
  EXPECT_EQ(p->actionListArray->at(1)->dealInfo, "已接单");  // the last of a repeated name
  EXPECT_EQ(LineInfVO::fields().size(), 73u);
}

// Six codes have a name; anything else is shown as it came. The match is on the exact text: " 13"
// with its leading blank is not "13", and 10006 lies just past the known range.
TEST(CusfaultDetailParser, UserTypeNames) {
  struct Case {
    std::string code, shown;
  } cases[] = {{"13", "局用客户"},    {"10005", "公话客户"}, {"10001", "大客户"},   {"10003", "公众客户"},
               {"10002", "商业客户"}, {"10004", "流动客户"}, {"10006", "10006"},   {" 13", " 13"},
               {"", ""},             {"VIP", "VIP"}};
  for (const auto& c : cases) {
    auto p = detail(fullDetail("", c.code));
    EXPECT_EQ(p->billDetailModel->cusBillVO->userType, c.shown) << c.code;
  }
}

// The first case sends the same parts the test above reads, but as siblings of saBill, and none of
// them may fill a record. The remaining cases go from a bare bill down to text that is not XML.
TEST(CusfaultDetailParser, PartsOutsideTheBillAndFailedReplies) {
  struct Case {
    const char* name;
    std::string text;
    // True when a saBill was read, even if it had no line part: the property list then exists but
    // is empty. Without a usable bill the list itself is absent.
    bool hasNotNull;
    bool billFilled;
  } cases[] = {
      {"parts beside saBill are not read",
       ok("<saBill><billId>B</billId></saBill><saUserInfo><physicsCode>X</physicsCode></saUserInfo>"
          "<saLineInfo><equipment>E</equipment></saLineInfo><saTask><taskId>T</taskId></saTask>"
          "<action><actionType>a</actionType></action>"),
       true, true},
      {"bill without parts", ok("<saBill><billId>B</billId></saBill>"), true, true},
      {"no saBill", ok("<other/>"), false, false},
      {"failing status", reply("<status>500</status><data_info><saBill><billId>B</billId></saBill></data_info>"), false,
       false},
      {"not xml", "not xml at all", false, false},
  };
  for (const auto& c : cases) {
    auto p = detail(c.text);
    ASSERT_TRUE(p) << c.name;
    const auto& d = *p->billDetailModel;
    // The four part records exist even after a failed reply, so code that shows the detail can
    // follow these pointers and find unset fields.
    ASSERT_TRUE(d.cusBillVO && d.cusTaskVO && d.lineInfVO && d.userInfVO) << c.name;
    EXPECT_EQ(bool(d.cusBillVO->billId), c.billFilled) << c.name;
    EXPECT_FALSE(d.userInfVO->physicsCode) << c.name;
    EXPECT_FALSE(d.lineInfVO->equipment) << c.name;
    EXPECT_FALSE(d.cusTaskVO->taskId) << c.name;
    EXPECT_FALSE(p->actionListArray) << c.name;  // absent, not an empty list
    // The count is 0 both for an empty property list and for an absent one, so it cannot tell the
    // two apart.
    EXPECT_EQ(d.lineInfVOCount, 0) << c.name;
    EXPECT_EQ(bool(p->notNullProperties), c.hasNotNull) << c.name;
    if (p->notNullProperties) {
      EXPECT_TRUE(p->notNullProperties->empty()) << c.name;
    }
  }
  EXPECT_EQ(BaseParser::parse<CusfaultBillDetailParser>(std::nullopt), nullptr);
}

TEST(CusfaultRevertRecord, OnlySetFieldsAreSent) {
  // Three of the twenty fields are set, one of them to an empty text, and exactly these three must
  // reach the request.
  CusRevertVO vo;
  vo.taskId = "T1";
  vo.materialStr = "";
  vo.remark = "r";
  auto values = vo.requestValues();
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(values.at("materialStr").text(), "");  // empty is sent empty
  // An unset field has no key in the map at all, which keeps "not given" distinct from "given as
  // empty".
  EXPECT_EQ(values.count("modifyContent"), 0u);
  EXPECT_EQ(CusRevertVO::fields().size(), 20u);
}

TEST(CusfaultMaterialParser, MaterialsWithTheirIdInReplyOrder) {
  struct Case {
    const char* name;
    std::string text;
    // No value means the parser must leave its list unset; an empty vector means a list without
    // entries. The "data_info without material" and "no data_info" rows differ only in this.
    std::optional<std::vector<std::string>> ids;
  } cases[] = {
      {"two materials",
       ok("<material><materialId>M1</materialId><name>光猫</name><matAmount>3</matAmount></material>"
          "<material><materialId>M2</materialId></material>"),
       std::vector<std::string>{"M1", "M2"}},
      {"without id or with an empty id: dropped",
       ok("<material><name>x</name></material><material><materialId></materialId></material>"
          "<material><materialId>M3</materialId></material>"),
       std::vector<std::string>{"M3"}},
      {"data_info without material", ok(""), std::vector<std::string>{}},
      {"no data_info", reply("<status>200 OK</status>"), std::nullopt},
      {"failing status", reply("<status>1</status><data_info><material><materialId>M</materialId></material>"
                               "</data_info>"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = BaseParser::parse<MatListParser>(c.text);
    ASSERT_TRUE(p) << c.name;
    // Checked before the list is used, since the loop below dereferences it.
    ASSERT_EQ(bool(p->matListArray), bool(c.ids)) << c.name;
    if (!c.ids) continue;
    std::vector<std::string> got;
    // Dereferencing the id relies on the parser having dropped materials without one; a record
    // with an unset id would make this undefined.
    for (const auto& m : *p->matListArray) got.push_back(*m->materialId);
    EXPECT_EQ(got, *c.ids) << c.name;
  }
  // A second reply covers the remaining fields: repeated matAmount elements keep the last value,
  // 3, and elements that are not sent leave their fields unset.
  auto p = BaseParser::parse<MatListParser>(
      ok("<material><materialId>M1</materialId><sock_batch>B1</sock_batch><termSerial>S</termSerial>"
         "<matAmount>2</matAmount><matAmount>3</matAmount></material>"));
  const auto& m = *p->matListArray->front();
  EXPECT_EQ(m.sock_batch, "B1");
  EXPECT_EQ(m.termSerial, "S");
  EXPECT_EQ(m.matAmount, "3");
  EXPECT_FALSE(m.remark);
  EXPECT_FALSE(m.usedMatNum);
}
