// One material of the stock, as the material queries of the customer-fault
// close-out answer it; usedMatNum and useWay are set by the client.
#pragma once

#include <vector>

#include "client/fault/CusfaultFields.h"

namespace kiv {

#define KIV_MATERIAL_FIELDS(X)                                                                              \
  X(materialId) X(name) X(classId) X(type) X(specs) X(unitPrice) X(unit) X(ivrCode) X(matAmount) X(stockId) \
  X(sock_batch) X(stockType) X(zstorgerId) X(zcompanyId) X(orgId) X(remark) X(termSerial) X(usedMatNum)   \
  X(materialWay) X(useWay) X(isSerial)

class MaterialVO : public BaseModel {
 public:
#define KIV_DECLARE_TEXT_FIELD(name) OptionalText name;
  KIV_MATERIAL_FIELDS(KIV_DECLARE_TEXT_FIELD)
#undef KIV_DECLARE_TEXT_FIELD
  static const std::vector<CusfaultField<MaterialVO>>& fields();
};

}  // namespace kiv
