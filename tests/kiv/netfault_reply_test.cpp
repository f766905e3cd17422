// How the network-fault task list and task detail replies become records:
// the status gate, the last "data_info", repeated and missing elements, the
// total count's reading, and the list of non-empty detail fields.
#include <gtest/gtest.h>

#include "client/fault/NetfaultBillDetailParser.h"
#include "client/fault/NetfaultBillListParser.h"

using kiv::BaseParser;
using kiv::NetfaultBillDetailParser;
using kiv::NetfaultBillListParser;

namespace {

// The service text is pasted in as it is, so it has to be well-formed XML with its special
// characters already escaped, unless the test wants an unreadable reply.
std::string reply(const std::string& service) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Time>2026-12-19 08:00:00</Time>"
         "<ServCode>x</ServCode></Header><Body><service>" +
         service + "</service></Body></Root>";
}

// One number fills both fields with different values, "A" and "TA", so that swapped fields would
// be noticed.
std::string task(const std::string& sn) { return "<taskInfo><billSn>" + sn + "</billSn><taskSn>T" + sn + "</taskSn></taskInfo>"; }

// A missing list and an empty one look the same here, which is why the cases state separately
// whether a list exists.
std::vector<std::string> sns(const NetfaultBillListParser& p) {
  std::vector<std::string> out;
  if (p.netBillListArray)
    for (const auto& row : *p.netBillListArray) out.push_back(row->billSn.value_or("<null>"));
  return out;
}

TEST(NetfaultListReply, RowsAndCountFromTheLastDataInfoOnSuccessOnly) {
  // The status decides first: without "200 OK" there is neither a list nor a count, even if rows
  // are present. After that a data_info must exist for a list to exist, empty if it has no tasks.
  // With two of them nothing carries over from the first: its task A and count 9 are dropped for B
  // and 3.
  struct Case {
    const char* what;
    std::string service;
    bool hasList;
    std::vector<std::string> rows;
    int count;
  } cases[] = {
      {"three rows and a count", "<status>200 OK</status><data_info>" + task("A") + task("B") + task("C") +
                                     "<pager><count>42</count></pager></data_info>",
       true, {"A", "B", "C"}, 42},
      {"no pager", "<status>200 OK</status><data_info>" + task("A") + "</data_info>", true, {"A"}, 0},
      {"only the second data_info", "<status>200 OK</status><data_info>" + task("A") +
                                        "<pager><count>9</count></pager></data_info><data_info>" + task("B") +
                                        "<pager><count>3</count></pager></data_info>",
       true, {"B"}, 3},
      {"no taskInfo", "<status>200 OK</status><data_info><pager><count>0</count></pager></data_info>", true, {}, 0},
      {"no data_info", "<status>200 OK</status>", false, {}, 0},
      {"other status", "<status>500</status><data_info>" + task("A") + "<pager><count>5</count></pager></data_info>",
       false, {}, 0},
      {"no status", "<data_info>" + task("A") + "</data_info>", false, {}, 0},
      {"last of two counts", "<status>200 OK</status><data_info><pager><count>1</count></pager>"
                             "<pager><count>7</count></pager></data_info>",
       true, {}, 7},
      {"count beside data_info is not read", "<status>200 OK</status><data_info/><pager><count>8</count></pager>",
       true, {}, 0},
  };
  for (const auto& c : cases) {
    auto p = BaseParser::parse<NetfaultBillListParser>(reply(c.service));
    // A refused status still gives a parser, so a caller has to look at the list and not at the
    // pointer to know whether rows came.
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(p->netBillListArray.has_value(), c.hasList) << c.what;
    EXPECT_EQ(sns(*p), c.rows) << c.what;
    EXPECT_EQ(p->totalCount, c.count) << c.what;
  }
}

TEST(NetfaultListReply, CountIsReadFromItsLeadingDigits) {
  // Blanks are skipped, one sign is taken, and digits are read up to the first other character:
  // "12abc" gives 12 and "4 2" gives 4. With no digit the count is 0, and a number too large for
  // an int stops at the nearest limit. The lowest int is written with LL because 2147483648,
  // before the minus, does not fit an int.
  struct Case {
    std::string text;
    int count;
  } cases[] = {
      {"42", 42},   {"  17", 17},         {"+5", 5},   {"-3", -3},  {"12abc", 12},
      {"abc", 0},   {"", 0},              {" ", 0},    {"4 2", 4},  {"99999999999999", 2147483647},
      {"007", 7},   {"-99999999999999", -2147483648LL},
  };
  for (const auto& c : cases) {
    auto p = BaseParser::parse<NetfaultBillListParser>(
        reply("<status>200 OK</status><data_info><pager><count>" + c.text + "</count></pager></data_info>"));
    // The brackets make empty and blank texts visible in a failure message.
    EXPECT_EQ(p->totalCount, c.count) << "[" << c.text << "]";
  }
}

