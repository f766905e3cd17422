// The reply of the customer-fault list query ("interfaceBO.saTaskInfoList_iphone"):
// one page of bills and the number of bills on all pages.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/fault/CusfaultBillListModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class CusfaultBillListParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;

  // The page's bills in reply order; absent unless the status is "200 OK"
  // and the reply has a "data_info"; empty when it holds no "saTask".
  std::optional<std::vector<std::shared_ptr<CusfaultBillListModel>>> cusBillListArray;
  // "data_info/pager/count": the leading decimal integer of its text (blanks
  // and a sign allowed), 0 when missing or not a number.
  int totalCount = 0;

  // The record of one "saTask".
  static std::shared_ptr<CusfaultBillListModel> readTask(xmlNodePtr saTask);
  // The leading decimal integer of a text as above, clamped to int.
  static int leadingInteger(const std::optional<std::string>& text);
};

}  // namespace kiv
