// The reply of the network-fault task detail: the task ("taskInfo") and its
// processing steps ("action") under the last "data_info", read only on the
// status "200 OK". The record exists from the parser's creation, so a failed
// query still yields an (empty) task.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/NetfaultBillDetailModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class NetfaultBillDetailParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  // Fills the record field by field from the first child of each field's
  // name (absent without one) and returns it.
  static std::shared_ptr<NetfaultBillDetailModel> parserXmlLineInfo(xmlNodePtr element,
                                                                   std::shared_ptr<NetfaultBillDetailModel> record);
  // The steps of a "data_info" element.
  void parserActionList(xmlNodePtr dataInfo);
  // The names of the record's fields holding a non-empty text, in declared
  // order; answers their number.
  int checkNotNilProperty(const NetfaultBillDetailModel& record);

  std::shared_ptr<NetfaultBillDetailModel> billDetailModel = std::make_shared<NetfaultBillDetailModel>();
  // Absent when the reply holds no "action".
  std::optional<std::vector<std::shared_ptr<ActionVO>>> actionListArray;
  // Absent unless the status was "200 OK".
  std::optional<std::vector<std::string>> notNullProperties;
};

}  // namespace kiv