TEST(NetfaultListReply, FieldsAreFilledByTheirElementNames) {
  // Within one task the first of two equal elements wins, the opposite of data_info and count,
  // where the last one does. Unknown elements are passed over and do not disturb the fields after
  // them.
  auto p = BaseParser::parse<NetfaultBillListParser>(
      reply("<status>200 OK</status><data_info><taskInfo>"
            "<billSn>NF-1</billSn><taskSn>TS-1</taskSn><title></title><complaintcause>ignored</complaintcause>"
            "<specialty> 传输 </specialty><taskStatus>ACCEPT</taskStatus><taskStatus>REVERT</taskStatus>"
            "<alarmStatus>a<b>b</b>c</alarmStatus><unknown>x</unknown>"
            "</taskInfo></data_info>"));
  ASSERT_TRUE(p->netBillListArray);
  ASSERT_EQ(p->netBillListArray->size(), 1u);
  const auto& r = *p->netBillListArray->front();
  EXPECT_EQ(r.billSn, "NF-1");
  EXPECT_EQ(r.taskSn, "TS-1");
  EXPECT_EQ(r.title, "");                                   // present but empty
  EXPECT_EQ(r.complaintCausecomplaintcause, std::nullopt);  // only its own element name counts
  EXPECT_EQ(r.specialty, " 传输 ");                         // blanks kept
  EXPECT_EQ(r.taskStatus, "ACCEPT");                        // the first of two
  EXPECT_EQ(r.alarmStatus, "abc");                          // all text inside
  // An element that never came leaves the field without a value, unlike the empty title, so "not
  // sent" and "sent empty" stay apart.
  EXPECT_EQ(r.dealLineTime, std::nullopt);
  EXPECT_EQ(r.billId, std::nullopt);

  // The same field under its exact element name is filled, so the missing value above came from
  // the different name and not from a field that is never read.
  auto typed = BaseParser::parse<NetfaultBillListParser>(reply(
      "<status>200 OK</status><data_info><taskInfo><complaintCausecomplaintcause>光缆中断</complaintCausecomplaintcause>"
      "</taskInfo></data_info>"));
  EXPECT_EQ(typed->netBillListArray->front()->complaintCausecomplaintcause, "光缆中断");
}

TEST(NetfaultListReply, NoTextNoParserAndAnUnreadableTextNoRows) {
  EXPECT_FALSE(BaseParser::parse<NetfaultBillListParser>(std::nullopt));
  // The last text breaks off after a good status, so passing the status test alone must not
  // produce rows or a count.
  for (std::string text : {"", "not xml", "<Root><Body><service><status>200 OK</status>"}) {
    auto p = BaseParser::parse<NetfaultBillListParser>(text);
    ASSERT_TRUE(p);
    // Either no list or an empty one will do here; what matters is that no row comes out of a
    // broken text.
    EXPECT_FALSE(p->netBillListArray && !p->netBillListArray->empty()) << text;
    EXPECT_EQ(p->totalCount, 0) << text;
  }
}

// Built from the model's own field table, so a new field is covered without a change here. Each
// value contains its field's name, which shows up a value that landed in the wrong field.
std::string allDetailFields() {
  std::string out = "<taskInfo>";
  for (const auto& f : kiv::NetfaultBillDetailModel::fields())
    out += std::string("<") + f.name + ">v-" + f.name + "</" + f.name + ">";
  return out + "</taskInfo>";
}

