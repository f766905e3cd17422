#include "KivSDK/data/InterfaceModel.h"

#include <cstdio>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/data/VersionModel.h"

namespace kiv {

std::shared_ptr<BaseModel> InterfaceDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<InterfaceModel>();
  m->interfaceCode = column(row, "interfaceCode");
  m->parameterTmp = column(row, "parameterTmp");
  m->protocol = column(row, "protocol");
  m->timeOut = column(row, "timeOut");
  return m;
}

void InterfaceParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  for (xmlNodePtr item : xml::children(body, "item")) {
    auto m = std::make_shared<InterfaceModel>();
    m->interfaceCode = xml::childText(item, "interfaceCode");
    m->isValid = xml::childText(item, "isValid");
    m->protocol = xml::childText(item, "protocol");
    m->timeOut = xml::childText(item, "timeOut");
    m->parameterTmp = xml::childText(item, "parameterTmp");
    interfaceArray.push_back(std::move(m));
  }
}

bool InterfaceBO::upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>&) {
  auto reply = fetchReferenceSet("iphone_interfaceItem", version);
  if (!reply) return false;
  return callBackHandler(*reply);
}

bool InterfaceBO::callBackHandler(const SoapResult& reply) {
  const std::string* text = referenceSetReply(reply);
  if (!text) return false;
  auto parser = ResponseParser::parse<InterfaceParser>(*text);
  // A header Fault, or a text that holds no reply document (nothing, an
  // unreadable text, a portal's page): nothing was fetched.
  if (!parser->isAnsweredReply()) return false;
  if (parser->interfaceArray.empty()) return true;
  // A database that cannot be opened stored nothing: the set is not up to date.
  if (!dao_->open()) return false;
  bool ok = dao_->beginTransaction();
  for (const auto& item : parser->interfaceArray) {
    if (!ok) break;
    ok = dao_->deleteAt(item->interfaceCode.value_or("")) && dao_->add(*item);
  }
  ok = ok && dao_->commit();
  if (!ok) dao_->rollback();
  dao_->close();
  return ok;
}

}  // namespace kiv
