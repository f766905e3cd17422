/*
 * Builds, on first use, the table pairing each material field's name with its member pointer.
 */
#include "client/fault/MaterialVO.h"

namespace kiv {

const std::vector<CusfaultField<MaterialVO>>& MaterialVO::fields() {
  static const std::vector<CusfaultField<MaterialVO>> table = {
#define KIV_ENTRY(name) {#name, &MaterialVO::name},
      KIV_MATERIAL_FIELDS(KIV_ENTRY)
#undef KIV_ENTRY
  };
  return table;
}

}  // namespace kiv
