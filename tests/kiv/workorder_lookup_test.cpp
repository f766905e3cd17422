// The shared bill records, the lookup readers (organisations, dictionary
// items, pending counts, cause codes, circuits), the remaining-time text,
// generated file names, dialling, the checks of the operation record, and
// the fault causes answered from the local table.
#include <gtest/gtest.h>

#include <set>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/core/ClassRegistry.h"
#include "client/KivClientAppDelegate.h"
#include "client/workorder/CoInterfaceBO.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/FeedbackView.h"
#include "client/workorder/FaultCauseBO.h"
#include "client/workorder/LookupParsers.h"
#include "client/workorder/MyDateUtils.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "support/kiv_fixture.h"

using kiv::BaseParser;

namespace {

// Wraps the content of a service element in the envelope the parsers expect. The text is inserted
// as it is, so callers must pass well-formed XML.
std::string reply(const std::string& service) {
  return "<Root><Header><Time>t</Time><ServCode>x</ServCode></Header><Body><service>" + service +
         "</service></Body></Root>";
}

TEST(WorkorderRecords, AnActionStepIsFilledByFieldName) {
  auto doc = kiv::xml::Document::parse(
      "<action><actionType>接单</actionType><operator>张伟</operator><operator>later</operator>"
      "<operatorGroup>城东</operatorGroup><dealInfo>a&lt;b</dealInfo><unknown>x</unknown></action>");
  auto vo = kiv::ActionVO::fromElement(doc.root());
  EXPECT_EQ(vo->actionType, "接单");
  // The first of two elements with the same name wins here. The organisation rows below keep the
  // last one instead, so the readers cannot share one rule.
  EXPECT_EQ(vo->operatorName, "张伟");
  EXPECT_EQ(vo->operatorGroup, "城东");
  // The parser has already resolved the entity, so fields hold plain text.
  EXPECT_EQ(vo->dealInfo, "a<b");
  EXPECT_FALSE(vo->remark);
  EXPECT_FALSE(vo->operateEndtime);
  // field() goes by the element name. The member cannot bear that name, because operator is a C++
  // keyword.
  EXPECT_EQ(*vo->field("operator"), "张伟");
  // An unknown name gives a null pointer, so the result must be checked before it is dereferenced.
  EXPECT_EQ(vo->field("unknown"), nullptr);
  EXPECT_EQ(kiv::ActionVO::fieldNames().size(), 11u);
  // Pins the position as well as the count; inserting a name before this one breaks the order.
  EXPECT_EQ(kiv::ActionVO::fieldNames()[4], "operator");
}

TEST(WorkorderRecords, AFaultCauseWritesItsSixColumnsWithEmptyTextForAbsentFields) {
  kiv::FaultCauseModel m;
  m.recordId = "R1";
  m.faultCause = "FC";
  m.specialtyId = "S1";
  // The key is recordId, not the cause code.
  EXPECT_EQ(m.mid(), "R1");
  // All six columns are written even when a field is unset, so absent and empty can no longer be
  // told apart once stored.
  EXPECT_EQ(*m.dictionary(), (kiv::Dictionary{{"recordId", "R1"},
                                              {"faultCause", "FC"},
                                              {"faultCauseName", ""},
                                              {"specialtyId", "S1"},
                                              {"parentId", ""},
                                              {"nodeType", ""}}));
}

TEST(WorkorderLookups, OrganisationRowsOnStatusZeroOnly) {
  auto p = BaseParser::parse<kiv::CoInterfaceParser>(reply(
      "<status>0</status><Results><Row><OrgId>old</OrgId></Row></Results><Results><Row><OrgId>A</OrgId>"
      "<OrgId>A2</OrgId><OrgName>城东</OrgName><ParentOrgId/></Row><Row><OrgName>no id</OrgName></Row></Results>"));
  // Of two Results elements the last one counts, so "old" is gone and the two rows of the second
  // remain.
  ASSERT_EQ(p->DicArray.size(), 2u);
  EXPECT_EQ(p->DicArray[0]->orgId, "A2");  // the last child of a name
  EXPECT_EQ(p->DicArray[0]->orgName, "城东");
  // An empty element gives empty text, while a missing one, such as the tree code here, leaves the
  // field absent.
  EXPECT_EQ(p->DicArray[0]->parentOrgId, "");
  EXPECT_FALSE(p->DicArray[0]->treeCode);
  // A row without an id is kept, so users of the list must expect orgId to be absent.
  EXPECT_FALSE(p->DicArray[1]->orgId);
  // The status must be exactly "0". "200 OK", which the cause codes require, counts as a failure
  // here.
  for (std::string status : {"1", "200 OK", ""})
    EXPECT_TRUE(BaseParser::parse<kiv::CoInterfaceParser>(
                    reply("<status>" + status + "</status><Results><Row><OrgId>A</OrgId></Row></Results>"))
                    ->DicArray.empty());
}

TEST(WorkorderLookups, DictionaryItemsAndPendingCounts) {
  auto items = BaseParser::parse<kiv::DictionaryItemParser>(reply(
      "<status>0</status><Results><ItemList><ItemInfo><ItemCode>H1</ItemCode><ItemValue>用户原因</ItemValue>"
      "</ItemInfo><ItemInfo><ItemValue>no code</ItemValue></ItemInfo><ItemInfo><ItemCode>H1</ItemCode>"
      "<ItemValue>again</ItemValue></ItemInfo><ItemInfo><ItemCode>H2</ItemCode></ItemInfo></ItemList></Results>"));
  // The table is keyed by code. The row without a code has no key and is dropped, the second H1
  // replaces the first, and H2 without a value is kept with empty text.
  EXPECT_EQ(items->DicArray, (kiv::OptionTable{{"H1", "again"}, {"H2", ""}}));
  // A well-formed list is still ignored when the status is not "0".
  EXPECT_TRUE(BaseParser::parse<kiv::DictionaryItemParser>(
                  reply("<status>1</status><Results><ItemList><ItemInfo><ItemCode>H1</ItemCode></ItemInfo></ItemList>"
                        "</Results>"))
                  ->DicArray.empty());

  // Read whatever the status; a row without a type or a count is left out.
  auto counts = BaseParser::parse<kiv::BillCountParser>(reply(
      "<status>1</status><PendBillNumList><PendBillNumInfo><PendBillType>OLD</PendBillType><PendBillNum>9"
      "</PendBillNum></PendBillNumInfo></PendBillNumList><PendBillNumList><PendBillNumInfo><PendBillType>DAICHULI"
      "</PendBillType><PendBillNum>3</PendBillNum></PendBillNumInfo><PendBillNumInfo><PendBillNum>4</PendBillNum>"
      "</PendBillNumInfo><PendBillNumInfo><PendBillType>GUAQI</PendBillType></PendBillNumInfo></PendBillNumList>"));
  // The last list wins, which removes OLD. Of its three rows just DAICHULI has both a type and a
  // count.
  EXPECT_EQ(counts->DicArray, (kiv::OptionTable{{"DAICHULI", "3"}}));
  EXPECT_TRUE(BaseParser::parse<kiv::BillCountParser>(reply(""))->DicArray.empty());
}

TEST(WorkorderLookups, CauseCodes) {
  // This reader takes "200 OK" as success, unlike the organisation, dictionary and circuit
  // readers, which want "0".
  auto p = BaseParser::parse<kiv::CodeExtParser>(
      reply("<status>200 OK</status><data_info><cause><id>1</id><name>光猫损坏</name><name>x</name><code>CC_ONU</code>"
            "<specialtyId>SP</specialtyId><fullPyCode>GM</fullPyCode></cause><cause><name>only a name</name></cause>"
            "</data_info>"));
  ASSERT_TRUE(p->codeExtList);
  ASSERT_EQ(p->codeExtList->size(), 2u);
  // The first name is kept and the later "x" ignored.
  EXPECT_EQ(p->codeExtList->at(0)->name, "光猫损坏");
  EXPECT_EQ(p->codeExtList->at(0)->idStr, "1");
  EXPECT_EQ(p->codeExtList->at(0)->code, "CC_ONU");
  // A cause with nothing but a name stays in the list, so its code may be absent.
  EXPECT_FALSE(p->codeExtList->at(1)->code);
  auto none = BaseParser::parse<kiv::CodeExtParser>(reply("<status>200 OK</status><data_info/>"));
  // An empty data_info gives a present, empty list: the service answered and has no causes.
  ASSERT_TRUE(none->codeExtList);
  EXPECT_TRUE(none->codeExtList->empty());
  // The list is absent when data_info is missing or the status is another one, even if the reply
  // carries a cause. Callers can thus tell a failed reply from an empty one.
  for (std::string service : {"<status>200 OK</status>", "<status>0</status><data_info><cause/></data_info>"})
    EXPECT_FALSE(BaseParser::parse<kiv::CodeExtParser>(reply(service))->codeExtList) << service;
}

TEST(WorkorderLookups, CircuitsJoinTheirRoutesAndOpticalCodes) {
  auto p = BaseParser::parse<kiv::ToolsBnetQueryCircuitinfoParser>(reply(
      "<status>0</status>"
      "<RESINOF><Circuitinfo><Circuit_Id>C1</Circuit_Id><Circuit_Name>专线</Circuit_Name><Station_A>A站</Station_A>"
      "<circuit_type>MSTP</circuit_type><cricutroute>beside</cricutroute></Circuitinfo>"
      "<Circuitinfo><Circuit_Id>second info</Circuit_Id></Circuitinfo>"
      "<circuitroutes><cricutroute>R1</cricutroute><cricutroute></cricutroute><cricutroute>R2</cricutroute>"
      "</circuitroutes><opticalcodes><opticalcode>O1</opticalcode></opticalcodes></RESINOF>"
      "<RESINOF><Circuitinfo><Circuit_Route>own route</Circuit_Route><cricutroute>beside</cricutroute>"
      "</Circuitinfo><circuitroutes><cricutroute/></circuitroutes></RESINOF>"
      "<RESINOF/>"));
  // Each RESINOF gives one circuit, including the one with no content at all.
  ASSERT_EQ(p->circuitInfoList.size(), 3u);
  const auto& first = *p->circuitInfoList[0];
  EXPECT_EQ(first.circuitId, "C1");  // from the first Circuitinfo
  EXPECT_EQ(first.circuitName, "专线");
  EXPECT_EQ(first.stationA, "A站");
  EXPECT_EQ(first.circuitType, "MSTP");
  EXPECT_FALSE(first.nRate);
  // The empty route in the middle is skipped, so there is no doubled comma.
  EXPECT_EQ(first.cirText, "R1,R2");
  EXPECT_EQ(first.opticalText, "O1");
  // Without a Circuit_Route the cricutroute inside Circuitinfo fills the field. The elements of
  // the same name under circuitroutes go to cirText instead.
  EXPECT_EQ(first.circuitRoute, "beside");
  EXPECT_FALSE(first.circuitroutes);
  // When both are given, Circuit_Route is kept over the cricutroute beside it.
  EXPECT_EQ(p->circuitInfoList[1]->circuitRoute, "own route");
  EXPECT_EQ(p->circuitInfoList[1]->cirText, "");
  // The joined texts are empty, not absent, where there is nothing to join; plain fields such as
  // the id stay absent.
  EXPECT_EQ(p->circuitInfoList[2]->cirText, "");
  EXPECT_EQ(p->circuitInfoList[2]->opticalText, "");
  EXPECT_FALSE(p->circuitInfoList[2]->circuitId);
  // "200 OK" is no success for this reader, so the circuit in the reply is not read.
  EXPECT_TRUE(BaseParser::parse<kiv::ToolsBnetQueryCircuitinfoParser>(
                  reply("<status>200 OK</status><RESINOF><Circuitinfo/></RESINOF>"))
                  ->circuitInfoList.empty());
}

// Fixture for tests that depend on the time of day: they set the clock themselves, so results do
// not change with the day they run.
class WorkorderClockTest : public testsupport::KivTest {
 protected:
  void at(int y, int mo, int d, int h, int mi, int s, std::chrono::milliseconds extra = {}) {
    // The date is dereferenced unchecked, so the parts must name an existing local time. The extra
    // milliseconds place the clock between two whole seconds.
    phone::setNowForTesting(*phone::makeLocalDate(y, mo, d, h, mi, s) + extra);
  }
};

TEST_F(WorkorderClockTest, RemainingAndOverdueTime) {
  // The clock stands at 08:00:00.400. A deadline of 08:00:02 is 1.6 s ahead, which is one whole
  // second and so still remaining; 08:00:01 is 0.6 s ahead, which cuts to zero and already reads
  // as overdue.
  at(2026, 12, 19, 8, 0, 0, std::chrono::milliseconds(400));
  struct Case {
    std::string deadline, expected;
  } cases[] = {
      {"2026-12-20 09:01:01", "剩余：1天1小时1分"},    {"2026-12-19 07:00:00", "已超时：0天1小时0分"},
      {"2026-12-19 08:00:01", "已超时：0天0小时0分"},  // 0.6 s ahead: no whole second
      {"2026-12-19 08:00:02", "剩余：0天0小时0分"},    {"2026-12-16 05:30:00", "已超时：3天2小时30分"},
      {"2026-12-31 23:59:59", "剩余：12天15小时59分"}, {"", "已超时：0天0小时0分"},
      {"2026-12-19", "已超时：0天0小时0分"},           {"yesterday", "已超时：0天0小时0分"},
      // The back offices' "no deadline" and "no date", and the edges of a
      // nanosecond clock, are the moments they name.
      {"9999-12-31 23:59:59", "剩余：2912090天15小时59分"}, {"0001-01-01 00:00:00", "已超时：739968天8小时0分"},
      {"2262-04-12 00:00:00", "剩余：85945天15小时59分"},   {"1677-09-21 00:00:00", "已超时：127558天8小时0分"},
  };
  // Text that is not a full date and time gives zero overdue time rather than an error. The dates
  // of 2262 and 1677 lie just outside what 64-bit nanoseconds counted from 1970 can hold, so a
  // difference computed in that unit would overflow and give other days.
  for (const auto& c : cases) EXPECT_EQ(kiv::MyDateUtils::compareWithToday(c.deadline), c.expected) << c.deadline;
  // Late in December the week's year is already the next one; the calendar year counts.
  at(2024, 12, 30, 8, 0, 0);
  // 30 December 2024 is the Monday of ISO week 1 of 2025. Read with the week's year, one of the
  // dates would be off by a year; with the calendar year the gap is exactly one day.
  EXPECT_EQ(kiv::MyDateUtils::compareWithToday("2024-12-31 08:00:00"), "剩余：1天0小时0分");
}

TEST_F(WorkorderClockTest, GeneratedNamesCarryTheCalendarYearAndNeverRepeat) {
  // The clock stands still during the loops, so the time part is the same in each name and the
  // rest alone must keep the names apart.
  at(2024, 12, 30, 23, 59, 58);
  std::set<std::string> names;
  // 150 names in one second are more than two digits can tell apart, which forces the generator
  // past 99.
  for (int i = 0; i < 150; ++i) {
    std::string name = kiv::DictionaryItemBI::getGenerateFileName();
    ASSERT_EQ(name.rfind("2024-12-30-23-59-58_", 0), 0u) << name;
    // The date, a hyphen, the time and the underscore take 10 + 1 + 8 + 1 = 20 characters, so the
    // number starts at index 20.
    int n = std::stoi(name.substr(20));
    // Two digits must do for the first hundred names; later ones may be longer but still may not
    // repeat.
    if (i < 100) {
      EXPECT_LE(n, 99) << name;
    }
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  std::set<std::string> seq;
  for (int i = 0; i < 120; ++i) {
    std::string name = kiv::DictionaryItemBI::getGenerateSeqName();
    // Just the part down to the hour is checked, written without separators. What follows is free
    // as long as no name comes twice.
    ASSERT_EQ(name.rfind("2024123023", 0), 0u) << name;
    EXPECT_TRUE(seq.insert(name).second) << name;
  }
  at(2024, 12, 30, 23, 59, 59);
  // When the clock moves on, the prefix must follow it and not stay at the second of the earlier
  // names.
  EXPECT_EQ(kiv::DictionaryItemBI::getGenerateFileName().rfind("2024-12-30-23-59-59_", 0), 0u);
}

// Fixture with a visible key window, for code that reports through alerts. The application's
// state, including its list of opened URLs, is reset around each test.
class WorkorderUiTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    phone::Application::resetForTesting();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The tests leave their alerts standing, so they are closed here by their first button before
    // the window goes away.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    phone::Application::resetForTesting();
    KivTest::TearDown();
  }
  // Gives title and message joined by "/", or empty text when the topmost box is not an alert or
  // there is none. Older alerts may still lie beneath it.
  static std::string topMessage() {
    auto* alert = dynamic_cast<phone::AlertView*>(phone::ModalBox::topBox());
    return alert ? alert->title() + "/" + alert->message() : "";
  }
  std::shared_ptr<phone::Window> window;
};

