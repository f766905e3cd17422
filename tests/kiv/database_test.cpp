/*
 * Runs the app's database start-up in the fixture's data folder and then the table classes on a
 * scratch table, checking what is left in SQLite, in the stored defaults and in the log. launch()
 * plays one app start, so a test prepares its resources and defaults before calling it and reads
 * the manager from Global::DB() afterwards. The table tests put their own manager into Global
 * first and reach it through a DAO, which turns a model into columns on a write and a row into a
 * model on a read. A failure is judged by the answer, the error flag and the log text together.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/SqlDataManager.h"
#include "support/kiv_fixture.h"

using kiv::Global;
using kiv::SqlDataManager;
namespace fs = std::filesystem;

namespace {

// The search goes on one character after the start of each match, so overlapping matches count
// too: "aaa" holds "aa" twice.
int countOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

class LaunchDatabaseTest : public testsupport::KivTest {
 protected:
  // Each call begins from a reset Global, as a new process would. The database file and the stored
  // db_version outlast the reset, which is what the tests that launch twice depend on.
  void launch(int version = 1) {
    Global::reset();
    kiv::ConfigInitialize config;
    config.initGlobalData(version);
    config.initDatabase(version);
  }
  // Has to be called before launch(), which is where the statements are read and run. The body is
  // one or more <table> elements, since the root element is added here.
  void writeSchemaChanges(const std::string& body) {
    auto folder = ownResources();
    phone::writeFileAtomically(folder / "sys_database.xml", "<tables>" + body + "</tables>", fs::perms::owner_all);
  }
  // Opens and closes the manager itself, so it can be called after launch() without further steps.
  // The sort makes the result comparable with a fixed list, and value() throws if the query
  // failed, so a failure is not taken for a database without indexes.
  std::vector<std::string> indexes() {
    auto db = Global::DB();
    db->open();
    auto rows = db->query("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'T_%' ORDER BY name");
    db->close();
    std::vector<std::string> out;
    for (auto& r : rows.value()) out.push_back(r["name"]);
    return out;
  }
};

TEST_F(LaunchDatabaseTest, FirstRunCopiesTheDatabaseRunsTheSchemaAndTheSecondRunsNothing) {
  launch();
  ASSERT_TRUE(Global::DB());
  EXPECT_TRUE(fs::exists(data.path() / "Documents" / "LORVANE_KIV.sqlite"));
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "1");
  std::string first = logText();
  // Statements that ran well are also logged at error level, under the title "sql". Only the text
  // "sql error" marks a failure, hence the two separate counts.
  EXPECT_GT(countOf(first, "※ERROR※0※sql※"), 0);
  EXPECT_EQ(countOf(first, "sql error"), 0) << first;

  // The text of the first start stays readable after this reset, so comparing the whole log shows
  // even one additional entry.
  kiv::LogUtil::resetForTesting();
  launch();
  EXPECT_EQ(logText(), first);  // nothing more was run or logged
}

TEST_F(LaunchDatabaseTest, StatementsAboveTheStoredVersionRunWhateverTheTarget) {
  // Nothing is stored yet, so versions 1 and 2 both count as above it and both run, although the
  // target is 1. A statement without a version, or with one that is not a number, is left out.
  // What gets stored is the target, 1, and not the highest version that ran.
  writeSchemaChanges(
      "<table><sql version=\"1\">CREATE INDEX T_one ON KIV_CL_USER (userName)</sql>"
      "<sql version=\"2\">CREATE INDEX T_two ON KIV_CL_USER (postId)</sql>"
      "<sql>CREATE INDEX T_never ON KIV_CL_USER (unitId)</sql>"
      "<sql version=\"x\">CREATE INDEX T_bad ON KIV_CL_USER (unitName)</sql></table>");
  launch(1);
  EXPECT_EQ(indexes(), (std::vector<std::string>{"T_one", "T_two"}));
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "1");
  EXPECT_EQ(Global::DB()->currentVision(), 1);

  // Stored 1: only the version-2 statement is above it; it fails now (the
  // index exists), is logged and skipped, and the version still moves on.
  kiv::LogUtil::resetForTesting();
  launch(2);
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "2");
  EXPECT_EQ(countOf(logText(), "sql error: 1 index T_two already exists"), 1) << logText();
}

TEST_F(LaunchDatabaseTest, NoStatementAboveTheStoredVersionKeepsTheStoredVersion) {
  // The only statement has version 1, which is not above the stored 1, so nothing runs. The stored
  // version then stays at 1 and does not move to the target 3.
  writeSchemaChanges("<table><sql version=\"1\">CREATE INDEX T_one ON KIV_CL_USER (userName)</sql></table>");
  defaults().setString("db_version", "1");
  launch(3);
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "1");
  EXPECT_TRUE(indexes().empty());
}

TEST_F(LaunchDatabaseTest, AFailingStatementIsLoggedAndTheOthersStillRun) {
  // The broken statement stands between two good ones: T_a shows that its failure undoes nothing
  // before it, T_b that the run goes on after it.
  writeSchemaChanges(
      "<table><sql version=\"1\">CREATE INDEX T_a ON KIV_CL_USER (userName)</sql>"
      "<sql version=\"1\">THIS IS NOT SQL</sql>"
      "<sql version=\"1\">CREATE INDEX T_b ON KIV_CL_USER (postId)</sql></table>");
  launch();
  EXPECT_EQ(indexes(), (std::vector<std::string>{"T_a", "T_b"}));
  // The blank after the 1 ends the SQLite result code, so that an entry with code 19 would not be
  // counted as well.
  EXPECT_EQ(countOf(logText(), "sql error: 1 "), 1);
  EXPECT_EQ(defaults().stringForKey("db_version").value_or(""), "1");
}

TEST_F(LaunchDatabaseTest, AConnectionThatCannotOpenStoresNoVersion) {
  auto folder = ownResources();
  fs::create_directories(data.path() / "Documents");
  // A database file that is no database: the copy is skipped, opening fails.
  phone::writeFileAtomically(data.path() / "Documents" / "LORVANE_KIV.sqlite", "", fs::perms::none);
  // The manager is built directly, without launch(), and its file is gone by the time upgradeTo()
  // runs, so opening has to fail.
  SqlDataManager manager((data.path() / "Documents" / "LORVANE_KIV.sqlite").string());
  fs::remove(data.path() / "Documents" / "LORVANE_KIV.sqlite");
  EXPECT_FALSE(manager.upgradeTo(1, {"CREATE TABLE x (a TEXT)"}));
  // A version stored here would make the next start take the statement for done, although it never
  // ran.
  EXPECT_FALSE(defaults().hasKey("db_version"));
  EXPECT_FALSE(fs::exists(data.path() / "Documents" / "LORVANE_KIV.sqlite"));  // never created empty
}

TEST_F(LaunchDatabaseTest, AMissingPackagedDatabaseLeavesNoManagerAndIsLogged) {
  auto folder = ownResources();
  // Without the packaged file there is nothing to copy on a first run. Start-up then leaves Global
  // without a manager, so code that uses Global::DB() has to expect null.
  fs::remove(folder / "LORVANE_KIV.sqlite");
  launch();
  EXPECT_FALSE(Global::DB());
  EXPECT_EQ(countOf(logText(), "※ERROR※0※error※create DB error:"), 1) << logText();
  EXPECT_FALSE(defaults().hasKey("db_version"));
}

// A record and table object of a scratch table, to exercise the bases.
struct NoteModel : kiv::BaseModel {
  std::string noteId, body, extra;
  // The keys are the column names of T_NOTE and have to match the table exactly; a key without a
  // column would make the statement fail.
  std::optional<kiv::Dictionary> dictionary() const override {
    return kiv::Dictionary{{"noteId", noteId}, {"body", body}, {"extra", extra}};
  }
  // The value of the key column that NoteDAO names in its constructor, by which update() finds the
  // row.
  std::optional<std::string> mid() const override { return noteId; }
};

struct NoteDAO : kiv::BaseDAO {
  NoteDAO() : BaseDAO("T_NOTE", "noteId") {}
  // at() throws on a column that the row lacks, so a read that loses a column fails loudly and
  // does not pass as an empty field.
  std::shared_ptr<kiv::BaseModel> loadModel(const kiv::Row& row) const override {
    auto m = std::make_shared<NoteModel>();
    m->noteId = row.at("noteId");
    m->body = row.at("body");
    m->extra = row.at("extra");
    return m;
  }
};

// A connection of the fixture's own creates the file and its table first, because the manager
// never creates a missing file. The manager goes into Global before the DAO is made and opened,
// since the DAO gets its database from there.
class TableTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    path = (data.path() / "scratch.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE T_NOTE (noteId TEXT PRIMARY KEY, body TEXT, extra TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Global::setDB(std::make_shared<SqlDataManager>(path));
    dao = std::make_unique<NoteDAO>();
    ASSERT_TRUE(dao->open());
  }
  void TearDown() override {
    // Closed before the base class takes the fixture down, so that no connection is open at that
    // point.
    dao->close();
    KivTest::TearDown();
  }
  NoteModel note(std::string id, std::string body, std::string extra = "") {
    NoteModel n;
    n.noteId = std::move(id);
    n.body = std::move(body);
    n.extra = std::move(extra);
    return n;
  }
  std::string path;
  std::unique_ptr<NoteDAO> dao;
};

TEST_F(TableTest, AwkwardValuesAreStoredAndReadBackUnchanged) {
  // Quotes, SQL text, a template mark and format signs would each be changed or acted on if values
  // were pasted into the statement. The text with a zero byte is built with its length, 10,
  // because a plain literal would end at the zero and test only "nul".
  const std::string values[] = {"it's", "say \"hi\"", "'); DROP TABLE T_NOTE; --", "{{Time}}", "中文※", "",
                                std::string("nul\0inside", 10), "line\nbreak", "%s%n%d"};
  int i = 0;
  for (const auto& v : values) ASSERT_TRUE(dao->add(note(std::to_string(i++), v, v)));
  // The counter starts again so that the second loop asks for the same keys, "0" to "8", in the
  // order in which they were written.
  i = 0;
  for (const auto& v : values) {
    auto got = std::dynamic_pointer_cast<NoteModel>(dao->getData(std::to_string(i++)));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, v);
    EXPECT_EQ(got->extra, v);
  }
  // The full count also shows that the text with DROP TABLE was stored as text and removed
  // nothing.
  EXPECT_EQ(kiv::BaseDAO::as<NoteModel>(dao->getAllData()).size(), std::size(values));
}

TEST_F(TableTest, ReadsOfMissingRowsAndEmptyTables) {
  EXPECT_EQ(dao->getData("none"), nullptr);
  // An empty table answers with a list that has no entries. That differs from a failed read, which
  // answers with no list at all.
  auto all = dao->getAllData();
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(all->empty());
}

TEST_F(TableTest, UpdateAndDeleteByKey) {
  ASSERT_TRUE(dao->add(note("a", "one")));
  ASSERT_TRUE(dao->add(note("b", "two")));
  ASSERT_TRUE(dao->update(note("a", "uno", "x")));
  auto a = std::dynamic_pointer_cast<NoteModel>(dao->getData("a"));
  EXPECT_EQ(a->body, "uno");
  EXPECT_EQ(a->extra, "x");
  EXPECT_TRUE(dao->deleteAt("a"));
  EXPECT_EQ(dao->getData("a"), nullptr);
  EXPECT_TRUE(dao->deleteAll());
  EXPECT_TRUE(dao->getAllData()->empty());
}

TEST_F(TableTest, AFailedWriteAnswersFalseSetsTheErrorFlagAndIsLogged) {
  ASSERT_TRUE(dao->add(note("a", "one")));
  // Code 19 is SQLite's constraint error, here from the primary key on noteId.
  EXPECT_FALSE(dao->add(note("a", "again")));  // the key is taken
  EXPECT_TRUE(dao->error());
  EXPECT_NE(logText().find("sql error: 19 UNIQUE constraint failed"), std::string::npos) << logText();
  // The flag speaks of the latest write only: this success clears what the failed add set.
  EXPECT_TRUE(dao->add(note("b", "fine")));
  EXPECT_FALSE(dao->error());
}

TEST_F(TableTest, ATransactionWithAFailedStatementIsRolledBackWhole) {
  ASSERT_TRUE(dao->beginTransaction());
  EXPECT_TRUE(dao->add(note("a", "one")));
  EXPECT_FALSE(dao->add(note("a", "dup")));
  // A failed statement does not end the transaction, so this later add still answers true. The
  // failure is remembered until commit(), which then rolls back the good rows too and answers
  // false.
  EXPECT_TRUE(dao->add(note("b", "two")));
  EXPECT_FALSE(dao->commit());
  EXPECT_TRUE(dao->getAllData()->empty());

  // The remembered failure ends with its transaction; this new one commits normally and leaves one
  // row.
  ASSERT_TRUE(dao->beginTransaction());
  EXPECT_TRUE(dao->add(note("c", "three")));
  EXPECT_TRUE(dao->commit());
  EXPECT_EQ(dao->getAllData()->size(), 1u);
}

TEST_F(TableTest, NamesFormattedIntoStatementsMustBeIdentifiers) {
  auto db = Global::DB();
  // SQL cannot bind table and column names as parameters as it does values, so they end up in the
  // statement text and are checked first. Each call here puts its extra SQL into a different
  // place: the table, a column to insert, the key column, or a column to update.
  EXPECT_FALSE(db->addWithTable("T_NOTE; DROP TABLE T_NOTE", {{"noteId", "x"}}));
  EXPECT_FALSE(db->addWithTable("T_NOTE", {{"noteId) VALUES ('x');--", "x"}}));
  EXPECT_FALSE(db->delete_("T_NOTE", "1=1 OR noteId", "x"));
  EXPECT_FALSE(db->deleteAll("T_NOTE --"));
  EXPECT_FALSE(db->updateWithTable("T_NOTE", {{"body=body,extra", "x"}}, "noteId", "a"));
  EXPECT_TRUE(db->query("SELECT count(*) AS n FROM T_NOTE").has_value());
  for (const char* ok : {"KIV_CL_USER", "_x", "a1"}) EXPECT_TRUE(SqlDataManager::isIdentifier(ok)) << ok;
  // These fail for being empty, for a leading digit, for a blank, a hyphen or a quote inside, and
  // for a letter outside ASCII.
  for (const char* bad : {"", "1a", "a b", "a-b", "a\"b", "表"}) EXPECT_FALSE(SqlDataManager::isIdentifier(bad)) << bad;
}

TEST_F(TableTest, AQueryOfAMissingTableIsNothingAndLoggedAtDebugLevel) {
  // Debug entries are written from level 2 upwards; below it the query error would leave no trace
  // to look for.
  Global::setDebugLevel(2);
  struct Missing : kiv::BaseDAO {
    Missing() : BaseDAO("T_MISSING", "id") {}
  } missing;
  EXPECT_FALSE(missing.getAllData().has_value());
  EXPECT_NE(logText().find("※DEBUG※0※db query error※no such table: T_MISSING"), std::string::npos) << logText();
  // A failed read is a debug entry only; the error entries are the writes'.
  EXPECT_EQ(logText().find("※ERROR※"), std::string::npos) << logText();
  // A single read answers null both for a row that is not there and for a query that failed, so
  // only getAllData() lets a caller tell the two apart.
  EXPECT_EQ(missing.getData("x"), nullptr);
  EXPECT_EQ(logText().find("sql error"), std::string::npos) << logText();
}

TEST_F(TableTest, WithoutADatabaseEveryReadFindsNothingAndEveryWriteFails) {
  Global::setDB(nullptr);
  // A new DAO is needed, because the fixture's own was opened while a manager was still in Global.
  NoteDAO none;
  EXPECT_FALSE(none.open());
  EXPECT_FALSE(none.add(note("a", "b")));
  EXPECT_EQ(none.getData("a"), nullptr);
  EXPECT_FALSE(none.getAllData().has_value());
  EXPECT_FALSE(none.deleteAll());
}

TEST_F(TableTest, BusinessObjectDelegateIsNotOwnedAndOptional) {
  struct Recorder : kiv::BODelegate {
    int results = 0;
    void handleCallback(const std::any&) override { ++results; }
  };
  kiv::BaseBO bo;
  bo.callbackSuccessed(1);  // no delegate: nothing happens
  auto recorder = std::make_shared<Recorder>();
  bo.setDelegate(recorder);
  bo.callbackSuccessed(1);
  // A fault reaches the delegate by another path than handleCallback(), so the count stays at 1
  // from the one success.
  bo.callbackFault(nullptr);
  EXPECT_EQ(recorder->results, 1);
  recorder.reset();
  bo.callbackSuccessed(1);  // the delegate is gone: still safe
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));
  EXPECT_FALSE(bo.add(note("a", "b")));
}

}  // namespace
