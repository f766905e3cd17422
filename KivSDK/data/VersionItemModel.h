// The catalogue of reference-data sets (KIV_CL_VERSION_ITEM) and the stamps
// of their synchronisation (KIV_CL_VERSION).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/data/VersionModel.h"

namespace kiv {

class VersionItemModel : public BaseModel {
 public:
  std::optional<std::string> itemId, itemCode, itemName, isSystem, isPrivate, className;
  // "0" in a catalogue reply when the set is withdrawn; not stored.
  std::optional<std::string> isValid;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"itemId", stringFormat(itemId)},       {"itemCode", stringFormat(itemCode)},
                      {"itemName", stringFormat(itemName)},   {"isSystem", stringFormat(isSystem)},
                      {"isPrivate", stringFormat(isPrivate)}, {"className", stringFormat(className)}};
  }
  std::optional<std::string> mid() const override { return itemId; }
};

class VersionDAO : public BaseDAO {
 public:
  VersionDAO() : BaseDAO("KIV_CL_VERSION", "recordId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  std::shared_ptr<VersionModel> loadUnionModel(const Row& row) const;
  // Every system set joined with its stamps of the user (or shared, "01").
  std::optional<std::vector<std::shared_ptr<VersionModel>>> findSystemItems(const std::string& userId);
  std::optional<std::vector<std::shared_ptr<VersionModel>>> getAllItems(const std::string& userId);
  std::shared_ptr<VersionModel> getData(const std::string& userId, const std::string& itemId);
  bool deleteByItemId(const std::string& itemId);

 private:
  std::optional<std::vector<std::shared_ptr<VersionModel>>> joined(const std::string& where,
                                                                   const std::vector<std::string>& params);
};

class VersionBO : public TableBO<VersionDAO> {
 public:
  std::optional<std::vector<std::shared_ptr<VersionModel>>> findSystemItems(const std::string& userId);
  std::optional<std::vector<std::shared_ptr<VersionModel>>> getAllItems(const std::string& userId);
  std::shared_ptr<VersionModel> getVersionWithUserId(const std::string& userId, const std::string& itemId);
  // Inside the caller's open connection.
  bool deleteByItemId(const std::string& itemId);

};

class VersionItemDAO : public BaseDAO {
 public:
  VersionItemDAO() : BaseDAO("KIV_CL_VERSION_ITEM", "itemId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The row of the set with that id; nothing when there is none. The table
  // keeps no user column, so the user id selects nothing further.
  std::shared_ptr<VersionItemModel> getData(const std::string& userId, const std::string& itemId);
};

class VersionItemParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::optional<std::vector<std::shared_ptr<VersionItemModel>>> versionItemArray;
};

class VersionItemBO : public TableBO<VersionItemDAO> {
 public:
  // Fetches the catalogue (blocking) and stores it.
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  bool invokeServerHandler(const std::string& reply);
  std::optional<std::vector<std::shared_ptr<VersionItemModel>>> getAllItems();
  // The set's row read by a user id and a set id (open, read, close);
  // nothing when there is none or the database cannot be opened.
  std::shared_ptr<VersionItemModel> getVersion(const std::string& userId, const std::string& itemId);

};

}  // namespace kiv
