// The dictionary, outside-system and parameter tables: the storing half of
// the two synchronised sets (reply documents written here, no network) and
// the local operations.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"

#include <algorithm>
#include <functional>
#include <set>

#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/data/OutSystemModel.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/data/ParameterModel.h"
#include "KivSDK/data/VersionItemModel.h"
#include "KivSDK/data/VersionModel.h"
#include "support/kiv_fixture.h"

using kiv::Global;
using kiv::SoapResult;

namespace {

// A reply document around the service's children; `header` goes after
// Time and ServCode.
std::string replyDoc(const std::string& service, const std::string& header = "") {
  // Both arguments go in unescaped and must already be markup. With an empty service the document
  // is still an answered reply that merely has no items, which the sets treat differently from a
  // text without a reply document.
  return "<Root><Header><Time>2026-01-02 03:04:05</Time><ServCode>x</ServCode>" + header +
         "</Header><Body><service>" + service + "</service></Body></Root>";
}
const std::string kHeaderFault = "<Fault><faultCode>E1</faultCode><faultDesc>refused</faultDesc></Fault>";

// A SoapResult holds a reply text, an error, a SOAP fault or nothing at all. This helper and the
// next build two of the kinds without a text, which the sets must answer with false and without
// touching their table.
std::shared_ptr<kiv::Error> anError() {
  return std::make_shared<kiv::Error>(kiv::Error{"Varnel", 400, "The network is not available"});
}
std::shared_ptr<kiv::SoapFault> aSoapFault() {
  auto f = std::make_shared<kiv::SoapFault>();
  f->faultCode = "soapenv:Server";
  f->faultString = "boom";
  f->hasFault = true;
  return f;
}

// Shared ground of the table tests: a freshly set up client database, direct SQL beside the
// business objects, and a way to read a table back as comparable lines. The helpers open and close
// the database themselves, so a test can check afterwards that the code under test closed it as
// well.
class ReferenceSetTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    kiv::ConfigInitialize c;
    c.initGlobalData(1);
    c.initDatabase(1);
    // A fatal failure in SetUp keeps the test body from running, so the helpers below can use
    // Global::DB() without checking it for null.
    ASSERT_TRUE(Global::DB());
  }

  // A fatal assertion in here leaves only this helper; the calling test goes on and is marked as
  // failed.
  void exec(const std::string& sql) {
    auto db = Global::DB();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execute(sql)) << sql << ": " << db->lastErrorMessage();
    db->close();
  }
  // Every row of the table in stored order, as "a|b|c" of the given columns.
  std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& columns) {
    auto db = Global::DB();
    EXPECT_TRUE(db->open());
    auto result = db->query("SELECT * FROM " + table + " ORDER BY rowid");
    db->close();
    std::vector<std::string> out;
    // value() fails the test when the query gave no result, so a broken query cannot pass for an
    // empty table.
    for (auto& row : result.value()) {
      std::string line;
      // The bar stands before each column but the first, so empty values keep their place: a name
      // followed by two empty columns reads "flag||".
      for (size_t i = 0; i < columns.size(); ++i) line += (i ? "|" : "") + row[columns[i]];
      out.push_back(line);
    }
    return out;
  }
  // The database of a file that does not exist: it never opens.
  void useUnopenableDatabase() {
    // SQLite can create a missing file but not a missing folder, so the path goes through a folder
    // that is not there. The replacement is global: each business object and helper that asks for
    // the database afterwards gets this one.
    Global::setDB(std::make_shared<kiv::SqlDataManager>((data.path() / "missing" / "none.sqlite").string()));
  }
};

// ---- dictionaries ----

class DictionaryTest : public ReferenceSetTest {
 protected:
  const std::vector<std::string> kColumns{"itemId",    "dictionaryCode", "itemCode", "itemValue",
                                          "parentId",  "sortorder",      "isLeaf",   "internalCode"};
  // Ten stored items of dictionary "old".
  void storeTen() {
    // The rows are added one by one and not through a reply, because a reply never fills
    // internalCode. The value "kept" therefore marks the old rows, and a set that was wrongly
    // replaced or only partly restored shows in the comparison.
    kiv::DictionaryBO bo;
    for (int i = 0; i < 10; ++i) {
      kiv::DictionaryModel m;
      m.itemId = "old" + std::to_string(i);
      m.dictionaryCode = "old";
      m.itemCode = std::to_string(i);
      m.itemValue = "v";
      m.sortorder = std::to_string(i);
      m.internalCode = "kept";
      ASSERT_TRUE(bo.add(m));
    }
  }
  std::vector<std::string> stored() { return rows("KIV_CL_DIC_ITEM", kColumns); }
  // The other fields derive from the id: item("1", "a", "1") has the code "c1" and the value "v1".
  // The parent is sent as parentItemId, the reply's name for what the table calls parentId.
  static std::string item(const std::string& id, const std::string& code, const std::string& sort) {
    return "<item><itemId>" + id + "</itemId><dictionaryCode>" + code + "</dictionaryCode><itemCode>c" + id +
           "</itemCode><itemValue>v" + id + "</itemValue><parentItemId>p</parentItemId><sortorder>" + sort +
           "</sortorder><isLeaf>1</isLeaf></item>";
  }
};

