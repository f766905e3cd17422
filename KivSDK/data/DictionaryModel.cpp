#include "KivSDK/data/DictionaryModel.h"

#include <cstdio>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {
// The reply children of an item and the fields they fill.
struct ItemField {
  const char* child;
  std::optional<std::string> DictionaryModel::*field;
};
constexpr ItemField kItemFields[] = {
    {"itemId", &DictionaryModel::itemId},         {"dictionaryCode", &DictionaryModel::dictionaryCode},
    {"itemCode", &DictionaryModel::itemCode},     {"itemValue", &DictionaryModel::itemValue},
    {"parentItemId", &DictionaryModel::parentId}, {"sortorder", &DictionaryModel::sortorder},
    {"isLeaf", &DictionaryModel::isLeaf},
};

}  // namespace

// One pass over the item's children: each field takes the first child of
// its name; internalCode is not sent and stays absent (stored empty).
std::shared_ptr<DictionaryModel> DictionaryParser::readItem(xmlNodePtr item) {
  auto m = std::make_shared<DictionaryModel>();
  for (xmlNodePtr child = item->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    for (const auto& f : kItemFields) {
      if (xmlStrEqual(child->name, BAD_CAST f.child)) {
        auto& value = (*m).*f.field;
        if (!value) value = xml::textOf(child);
        break;
      }
    }
  }
  return m;
}

std::shared_ptr<BaseModel> DictionaryDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<DictionaryModel>();
  m->itemId = column(row, "itemId");
  m->dictionaryCode = column(row, "dictionaryCode");
  m->itemCode = column(row, "itemCode");
  m->itemValue = column(row, "itemValue");
  m->parentId = column(row, "parentId");
  m->sortorder = column(row, "sortorder");
  m->isLeaf = column(row, "isLeaf");
  m->internalCode = column(row, "internalCode");
  return m;
}

std::optional<std::vector<std::shared_ptr<DictionaryModel>>> DictionaryDAO::findItems(
    const std::string& dictionaryCode) {
  if (!dbm_) return std::nullopt;
  auto records = queryModels("SELECT * FROM KIV_CL_DIC_ITEM WHERE dictionaryCode=? ORDER BY sortorder", {dictionaryCode});
  if (!records) {
    LogUtil::debug(dbm_->lastErrorMessage(), "db query error");
    return std::nullopt;
  }
  return as<DictionaryModel>(records);
}

void DictionaryParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  for (xmlNodePtr item : xml::children(body, "item")) array.push_back(readItem(item));
}

bool DictionaryBO::upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>&) {
  auto reply = fetchReferenceSet(kInterfaceCode, version);
  if (!reply) return false;
  return callBackHandler(*reply);
}

bool DictionaryBO::callBackHandler(const SoapResult& reply) {
  const std::string* text = referenceSetReply(reply);
  if (!text) return false;
  // A header Fault, or a text that holds no reply document (nothing, an
  // unreadable text, a portal's page): nothing was fetched. Nothing stored
  // means the set is not up to date.
  return storeSetReply<DictionaryParser>(*dao_, *text);
}

std::optional<std::vector<std::shared_ptr<DictionaryModel>>> DictionaryBO::findItems(const std::string& dictionaryCode) {
  using Items = std::optional<std::vector<std::shared_ptr<DictionaryModel>>>;
  return withOpen(*dao_, [&] { return dao_->findItems(dictionaryCode); }, Items());
}

}  // namespace kiv
