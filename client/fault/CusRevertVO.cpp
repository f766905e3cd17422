#include "client/fault/CusRevertVO.h"

namespace kiv {

const std::vector<CusfaultField<CusRevertVO>>& CusRevertVO::fields() {
  static const std::vector<CusfaultField<CusRevertVO>> table = {
#define KIV_ENTRY(name) {#name, &CusRevertVO::name},
      KIV_CUS_REVERT_FIELDS(KIV_ENTRY)
#undef KIV_ENTRY
  };
  return table;
}

Value::Map CusRevertVO::requestValues() const {
  Value::Map out;
  for (const auto& f : fields())
    if (const OptionalText& v = this->*(f.member)) out.emplace(f.name, Value(*v));
  return out;
}

}  // namespace kiv
