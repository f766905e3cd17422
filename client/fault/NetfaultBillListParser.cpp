/*
 * Turns a task list reply into records and a total count. The base reads the body first, and
 * another status than OK leaves the rows absent and the count 0.
 */
#include "client/fault/NetfaultBillListParser.h"

#include <cctype>
#include <climits>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

std::shared_ptr<NetfaultBillListModel> NetfaultBillListParser::parserXmlLineInfo(
    xmlNodePtr element, std::shared_ptr<NetfaultBillListModel> record) {
  for (const auto& f : NetfaultBillListModel::fields()) (*record).*f.member = billxml::firstChildText(element, f.name);
  return record;
}

// For example " -12abc" gives -12, and "abc" gives 0 because no digit is reached.
int NetfaultBillListParser::leadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 in each round keeps a long digit string from overflowing, yet still
    // lets -2147483648 through exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void NetfaultBillListParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr info = xml::lastChild(body, "data_info");
  if (!info) return;
  netBillListArray.emplace();
  for (xmlNodePtr task : xml::children(info, "taskInfo"))
    netBillListArray->push_back(parserXmlLineInfo(task, std::make_shared<NetfaultBillListModel>()));
  // With several counts the last one wins; without one the total stays 0.
  auto counts = billxml::select(info, "pager/count");
  if (!counts.empty()) totalCount = leadingInt(xml::textOf(counts.back()));
}

}  // namespace kiv
