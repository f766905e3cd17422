/*
 * Keeps one SQLite connection to a local file and runs bound statements on it. conn_ is the
 * lasting connection, while db_ points to it only between open() and close(), so work outside that
 * span is refused. The table writes build SQL text for execute(), which, like query(), takes a
 * compiled statement from prepare(), binds the values and steps it. Both end in fail() or
 * succeed(), which set the shared error fields; a failure inside a transaction also marks it, so
 * that commit() rolls back.
 */
#include "KivSDK/core/SqlDataManager.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/crash_hook.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {
// Missing, empty, non-numeric or out-of-range text counts as version 0, so every statement
// numbered 1 or higher is then pending. Text such as "12a" reads as 12.
int storedVersion() {
  auto text = phone::UserDefaults::standard().stringForKey("db_version");
  if (!text || text->empty()) return 0;
  try {
    return std::stoi(*text);
  } catch (...) {
    return 0;
  }
}

std::string sqlError(int code, const std::string& message) {
  return "sql error: " + std::to_string(code) + " " + message;
}
}  // namespace

std::shared_ptr<SqlDataManager> SqlDataManager::create() {
  fs::path path = phone::documentsFolder() / kFileName;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    std::string error = "no database in the application package";
    auto source = phone::Bundle::main().pathForResource("LORVANE_KIV", "sqlite");
    if (!source || !phone::copyFile(*source, path, &error)) {
      LogUtil::error("create DB error:" + error);
      return nullptr;
    }
  }
  return std::make_shared<SqlDataManager>(path.string());
}

SqlDataManager::SqlDataManager(std::string path) : path_(std::move(path)), currentVision_(storedVersion()) {}

SqlDataManager::~SqlDataManager() {
  close();
  closeConnection();
}

bool SqlDataManager::checkVersion(int version) const { return currentVision_ < version; }

// The comparison is strict: with 3 stored, statements of versions 3, 4 and 5 yield those of 4 and
// 5. One whose version is absent or unreadable is skipped.
std::vector<std::string> SqlDataManager::readXMLWithPath(const std::string& path, int) const {
  std::vector<std::string> out;
  xml::Document doc = xml::Document::parseFile(path);
  for (xmlNodePtr sql : doc.nodes("/tables/table/sql")) {
    auto version = xml::attribute(sql, "version");
    if (!version) continue;
    int v = 0;
    try {
      v = std::stoi(*version);
    } catch (...) {
      continue;
    }
    if (v > currentVision_) out.push_back(xml::textOf(sql));
  }
  return out;
}

// No transaction is begun here, so statements run before an interruption can stay applied and are
// run again on the next try. The final close() also ends an open() made by the caller and rolls
// back its transaction, so call this outside one.
bool SqlDataManager::upgradeTo(int version, const std::vector<std::string>& statements) {
  if (!open()) return false;
  bool complete = true;
  try {
    for (const auto& sql : statements) {
      LogUtil::error(sql, "sql");
      char* message = nullptr;
      int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
      if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        LogUtil::error(sqlError(rc, text));
      }
      sqlite3_free(message);
    }
  } catch (const std::exception& e) {
    phone::Exception ex{"std::exception", e.what(), phone::callStackSymbols()};
    LogUtil::error(LogUtil::exceptionToString(ex), "uprade_sql_error");
    complete = false;
  }
  close();
  // An upgrade cut short is tried again at the next launch.
  if (!complete) return false;
  auto& defaults = phone::UserDefaults::standard();
  defaults.setString("db_version", std::to_string(version));
  defaults.synchronize();
  currentVision_ = version;
  return true;
}

