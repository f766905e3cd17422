#include "KivSDK/data/OutSystemModel.h"

#include <cstdio>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/data/VersionModel.h"

namespace kiv {

std::shared_ptr<BaseModel> OutSystemDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<OutSystemModel>();
  m->systemCode = column(row, "systemCode");
  m->systemName = column(row, "systemName");
  m->uri = column(row, "uri");
  m->parameter = column(row, "parameter");
  m->downloadUrl = column(row, "downloadUrl");
  return m;
}

std::shared_ptr<OutSystemModel> OutSystemParser::readItem(xmlNodePtr item) {
  auto m = std::make_shared<OutSystemModel>();
  m->systemCode = xml::childText(item, "systemCode");
  m->systemName = xml::childText(item, "systemName");
  m->uri = xml::childText(item, "uri");
  m->parameter = xml::childText(item, "parameter");
  m->downloadUrl = xml::childText(item, "downloadUrl");
  return m;
}

void OutSystemParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  for (xmlNodePtr item : xml::children(body, "item")) array.push_back(readItem(item));
}

bool OutSystemBO::upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>&) {
  auto reply = fetchReferenceSet(kInterfaceCode, version);
  if (!reply) return false;
  return callBackHandler(*reply);
}

bool OutSystemBO::callBackHandler(const SoapResult& reply) {
  const std::string* text = referenceSetReply(reply);
  if (!text) return false;
  // A header Fault, or a text that holds no reply document (nothing, an
  // unreadable text, a portal's page): nothing was fetched. Nothing stored
  // means the set is not up to date.
  return storeSetReply<OutSystemParser>(*dao_, *text);
}

}  // namespace kiv