// Each item probes one reading rule, and the expected lines show the results: the first itemCode
// wins, the internalCode sent is dropped, a child named parentId is ignored, and the order of
// children does not matter. All ten earlier rows are gone afterwards.
TEST_F(DictionaryTest, AReplyOfThreeItemsReplacesTenRowsByExactlyThose) {
  storeTen();
  std::string items =
      // two itemCode children: the first is stored; an internalCode sent is not read
      "<item><itemId>1</itemId><dictionaryCode>level</dictionaryCode><itemCode>first</itemCode>"
      "<itemCode>second</itemCode><itemValue>一般 &amp; more</itemValue><parentItemId>0</parentItemId>"
      "<sortorder>1</sortorder><isLeaf>1</isLeaf><internalCode>IC</internalCode></item>"
      // no parentItemId; a "parentId" child is not the reply's name for it
      "<item><itemId>2</itemId><dictionaryCode>level</dictionaryCode><itemCode>b</itemCode>"
      "<itemValue>严重</itemValue><parentId>wrong</parentId><sortorder>2</sortorder><isLeaf>0</isLeaf></item>"
      // children in another order, blanks between them
      "<item>\n  <isLeaf>1</isLeaf>\n  <sortorder>3</sortorder>\n  <itemId>3</itemId>\n"
      "  <dictionaryCode>line</dictionaryCode><itemValue>x'y\"</itemValue><itemCode>c</itemCode></item>";
  kiv::DictionaryBO bo;
  EXPECT_TRUE(bo.callBackHandler(SoapResult(replyDoc(items))));
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|level|first|一般 & more|0|1|1|", "2|level|b|严重||2|0|",
                                                "3|line|c|x'y\"||3|1|"}));
}

// The answer and the table are separate matters. True means the server gave a proper reply, even
// one with nothing to store; false means there was no usable reply. In neither case may the ten
// rows change, so an empty reply never empties the table.
TEST_F(DictionaryTest, OutcomesThatLeaveTheTableAsItWas) {
  struct Case {
    const char* name;
    SoapResult reply;
    bool answer;
  };
  const Case cases[] = {
      {"service without items", replyDoc(""), true},
      {"items of another name", replyDoc("<row><itemId>9</itemId></row>"), true},
      {"no body", std::string("<Root><Header><Time>t</Time></Header></Root>"), true},
      {"empty text", std::string(), false},
      {"text that is not XML", std::string("garbage <<"), false},
      {"a portal's page answered with 200",
       std::string("<!DOCTYPE html><html><head><title>Login</title></head><body>Wi-Fi</body></html>"), false},
      {"a Root without Header", std::string("<Root><Body><service>" + item("9", "new", "1") + "</service></Body></Root>"),
       false},
      {"header fault with items", replyDoc(item("9", "new", "1"), kHeaderFault), false},
      {"header fault without description", replyDoc(item("9", "new", "1"), "<Fault><faultCode>E</faultCode></Fault>"),
       false},
      {"error object", anError(), false},
      {"SOAP fault", aSoapFault(), false},
      {"nothing", std::monostate(), false},
  };
  storeTen();
  // Taken once, before the loop: no case may change the table, so the cases need no reset between
  // them, and a slip in one would show in the ones after it too.
  const auto before = stored();
  for (const auto& c : cases) {
    kiv::DictionaryBO bo;
    EXPECT_EQ(bo.callBackHandler(c.reply), c.answer) << c.name;
    EXPECT_EQ(stored(), before) << c.name;
  }
}

