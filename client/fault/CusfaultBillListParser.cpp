#include "client/fault/CusfaultBillListParser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

int CusfaultBillListParser::leadingInteger(const std::optional<std::string>& text) {
  if (!text) return 0;
  const char* begin = text->c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (end == begin) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

std::shared_ptr<CusfaultBillListModel> CusfaultBillListParser::readTask(xmlNodePtr saTask) {
  auto record = std::make_shared<CusfaultBillListModel>();
  xmlNodePtr saBill = xml::lastChild(saTask, "saBill");
  for (const auto& f : CusfaultBillListModel::fields()) {
    xmlNodePtr from = CusfaultBillListModel::isTaskField(f.name) ? saTask : saBill;
    (*record).*(f.member) = from ? xml::childText(from, f.name) : std::nullopt;
  }
  return record;
}

void CusfaultBillListParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  cusBillListArray.reset();
  totalCount = 0;
  if (!returned(kStatusOK)) return;
  xmlNodePtr dataInfo = xml::lastChild(body, "data_info");
  if (!dataInfo) return;
  cusBillListArray.emplace();
  for (xmlNodePtr task : xml::children(dataInfo, "saTask")) cusBillListArray->push_back(readTask(task));
  xmlNodePtr pager = xml::lastChild(dataInfo, "pager");
  totalCount = pager ? leadingInteger(xml::childText(pager, "count")) : 0;
}

}  // namespace kiv