TEST_F(WorkorderUiTest, DiallingTakesOnlyDialCharacters) {
  // Held by reference, so the calls made further down show up in it.
  const auto& opened = phone::Application::shared().openedURLs();
  EXPECT_TRUE(kiv::DictionaryItemBI::CallPhone("13900001111"));
  defaults().setString(kiv::DictionaryItemBI::kDialPrefixKey, "17951");
  EXPECT_TRUE(kiv::DictionaryItemBI::CallPhone("+86,,6,0571*88#"));
  // The first number was dialled before a prefix was set. The second carries the prefix directly
  // in front, and its plus, commas, star and hash pass through unchanged.
  EXPECT_EQ(opened, (std::vector<std::string>{"telprompt://13900001111", "telprompt://17951+86,,6,0571*88#"}));
  // Spaces and hyphens are refused, not stripped. The last entry ends in a full-width digit, which
  // looks like a 1 but is another character.
  for (std::string bad : {"", "139 0000 1111", "139-0000", "10086;reboot", "tel://1", "1390000111１"}) {
    EXPECT_FALSE(kiv::DictionaryItemBI::CallPhone(bad)) << bad;
    EXPECT_EQ(topMessage(), "系统提示/电话号码无效，不能拨打！") << bad;
  }
  // The prefix is held to the same characters as the number: a valid number behind "17951/" is
  // refused.
  defaults().setString(kiv::DictionaryItemBI::kDialPrefixKey, "17951/");
  EXPECT_FALSE(kiv::DictionaryItemBI::CallPhone("10086"));
  // Still the two URLs from above, so no refused call opened anything.
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(WorkorderUiTest, TheDialSettingsComeFromTheParametersUnlessAUserDefaultNamesOne) {
  using kiv::DictionaryItemBI;
  EXPECT_EQ(DictionaryItemBI::callRelayNumber(), "10000");  // resources/sys_parameter.xml
  // The default prefix is empty, so numbers are dialled as given until a user default sets one.
  EXPECT_EQ(DictionaryItemBI::dialPrefix(), "");
  defaults().setString(DictionaryItemBI::kCallRelayKey, "95105");
  defaults().setString(DictionaryItemBI::kDialPrefixKey, "17951");
  EXPECT_EQ(DictionaryItemBI::callRelayNumber(), "95105");
  EXPECT_EQ(DictionaryItemBI::dialPrefix(), "17951");
  defaults().setString(DictionaryItemBI::kCallRelayKey, "");  // an empty one names none
  EXPECT_EQ(DictionaryItemBI::callRelayNumber(), "10000");
}

TEST(RemarkText, BlankIsNothingButUnicodeWhiteSpace) {
  // The texts are UTF-8. U+3000 is the bytes E3 80 80, and the cut character holds just the first
  // two of them. Broken bytes count as content, even with a space behind them, so such a remark is
  // not taken for blank.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {" \t\r\n", true},
      {"\u3000\u3000", true},                      // full-width spaces of Chinese input methods
      {"\u00a0\u2007\u202f\u205f", true},        // no-break spaces
      {"\u2028\u2029\u0085\u1680\u200a", true},  // line and paragraph separators, others
      {"\u3000好\u3000", false},
      {"\u200b", false},                            // a zero-width space is no white space
      {"\xe3\x80", false},                          // a cut character
      {"\xff ", false},
  };
  for (const auto& [text, blank] : cases) EXPECT_EQ(kiv::isBlankRemark(text), blank) << text;
}

