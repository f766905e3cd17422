// The request templates: one row of KIV_CL_INTERFACE per interface code, the
// table object, the business object and the parser of the template set.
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

class InterfaceModel : public BaseModel {
 public:
  std::optional<std::string> interfaceCode, parameterTmp, protocol, timeOut;
  // Read from a reply; neither stored nor consulted.
  std::optional<std::string> isValid;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"interfaceCode", stringFormat(interfaceCode)},
                      {"protocol", stringFormat(protocol)},
                      {"parameterTmp", stringFormat(parameterTmp)},
                      {"timeOut", stringFormat(timeOut)}};
  }
  std::optional<std::string> mid() const override { return interfaceCode; }
};

class InterfaceDAO : public BaseDAO {
 public:
  InterfaceDAO() : BaseDAO("KIV_CL_INTERFACE", "interfaceCode") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
};

class InterfaceParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<InterfaceModel>> interfaceArray;
};

class InterfaceBO : public TableBO<InterfaceDAO> {
 public:
  // Brings the template set up to date (blocking).
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  // Stores a reply of the set: all its items in one transaction.
  bool callBackHandler(const SoapResult& reply);
};

}  // namespace kiv
