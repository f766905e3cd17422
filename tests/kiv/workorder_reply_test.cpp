// How the bill replies are read: line-break tags, runs of blanks, the status
// texts of both reply styles, missing and repeated elements; and what the
// one-shot services hand their targets for each kind of delivery.
#include <gtest/gtest.h>

#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "client/workorder/BaseParser.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/alert.h"
#include "platform/ui/window.h"
#include "support/kiv_fixture.h"

using kiv::BaseParser;
using kiv::SoapResult;

namespace {

// Wraps a service fragment in a complete reply document. The fragment goes in as raw markup with
// no escaping, so a case can inject tags, entities or repeated elements, and a literal angle
// bracket must come already escaped.
std::string reply(const std::string& service) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Time>2026-12-19 08:00:00</Time>"
         "<ServCode>x</ServCode></Header><Body><service>" +
         service + "</service></Body></Root>";
}

// Only the space character counts as a blank; tabs and line feeds neither count nor get removed.
// Since threes are taken from the left, a run of n spaces leaves n mod 3: five leave two, six
// leave none, seven leave one. In the last case a run of four leaves one and a run of three
// vanishes, giving "x yz".
TEST(WorkorderReplyText, ThreeBlanksAreDeletedFromTheStartWithoutOverlap) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a  b", "a  b"},   {"a   b", "ab"},  {"a     b", "a  b"},  // five keep two
      {"a      b", "ab"}, {"       ", " "}, {"\t\t\t   \n\n\n", "\t\t\t\n\n\n"},
      {" \t  ", " \t  "}, {"", ""},         {"x    y   z", "x yz"},
  };
  for (const auto& c : cases) EXPECT_EQ(BaseParser::deleteThreeBlanks(c.in), c.out) << "[" << c.in << "]";
}

// Exactly three spellings turn into a line feed: the upper-case and lower-case tags, and the
// escaped lower-case one. The escaped upper-case form is not converted, so it reaches the value as
// the literal text <BR/>. The last case rests on XML itself, which has a parser read a CR LF pair
// as a single LF.
TEST(WorkorderReplyText, LineBreakTagsBecomeLineBreaksInValues) {
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {
      {"first<BR/>second", "first\nsecond"},
      {"first<br/>second", "first\nsecond"},
      {"first&lt;br/&gt;second", "first\nsecond"},
      {"a<BR/><br/>b", "a\n\nb"},
      // Other spellings are not line-break tags: they stay elements, whose
      // value is the text around them.
      {"first<Br/>second", "firstsecond"},
      {"first<br />second", "firstsecond"},
      {"first&lt;BR/&gt;second", "first<BR/>second"},
      {"line\r\nnext", "line\nnext"},
  };
  for (const auto& c : cases) {
    // The value travels inside a whole reply with a good status, because the parser fills dataMap
    // only for a reply that succeeded.
    auto p = BaseParser::parse<kiv::CommonParser>(
        reply("<status>200 OK</status><data_info><v>" + c.value + "</v></data_info>"));
    ASSERT_TRUE(p->dataMap) << c.value;
    EXPECT_EQ(p->dataMap->at("v"), c.expected) << c.value;
  }
}