// The table is replaced in one transaction. The first trigger refuses the third insert, when the
// old rows are already deleted and two new ones stored; the second refuses the delete itself. Both
// times the ten old rows must be back.
TEST_F(DictionaryTest, AFailingStatementRollsTheWholeSetBack) {
  struct Case {
    const char* name;
    const char* trigger;
  };
  const Case cases[] = {
      {"the last insert fails",
       "CREATE TRIGGER refuse BEFORE INSERT ON KIV_CL_DIC_ITEM WHEN NEW.itemId = 'n3' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
      {"the delete fails",
       "CREATE TRIGGER refuse BEFORE DELETE ON KIV_CL_DIC_ITEM BEGIN SELECT RAISE(ABORT, 'refused'); END"},
  };
  storeTen();
  const auto before = stored();
  for (const auto& c : cases) {
    exec(c.trigger);
    // The log is cleared for each case, so the "sql error" found below comes from this case's
    // failing statement and not from the one before.
    kiv::LogUtil::resetForTesting();
    kiv::DictionaryBO bo;
    EXPECT_FALSE(bo.callBackHandler(SoapResult(replyDoc(item("n1", "a", "1") + item("n2", "a", "2") + item("n3", "a", "3")))))
        << c.name;
    EXPECT_EQ(stored(), before) << c.name;
    EXPECT_NE(logText().find("sql error"), std::string::npos) << c.name;
    EXPECT_FALSE(Global::DB()->isOpen()) << c.name;
    // Both cases create a trigger of the same name, so it has to go before the next round; the
    // reply after the loop also needs an insert that is not refused.
    exec("DROP TRIGGER refuse");
  }
  // Without the trigger the same reply is stored.
  kiv::DictionaryBO bo;
  EXPECT_TRUE(bo.callBackHandler(SoapResult(replyDoc(item("n1", "a", "1") + item("n2", "a", "2")))));
  EXPECT_EQ(stored().size(), 2u);
}

// A set with items fails when it cannot be stored, whereas a reply without items succeeds because
// there is nothing to write. For findItems an empty optional means the failure, as opposed to an
// empty list, which means that nothing matched.
TEST_F(DictionaryTest, ADatabaseThatDoesNotOpenFailsTheSet) {
  useUnopenableDatabase();
  kiv::DictionaryBO bo;
  EXPECT_FALSE(bo.callBackHandler(SoapResult(replyDoc(item("1", "a", "1")))));
  // A reply without items needs no database.
  EXPECT_TRUE(bo.callBackHandler(SoapResult(replyDoc(""))));
  EXPECT_FALSE(bo.findItems("a").has_value());
  kiv::DictionaryModel m;
  m.itemId = "1";
  EXPECT_FALSE(bo.add(m));
  EXPECT_FALSE(bo.getData("1"));

  // No database object at all must lead to the same refusal as one that does not open, and not to
  // a null dereference.
  Global::setDB(nullptr);
  kiv::DictionaryBO none;
  EXPECT_FALSE(none.callBackHandler(SoapResult(replyDoc(item("1", "a", "1")))));
}

TEST_F(DictionaryTest, FindItemsListsOneDictionaryInStoredSortOrder) {
  kiv::DictionaryBO bo;
  // The items arrive neither grouped nor sorted, so the expected order cannot come from the order
  // of storing. The dictionary code with an apostrophe checks that the search value does not break
  // the SQL text.
  ASSERT_TRUE(bo.callBackHandler(SoapResult(replyDoc(item("a2", "A", "2") + item("b1", "B", "1") +
                                                     item("a10", "A", "10") + item("a1", "A", "1") +
                                                     item("q", "it's", "1")))));
  auto ids = [](const std::optional<std::vector<std::shared_ptr<kiv::DictionaryModel>>>& items) {
    std::vector<std::string> out;
    for (const auto& i : items.value()) out.push_back(i->itemId.value_or("?"));
    return out;
  };
  // The stored texts order as texts: "10" comes before "2".
  EXPECT_EQ(ids(bo.findItems("A")), (std::vector<std::string>{"a1", "a10", "a2"}));
  EXPECT_EQ(ids(bo.findItems("it's")), (std::vector<std::string>{"q"}));
  EXPECT_TRUE(bo.findItems("none").value().empty());
  EXPECT_FALSE(Global::DB()->isOpen());

  // Read back from the table, a field that was never sent is an empty text and not an absent one:
  // internalCode gives "" where the parser alone leaves it without a value.
  auto one = bo.findItems("B").value().at(0);
  EXPECT_EQ(one->itemValue.value_or(""), "vb1");
  EXPECT_EQ(one->parentId.value_or("?"), "p");
  EXPECT_EQ(one->internalCode.value_or("?"), "");
}

// Dropping the table lets the database open and makes only the query fail, so the missing result
// comes from the statement itself. The debug level is raised first because the expected line is a
// debug one.
TEST_F(DictionaryTest, AQueryErrorIsNothingAndLoggedAtDebugLevel) {
  Global::setDebugLevel(2);
  exec("DROP TABLE KIV_CL_DIC_ITEM");
  kiv::DictionaryBO bo;
  EXPECT_FALSE(bo.findItems("A").has_value());
  EXPECT_NE(logText().find("DEBUG※0※db query error※"), std::string::npos) << logText();
}

// itemId is the key of all four operations: the update finds the row by it and changes itemValue.
// getData hands out the base type, so the result is cast, and the cast also gives null when no row
// was found.
TEST_F(DictionaryTest, LocalOperationsByItemId) {
  kiv::DictionaryBO bo;
  kiv::DictionaryModel m;
  m.itemId = "7";
  m.dictionaryCode = "d";
  m.itemValue = "first";
  ASSERT_TRUE(bo.add(m));
  m.itemValue = "second";
  ASSERT_TRUE(bo.update(m));
  auto got = std::dynamic_pointer_cast<kiv::DictionaryModel>(bo.getData("7"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->itemValue.value_or(""), "second");
  EXPECT_EQ(got->isLeaf.value_or("?"), "");  // absent fields are stored empty
  EXPECT_TRUE(bo.deleteData("7"));
  EXPECT_FALSE(bo.getData("7"));
  // The last call found no row; the connection must be closed on that path too.
  EXPECT_FALSE(Global::DB()->isOpen());
}

// The parser works without the database and does not sort: item 2 was sent first and stays first.
// A field the reply's reading skips stays absent here and turns into an empty text only when
// stored.
TEST_F(DictionaryTest, TheParserReadsEveryItemInReplyOrder) {
  kiv::DictionaryParser empty;
  EXPECT_TRUE(empty.array.empty());
  auto parser = kiv::ResponseParser::parse<kiv::DictionaryParser>(replyDoc(item("2", "x", "1") + item("1", "x", "2")));
  ASSERT_EQ(parser->array.size(), 2u);
  EXPECT_EQ(parser->array[0]->itemId.value_or(""), "2");
  EXPECT_EQ(parser->array[1]->itemId.value_or(""), "1");
  EXPECT_FALSE(parser->array[0]->internalCode.has_value());
}

// The set reads its reply as a stream; whatever the text, it stores what
// reading the whole document and replacing the table with its items stores.
TEST_F(DictionaryTest, ReadAsAStreamTheSetStoresWhatTheWholeDocumentHolds) {
  const std::string head = "<Header><Time>t</Time><ServCode>x</ServCode></Header>";
  // A header with a Fault makes the reply a refused one. Placed before or after a good header, it
  // shows that the later of the two decides, even when it follows the Body.
  const std::string faultHead = "<Header><Time>t</Time>" + kHeaderFault + "</Header>";
  const std::string one = item("1", "a", "1"), two = item("2", "a", "2");
  const std::string cases[] = {
      replyDoc(one + two),
      // only the last service counts, wherever it stands
      "<Root>" + head + "<Body><service>" + one + "</service><service>" + two + "</service></Body></Root>",
      "<Root>" + head + "<Body><service>" + one + "</service></Body><Body><service/></Body></Root>",
      "<Root>" + head + "<Body><service/></Body><Body><service>" + two + "</service></Body></Root>",
      // only the last header counts
      "<Root>" + faultHead + head + "<Body><service>" + one + "</service></Body></Root>",
      "<Root>" + head + "<Body><service>" + one + "</service></Body>" + faultHead + "</Root>",
      // names: a Root or service in a namespace is not the reply's; an item's
      // own prefix does not matter
      "<Root xmlns=\"urn:x\">" + head + "<Body><service>" + one + "</service></Body></Root>",
      "<Root xmlns:p=\"urn:x\">" + head + "<Body><p:service>" + one + "</p:service></Body></Root>",
      "<Root xmlns:p=\"urn:x\">" + head + "<Body><service><p:item><itemId>5</itemId></p:item>" + two +
          "</service></Body></Root>",
      // items deeper down or beside the service are not read
      "<Root>" + head + "<Body><service><list>" + one + "</list>" + two + "</service>" + one + "</Body></Root>",
      // comments, CDATA, character references, an internal DTD and its entity
      "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY e \"ent\">]><!-- c --><Root>" + head +
          "<Body><service><item><itemId>&#x41;<![CDATA[<b>]]></itemId><itemValue>&e;&amp;</itemValue></item>"
          "</service></Body></Root>",
      // texts that are not well-formed are read, recovering, as before
      replyDoc(one + two).substr(0, replyDoc(one + two).size() - 30),
      replyDoc(one + two) + "<Root/>",
      replyDoc(one + "<item><itemId>3</itemId><bad></item>"),
      "<Root>" + head + "<Body><service>" + one + "<item><itemId>&nope;</itemId></item></service></Body></Root>",
  };
  // Each text is handled twice from the same ten rows: once by parsing the whole document and
  // replacing the table, once by the business object reading the stream. The first run supplies
  // the expected answer and rows, so a text can be added here without working out its result by
  // hand.
  for (const auto& text : cases) {
    exec("DELETE FROM KIV_CL_DIC_ITEM");
    storeTen();
    // What the whole document holds, stored as the set stores its items.
    auto parser = kiv::ResponseParser::parse<kiv::DictionaryParser>(text);
    // A text that is no proper reply leaves expected false and the table alone. A proper reply
    // without items leaves it true and also skips replaceTable, so that the ten rows stay. For the
    // rest, the result of the storing decides.
    bool expected = parser->isAnsweredReply();
    if (expected && !parser->array.empty()) {
      kiv::DictionaryDAO dao;
      expected = kiv::replaceTable(dao, parser->array);
    }
    const auto wanted = stored();
    // The first run may have replaced the rows, so the table is put back before the second;
    // otherwise a stream reader that stored nothing would still match.
    exec("DELETE FROM KIV_CL_DIC_ITEM");
    storeTen();
    kiv::DictionaryBO bo;
    EXPECT_EQ(bo.callBackHandler(SoapResult(text)), expected) << text;
    EXPECT_EQ(stored(), wanted) << text;
    EXPECT_FALSE(Global::DB()->isOpen()) << text;
  }
}

// Covers upgrade from the outside, with a stamp carrying a time and with no stamp at all. Both
// must report failure, and a failed fetch may not cost the rows already held.
TEST_F(DictionaryTest, WithoutAReplyTheFetchFailsAndTheTableStays) {
  storeTen();
  const auto before = stored();
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  // The blocking send goes ahead without a network: no server may answer, not
  // even a test back office that a run of the client left on the default port.
  kiv::Global::setServiceIP("http://127.0.0.1:1");
  auto version = std::make_shared<kiv::VersionModel>();
  version->updateTime = "2026-01-01 00:00:00";
  kiv::DictionaryBO bo;
  EXPECT_FALSE(bo.upgrade(version, nullptr));
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));
  EXPECT_EQ(stored(), before);
}