// The table objects open and close the database around every operation.
// The SQLite connection behind it stays open from one operation to the next
// (opening it reads the file's schema anew), and so do its prepared
// statements; close() ends what the caller may do with it. The connection is
// made again when the file at the path is no longer the one it was made on
// (removed or replaced), so that open() still fails for a missing file.
bool SqlDataManager::open() {
  // Calls do not nest: a second open() changes nothing, and one close() ends them both.
  if (db_) return true;
  if (conn_) {
    struct stat now {};
    // A file replaced under the same path has another inode, and the kept connection would go on
    // using the old file.
    if (::stat(path_.c_str(), &now) == 0 && now.st_dev == fileDevice_ && now.st_ino == fileInode_) {
      db_ = conn_;
      return true;
    }
    closeConnection();
  }
  sqlite3* db = nullptr;
  // Never create: a missing file is a failure, not a new empty database.
  // One connection, used by one thread at a time: SQLite need not lock it.
  int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // fail() would record SQLITE_MISUSE here, because db_ is still null. The message is copied
    // before the handle is closed, since SQLite can hand one out even on failure.
    lastErrorCode_ = rc;
    lastErrorMessage_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    hadError_ = true;
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 2000);
  struct stat opened {};
  if (::stat(path_.c_str(), &opened) == 0) {
    fileDevice_ = opened.st_dev;
    fileInode_ = opened.st_ino;
  }
  conn_ = db;
  db_ = db;
  return true;
}

void SqlDataManager::close() {
  if (!db_) return;
  // rollback() does nothing once db_ is null, so it has to run before the pointer is cleared.
  if (inTransaction_) rollback();
  db_ = nullptr;
}

void SqlDataManager::closeConnection() {
  db_ = nullptr;
  if (!conn_) return;
  // Statements are finalized first: sqlite3_close() refuses with SQLITE_BUSY while any is left,
  // and the connection would stay open.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  sqlite3_close(conn_);
  conn_ = nullptr;
}

// Names cannot be bound as parameters, so they are put into the SQL text and must pass this test:
// "user_2" does, while "2user", "a b" and the empty name do not.
bool SqlDataManager::isIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Call it before any further SQLite call on the connection, which could replace the code and
// message read here. An empty what takes SQLite's own message. The answer is always false, so
// callers can return it directly.
bool SqlDataManager::fail(const std::string& what, bool log) {
  hadError_ = true;
  if (inTransaction_) transactionFailed_ = true;
  lastErrorCode_ = db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
  lastErrorMessage_ = what.empty() ? (db_ ? sqlite3_errmsg(db_) : "database not open") : what;
  if (log) LogUtil::error(sqlError(lastErrorCode_, lastErrorMessage_));
  return false;
}

// transactionFailed_ is left alone, so a later success does not hide an earlier failure from
// commit().
void SqlDataManager::succeed() {
  hadError_ = false;
  lastErrorCode_ = 0;
  lastErrorMessage_.clear();
}

// The cache key is the exact SQL text, and only the first statement in a text is compiled and run.
// The result belongs to the cache, so callers must not finalize it.
sqlite3_stmt* SqlDataManager::prepare(const std::string& sql) {
  if (!db_) return nullptr;
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  // The statements are kept as long as the connection: a bound on them
  // keeps texts built per call (a column list, say) from piling up. None is
  // in use here (every statement is reset before its call returns).
  if (cache_.size() >= kMaxCachedStatements) {
    for (auto& [text, cached] : cache_) sqlite3_finalize(cached);
    cache_.clear();
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  cache_.emplace(sql, stmt);
  return stmt;
}

namespace {
// Parameter numbers start at 1, so params[0] goes to the first mark. SQLITE_TRANSIENT makes SQLite
// copy the text, and an empty string binds as empty text, not NULL.
bool bindAll(sqlite3_stmt* stmt, const std::vector<std::string>& params) {
  for (size_t i = 0; i < params.size(); ++i)
    if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      return false;
  return true;
}

// Resets the cached statement on every way out, so its next use starts afresh and it keeps no read
// open between calls. This happens after the return value is computed, so fail() still reads the
// original error.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};
}  // namespace

bool SqlDataManager::run(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return fail("");
  succeed();
  return true;
}

bool SqlDataManager::execute(const std::string& sql, const std::vector<std::string>& params) {
  if (!db_) return fail("database not open");
  sqlite3_stmt* stmt = prepare(sql);
  if (!stmt) return fail("");
  ResetOnExit guard{stmt};
  if (!bindAll(stmt, params)) return fail("");
  return run(stmt);
}

// No match gives an empty vector, whereas an error gives nullopt even when some rows were already
// read.
std::optional<std::vector<Row>> SqlDataManager::query(const std::string& sql, const std::vector<std::string>& params) {
  if (!db_) {
    fail("database not open", false);
    return std::nullopt;
  }
  sqlite3_stmt* stmt = prepare(sql);
  if (!stmt) {
    fail("", false);
    return std::nullopt;
  }
  ResetOnExit guard{stmt};
  if (!bindAll(stmt, params)) {
    fail("", false);
    return std::nullopt;
  }
  std::vector<Row> rows;
  int columns = sqlite3_column_count(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < columns; ++c) {
      const char* name = sqlite3_column_name(stmt, c);
      // The text is fetched before its length, since the conversion to text can change the byte
      // count.
      const unsigned char* text = sqlite3_column_text(stmt, c);
      int len = sqlite3_column_bytes(stmt, c);
      // Columns of the same name share one entry and the last one wins, so a join may need
      // aliases.
      row[name ? name : ""] = text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(len)) : "";
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    fail("", false);
    return std::nullopt;
  }
  succeed();
  return rows;
}