// The status must equal "200 OK" to the letter for success: a leading blank or lower-case letters
// make it a failure. On success message() answers a fixed text instead of the status; otherwise it
// repeats the status as received.
TEST(WorkorderReplyText, StatusesOfBothStylesAndTheirMessages) {
  struct Case {
    std::string service;
    // A missing status and an empty one are kept apart: no status element directly under service
    // gives nullopt, while an empty element gives an empty string. A status nested in another
    // element counts as missing.
    std::optional<std::string> returnCode, message;
    bool actionSucceeds;
  } cases[] = {
      {"<status>200 OK</status>", "200 OK", "操作成功!", true},
      {"<status>0</status>", "0", "0", false},
      {"<status> 200 OK</status>", " 200 OK", " 200 OK", false},
      {"<status>200 ok</status>", "200 ok", "200 ok", false},
      {"<status></status>", "", "", false},
      {"<data_info/>", std::nullopt, std::nullopt, false},
      // The first status counts.
      {"<status>500</status><status>200 OK</status>", "500", "500", false},
      {"<status>200 OK</status><status>500</status>", "200 OK", "操作成功!", true},
      {"<wrap><status>200 OK</status></wrap>", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto p = BaseParser::parse<kiv::CommonParser>(reply(c.service));
    EXPECT_EQ(p->returnCode(), c.returnCode) << c.service;
    EXPECT_EQ(p->message(), c.message) << c.service;
    EXPECT_EQ(p->isSuccess, c.actionSucceeds) << c.service;
    // A successful reply has a dataMap even when it carries no data_info, so the presence of the
    // map follows success and not the data.
    EXPECT_EQ(p->dataMap.has_value(), c.actionSucceeds) << c.service;
  }
  // A document cut short is read as far as it goes (the reader recovers).
  EXPECT_TRUE(BaseParser::parse<kiv::CommonParser>("<Root><Body><service><status>200 OK</service>")->isSuccess);
  // Text that cannot be read, or a status outside the service node, still yields a parser object,
  // only one without success or data. Callers can therefore use the pointer without a null check
  // here, unlike for the absent text below.
  for (std::string broken : {"", "not xml", "<Root><Body><status>200 OK</status></Body></Root>"}) {
    auto p = BaseParser::parse<kiv::CommonParser>(broken);
    EXPECT_FALSE(p->isSuccess) << broken;
    EXPECT_FALSE(p->dataMap) << broken;
  }
  // No text at all is the one input here that gives no parser.
  EXPECT_FALSE(BaseParser::parse<kiv::CommonParser>(std::nullopt));
}

// Several data_info elements are not merged: the last replaces the earlier ones whole, so "a" is
// gone from the result. Within it a repeated name keeps its last value, b being 3 and not 2, and
// an empty element is kept as an empty string. Where the status stands among them makes no
// difference.
TEST(WorkorderReplyText, ActionDataMapsTakeTheLastDataInfo) {
  auto none = BaseParser::parse<kiv::CommonParser>(reply("<status>200 OK</status>"));
  ASSERT_TRUE(none->dataMap);
  EXPECT_TRUE(none->dataMap->empty());
  auto two = BaseParser::parse<kiv::CommonParser>(
      reply("<data_info><a>1</a></data_info><status>200 OK</status><data_info><b>2</b><b>3</b><c/></data_info>"));
  EXPECT_EQ(*two->dataMap, (kiv::DataMap{{"b", "3"}, {"c", ""}}));
}

// The last dictionaryItemList is the one read, so the item in the first list does not appear, and
// elements with other names inside the list are skipped. The code is read from an element spelled
// itmeCode, which has to stay that way for itemCode to be filled.
TEST(WorkorderReplyText, DictionaryReplies) {
  auto items = BaseParser::parse<kiv::DictionaryItemParse>(reply(
      "<status>200 OK</status><data_info><dictionaryItemList><dictionaryItem><itemName>旧</itemName></dictionaryItem>"
      "</dictionaryItemList><dictionaryItemList>"
      "<dictionaryItem><itemName>联系不上</itemName><itemName>second</itemName><itemValue>01</itemValue>"
      "<itmeCode>NO_CONTACT</itmeCode><dictionaryCode>IDD_SA_FEEDBACK_TYPE</dictionaryCode></dictionaryItem>"
      "<other/><dictionaryItem><itemValue>02</itemValue></dictionaryItem>"
      "</dictionaryItemList></data_info>"));
  ASSERT_TRUE(items->dicArray);
  ASSERT_EQ(items->dicArray->size(), 2u);
  const auto& first = *items->dicArray->at(0);
  // This is the opposite of the data maps and list rows, where the last child of a name wins.
  EXPECT_EQ(first.itemName, "联系不上");  // the first child of a name
  EXPECT_EQ(first.itemValue, "01");
  EXPECT_EQ(first.itemCode, "NO_CONTACT");
  EXPECT_EQ(first.dictionaryCode, "IDD_SA_FEEDBACK_TYPE");
  const auto& second = *items->dicArray->at(1);
  EXPECT_EQ(second.itemValue, "02");
  // A child element that is absent leaves its field unset, not an empty string.
  EXPECT_FALSE(second.itemName);
  EXPECT_FALSE(second.itemCode);

  auto empty = BaseParser::parse<kiv::DictionaryItemParse>(
      reply("<status>200 OK</status><data_info><dictionaryItemList/></data_info>"));
  // An empty list element gives an empty array, which callers can tell from the missing array in
  // the cases below.
  ASSERT_TRUE(empty->dicArray);
  EXPECT_TRUE(empty->dicArray->empty());
  // There is no array when the list element is missing, when data_info is missing, or when the
  // status failed although a list was sent.
  for (std::string service : {"<status>200 OK</status><data_info/>", "<status>200 OK</status>",
                              "<status>0</status><data_info><dictionaryItemList/></data_info>"})
    EXPECT_FALSE(BaseParser::parse<kiv::DictionaryItemParse>(reply(service))->dicArray) << service;
}

TEST(WorkorderReplyText, ListRowsFollowTheRowPathInsideTheLastDataInfo) {
  // The parser is built by hand because the row path must be set before initWithXml reads the
  // document.
  auto parse = [](const std::string& service, const std::string& path = "userVOs/userVO") {
    kiv::ComListParser p;
    p.listNodeName = path;
    p.initWithXml(reply(service));
    return p.dataList;
  };
  auto rows = parse(
      "<status>200 OK</status><data_info><userVOs><userVO><userName>张伟</userName><userId>U1001</userId>"
      "<userId>U1001b</userId></userVO><userVO><userName>王&lt;br/&gt;强</userName></userVO></userVOs>"
      "<userVO><userName>outside</userName></userVO></data_info>");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  // A row maps child names to text, and a repeated child keeps its last value: U1001b replaces
  // U1001. The userVO standing outside userVOs is not on the path and adds no row.
  EXPECT_EQ(rows->at(0), (kiv::Row{{"userName", "张伟"}, {"userId", "U1001b"}}));
  EXPECT_EQ(rows->at(1), (kiv::Row{{"userName", "王\n强"}}));
  // Finding no rows leaves dataList unset, where the dictionary parser would give an empty array.
  EXPECT_FALSE(parse("<status>200 OK</status><data_info><userVOs/></data_info>"));
  EXPECT_FALSE(parse("<status>1</status><data_info><userVOs><userVO><a>1</a></userVO></userVOs></data_info>"));
  // A path that is not a valid expression, or an empty one, ends in no list and not in a crash,
  // even though the reply itself is good.
  EXPECT_FALSE(parse("<status>200 OK</status><data_info><userVOs><userVO/></userVOs></data_info>", "]["));
  EXPECT_FALSE(parse("<status>200 OK</status><data_info><userVOs><userVO/></userVOs></data_info>", ""));
}

// ---- the services' targets

struct ActionTarget : kiv::CommonServiceTarget {
  // One entry for each callback, with the success flag and the map it brought. Failures are
  // counted apart, so a test can check that a delivery led to exactly one of the two.
  std::vector<std::pair<bool, kiv::Value::Map>> calls;
  int failures = 0;
  void callback(bool ok, const kiv::Value::Map& map) override { calls.emplace_back(ok, map); }
  void serviceFailed() override { ++failures; }
};

struct DictionaryTarget : kiv::DictionaryItemTarget {
  // The outer vector counts the calls; the inner optional tells a call without a dictionary from
  // one that brought some items.
  std::vector<std::optional<kiv::DictionaryItems>> calls;
  int failures = 0;
  void getDicArray(const std::optional<kiv::DictionaryItems>& items) override { calls.push_back(items); }
  void serviceFailed() override { ++failures; }
};

struct ListTarget : kiv::ComListTarget {
  using Call = std::pair<std::optional<std::vector<kiv::Row>>, std::optional<std::string>>;
  // Answers through callback4List go to calls, those through the registered operation to other,
  // which shows the route a service took.
  std::vector<Call> calls, other;
  int failures = 0;
  void serviceFailed() override { ++failures; }
  // The registered function captures this, so the target has to stay at the address where it was
  // built; the tests hold it through make_shared.
  ListTarget() {
    registerListOperation("membersLoaded:returnCode:",
                          [this](const auto& rows, const auto& code) { other.emplace_back(rows, code); });
  }
  void callback4List(const std::optional<std::vector<kiv::Row>>& rows,
                     const std::optional<std::string>& code) override {
    calls.emplace_back(rows, code);
  }
};

class WorkorderServiceTest : public testsupport::KivTest {
 protected:
  // The base set-up runs first, and the window is visible and key before a service can put up a
  // box.
  void SetUp() override {
    KivTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // Boxes are counted across the whole process, so those a test leaves open are dismissed here,
    // before the window goes.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    KivTest::TearDown();
  }
  // Boxes stay open from one case to the next, so the tests compare this count before and after a
  // delivery instead of expecting a fixed number.
  static size_t boxes() { return phone::ModalBox::visibleBoxes().size(); }
  std::shared_ptr<phone::Window> window;
};

// These two make the deliveries that are not text: an error object and a fault object, each
// converted to a SoapResult.
SoapResult errorResult() { return kiv::makeError("Varnel", 400, "The network is not available"); }
SoapResult faultResult() {
  auto f = std::make_shared<kiv::SoapFault>();
  f->faultCode = "ns1:Server.userException";
  f->hasFault = true;
  return f;
}

// A readable reply reaches callback() whatever its status says; a box and serviceFailed() are kept
// for deliveries with no usable reply. Runs of three blanks are deleted from the raw text, so "200
// OK" becomes "200OK", which no longer matches and counts as a failed status, not as a failed
// delivery.
TEST_F(WorkorderServiceTest, ActionOutcomesForEachDelivery) {
  struct Case {
    std::string name;
    SoapResult delivery;
    bool success;
    // Also stands for the expected failure, since a box and a serviceFailed() call go together in
    // these cases.
    bool box;
  } cases[] = {
      {"success", reply("<status>200 OK</status><data_info><taskId>T   1</taskId></data_info>"), true, false},
      {"blanks in the status", reply("<status>200   OK</status>"), false, false},
      {"failed status", reply("<status>500</status>"), false, false},
      {"no status", reply("<data_info/>"), false, false},
      // Failures: reported in one box, and the target hears serviceFailed() once.
      {"unreadable", std::string("<<<"), false, true},
      {"empty text", std::string(), false, true},
      {"no reply document", std::string("<html><body>Sign in to the hotspot</body></html>"), false, true},
      {"fault in the reply header",
       std::string("<Root><Header><Fault><faultCode>9</faultCode></Fault></Header><Body><service/></Body></Root>"),
       false, true},
      {"nothing", SoapResult(), false, true},
      {"error", errorResult(), false, true},
      {"fault", faultResult(), false, true},
  };
  for (const auto& c : cases) {
    auto target = std::make_shared<ActionTarget>();
    auto service = std::make_shared<kiv::CommonService>();
    service->setClassName(target);
    size_t before = boxes();
    service->handlerCallback(c.delivery);
    bool failure = c.box;
    ASSERT_EQ(target->calls.size(), failure ? 0u : 1u) << c.name;
    EXPECT_EQ(target->failures, failure ? 1 : 0) << c.name;
    if (!failure) {
      EXPECT_EQ(target->calls[0].first, c.success) << c.name;
      // The map has content just in the success case, which carries a taskId; the failed statuses
      // bring an empty map.
      EXPECT_EQ(!target->calls[0].second.empty(), c.success) << c.name;
    }
    EXPECT_EQ(boxes() - before, c.box ? 1u : 0u) << c.name;
    if (c.box) {
      auto* alert = dynamic_cast<phone::AlertView*>(phone::ModalBox::topBox());
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "系统提示");
      EXPECT_EQ(alert->message(), "加载失败！");
    }
    if (c.success) {
      EXPECT_EQ(target->calls[0].second.at("taskId").text(), "T1");  // the blanks went before parsing
    }
  }
  // The log is read once after all cases: the error and the fault must each have left their own
  // marker.
  std::string log = logText();
  EXPECT_NE(log.find("※NSError※"), std::string::npos);
  EXPECT_NE(log.find("※SoapFault※"), std::string::npos);
}

