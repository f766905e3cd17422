// The database manager keeps its SQLite connection from one open() to the
// next: what a caller sees must stay what a new connection would show.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "KivSDK/core/SqlDataManager.h"
#include "support/kiv_fixture.h"

using kiv::SqlDataManager;
namespace fs = std::filesystem;

namespace {

// A database file holding table T with one row (a = value), written by a
// connection of its own.
void writeDatabase(const fs::path& path, const std::string& value) {
  // The table is made only if absent and emptied before the insert, so the same call builds a new
  // file or rewrites an old one and leaves exactly one row. The value is pasted into the SQL and
  // must not hold a single quote.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql = "CREATE TABLE IF NOT EXISTS T (a TEXT); DELETE FROM T; INSERT INTO T VALUES ('" + value + "');";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// If the query fails or does not find exactly one row, the answer is the error message in angle
// brackets, so a failed comparison shows the reason.
std::string valueIn(SqlDataManager& db) {
  auto rows = db.query("SELECT a FROM T");
  return rows && rows->size() == 1 ? rows->front().at("a") : "<" + db.lastErrorMessage() + ">";
}

class KeptConnectionTest : public testsupport::KivTest {
 protected:
  fs::path path() const { return data.path() / "kept.sqlite"; }
};

TEST_F(KeptConnectionTest, ClosedMeansClosedAndEachOpenSeesTheFileAsItIsNow) {
  writeDatabase(path(), "one");
  SqlDataManager db(path().string());
  ASSERT_TRUE(db.open());
  EXPECT_EQ(valueIn(db), "one");
  db.close();
  EXPECT_FALSE(db.isOpen());
  // The SQLite connection may still exist behind close(), so the manager itself has to refuse
  // statements until the next open().
  EXPECT_FALSE(db.execute("DELETE FROM T"));
  EXPECT_EQ(db.lastErrorMessage(), "database not open");
  EXPECT_FALSE(db.query("SELECT a FROM T"));

  struct Step {
    const char* what;
    std::function<void()> change;
    bool opens;
    std::string value;
  };
  // The steps build on each other: each starts from the file the step before left, with the
  // manager closed.
  const Step steps[] = {
      {"nothing changed", [] {}, true, "one"},
      {"another connection wrote the file", [&] { writeDatabase(path(), "two"); }, true, "two"},
      {"the file was replaced by another",
       [&] {
         // The rename puts a different file at the same path. A kept connection would go on
         // reading the old one and answer "two", so open() has to notice the change.
         fs::path other = data.path() / "other.sqlite";
         writeDatabase(other, "three");
         fs::rename(other, path());
       },
       true, "three"},
      {"the file was removed", [&] { fs::remove(path()); }, false, ""},
      {"a file came back at the path", [&] { writeDatabase(path(), "four"); }, true, "four"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    ASSERT_EQ(db.open(), s.opens);
    if (!s.opens) {
      // An open handle can still read a file that was removed, so success here would mean that the
      // path was not checked again.
      EXPECT_FALSE(db.isOpen());
      EXPECT_FALSE(fs::exists(path())) << "a missing file is never created";
      continue;
    }
    EXPECT_EQ(valueIn(db), s.value);
    db.close();
  }
}

TEST_F(KeptConnectionTest, ATransactionLeftOpenAtCloseIsRolledBack) {
  writeDatabase(path(), "one");
  SqlDataManager db(path().string());
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.beginTransaction());
  ASSERT_TRUE(db.execute("UPDATE T SET a = 'changed'"));
  // Closing the SQLite connection would end the transaction by itself; with the connection kept,
  // close() has to roll it back, or the next open() would show "changed".
  db.close();
  EXPECT_FALSE(db.inTransaction());
  ASSERT_TRUE(db.open());
  EXPECT_EQ(valueIn(db), "one");
  // The file is not held locked: another connection can write it.
  db.close();
  // The helper checks its own statements, so a lock left by the rolled back transaction would fail
  // the test here.
  writeDatabase(path(), "five");
  ASSERT_TRUE(db.open());
  EXPECT_EQ(valueIn(db), "five");
}

}  // namespace
