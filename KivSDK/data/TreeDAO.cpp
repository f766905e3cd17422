#include "KivSDK/data/TreeDAO.h"

#include <sqlite3.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {

const char* const kLogTitle = "tree sql";

// The result of a query: its column names and, per row, each column's text
// (nothing for NULL).
struct QueryResult {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;

  // The index of a column by name: the exact name, else the name in any case
  // (SQL names are case-insensitive); -1 when the result has no such column.
  int indexOf(const std::string& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name) return static_cast<int>(i);
    for (size_t i = 0; i < columns.size(); ++i)
      if (strcasecmp(columns[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
  }
};

// The tables a stored tree may read: those of the reference-data sets and
// the reference rows shipped with the database. The users (their password
// check values), their menus, the synchronisation stamps, the traffic
// totals and SQLite's own tables are not among them.
constexpr const char* kReferenceTables[] = {
    "KIV_CL_INTERFACE", "KIV_CL_VERSION_ITEM", "KIV_CL_DIC_ITEM", "KIV_CL_OUTSYSTEM",      "KIV_CL_PARAMETER",
    "KIV_CL_CALLBACK",  "KIV_CL_SKIN",         "KIV_CL_TREE",     "KIV_CL_ZUR_FAULTCAUSE",
};

bool isReferenceTable(const char* table, const char* database) {
  if (!table || (database && strcmp(database, "main") != 0)) return false;
  for (const char* name : kReferenceTables)
    if (strcasecmp(name, table) == 0) return true;
  return false;
}

// Reading only: a select, the columns it reads of the reference tables,
// functions and recursive common table expressions. Anything else (writes,
// PRAGMA, ATTACH, transactions, any other table) is refused while the
// statement is prepared.
int readOnlyAuthorizer(void*, int action, const char* table, const char*, const char* database, const char*) {
  switch (action) {
    case SQLITE_READ:
      return isReferenceTable(table, database) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// A read-only connection of its own on the database file.
class ReadOnlyConnection {
 public:
  explicit ReadOnlyConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_set_authorizer(db_, readOnlyAuthorizer, nullptr);
  }
  ~ReadOnlyConnection() { sqlite3_close(db_); }
  ReadOnlyConnection(const ReadOnlyConnection&) = delete;
  ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

  sqlite3* get() const { return db_; }
  const std::string& error() const { return error_; }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Prepares `sql` when it is exactly one read-only query: nothing but blanks,
// comments and semicolons may follow it. Null otherwise, with the reason.
Statement prepareOneQuery(sqlite3* db, const std::string& sql, std::string& why) {
  if (sql.find('\0') != std::string::npos) {
    why = "the query holds a NUL character";
    return nullptr;
  }
  const char* begin = sql.c_str();
  const char* end = begin + sql.size();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, begin, static_cast<int>(sql.size()), &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return nullptr;
  }
  if (!stmt) {
    why = "the query holds no statement";
    return nullptr;
  }
  while (tail && tail < end) {
    sqlite3_stmt* nextRaw = nullptr;
    const char* nextTail = nullptr;
    rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &nextRaw, &nextTail);
    Statement next(nextRaw);
    if (rc != SQLITE_OK || next || !nextTail || nextTail <= tail) {
      why = "the query is more than one statement";
      return nullptr;
    }
    tail = nextTail;
  }
  if (!sqlite3_stmt_readonly(stmt.get()) || sqlite3_stmt_isexplain(stmt.get()) != 0 ||
      sqlite3_column_count(stmt.get()) == 0) {
    why = "the query is not a read-only select";
    return nullptr;
  }
  return stmt;
}

// Runs one read-only query with its values bound; nothing (logged) when the
// statement is refused, the values do not match its parameters, or it fails.
std::optional<QueryResult> runReadOnlyQuery(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& params) {
  std::string why;
  Statement stmt = prepareOneQuery(db, sql, why);
  if (!stmt) {
    LogUtil::error("tree query refused (" + why + "): " + sql, kLogTitle);
    return std::nullopt;
  }
  int wanted = sqlite3_bind_parameter_count(stmt.get());
  if (wanted != static_cast<int>(params.size())) {
    LogUtil::error(
        "tree query takes " + std::to_string(wanted) + " values, " + std::to_string(params.size()) + " given: " + sql,
        kLogTitle);
    return std::nullopt;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (sqlite3_bind_text(stmt.get(), static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      LogUtil::error(std::string("tree query: ") + sqlite3_errmsg(db), kLogTitle);
      return std::nullopt;
    }
  }
  QueryResult result;
  int count = sqlite3_column_count(stmt.get());
  for (int c = 0; c < count; ++c) {
    const char* name = sqlite3_column_name(stmt.get(), c);
    result.columns.push_back(name ? name : "");
  }
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::vector<std::optional<std::string>> row(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
      if (sqlite3_column_type(stmt.get(), c) == SQLITE_NULL) continue;
      const unsigned char* text = sqlite3_column_text(stmt.get(), c);
      int len = sqlite3_column_bytes(stmt.get(), c);
      row[static_cast<size_t>(c)] =
          text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(len)) : std::string();
    }
    result.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    LogUtil::error(std::string("tree query failed: ") + sqlite3_errmsg(db) + ": " + sql, kLogTitle);
    return std::nullopt;
  }
  return result;
}

// Checks that the tree's own query is, by itself, one read-only select.
bool isOneQuery(sqlite3* db, const std::string& sql) {
  std::string why;
  if (!prepareOneQuery(db, sql, why)) {
    LogUtil::error("tree query refused (" + why + "): " + sql, kLogTitle);
    return false;
  }
  return true;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::optional<std::string> valueAt(const std::vector<std::optional<std::string>>& row, int index) {
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return std::nullopt;
  return row[static_cast<size_t>(index)];
}

}  // namespace

std::shared_ptr<BaseModel> TreeDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<TreeModel>();
  m->treeId = column(row, "treeId");
  m->sql = column(row, "sql");
  m->paramterList = TreeModel::splitList(column(row, "paramter").value_or(""));
  m->idFile = column(row, "idFile");
  m->nameFile = column(row, "nameFile");
  m->parentIdFile = column(row, "parentIdFile");
  m->typeFile = column(row, "typeFile");
  m->isLeafFile = column(row, "isLeafFile");
  m->imageDic = TreeModel::splitImages(column(row, "image").value_or(""));
  m->fileList = TreeModel::splitList(column(row, "fileList").value_or(""));
  return m;
}