// The services do not keep their targets alive. Once the inner scope ends the targets are
// destroyed, className() answers nothing, and later deliveries of either kind must find that out
// before calling.
TEST_F(WorkorderServiceTest, AnswersForAGoneTargetAreDropped) {
  auto service = std::make_shared<kiv::CommonService>();
  auto dictionary = std::make_shared<kiv::DictionaryItemService>();
  auto list = std::make_shared<kiv::ComListService>();
  {
    auto a = std::make_shared<ActionTarget>();
    auto d = std::make_shared<DictionaryTarget>();
    auto l = std::make_shared<ListTarget>();
    service->setClassName(a);
    dictionary->setClassName(d);
    list->setClassObject(l);
  }
  EXPECT_FALSE(service->className());
  service->handlerCallback(reply("<status>200 OK</status>"));
  service->handlerCallback(errorResult());
  dictionary->handlerCallback(reply("<status>200 OK</status>"));
  list->handlerCallback(reply("<status>200 OK</status>"));  // nothing to call: no crash
}

TEST_F(WorkorderServiceTest, DictionaryOutcomes) {
  auto run = [&](const SoapResult& r) {
    auto target = std::make_shared<DictionaryTarget>();
    auto service = std::make_shared<kiv::DictionaryItemService>();
    service->setClassName(target);
    service->handlerCallback(r);
    // Each delivery ends in one answer or one failure, not both and not neither. As run() gives
    // nullopt for a failure too, the checks below cover both a call without items and no call.
    EXPECT_EQ(target->calls.size() + size_t(target->failures), 1u);
    return target->calls.empty() ? std::nullopt : target->calls[0];
  };
  auto items =
      run(reply("<status>200 OK</status><data_info><dictionaryItemList><dictionaryItem><itemName>甲   乙"
                "</itemName></dictionaryItem></dictionaryItemList></data_info>"));
  ASSERT_TRUE(items);
  EXPECT_EQ(items->at(0)->itemName, "甲乙");
  EXPECT_FALSE(run(reply("<status>0</status>")));
  EXPECT_FALSE(run(SoapResult()));
  size_t before = boxes();
  EXPECT_FALSE(run(faultResult()));
  EXPECT_EQ(boxes() - before, 1u);
}

