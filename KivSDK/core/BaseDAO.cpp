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
bool BaseDAO::error() const { return !dbm_ || dbm_->hadError(); }

bool BaseDAO::add(const BaseModel& record) {
  auto values = record.dictionary();
  if (!dbm_ || !values) return false;
  return dbm_->addWithTable(tableName_, *values);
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
