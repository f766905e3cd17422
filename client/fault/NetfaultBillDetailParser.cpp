/*
 * Reads a task detail reply into one record, its steps and the list of its filled fields.
 * parserBodyNode runs the base's reading first, since the status check depends on it, and then
 * fills the record before counting what it holds.
 */
#include "client/fault/NetfaultBillDetailParser.h"

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

std::shared_ptr<NetfaultBillDetailModel> NetfaultBillDetailParser::parserXmlLineInfo(
    xmlNodePtr element, std::shared_ptr<NetfaultBillDetailModel> record) {
  for (const auto& f : NetfaultBillDetailModel::fields())
    (*record).*f.member = billxml::firstChildText(element, f.name);
  return record;
}

void NetfaultBillDetailParser::parserActionList(xmlNodePtr dataInfo) {
  auto actions = xml::children(dataInfo, "action");
  // Leaving early keeps the list absent rather than present and empty.
  if (actions.empty()) return;
  actionListArray.emplace();
  for (xmlNodePtr action : actions) actionListArray->push_back(ActionVO::fromElement(action));
}

int NetfaultBillDetailParser::checkNotNilProperty(const NetfaultBillDetailModel& record) {
  // Starts a fresh list, so a repeated call does not add names twice.
  notNullProperties.emplace();
  for (const auto& f : NetfaultBillDetailModel::fields()) {
    const OptionalText& value = record.*f.member;
    if (value && !value->empty()) notNullProperties->emplace_back(f.name);
  }
  return static_cast<int>(notNullProperties->size());
}

void NetfaultBillDetailParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr info = xml::lastChild(body, "data_info");
  if (info) {
    if (xmlNodePtr task = billxml::firstChild(info, "taskInfo")) parserXmlLineInfo(task, billDetailModel);
    parserActionList(info);
  }
  // Runs even without "data_info"; the list is then present but empty.
  checkNotNilProperty(*billDetailModel);
}

}  // namespace kiv