TEST_F(WorkorderUiTest, TheOperationRecordRefusesMissingArgumentsInOrder) {
  using kiv::DictionaryItemBI;
  // The arguments vary per case; the message is the one expected on top.
  struct Case {
    std::optional<std::string> login, bill, action;
    std::string message;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "传入操作帐号不能为空！"},
      {"", "B1", "ONE_CALL", "传入操作帐号不能为空！"},
      {"zhangwei", "", std::nullopt, "传入操作工单不能为空！"},
      {"zhangwei", "B1", "", "传入记录动作类型不能为空！"},
  };
  // Absent and empty text are treated alike. The first row lacks all three arguments and reports
  // the account alone, and the third lacks bill and action and reports the bill, which shows that
  // checking stops at the first gap.
  for (const auto& c : cases) {
    EXPECT_FALSE(DictionaryItemBI::interfaceRecord(c.login, c.bill, std::string("D1"), c.action, std::nullopt));
    // Earlier alerts stay open, so the comparison looks at the topmost one.
    EXPECT_EQ(topMessage(), "系统提示/" + c.message);
  }
  // Here account and bill are given and the third argument is absent, which has a message of its
  // own.
  EXPECT_FALSE(DictionaryItemBI::interfaceRecord(std::string("zhangwei"), std::string("B1"), std::nullopt));
  EXPECT_EQ(topMessage(), "系统提示/传入操作类型不能为空！");
  auto bo = std::make_shared<kiv::CoInterfaceBO>();
  bo->getOrgInfoByOrgId(std::string(""), std::string("U1"), std::nullopt, std::nullopt);
  EXPECT_EQ(topMessage(), "系统提示/传入组织节点不能为空！");
  // A missing dictionary name brings an alert and returns an empty table at once.
  EXPECT_TRUE(DictionaryItemBI().getDictionaryItemValue(std::nullopt).empty());
  EXPECT_EQ(topMessage(), "系统提示/请输入字典数据！");
}

