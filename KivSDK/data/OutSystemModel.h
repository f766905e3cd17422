// The outside systems: other applications a technician may open, each with a
// code, a name, an address, call parameters and a download link, one row of
// KIV_CL_OUTSYSTEM each; the table object, the reply parser and the business
// object that fetches the whole set ("iphone_outSystem") and replaces the
// table with it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/ResponseParser.h"

namespace kiv {

class OutSystemModel : public BaseModel {
 public:
  std::optional<std::string> systemCode, systemName, uri, parameter, downloadUrl;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"systemCode", stringFormat(systemCode)},
                      {"systemName", stringFormat(systemName)},
                      {"uri", stringFormat(uri)},
                      {"parameter", stringFormat(parameter)},
                      {"downloadUrl", stringFormat(downloadUrl)}};
  }
  std::optional<std::string> mid() const override { return systemCode; }
};

class OutSystemDAO : public BaseDAO {
 public:
  OutSystemDAO() : BaseDAO("KIV_CL_OUTSYSTEM", "systemCode") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
};

// Each "item" of the reply is one record; a field takes the text of the
// last child of its name.
class OutSystemParser : public ResponseParser {
 public:
  static constexpr const char* kItemName = "item";
  // The record of one "item".
  static std::shared_ptr<OutSystemModel> readItem(xmlNodePtr item);
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<OutSystemModel>> array;
};

class OutSystemBO : public TableBO<OutSystemDAO> {
 public:
  static constexpr const char* kInterfaceCode = "iphone_outSystem";

  // Fetches the whole set (blocking) and stores it; the user is not used.
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  // Stores a reply of the set: the table is replaced by its items in one
  // transaction. A reply without items changes nothing and succeeds; an
  // error, a fault, a header Fault, a database that does not open or a
  // failed statement leave the table as it was and fail.
  bool callBackHandler(const SoapResult& reply);
};

}  // namespace kiv
