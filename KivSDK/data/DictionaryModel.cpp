#include "KivSDK/data/DictionaryModel.h"

#include <cstdio>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {
std::optional<std::string> column(const Row& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end()) return std::nullopt;
  return it->second;
}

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

// One pass over the item's children: each field takes the first child of
// its name; internalCode is not sent and stays absent (stored empty).
std::shared_ptr<DictionaryModel> readItem(xmlNodePtr item) {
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
}  // namespace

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
  Value::Map data;
  setItem(data, version ? version->updateTime : std::nullopt, "lastUpdateTime");
  data["clientType"] = Value("IPHONE");
  auto reply = WsCaller::service()->sendSynchronousWithCode(kInterfaceCode, data);
  if (!reply) return false;
  return callBackHandler(*reply);
}

bool DictionaryBO::callBackHandler(const SoapResult& reply) {
  if (auto error = errorOf(reply)) {
    std::fprintf(stderr, "NSError:%s\n", error->description().c_str());
    return false;
  }
  if (auto fault = faultOf(reply)) {
    std::fprintf(stderr, "SoapFault:%s\n", fault->description().value_or("").c_str());
    return false;
  }
  const std::string* text = replyText(reply);
  if (!text) return false;
  auto parser = ResponseParser::parse<DictionaryParser>(*text);
  // The back office refused the request: nothing was fetched.
  if (parser->hasHeaderFault()) return false;
  if (parser->array.empty()) return true;
  // Nothing could be stored, so the set is not up to date.
  if (!dao_->open()) return false;
  bool ok = dao_->beginTransaction() && dao_->deleteAll();
  for (const auto& item : parser->array) {
    if (!ok) break;
    ok = dao_->add(*item);
  }
  // The commit itself refuses a transaction in which any statement failed.
  ok = ok && dao_->commit();
  if (!ok) dao_->rollback();
  dao_->close();
  return ok;
}

std::optional<std::vector<std::shared_ptr<DictionaryModel>>> DictionaryBO::findItems(const std::string& dictionaryCode) {
  using Items = std::optional<std::vector<std::shared_ptr<DictionaryModel>>>;
  return withOpen(*dao_, [&] { return dao_->findItems(dictionaryCode); }, Items());
}

bool DictionaryBO::add(const BaseModel& record) {
  return withOpen(*dao_, [&] { return dao_->add(record); }, false);
}

bool DictionaryBO::update(const BaseModel& record) {
  return withOpen(*dao_, [&] { return dao_->update(record); }, false);
}

bool DictionaryBO::deleteData(const std::string& itemId) {
  return withOpen(*dao_, [&] { return dao_->deleteAt(itemId); }, false);
}

std::shared_ptr<BaseModel> DictionaryBO::getData(const std::string& itemId) {
  return withOpen(*dao_, [&] { return dao_->getData(itemId); }, std::shared_ptr<BaseModel>());
}

}  // namespace kiv