TEST(WorkorderOptions, TheFixedOptionTables) {
  // Keys are compared letter for letter, mixed case included, so changing a key's spelling breaks
  // this test just as changing its label does.
  EXPECT_EQ(
      kiv::DictionaryItemBI::getStateList(),
      (kiv::OptionTable{{"firstrecepttime", "按申告时间"}, {"hastenNum", "按催修次数"}, {"hangupnum", "按挂起次数"}}));
  EXPECT_EQ(
      kiv::DictionaryItemBI::getrequestTypeList(),
      (kiv::OptionTable{{"REQHANGUP", "请求挂起"}, {"REQDIFFICUTY", "请求疑难故障"}, {"REQCONFIRM", "请求恢复确认"}}));
}

// ---- fault causes in the local table

struct CauseListener : kiv::FaultCauseDelegate {
  // Each callback is appended and not overwritten, so a test can see a second call that should not
  // have come.
  std::vector<kiv::FaultCauses> loaded;
  std::vector<std::optional<std::string>> failed;
  void faultCaueDidLoad(const kiv::FaultCauses& c) override { loaded.push_back(c); }
  void faultCaueLoadFailed(const std::optional<std::string>& m) override { failed.push_back(m); }
};

// Fixture with a newly created database in the global handle, for the cause set that stores to and
// answers from the local table.
class WorkorderFaultCauseTableTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    kiv::Global::setDB(kiv::SqlDataManager::create());
    ASSERT_TRUE(kiv::Global::DB());
  }
  // The key is derived from the code, so causes with different codes do not collide unless a test
  // overwrites recordId.
  static std::shared_ptr<kiv::FaultCauseModel> cause(const std::string& code, const std::string& specialty) {
    auto m = std::make_shared<kiv::FaultCauseModel>();
    m->recordId = "id-" + code;
    m->faultCause = code;
    m->specialtyId = specialty;
    return m;
  }
  // Lists the table as code@specialty, sorted by code, so the order of the inserts does not affect
  // comparisons.
  std::vector<std::string> stored() {
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query("SELECT faultCause, specialtyId FROM KIV_CL_ZUR_FAULTCAUSE ORDER BY faultCause");
    db->close();
    std::vector<std::string> out;
    for (const auto& r : *rows) out.push_back(r.at("faultCause") + "@" + r.at("specialtyId"));
    return out;
  }
};