// ---- outside systems ----

class OutSystemTest : public ReferenceSetTest {
 protected:
  const std::vector<std::string> kColumns{"systemCode", "systemName", "uri", "parameter", "downloadUrl"};
  std::vector<std::string> stored() { return rows("KIV_CL_OUTSYSTEM", kColumns); }
  // Name and address derive from the code, so item("old1") gives "nold1" and "uold1"; the
  // parameter and the download address are the same for each item.
  static std::string item(const std::string& code) {
    return "<item><systemCode>" + code + "</systemCode><systemName>n" + code + "</systemName><uri>u" + code +
           "</uri><parameter>p</parameter><downloadUrl>d</downloadUrl></item>";
  }
  // Unlike the dictionary's ten rows these are stored through a reply, so the tests that use them
  // depend on callBackHandler storing a plain reply correctly.
  void storeTwo() {
    kiv::OutSystemBO bo;
    ASSERT_TRUE(bo.callBackHandler(SoapResult(replyDoc(item("old1") + item("old2")))));
  }
};

TEST_F(OutSystemTest, AReplyReplacesTheTableAndTheLastChildOfANameWins) {
  storeTwo();
  std::string items =
      "<item><systemCode>gis</systemCode><systemName>资源地图</systemName><uri>kivgis://first</uri>"
      "<uri>kivgis://open</uri><parameter>mode=view&amp;x=1</parameter><downloadUrl>http://h/gis</downloadUrl></item>"
      "<item><systemCode>kb</systemCode></item>"
      "<item><systemCode>gis</systemCode><systemName>again</systemName></item>";
  kiv::OutSystemBO bo;
  EXPECT_TRUE(bo.callBackHandler(SoapResult(replyDoc(items))));
  // Stored as sent, a code sent twice included.
  EXPECT_EQ(stored(), (std::vector<std::string>{"gis|资源地图|kivgis://open|mode=view&x=1|http://h/gis", "kb||||",
                                                "gis|again|||"}));
  // "kb" is stored once, so the lookup has a single possible row; "gis" would leave open which of
  // its two comes back.
  auto got = std::dynamic_pointer_cast<kiv::OutSystemModel>(bo.getData("kb"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->systemName.value_or("?"), "");
}

// The same rule as for the dictionary: a proper reply without items answers true, anything refused
// or unreadable answers false, and the two rows stay either way. A service holding only blanks and
// a self-closing Header and Body count as proper replies.
TEST_F(OutSystemTest, OutcomesThatLeaveTheTableAsItWas) {
  struct Case {
    const char* name;
    SoapResult reply;
    bool answer;
  };
  const Case cases[] = {
      {"service without items", replyDoc("  "), true},
      {"no body", std::string("<Root><Header/><Body/></Root>"), true},
      {"empty text", std::string(), false},
      {"a text that is not a reply document", std::string("<html><body>portal</body></html>"), false},
      {"header fault with items", replyDoc(item("new"), kHeaderFault), false},
      {"error object", anError(), false},
      {"SOAP fault", aSoapFault(), false},
      {"nothing", std::monostate(), false},
  };
  storeTwo();
  const auto before = stored();
  for (const auto& c : cases) {
    kiv::OutSystemBO bo;
    EXPECT_EQ(bo.callBackHandler(c.reply), c.answer) << c.name;
    EXPECT_EQ(stored(), before) << c.name;
  }
}

// The refused item stands second, after the old rows are deleted and "a" is stored, so the
// rollback has both a delete and an insert to undo.
TEST_F(OutSystemTest, AFailingInsertRollsTheWholeSetBack) {
  storeTwo();
  const auto before = stored();
  exec("CREATE TRIGGER refuse BEFORE INSERT ON KIV_CL_OUTSYSTEM WHEN NEW.systemCode = 'bad' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  kiv::OutSystemBO bo;
  EXPECT_FALSE(bo.callBackHandler(SoapResult(replyDoc(item("a") + item("bad") + item("c")))));
  EXPECT_EQ(stored(), before);
}

// Each local operation opens the database for itself and must answer false or null when that
// fails. An empty reply still succeeds, since it never gets as far as the database.
TEST_F(OutSystemTest, ADatabaseThatDoesNotOpenFailsTheSetAndTheLocalOperations) {
  useUnopenableDatabase();
  kiv::OutSystemBO bo;
  EXPECT_FALSE(bo.callBackHandler(SoapResult(replyDoc(item("a")))));
  EXPECT_TRUE(bo.callBackHandler(SoapResult(replyDoc(""))));
  kiv::OutSystemModel m;
  m.systemCode = "a";
  EXPECT_FALSE(bo.add(m));
  EXPECT_FALSE(bo.update(m));
  EXPECT_FALSE(bo.deleteData("a"));
  EXPECT_FALSE(bo.getData("a"));
}

// An empty item still becomes a record, with its fields absent, and is not skipped. A Root without
// a Body gives an empty array, so callers can walk it without a check.
TEST_F(OutSystemTest, TheParserTakesTheLastChildAndNothingWithoutABody) {
  auto parser = kiv::ResponseParser::parse<kiv::OutSystemParser>(
      replyDoc("<item><uri>1</uri><uri>2</uri></item><item/>"));
  ASSERT_EQ(parser->array.size(), 2u);
  EXPECT_EQ(parser->array[0]->uri.value_or(""), "2");
  EXPECT_FALSE(parser->array[1]->systemCode.has_value());
  EXPECT_TRUE(kiv::ResponseParser::parse<kiv::OutSystemParser>(std::string("<Root/>"))->array.empty());
}

// ---- parameters ----

class ParameterTest : public ReferenceSetTest {};

// The parameter's name is the key; the lookup needs no owner. Comparing the dictionaries checks
// the fields in one go, and the apostrophe in the value checks that storing does not break on
// quotes.
TEST_F(ParameterTest, LocalOperationsByName) {
  kiv::ParameterBO bo;
  kiv::ParameterModel p;
  p.parameter = "pageSize";
  p.ownerId = "u1";
  p.value = "it's 20";
  ASSERT_TRUE(bo.add(p));
  auto got = std::dynamic_pointer_cast<kiv::ParameterModel>(bo.getData("pageSize"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->dictionary(), p.dictionary());

  p.value = "30";
  ASSERT_TRUE(bo.update(p));
  got = std::dynamic_pointer_cast<kiv::ParameterModel>(bo.getData("pageSize"));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->value.value_or(""), "30");

  EXPECT_TRUE(bo.deleteData("pageSize"));
  EXPECT_FALSE(bo.getData("pageSize"));
  EXPECT_FALSE(bo.getData("never"));
  EXPECT_FALSE(Global::DB()->isOpen());
}

// Parameters live on the device alone: upgrade answers false even with a version record. The
// stored line "flag||" is the name followed by an empty owner and an empty value.
TEST_F(ParameterTest, AbsentFieldsAreStoredEmptyAndThereIsNoSetToFetch) {
  kiv::ParameterBO bo;
  kiv::ParameterModel p;
  p.parameter = "flag";
  ASSERT_TRUE(bo.add(p));
  EXPECT_EQ(rows("KIV_CL_PARAMETER", {"parameter", "ownerId", "value"}), (std::vector<std::string>{"flag||"}));
  EXPECT_FALSE(bo.upgrade(std::make_shared<kiv::VersionModel>(), nullptr));
}

TEST_F(ParameterTest, ADatabaseThatDoesNotOpenAnswersNoAndNothing) {
  useUnopenableDatabase();
  kiv::ParameterBO bo;
  kiv::ParameterModel p;
  p.parameter = "flag";
  EXPECT_FALSE(bo.add(p));
  EXPECT_FALSE(bo.update(p));
  EXPECT_FALSE(bo.deleteData("flag"));
  EXPECT_FALSE(bo.getData("flag"));
}

}  // namespace

// ---- request templates ----

namespace {

// Templates differ from the other sets in that a reply replaces just the rows whose codes it
// carries. The table is already filled after SetUp, so the tests compare against those rows
// instead of storing their own.
class InterfaceSetTest : public ReferenceSetTest {
 protected:
  std::vector<std::string> stored() {
    return rows("KIV_CL_INTERFACE", {"interfaceCode", "parameterTmp", "protocol", "timeOut"});
  }
  // tmp ends up inside an element, so a template that is itself XML must be passed escaped,
  // "&lt;Root/&gt;" for "<Root/>". An empty isValid leaves the element out.
  static std::string item(const std::string& code, const std::string& tmp, const std::string& isValid = "") {
    return "<item><interfaceCode>" + code + "</interfaceCode><protocol>soap</protocol><timeOut>30</timeOut>" +
           (isValid.empty() ? "" : "<isValid>" + isValid + "</isValid>") + "<parameterTmp>" + tmp +
           "</parameterTmp></item>";
  }
  // The rows of the table less those of the given codes.
  std::vector<std::string> others(const std::vector<std::string>& all, const std::set<std::string>& codes) {
    // The code is the text before the first bar, because interfaceCode is the first column that
    // stored() reads. The order of the remaining rows is kept, so two results can be compared
    // directly.
    std::vector<std::string> out;
    for (const auto& row : all)
      if (!codes.count(row.substr(0, row.find('|')))) out.push_back(row);
    return out;
  }
};

TEST_F(InterfaceSetTest, AReplyReplacesOnlyItsOwnCodesAndStoresWithdrawnItemsToo) {
  const auto before = stored();
  ASSERT_GT(before.size(), 5u);
  // The test needs a shipped template under this code; without one the reply would add two rows
  // and the count below would be off.
  ASSERT_TRUE(kiv::InterfaceBO().getData("iphone_feedback"));
  kiv::InterfaceBO bo;
  ASSERT_TRUE(bo.callBackHandler(SoapResult(replyDoc(item("iphone_feedback", "&lt;Root&gt;new&lt;/Root&gt;", "1") +
                                                     item("x_withdrawn", "&lt;Root/&gt;", "0")))));
  const auto after = stored();
  EXPECT_EQ(others(after, {"iphone_feedback", "x_withdrawn"}), others(before, {"iphone_feedback"}));
  // Two items but one row more: iphone_feedback takes the place of its old row and x_withdrawn is
  // new.
  EXPECT_EQ(after.size(), before.size() + 1);
  auto feedback = std::dynamic_pointer_cast<kiv::InterfaceModel>(kiv::InterfaceBO().getData("iphone_feedback"));
  ASSERT_TRUE(feedback);
  EXPECT_EQ(feedback->parameterTmp.value_or(""), "<Root>new</Root>");
  EXPECT_EQ(feedback->protocol.value_or(""), "soap");
  EXPECT_EQ(feedback->timeOut.value_or(""), "30");
  auto withdrawn = std::dynamic_pointer_cast<kiv::InterfaceModel>(kiv::InterfaceBO().getData("x_withdrawn"));
  ASSERT_TRUE(withdrawn);  // isValid "0" is stored like any other item
  EXPECT_EQ(withdrawn->parameterTmp.value_or(""), "<Root/>");
}

// The first item replaces an existing template and the second is refused, so the comparison fails
// unless the old iphone_feedback text is restored as well. x_new may not be left behind either.
TEST_F(InterfaceSetTest, AReplyWithoutItemsAnswersYesAndAFailedStatementRollsBack) {
  const auto before = stored();
  EXPECT_TRUE(kiv::InterfaceBO().callBackHandler(SoapResult(replyDoc(""))));
  EXPECT_EQ(stored(), before);

  exec("CREATE TRIGGER refuse BEFORE INSERT ON KIV_CL_INTERFACE WHEN NEW.interfaceCode = 'bad' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(kiv::InterfaceBO().callBackHandler(
      SoapResult(replyDoc(item("iphone_feedback", "changed") + item("bad", "x") + item("x_new", "y")))));
  EXPECT_EQ(stored(), before);
  EXPECT_FALSE(Global::DB()->isOpen());
}

}  // namespace

