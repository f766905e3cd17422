/*
 * Reads and writes one table through the connection manager taken from Global::DB() at
 * construction. Inserts build their statement here and keep it for the next record, updates and
 * deletes are handed to the manager, and reads send each row through the virtual loadModel(). None
 * of the reads or writes opens the connection itself, so callers bracket them with open() and
 * close(), as BaseBO::withOpen does.
 */
#include "KivSDK/core/BaseDAO.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

BaseDAO::BaseDAO(std::string tableName, std::string privateKey)
    : tableName_(std::move(tableName)), privateKey_(std::move(privateKey)), dbm_(Global::DB()) {}

void BaseDAO::setDB(std::shared_ptr<SqlDataManager> db) {
  if (dbm_) dbm_ = std::move(db);
}

bool BaseDAO::open() { return dbm_ && dbm_->open(); }
void BaseDAO::close() {
  if (dbm_) dbm_->close();
}
bool BaseDAO::beginTransaction() { return dbm_ && dbm_->beginTransaction(); }
bool BaseDAO::commit() { return dbm_ && dbm_->commit(); }
bool BaseDAO::rollback() { return dbm_ && dbm_->rollback(); }
// Having no manager counts as an error, so a check after a refused call does not look like
// success.
bool BaseDAO::error() const { return !dbm_ || dbm_->hadError(); }

bool BaseDAO::add(const BaseModel& record) {
  auto values = record.dictionary();
  if (!dbm_ || !values) return false;
  // Values are bound by position, so the kept statement serves only a record with the same columns
  // in the same order: after (id, name), a record giving (name, id) gets a new one.
  bool same = !insertSql_.empty() && values->size() == insertColumns_.size();
  for (size_t i = 0; same && i < values->size(); ++i) same = (*values)[i].first == insertColumns_[i];
  if (!same) {
    insertSql_.clear();
    insertColumns_.clear();
    // Table and column names cannot be bound as parameters and go into the text itself, hence the
    // check. On refusal the kept statement stays empty and the next add starts afresh.
    bool valid = !values->empty() && SqlDataManager::isIdentifier(tableName_);
    for (const auto& [column, value] : *values) valid = valid && SqlDataManager::isIdentifier(column);
    // What the generic write refuses, it refuses (and says why) itself.
    if (!valid) return dbm_->addWithTable(tableName_, *values);
    std::string columns, marks;
    for (const auto& [column, value] : *values) {
      columns += (columns.empty() ? "" : ",") + column;
      marks += marks.empty() ? "?" : ",?";
      insertColumns_.push_back(column);
    }
    // As the generic write words it, so that both share one prepared statement.
    insertSql_ = "INSERT INTO " + tableName_ + " (" + columns + ") VALUES (" + marks + ")";
  }
  std::vector<std::string> params;
  params.reserve(values->size());
  for (auto& [column, value] : *values) params.push_back(std::move(value));
  return dbm_->execute(insertSql_, params);
}

bool BaseDAO::update(const BaseModel& record) {
  auto values = record.dictionary();
  if (!dbm_ || !values) return false;
  return dbm_->updateWithTable(tableName_, *values, privateKey_, record.mid().value_or(""));
}

bool BaseDAO::deleteAt(const std::string& key) { return dbm_ && dbm_->delete_(tableName_, privateKey_, key); }

bool BaseDAO::deleteAll() { return dbm_ && dbm_->deleteAll(tableName_); }

std::optional<std::vector<std::shared_ptr<BaseModel>>> BaseDAO::queryModels(const std::string& sql,
                                                                            const std::vector<std::string>& params) {
  if (!dbm_) return std::nullopt;
  auto rows = dbm_->query(sql, params);
  if (!rows) return std::nullopt;
  std::vector<std::shared_ptr<BaseModel>> out;
  out.reserve(rows->size());
  // Rows that loadModel() declines are left out: three rows under the base loadModel() give an
  // empty list, which differs from the nothing of a failed query.
  for (const auto& row : *rows)
    if (auto m = loadModel(row)) out.push_back(std::move(m));
  return out;
}

std::shared_ptr<BaseModel> BaseDAO::getData(const std::string& key) {
  if (!dbm_ || !SqlDataManager::isIdentifier(tableName_) || !SqlDataManager::isIdentifier(privateKey_)) return nullptr;
  auto rows = dbm_->query("SELECT * FROM " + tableName_ + " WHERE " + privateKey_ + "=?", {key});
  if (!rows || rows->empty()) return nullptr;
  return loadModel(rows->front());
}

std::optional<std::vector<std::shared_ptr<BaseModel>>> BaseDAO::getAllData() {
  if (!dbm_ || !SqlDataManager::isIdentifier(tableName_)) return std::nullopt;
  auto records = queryModels("SELECT * FROM " + tableName_, {});
  if (!records) LogUtil::debug(dbm_->lastErrorMessage(), "db query error");
  return records;
}

}  // namespace kiv
