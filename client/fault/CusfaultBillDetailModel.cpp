#include "client/fault/CusfaultBillDetailModel.h"

namespace kiv {

#define KIV_FIELDS_OF(Class, LIST)                                   \
  const std::vector<CusfaultField<Class>>& Class::fields() {         \
    static const std::vector<CusfaultField<Class>> table = {LIST};   \
    return table;                                                    \
  }

#define KIV_ENTRY_BILL(name) {#name, &CusBillVO::name},
#define KIV_ENTRY_TASK(name) {#name, &CusTaskVO::name},
#define KIV_ENTRY_USER(name) {#name, &UserInfVO::name},
#define KIV_ENTRY_LINE(name) {#name, &LineInfVO::name},

KIV_FIELDS_OF(CusBillVO, KIV_CUS_BILL_FIELDS(KIV_ENTRY_BILL))
KIV_FIELDS_OF(CusTaskVO, KIV_CUS_TASK_FIELDS(KIV_ENTRY_TASK))
KIV_FIELDS_OF(UserInfVO, KIV_USER_INF_FIELDS(KIV_ENTRY_USER))
KIV_FIELDS_OF(LineInfVO, KIV_LINE_INF_FIELDS(KIV_ENTRY_LINE))

}  // namespace kiv