// With no operation name, or an empty one, the answer goes to callback4List; a registered name
// sends it to that operation instead. The code is passed on only for a failed status: "200 OK"
// arrives as nullopt, and "   9" arrives as "9" after its three blanks are deleted.
TEST_F(WorkorderServiceTest, ListOutcomesAndTheNamedOperation) {
  struct Case {
    std::optional<std::string> callBackName;
    SoapResult delivery;
    bool rows;
    std::optional<std::string> code;
    bool other;
    bool failure = false;
  } cases[] = {
      {std::nullopt,
       reply("<status>200 OK</status><data_info><userVOs><userVO><userId>U1</userId></userVO></userVOs>"
             "</data_info>"),
       true, std::nullopt, false},
      {std::string(""), reply("<status>200 OK</status><data_info/>"), false, std::nullopt, false},
      {std::nullopt, reply("<status>   9</status>"), false, std::string("9"), false},
      {std::nullopt, reply("<data_info/>"), false, std::nullopt, false},
      {std::nullopt, SoapResult(), false, std::nullopt, false, true},
      {std::nullopt, errorResult(), false, std::nullopt, false, true},
      {std::string("membersLoaded:returnCode:"), reply("<status>1</status>"), false, std::string("1"), true},
  };
  for (const auto& c : cases) {
    auto target = std::make_shared<ListTarget>();
    auto service = std::make_shared<kiv::ComListService>();
    // The path, the operation name and the receiver are all set before the delivery, which uses
    // them at once.
    service->setListNodeName("userVOs/userVO");
    service->setCallBackName(c.callBackName);
    service->setClassObject(target);
    service->handlerCallback(c.delivery);
    EXPECT_EQ(target->failures, c.failure ? 1 : 0);
    if (c.failure) {
      // A failed delivery is told through serviceFailed() alone, so neither list route may have
      // been called.
      EXPECT_TRUE(target->calls.empty() && target->other.empty());
      continue;
    }
    const auto& calls = c.other ? target->other : target->calls;
    ASSERT_EQ(calls.size(), 1u);
    // The route not chosen must stay silent, or a receiver would handle one reply twice.
    EXPECT_EQ((c.other ? target->calls : target->other).size(), 0u);
    EXPECT_EQ(calls[0].first.has_value(), c.rows);
    EXPECT_EQ(calls[0].second, c.code);
  }
  // An operation the receiver does not have is logged, not called.
  auto target = std::make_shared<ListTarget>();
  auto service = std::make_shared<kiv::ComListService>();
  service->setCallBackName(std::string("noSuchOperation:"));
  service->setClassObject(target);
  service->handlerCallback(reply("<status>200 OK</status>"));
  // An unknown name does not fall back to callback4List; the receiver simply hears nothing.
  EXPECT_TRUE(target->calls.empty());
  EXPECT_NE(logText().find("noSuchOperation:"), std::string::npos);
}

}  // namespace
