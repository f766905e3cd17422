/*
 * Expands the field macro into a table that pairs each element name with a member pointer, and
 * tells which of those element names belong to the task.
 */
#include "client/fault/CusfaultBillListModel.h"

namespace kiv {

const std::vector<CusfaultField<CusfaultBillListModel>>& CusfaultBillListModel::fields() {
  // Built on first use, then shared by reference.
  static const std::vector<CusfaultField<CusfaultBillListModel>> table = {
#define KIV_FIELD_ENTRY(name, element) {element, &CusfaultBillListModel::name},
      KIV_CUSFAULT_LIST_FIELDS(KIV_FIELD_ENTRY)
#undef KIV_FIELD_ENTRY
  };
  return table;
}

bool CusfaultBillListModel::isTaskField(const std::string& name) {
  return name == "taskId" || name == "taskSn" || name == "taskStatus" || name == "taskStatusLabel" ||
         name == "subTaskStatus";
}

}  // namespace kiv