// Names and values are gathered in one pass, so marks and params line up: id=7 and name=x, met in
// that order, give "(id,name) VALUES (?,?)" with 7 bound first.
bool SqlDataManager::addWithTable(const std::string& table, const Dictionary& values) {
  if (!isIdentifier(table) || values.empty()) return fail("bad table or no values: " + table);
  std::string columns, marks;
  std::vector<std::string> params;
  params.reserve(values.size());
  for (const auto& [column, value] : values) {
    if (!isIdentifier(column)) return fail("bad column name: " + column);
    if (!columns.empty()) {
      columns += ",";
      marks += ",";
    }
    columns += column;
    marks += "?";
    params.push_back(value);
  }
  return execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", params);
}

// True means the statement ran, even if no row has the key. The key is bound last because its mark
// follows those of the SET list.
bool SqlDataManager::updateWithTable(const std::string& table, const Dictionary& values, const std::string& keyName,
                                     const std::string& key) {
  if (!isIdentifier(table) || !isIdentifier(keyName) || values.empty())
    return fail("bad table or key name: " + table + "." + keyName);
  std::string sets;
  std::vector<std::string> params;
  for (const auto& [column, value] : values) {
    if (!isIdentifier(column)) return fail("bad column name: " + column);
    if (!sets.empty()) sets += ",";
    sets += column + "=?";
    params.push_back(value);
  }
  params.push_back(key);
  return execute("UPDATE " + table + " SET " + sets + " WHERE " + keyName + "=?", params);
}

bool SqlDataManager::delete_(const std::string& table, const std::string& keyName, const std::string& key) {
  if (!isIdentifier(table) || !isIdentifier(keyName)) return fail("bad table or key name: " + table + "." + keyName);
  return execute("DELETE FROM " + table + " WHERE " + keyName + "=?", {key});
}

bool SqlDataManager::deleteAll(const std::string& table) {
  if (!isIdentifier(table)) return fail("bad table name: " + table);
  return execute("DELETE FROM " + table + " WHERE 1=1");
}

bool SqlDataManager::beginTransaction() {
  if (!db_) return fail("database not open");
  // A second begin joins the running transaction; the first commit() or rollback() ends it for
  // both.
  if (inTransaction_) return true;
  if (sqlite3_exec(db_, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("");
  inTransaction_ = true;
  transactionFailed_ = false;
  succeed();
  return true;
}

bool SqlDataManager::commit() {
  if (!db_ || !inTransaction_) return fail("no transaction to commit");
  if (transactionFailed_) {
    rollback();
    // Set again because a statement that succeeded after the failed one may have cleared it.
    hadError_ = true;
    return false;
  }
  if (sqlite3_exec(db_, "COMMIT TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Recorded before the rollback, whose own SQLite call would replace the error.
    fail("");
    rollback();
    return false;
  }
  inTransaction_ = false;
  succeed();
  return true;
}

bool SqlDataManager::rollback() {
  if (!db_ || !inTransaction_) return false;
  // The result is ignored because SQLite may already have rolled back by itself after certain
  // errors; the flags are cleared either way.
  sqlite3_exec(db_, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  transactionFailed_ = false;
  return true;
}

}  // namespace kiv