// ---- the catalogue of sets ----

namespace {

// The catalogue lists the sets themselves, and a reply changes it item by item: known ids are
// updated, new ones added, withdrawn ones removed. The stamps in KIV_CL_VERSION refer to its rows
// by itemId, so the tests watch both tables.
class CatalogueTest : public ReferenceSetTest {
 protected:
  std::vector<std::string> stored() {
    return rows("KIV_CL_VERSION_ITEM", {"itemId", "itemCode", "itemName", "isSystem", "isPrivate", "className"});
  }
  std::vector<std::string> stampRows() { return rows("KIV_CL_VERSION", {"recordId", "itemId", "userId"}); }
  // isValid is optional because leaving it out and sending "0" mean opposite things: without the
  // element the item is added like a valid one, with "0" its row is removed.
  static std::string item(const std::string& id, const std::string& className, const std::string& isSystem,
                          const std::optional<std::string>& isValid) {
    return "<item><itemId>" + id + "</itemId><itemCode>code_" + id + "</itemCode><itemName>name " + id +
           "</itemName><isSystem>" + isSystem + "</isSystem><isPrivate>0</isPrivate><className>" + className +
           "</className>" + (isValid ? "<isValid>" + *isValid + "</isValid>" : "") + "</item>";
  }
};

TEST_F(CatalogueTest, RepliesChangeAddWithdrawOrLeaveTheCatalogue) {
  // Gives the set that one case withdraws a stamp, so the test can see that the stamp goes
  // together with the catalogue row.
  exec("INSERT INTO KIV_CL_VERSION (recordId, version, itemId, updateTime, userId) "
       "VALUES ('s1', '', 'sys_outSystem', '2026-01-01 00:00:00', '01')");
  struct Case {
    const char* name;
    std::string reply;
    bool answer;
    // Rows expected besides the shipped ones, and the shipped ones changed.
    std::vector<std::string> expected;
  };
  const auto shipped = stored();
  // Builds the expected table from the shipped rows. A change with a known id replaces that row in
  // place, an empty text drops it, and an id not yet present is put at the end, where a new row
  // lands in stored order. So {"test_new", row} appends, and {"sys_outSystem", ""} removes.
  auto with = [&](std::vector<std::pair<std::string, std::string>> changes) {
    std::vector<std::string> out;
    for (const auto& row : shipped) {
      std::string id = row.substr(0, row.find('|'));
      auto it = std::find_if(changes.begin(), changes.end(), [&](auto& c) { return c.first == id; });
      if (it == changes.end()) out.push_back(row);
      else if (!it->second.empty()) out.push_back(it->second);
      // Used changes are erased so that what remains after the loop is exactly the new rows. This
      // must come last in the round, since erasing invalidates the iterator used above.
      if (it != changes.end()) changes.erase(it);
    }
    for (const auto& [id, row] : changes) out.push_back(row);
    return out;
  };
  const Case cases[] = {
      {"an existing row takes the reply's class and isSystem \"0\"",
       replyDoc(item("sys_dictionary", "OtherDictionaryBO", "0", "1")), true,
       with({{"sys_dictionary", "sys_dictionary|code_sys_dictionary|name sys_dictionary|0|0|OtherDictionaryBO"}})},
      {"an item without isValid is added",
       replyDoc(item("test_new", "DictionaryBO", "1", std::nullopt)), true,
       with({{"test_new", "test_new|code_test_new|name test_new|1|0|DictionaryBO"}})},
      {"isValid \"0\" withdraws the row", replyDoc(item("sys_outSystem", "OutSystemBO", "1", "0")), true,
       with({{"sys_outSystem", ""}})},
      {"a header Fault changes nothing", replyDoc(item("test_new", "DictionaryBO", "1", "1"), kHeaderFault), false,
       shipped},
      {"an empty list changes nothing", replyDoc(""), true, shipped},
      {"a text without a reply document changes nothing", "<html><body>portal</body></html>", false, shipped},
      {"the empty text changes nothing", "", false, shipped},
  };
  // Counted after the insert above. Each case empties the stamp table and puts back that one row,
  // so the counts agree only as long as the freshly set up table holds no other stamps.
  const auto stampsBefore = stampRows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tables are rebuilt for each case, because a case may change them. The rows go back in
    // their shipped order, which keeps the order of rowids that stored() reads by.
    exec("DELETE FROM KIV_CL_VERSION_ITEM");
    exec("DELETE FROM KIV_CL_VERSION");
    for (const auto& row : shipped) {
      std::vector<std::string> f;
      size_t start = 0;
      // Splits a line from stored() back into its six columns; the part after the last bar is
      // added below the loop, even when it is empty. A value containing a bar would shift the
      // columns after it.
      for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) f.push_back(row.substr(start, bar - start));
      f.push_back(row.substr(start));
      auto db = Global::DB();
      ASSERT_TRUE(db->open());
      ASSERT_TRUE(db->addWithTable("KIV_CL_VERSION_ITEM", {{"itemId", f[0]}, {"itemCode", f[1]}, {"itemName", f[2]},
                                                           {"isSystem", f[3]}, {"isPrivate", f[4]}, {"className", f[5]}}));
      db->close();
    }
    exec("INSERT INTO KIV_CL_VERSION (recordId, version, itemId, updateTime, userId) "
         "VALUES ('s1', '', 'sys_outSystem', '2026-01-01 00:00:00', '01')");
    kiv::VersionItemBO bo;
    EXPECT_EQ(bo.invokeServerHandler(c.reply), c.answer);
    EXPECT_EQ(stored(), c.expected);
    // The case is recognised by the word "withdraws" in its name, so rewording that name, or using
    // the word in another one, changes the number of stamps expected.
    bool withdrawn = std::string(c.name).find("withdraws") != std::string::npos;
    EXPECT_EQ(stampRows().size(), withdrawn ? 0u : stampsBefore.size());
  }
}

