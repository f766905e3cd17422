// The reply of the material queries of the customer-fault close-out: the
// "material" children of the last "data_info" on "200 OK"; a material
// without its id is dropped.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/fault/MaterialVO.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class MatListParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  // Absent for another status or without "data_info"; empty without "material".
  std::optional<std::vector<std::shared_ptr<MaterialVO>>> matListArray;
  // Fills the record from the element's children of its fields' names.
  static std::shared_ptr<MaterialVO> parserXmlLineInfo(xmlNodePtr element, std::shared_ptr<MaterialVO> record);
};

}  // namespace kiv