TEST(NetfaultDetailReply, RecordStepsAndNonEmptyFields) {
  const std::string action =
      "<action><actionType>接单</actionType><operator>张伟</operator><operatorGroup>传输班</operatorGroup>"
      "<operateEndtime>2026-12-19 08:00:00</operateEndtime><dealInfo>到场</dealInfo></action>";
  struct Case {
    const char* what;
    std::string service;
    std::optional<std::string> billSn;
    // No value means that the reply was refused; an empty list means that it was accepted but held
    // no filled task field. In the first case five elements come in, and the empty title and
    // createTime drop out, leaving three names.
    std::optional<std::vector<std::string>> names;
    int steps;  // -1: no list
  } cases[] = {
      {"three non-empty fields",
       "<status>200 OK</status><data_info><taskInfo><billSn>B</billSn><taskSn>T</taskSn><title></title>"
       "<taskId>9</taskId><createTime/></taskInfo></data_info>",
       "B", std::vector<std::string>{"billSn", "taskSn", "taskId"}, -1},
      {"steps without a task", "<status>200 OK</status><data_info>" + action + action + "</data_info>",
       std::nullopt, std::vector<std::string>{}, 2},
      {"failure status", "<status>404</status><data_info><taskInfo><billSn>B</billSn></taskInfo>" + action +
                             "</data_info>",
       std::nullopt, std::nullopt, -1},
      {"first taskInfo of the last data_info",
       "<status>200 OK</status><data_info><taskInfo><billSn>OLD</billSn></taskInfo></data_info>"
       "<data_info><taskInfo><billSn>NEW</billSn></taskInfo><taskInfo><billSn>2ND</billSn></taskInfo>" +
           action + "</data_info>",
       "NEW", std::vector<std::string>{"billSn"}, 1},
      {"no data_info", "<status>200 OK</status>", std::nullopt, std::vector<std::string>{}, -1},
      {"blank is not empty", "<status>200 OK</status><data_info><taskInfo><title> </title></taskInfo></data_info>",
       std::nullopt, std::vector<std::string>{"title"}, -1},
  };
  for (const auto& c : cases) {
    auto p = BaseParser::parse<NetfaultBillDetailParser>(reply(c.service));
    // The record exists even after a refused reply, with its fields unset, so readers may use the
    // pointer but have to expect missing values.
    ASSERT_TRUE(p && p->billDetailModel) << c.what;
    EXPECT_EQ(p->billDetailModel->billSn, c.billSn) << c.what;
    EXPECT_EQ(p->notNullProperties, c.names) << c.what;
    // A reply without steps leaves no list at all, where the task list parser gives an empty one
    // for a data_info without tasks.
    if (c.steps < 0) {
      EXPECT_FALSE(p->actionListArray) << c.what;
    } else {
      ASSERT_TRUE(p->actionListArray) << c.what;
      EXPECT_EQ(static_cast<int>(p->actionListArray->size()), c.steps) << c.what;
    }
  }
}

TEST(NetfaultDetailReply, EveryFieldInDeclaredOrderAndStepFields) {
  auto p = BaseParser::parse<NetfaultBillDetailParser>(
      reply("<status>200 OK</status><data_info>" + allDetailFields() +
            "<action><actionType>A1</actionType><operator>O1</operator><operatorGroup>G1</operatorGroup>"
            "<operateEndtime>E1</operateEndtime><dealInfo>D1</dealInfo><remark></remark></action>"
            "<action><actionType>A2</actionType></action></data_info>"));
  ASSERT_TRUE(p->notNullProperties);
  // The count and the three positions checked below are fixed by hand, so adding or moving a field
  // in the model's table means changing them too.
  ASSERT_EQ(p->notNullProperties->size(), 21u);
  EXPECT_EQ(p->notNullProperties->front(), "billSn");
  EXPECT_EQ((*p->notNullProperties)[7], "specialty");
  EXPECT_EQ(p->notNullProperties->back(), "nativenetId");
  // Looking each value up by its listed name ties the two results together: a listed name has to
  // lead to a field that was filled from the element of that name.
  for (const auto& name : *p->notNullProperties) EXPECT_EQ(*p->billDetailModel->field(name), "v-" + name);
  ASSERT_EQ(p->actionListArray->size(), 2u);
  const auto& s = *p->actionListArray->front();
  EXPECT_EQ(s.actionType, "A1");
  // The element is called "operator", a reserved word in C++, so the member cannot have the
  // element's name as the others do.
  EXPECT_EQ(s.operatorName, "O1");
  EXPECT_EQ(s.operatorGroup, "G1");
  EXPECT_EQ(s.operateEndtime, "E1");
  EXPECT_EQ(s.dealInfo, "D1");
  // Steps keep the same difference as tasks: an empty element gives an empty text, an absent one
  // no value.
  EXPECT_EQ(s.remark, "");
  EXPECT_EQ(s.agentor, std::nullopt);
  EXPECT_EQ((*p->actionListArray)[1]->actionType, "A2");
}

TEST(NetfaultDetailReply, UnreadableOrMissingTextsLeaveAnEmptyRecord) {
  EXPECT_FALSE(BaseParser::parse<NetfaultBillDetailParser>(std::nullopt));
  auto p = BaseParser::parse<NetfaultBillDetailParser>(std::string("garbage <<"));
  ASSERT_TRUE(p && p->billDetailModel);
  EXPECT_EQ(p->billDetailModel->billSn, std::nullopt);
  // An unreadable text ends like a refused status: an unset record and neither of the two lists.
  EXPECT_FALSE(p->notNullProperties);
  EXPECT_FALSE(p->actionListArray);
}

}  // namespace
