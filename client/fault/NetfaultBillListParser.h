// The reply of the network-fault task list: the rows ("taskInfo") and the
// total number of tasks the query matches ("pager/count") under the last
// "data_info", read only on the status "200 OK".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/fault/NetfaultBillListModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class NetfaultBillListParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  // Fills the record field by field from the first child of each field's
  // name (absent without one) and returns it.
  static std::shared_ptr<NetfaultBillListModel> parserXmlLineInfo(xmlNodePtr element,
                                                                 std::shared_ptr<NetfaultBillListModel> record);
  // A count text read from its leading digits (blanks skipped, a sign
  // allowed, clamped to int); 0 when it does not start with a number.
  static int leadingInt(const std::string& text);

  // The rows in reply order; absent without "data_info".
  std::optional<std::vector<std::shared_ptr<NetfaultBillListModel>>> netBillListArray;
  int totalCount = 0;
};

}  // namespace kiv
