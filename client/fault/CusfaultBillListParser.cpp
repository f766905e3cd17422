/*
 * Turns a list reply's body into bill records and a total. Each "saTask" becomes one record filled
 * in two passes, from the task itself and from its last bill, and the pager's count is read
 * leniently as a number. Results of an earlier parse are cleared before the status is checked, so
 * a refused reply leaves no bills and a total of 0.
 */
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
  // On overflow strtoll returns the nearest long long limit, so these two tests also catch numbers
  // too long for it: "99999999999" gives INT_MAX, while "12abc" gives 12.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

std::shared_ptr<CusfaultBillListModel> CusfaultBillListParser::readTask(xmlNodePtr saTask) {
  using Fields = CusfaultFieldsOf<CusfaultBillListModel>;
  // The task's own fields and those of its bill, each found by name in one
  // pass over the element's children.
  static const auto indexes = [] {
    std::vector<CusfaultField<CusfaultBillListModel>> task, bill;
    for (const auto& f : CusfaultBillListModel::fields())
      (CusfaultBillListModel::isTaskField(f.name) ? task : bill).push_back(f);
    return std::make_pair(Fields::Index(task), Fields::Index(bill));
  }();
  auto record = std::make_shared<CusfaultBillListModel>();
  indexes.first.fill(*record, saTask);
  indexes.second.fill(*record, xml::lastChild(saTask, "saBill"));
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
