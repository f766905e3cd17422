/*
 * Reads the bill list and the total count out of the body of a reply. Both are left untouched
 * unless the status is OK and a data_info element is present.
 */
#include "client/opening/OpenListParser.h"

#include <cctype>
#include <climits>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

int OpenListParser::leadingCount(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is at most INT_MAX before each step, so the multiplication cannot overflow a long
    // long.
    if (value > INT_MAX) {
      value = INT_MAX;
      // The rest of the digits cannot bring it back down.
      break;
    }
  }
  // "12 rows" gives 12; "-3" and a text without leading digits give 0.
  if (negative) return 0;
  return static_cast<int>(value);
}

void OpenListParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr info = xml::lastChild(body, "data_info");
  if (!info) return;
  // With data_info but no opBill the list is present and empty, which differs from no list.
  openListArray.emplace();
  for (xmlNodePtr bill : xml::children(info, "opBill")) openListArray->push_back(OpenListModel::fromElement(bill));
  auto counts = billxml::select(info, "pager/count");
  if (!counts.empty()) totalCount = leadingCount(xml::textOf(counts.back()));
}

}  // namespace kiv