// The set record a stamp carries, the lookup of a set's row and the run of
// one set with a delegate.
TEST_F(CatalogueTest, TheSetRecordOfAStampAndTheLookupOfASet) {
  // The record found for a user and a set already carries fields of the catalogue row, and
  // loadVersionItem builds the set from those. itemCode is not among them and stays absent, so
  // code that needs it must take the row itself, as getVersion does below.
  auto joined = kiv::VersionBO().getVersionWithUserId("u1", "sys_dictionary");
  ASSERT_TRUE(joined);
  auto set = joined->loadVersionItem();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->itemId.value_or(""), "sys_dictionary");
  EXPECT_EQ(set->className.value_or(""), "DictionaryBO");
  EXPECT_EQ(set->isSystem.value_or(""), "1");
  EXPECT_EQ(set->isPrivate.value_or(""), "0");
  EXPECT_EQ(set->itemName.value_or(""), "数据字典");
  EXPECT_FALSE(set->itemCode);  // not among the joined fields

  auto row = kiv::VersionItemBO().getVersion("u1", "sys_interfaceItem");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->itemCode.value_or(""), "iphone_interfaceItem");
  EXPECT_EQ(row->className.value_or(""), "InterfaceBO");
  EXPECT_FALSE(kiv::VersionItemBO().getVersion("u1", "no_such_set"));
  // Comes last because it swaps the global database for one that does not open. The lookup that
  // succeeded a moment ago must now answer null, just as it does for an unknown set.
  useUnopenableDatabase();
  EXPECT_FALSE(kiv::VersionItemBO().getVersion("u1", "sys_interfaceItem"));
}

}  // namespace