std::vector<std::shared_ptr<TreeNodeModel>> TreeDAO::listChildren(
    const TreeModel& tree, const std::vector<std::string>& args, const std::optional<std::string>& parentId,
    const std::optional<std::vector<std::string>>& defaultValue,
    const std::optional<std::vector<std::string>>& selectAble) {
  std::vector<std::shared_ptr<TreeNodeModel>> nodes;
  if (!dbm_) return nodes;
  const std::string treeName = tree.treeId.value_or("");

  const std::string query = tree.sql.value_or("");
  const std::string idCol = tree.idFile.value_or("");
  const std::string nameCol = tree.nameFile.value_or("");
  const std::string parentCol = tree.parentIdFile.value_or("");
  const std::string typeCol = tree.typeFile.value_or("");
  const std::string leafCol = tree.isLeafFile.value_or("");
  for (const std::string* name : {&idCol, &nameCol, &parentCol}) {
    if (!SqlDataManager::isIdentifier(*name)) {
      LogUtil::error("tree \"" + treeName + "\": column name refused: \"" + *name + "\"", kLogTitle);
      return nodes;
    }
  }
  for (const std::string* name : {&typeCol, &leafCol}) {
    if (!name->empty() && !SqlDataManager::isIdentifier(*name)) {
      LogUtil::error("tree \"" + treeName + "\": column name refused: \"" + *name + "\"", kLogTitle);
      return nodes;
    }
  }
  if (query.empty()) {
    LogUtil::error("tree \"" + treeName + "\" has no query", kLogTitle);
    return nodes;
  }
  ReadOnlyConnection conn(dbm_->path());
  if (!conn.get()) {
    LogUtil::error("tree \"" + treeName + "\": " + conn.error(), kLogTitle);
    return nodes;
  }
  if (!isOneQuery(conn.get(), query)) return nodes;

  std::string sql;
  std::vector<std::string> params;
  if (CommonUtil::isEmpty(parentId)) {
    // The top: every node whose parent id is the id of no node of the tree.
    sql = "select a.* from (" + query + ") a left join(" + query + ")b on a." + parentCol + "=b." + idCol +
          " where b." + idCol + " is null";
    params = args;
    params.insert(params.end(), args.begin(), args.end());
  } else {
    sql = "select a.* from (" + query + ") a where a." + parentCol + "=?";
    params = args;
    params.push_back(*parentId);
  }
  LogUtil::debug(sql, kLogTitle);

  auto result = runReadOnlyQuery(conn.get(), sql, params);
  if (!result) return nodes;

  const int idAt = result->indexOf(idCol);
  const int nameAt = result->indexOf(nameCol);
  const int parentAt = result->indexOf(parentCol);
  const int typeAt = typeCol.empty() ? -1 : result->indexOf(typeCol);
  const int leafAt = leafCol.empty() ? -1 : result->indexOf(leafCol);
  nodes.reserve(result->rows.size());
  for (const auto& row : result->rows) {
    auto node = std::make_shared<TreeNodeModel>();
    node->name = valueAt(row, nameAt);
    node->parentId = valueAt(row, parentAt);
    node->tid = valueAt(row, idAt);
    if (!leafCol.empty()) node->isLeaf = valueAt(row, leafAt);
    if (!typeCol.empty()) node->type = valueAt(row, typeAt);
    if (tree.imageDic && node->type) {
      auto it = tree.imageDic->find(*node->type);
      if (it != tree.imageDic->end()) node->image = it->second;
    }
    node->isSelected = defaultValue && node->tid && contains(*defaultValue, *node->tid);
    node->selectAble = !selectAble || (node->type && contains(*selectAble, *node->type));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace kiv
