// The values of one close-out request of a customer-fault bill; each filled
// field is sent under the key of its name, an unset one is left out.
#pragma once

#include <vector>

#include "KivSDK/Utility/Value.h"
#include "client/fault/CusfaultFields.h"

namespace kiv {

#define KIV_CUS_REVERT_FIELDS(X)                                                                                  \
  X(operateWay) X(operateSrc) X(loginName) X(faultCause) X(faultParagraph) X(repairMode) X(useMeter)            \
  X(isModifyResource) X(modifyContent) X(materialStr) X(remark) X(taskId) X(isHdTv) X(isTvHdmi) X(isTvBreak)   \
  X(tvVendor) X(tvModel) X(isDispAccurate) X(isArrive) X(dispInaccurateReason)

class CusRevertVO : public BaseModel {
 public:
#define KIV_DECLARE_TEXT_FIELD(name) OptionalText name;
  KIV_CUS_REVERT_FIELDS(KIV_DECLARE_TEXT_FIELD)
#undef KIV_DECLARE_TEXT_FIELD
  static const std::vector<CusfaultField<CusRevertVO>>& fields();
  // The request values: every set field under its name.
  Value::Map requestValues() const;
};

}  // namespace kiv