namespace {

// A set whose business object reports to its delegate.
int probeRuns = 0;
// Counts its runs and reports the set's id, or an empty text without a version. It answers true,
// so a missing stamp in the test below cannot be put down to a failed run.
struct DelegateProbeBO : kiv::BaseBO {
  bool upgrade(const std::shared_ptr<kiv::VersionModel>& version, const std::shared_ptr<kiv::UserModel>&) override {
    ++probeRuns;
    if (delegate()) callbackSuccessed(version ? version->itemId.value_or("") : std::string());
    return true;
  }
};

TEST_F(CatalogueTest, ASetRunWithADelegateReportsToItAndIsNotStamped) {
  // DataManager finds the business object by the className text, so the class must be registered
  // under the same name that the record carries.
  kiv::ClassRegistry<kiv::BaseBO>::registerClass<DelegateProbeBO>("DelegateProbeBO");
  struct Heard : kiv::BODelegate {
    std::vector<std::string> results;
    // any_cast throws when the value is of another type, so the delegate has to be handed a
    // std::string and not, say, a character pointer.
    void handleCallback(const std::any& r) override { results.push_back(std::any_cast<std::string>(r)); }
  };
  auto heard = std::make_shared<Heard>();
  auto record = std::make_shared<kiv::VersionModel>();
  record->itemId = "test_probe";
  record->className = "DelegateProbeBO";
  // The counter is a global and outlives a test, so it starts from 0 here; the checks below expect
  // exactly one run.
  probeRuns = 0;
  kiv::DataManager manager;
  manager.upgradeData(record, heard, "handleCallback");
  // Checked straight after the call, so upgradeData must run the set and deliver its report before
  // it returns.
  EXPECT_EQ(probeRuns, 1);
  EXPECT_EQ(heard->results, std::vector<std::string>{"test_probe"});
  EXPECT_FALSE(record->updateTime);  // no stamp
  for (const auto& row : stampRows()) EXPECT_EQ(row.find("test_probe"), std::string::npos) << row;
  record->className = "NoSuchBO";
  manager.upgradeData(record, heard, "handleCallback");  // skipped and logged
  // Still one run: a class name that is not registered creates no object, and the log line naming
  // it is the only trace of the skipped set.
  EXPECT_EQ(probeRuns, 1);
  EXPECT_NE(logText().find("NoSuchBO"), std::string::npos);
}

}  // namespace
