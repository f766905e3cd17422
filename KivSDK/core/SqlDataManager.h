// The one local database: the file in the Documents folder (copied from the
// package on the first run), its versioned schema, and the generic writes by
// table. Every value is bound as a parameter; every table or column name
// formatted into a statement must be a plain identifier.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KivSDK/core/BaseModel.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kiv {

// One result row: column name to text (NULL reads as the empty text).
using Row = std::map<std::string, std::string>;

class SqlDataManager {
 public:
  static constexpr const char* kFileName = "LORVANE_KIV.sqlite";
  // Prepared statements kept at most.
  static constexpr size_t kMaxCachedStatements = 128;

  // Prepares Documents/LORVANE_KIV.sqlite (copied from the package when
  // missing) and reads the stored schema version; nothing when the copy failed.
  static std::shared_ptr<SqlDataManager> create();

  // A manager of the database file at `path`; the connection is not opened.
  explicit SqlDataManager(std::string path);
  ~SqlDataManager();
  SqlDataManager(const SqlDataManager&) = delete;
  SqlDataManager& operator=(const SqlDataManager&) = delete;

  const std::string& path() const { return path_; }

  // The stored schema version ("db_version", 0 when absent).
  int currentVision() const { return currentVision_; }
  // True when the stored version is below `version`.
  bool checkVersion(int version) const;
  // The "/tables/table/sql" statements whose "version" attribute is above
  // the stored version, in document order.
  std::vector<std::string> readXMLWithPath(const std::string& path, int version) const;
  // Runs the statements one by one (a failing one is logged and skipped) and
  // stores `version`. Nothing is stored when the connection cannot be opened
  // or the run is cut short. Answers whether the version was stored.
  bool upgradeTo(int version, const std::vector<std::string>& statements);

  // Open between open() and close(); the connection behind it is kept
  // (with its prepared statements) from one open() to the next.
  bool open();
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // The generic writes; each answers its real outcome and logs a failure.
  bool addWithTable(const std::string& table, const Dictionary& values);
  bool updateWithTable(const std::string& table, const Dictionary& values, const std::string& keyName,
                       const std::string& key);
  // DELETE FROM table WHERE keyName=? ("delete" is a C++ keyword).
  bool delete_(const std::string& table, const std::string& keyName, const std::string& key);
  bool deleteAll(const std::string& table);

  // A statement with positional text parameters.
  bool execute(const std::string& sql, const std::vector<std::string>& params = {});
  // A query; nothing after an error.
  std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<std::string>& params = {});

  // A transaction commits only when every statement in it succeeded;
  // commit() rolls back and answers false otherwise.
  bool beginTransaction();
  bool commit();
  bool rollback();
  bool inTransaction() const { return inTransaction_; }

  // The last statement's outcome.
  bool hadError() const { return hadError_; }
  int lastErrorCode() const { return lastErrorCode_; }
  const std::string& lastErrorMessage() const { return lastErrorMessage_; }

  // [A-Za-z_][A-Za-z0-9_]*
  static bool isIdentifier(const std::string& name);

 private:
  sqlite3_stmt* prepare(const std::string& sql);
  // Records the failure; `log` writes the "sql error" entry (the writes do,
  // a failed read is left to its caller, who logs it at debug level).
  bool fail(const std::string& what, bool log = true);
  void succeed();
  bool run(sqlite3_stmt* stmt);
  // Really closes the kept connection.
  void closeConnection();

  std::string path_;
  // Set while open; conn_ is the kept connection, made on the file whose
  // device and inode are these.
  sqlite3* db_ = nullptr;
  sqlite3* conn_ = nullptr;
  unsigned long long fileDevice_ = 0, fileInode_ = 0;
  int currentVision_ = 0;
  bool inTransaction_ = false;
  bool transactionFailed_ = false;
  bool hadError_ = false;
  int lastErrorCode_ = 0;
  std::string lastErrorMessage_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace kiv