TEST_F(WorkorderFaultCauseTableTest, StoredCausesAreAnsweredOnALaterTurn) {
  auto bo = std::make_shared<kiv::FaultCauseBO>();
  // An empty specialty stores the list as the whole table, here as the starting state.
  ASSERT_TRUE(bo->store({cause("A", "S1"), cause("B", "S1"), cause("C", "S2")}, ""));
  auto listener = std::make_shared<CauseListener>();
  bo->setDelegate(listener);
  bo->loadFaultCause("S1");
  EXPECT_TRUE(listener->loaded.empty());  // never within the call
  // The answer is delivered from the main run loop, so the loop has to be turned; it stops at the
  // first answer or after 5 seconds.
  phone::RunLoop::main().runUntil([&] { return !listener->loaded.empty(); }, 5);
  ASSERT_EQ(listener->loaded.size(), 1u);
  // Collected in a set because the order of the causes is not part of what is tested.
  std::set<std::string> codes;
  for (const auto& c : listener->loaded[0]) codes.insert(*c->faultCause);
  EXPECT_EQ(codes, (std::set<std::string>{"A", "B"}));
  EXPECT_TRUE(listener->failed.empty());
}

TEST_F(WorkorderFaultCauseTableTest, AFetchReplacesOnlyTheRowsOfItsSpecialty) {
  kiv::FaultCauseBO bo;
  ASSERT_TRUE(bo.store({cause("A", "S1"), cause("C", "S2"), cause("D", "S3")}, ""));
  ASSERT_TRUE(bo.store({cause("B", "S1")}, "S1"));
  // S1 lost A and gained B, while the rows of S2 and S3 are untouched.
  EXPECT_EQ(stored(), (std::vector<std::string>{"B@S1", "C@S2", "D@S3"}));
  // Causes of another specialty in the reply replace that specialty's rows too.
  ASSERT_TRUE(bo.store({cause("E", "S1"), cause("F", "S2")}, "S1"));
  // The call names S1, but F belongs to S2, so C goes as well as B. D stays because S3 occurs
  // neither in the call nor in the reply.
  EXPECT_EQ(stored(), (std::vector<std::string>{"D@S3", "E@S1", "F@S2"}));
  // With an empty specialty the whole table is replaced: D, E and F go although the new list holds
  // nothing of their specialties.
  ASSERT_TRUE(bo.store({cause("G", "S4")}, ""));
  EXPECT_EQ(stored(), (std::vector<std::string>{"G@S4"}));
}

