// One table of the shared database, named by table and key column. Each
// subclass turns a result row into its record in loadModel().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"
#include "KivSDK/core/SqlDataManager.h"

namespace kiv {

class BaseDAO {
 public:
  // Takes Global::DB() as its manager.
  BaseDAO(std::string tableName, std::string privateKey);
  virtual ~BaseDAO() = default;

  const std::string& tableName() const { return tableName_; }
  const std::string& privateKey() const { return privateKey_; }
  const std::shared_ptr<SqlDataManager>& dbm() const { return dbm_; }
  // Replaces the manager only when the table object already has one.
  void setDB(std::shared_ptr<SqlDataManager> db);

  bool open();
  void close();
  bool beginTransaction();
  bool commit();
  bool rollback();
  // True when the connection's last statement ended with an error.
  bool error() const;

  bool add(const BaseModel& record);
  bool update(const BaseModel& record);
  bool deleteAt(const std::string& key);
  bool deleteAll();
  // The record of the first row with that key, or nothing.
  std::shared_ptr<BaseModel> getData(const std::string& key);
  // Every row's record; nothing after a query error.
  std::optional<std::vector<std::shared_ptr<BaseModel>>> getAllData();

  // A column of a result row; nothing when the row has no such column.
  static std::optional<std::string> column(const Row& row, const char* name) {
    auto it = row.find(name);
    if (it == row.end()) return std::nullopt;
    return it->second;
  }

  // Builds the record of a row; the base builds none.
  virtual std::shared_ptr<BaseModel> loadModel(const Row& row) const { return nullptr; }

  // The records of a query of this table (for the subclasses' own reads).
  std::optional<std::vector<std::shared_ptr<BaseModel>>> queryModels(const std::string& sql,
                                                                     const std::vector<std::string>& params);

  // Typed views of the records.
  template <class T>
  static std::vector<std::shared_ptr<T>> as(const std::optional<std::vector<std::shared_ptr<BaseModel>>>& records) {
    std::vector<std::shared_ptr<T>> out;
    if (records)
      for (const auto& r : *records)
        if (auto t = std::dynamic_pointer_cast<T>(r)) out.push_back(std::move(t));
    return out;
  }

 protected:
  std::string tableName_;
  std::string privateKey_;
  std::shared_ptr<SqlDataManager> dbm_;

 private:
  // The INSERT of the columns that the last record added named: a set adds
  // many records of one shape, whose statement is then built only once.
  std::vector<std::string> insertColumns_;
  std::string insertSql_;
};

}  // namespace kiv
