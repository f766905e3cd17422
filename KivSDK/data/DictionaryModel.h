// The dictionary items: codes and labels grouped by a dictionary code, one
// row of KIV_CL_DIC_ITEM each; the table object, the reply parser and the
// business object that fetches the whole set ("iphone_dictionary") and
// replaces the table with it.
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

class DictionaryModel : public BaseModel {
 public:
  std::optional<std::string> itemId, dictionaryCode, itemCode, itemValue, parentId, sortorder, isLeaf, internalCode;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"itemId", stringFormat(itemId)},       {"dictionaryCode", stringFormat(dictionaryCode)},
                      {"itemCode", stringFormat(itemCode)},   {"itemValue", stringFormat(itemValue)},
                      {"parentId", stringFormat(parentId)},   {"sortorder", stringFormat(sortorder)},
                      {"isLeaf", stringFormat(isLeaf)},       {"internalCode", stringFormat(internalCode)}};
  }
  std::optional<std::string> mid() const override { return itemId; }
};

class DictionaryDAO : public BaseDAO {
 public:
  DictionaryDAO() : BaseDAO("KIV_CL_DIC_ITEM", "itemId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The items of one dictionary ordered by "sortorder"; nothing after a
  // query error.
  std::optional<std::vector<std::shared_ptr<DictionaryModel>>> findItems(const std::string& dictionaryCode);
};

// Each "item" of the reply is one record; a field takes the text of the
// first child of its name ("parentItemId" fills parentId).
class DictionaryParser : public ResponseParser {
 public:
  static constexpr const char* kItemName = "item";
  // The record of one "item".
  static std::shared_ptr<DictionaryModel> readItem(xmlNodePtr item);
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<DictionaryModel>> array;
};

class DictionaryBO : public TableBO<DictionaryDAO> {
 public:
  static constexpr const char* kInterfaceCode = "iphone_dictionary";

  // Fetches the whole set (blocking) and stores it; the user is not used.
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  // Stores a reply of the set: the table is replaced by its items in one
  // transaction, read as a stream (see storeSetReply). A reply without items changes nothing and succeeds; an
  // error, a fault, a header Fault, a database that does not open or a
  // failed statement leave the table as it was and fail.
  bool callBackHandler(const SoapResult& reply);
  // The items of one dictionary (see DictionaryDAO); nothing when the
  // database does not open.
  std::optional<std::vector<std::shared_ptr<DictionaryModel>>> findItems(const std::string& dictionaryCode);
};

}  // namespace kiv