TEST_F(WorkorderFaultCauseTableTest, AFailingStatementRollsTheWholeStoreBack) {
  kiv::FaultCauseBO bo;
  ASSERT_TRUE(bo.store({cause("A", "S1"), cause("C", "S2")}, ""));
  // The second cause repeats the first one's key: its insert fails.
  auto twin = cause("B", "S1");
  // Both causes now share the key id-X, so the first insert succeeds and the second fails, with
  // changes already made by then.
  twin->recordId = "id-X";
  auto clash = cause("Y", "S1");
  clash->recordId = "id-X";
  EXPECT_FALSE(bo.store({twin, clash}, "S1"));
  // A is back and B is missing: the removal of the old rows and the first insert are undone
  // together.
  EXPECT_EQ(stored(), (std::vector<std::string>{"A@S1", "C@S2"}));
  // Now the whole table would be replaced, so without the rollback C would be lost too.
  EXPECT_FALSE(bo.store({twin, clash}, ""));
  EXPECT_EQ(stored(), (std::vector<std::string>{"A@S1", "C@S2"}));
}

TEST_F(WorkorderFaultCauseTableTest, ATableThatDoesNotOpenIsOneFailureOnALaterTurn) {
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>((data.path() / "missing.sqlite").string()));
  // Built after the global database was exchanged, so the set works with the one that does not
  // open.
  auto bo = std::make_shared<kiv::FaultCauseBO>();
  auto listener = std::make_shared<CauseListener>();
  bo->setDelegate(listener);
  bo->loadFaultCause("S1");
  EXPECT_TRUE(listener->failed.empty());
  // Runs for a fixed time instead of stopping at the first callback, so that a second failure
  // message would be noticed.
  phone::RunLoop::main().runFor(0.05);
  EXPECT_EQ(listener->failed, (std::vector<std::optional<std::string>>{std::string("加载失败！")}));
  EXPECT_TRUE(listener->loaded.empty());
  // Storing reports the unopenable table through its return value, not through the delegate.
  EXPECT_FALSE(bo->store({cause("A", "S1")}, "S1"));
}

}  // namespace

namespace {

// Adds nothing to the base fixture; it gives the launch test a suite of its own.
class WorkorderLaunchTest : public testsupport::KivTest {};

TEST_F(WorkorderLaunchTest, TheLaunchMakesTheCauseSetCreatableByItsClassName) {
  kiv::KivClientAppDelegate delegate;
  delegate.didFinishLaunching(phone::Application::shared(), phone::LaunchOptions{});
  // The application is shut down again before the lookup, so the class must stay registered beyond
  // the delegate's run.
  delegate.willTerminate(phone::Application::shared());
  // Classes are found by name at run time, so a set that the launch does not register comes back
  // as null.
  auto set = kiv::ClassRegistry<kiv::BaseBO>::create("FaultCauseBO");
  ASSERT_TRUE(set);
  // create() returns a pointer to the base type; the cast shows that the name leads to the right
  // class and not just to some set.
  EXPECT_TRUE(std::dynamic_pointer_cast<kiv::FaultCauseBO>(set));
}

}  // namespace
