/*
 * One table ties each XML element name of an action to its ActionVO member. The name list, the
 * lookup by name and the filling from XML all walk that table, so they agree on names and order.
 * The last part turns a stored fault cause into a dictionary of its columns.
 */
#include "client/workorder/BillRecords.h"

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {
struct ActionField {
  const char* element;
  OptionalText ActionVO::*member;
};
// An entry needs both the element name and the member. A field left out here would not be listed,
// found by name or filled from a reply.
constexpr ActionField kActionFields[] = {
    {"actionType", &ActionVO::actionType},
    {"operateEndtime", &ActionVO::operateEndtime},
    {"nativenetName", &ActionVO::nativenetName},
    {"operatorGroup", &ActionVO::operatorGroup},
    {"operator", &ActionVO::operatorName},
    {"agentorGroup", &ActionVO::agentorGroup},
    {"agentor", &ActionVO::agentor},
    {"taskStatus", &ActionVO::taskStatus},
    {"operateWay", &ActionVO::operateWay},
    {"remark", &ActionVO::remark},
    {"dealInfo", &ActionVO::dealInfo},
};

xmlNodePtr firstChild(xmlNodePtr node, const char* name) {
  // A null node simply yields null. Text nodes, such as the white space between elements, are
  // skipped by the type check.
  for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xml::localName(c) == name) return c;
  return nullptr;
}
}  // namespace

const std::vector<std::string>& ActionVO::fieldNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& f : kActionFields) out.emplace_back(f.element);
    return out;
  }();
  return names;
}

OptionalText* ActionVO::field(const std::string& elementName) {
  for (const auto& f : kActionFields)
    if (elementName == f.element) return &(this->*f.member);
  return nullptr;
}

const OptionalText* ActionVO::field(const std::string& elementName) const {
  return const_cast<ActionVO*>(this)->field(elementName);
}

std::shared_ptr<ActionVO> ActionVO::fromElement(xmlNodePtr action) {
  auto vo = std::make_shared<ActionVO>();
  for (const auto& f : kActionFields)
    if (xmlNodePtr child = firstChild(action, f.element)) (*vo).*f.member = xml::textOf(child);
  return vo;
}

std::optional<Dictionary> FaultCauseModel::dictionary() const {
  // The result is engaged even for a record with no field set.
  return Dictionary{{"recordId", stringFormat(recordId)},
                    {"faultCause", stringFormat(faultCause)},
                    {"faultCauseName", stringFormat(faultCauseName)},
                    {"specialtyId", stringFormat(specialtyId)},
                    {"parentId", stringFormat(parentId)},
                    {"nodeType", stringFormat(nodeType)}};
}

}  // namespace kiv
