// The reply of the customer-fault detail query ("interfaceBO.saBillDetailInfo_iphone"):
// the bill with its task, customer, line and processing steps, all inside the
// last "saBill" of the last "data_info".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/CusfaultBillDetailModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class CusfaultBillDetailParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;

  // Present whatever the reply says; filled only from a successful reply.
  std::shared_ptr<CusfaultBillDetailModel> billDetailModel = std::make_shared<CusfaultBillDetailModel>();
  // The steps in reply order; absent when the reply holds none.
  std::optional<std::vector<std::shared_ptr<ActionVO>>> actionListArray;
  // The names of the line fields holding a non-empty text, in field order;
  // absent when the reply has no "saBill".
  std::optional<std::vector<std::string>> notNullProperties;

  // Fills the record field by field from the element's children of the
  // same names, and returns it.
  template <class R>
  static std::shared_ptr<R> parserXmlLineInfo(xmlNodePtr element, std::shared_ptr<R> record) {
    CusfaultFieldsOf<R>::fillFrom(*record, element);
    return record;
  }
  // Lists the record's non-empty fields in notNullProperties; their number.
  int checkNotNilProperty(const LineInfVO& record);
  // The steps of the element's "action" children.
  void parserActionList(xmlNodePtr saBill);

  // The name of a user type code, or the text itself.
  static std::string userTypeName(const std::string& code);
};

}  // namespace kiv
