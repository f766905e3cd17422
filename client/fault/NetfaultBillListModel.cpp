/*
 * Ties the element names of a list row to the record's members, both taken from one spelling by
 * the macro. The list parser walks the table to fill each record.
 */
#include "client/fault/NetfaultBillListModel.h"

namespace kiv {

#define NF_LIST_FIELD(f) NetfaultField<NetfaultBillListModel>{#f, &NetfaultBillListModel::f}

const std::vector<NetfaultField<NetfaultBillListModel>>& NetfaultBillListModel::fields() {
  static const std::vector<NetfaultField<NetfaultBillListModel>> table = {
      NF_LIST_FIELD(billSn),       NF_LIST_FIELD(taskSn),       NF_LIST_FIELD(taskLimit),
      NF_LIST_FIELD(title),        NF_LIST_FIELD(complaintCausecomplaintcause),
      NF_LIST_FIELD(bigSpecialty), NF_LIST_FIELD(specialty),    NF_LIST_FIELD(alarmTime),
      NF_LIST_FIELD(alarmStatus),  NF_LIST_FIELD(billWarnTime), NF_LIST_FIELD(dealLineTime),
      NF_LIST_FIELD(taskStatus),   NF_LIST_FIELD(billStatus),   NF_LIST_FIELD(billId),
      NF_LIST_FIELD(subTaskStatus),
  };
  return table;
}

// Returns a pointer into this record, valid only as long as the record lives; the comparison is
// case-sensitive.
OptionalText* NetfaultBillListModel::field(const std::string& name) {
  for (const auto& f : fields())
    if (name == f.name) return &(this->*f.member);
  return nullptr;
}

#undef NF_LIST_FIELD

}  // namespace kiv
