/*
 * Ties the names of the detail's XML elements to the record's members. The macro takes both from
 * one spelling, so renaming a member also changes the element the parser looks for. The parser
 * walks this table to fill the record and to list its non-empty fields, in table order.
 */
#include "client/fault/NetfaultBillDetailModel.h"

namespace kiv {

#define NF_DETAIL_FIELD(f) NetfaultField<NetfaultBillDetailModel>{#f, &NetfaultBillDetailModel::f}

const std::vector<NetfaultField<NetfaultBillDetailModel>>& NetfaultBillDetailModel::fields() {
  static const std::vector<NetfaultField<NetfaultBillDetailModel>> table = {
      NF_DETAIL_FIELD(billSn),           NF_DETAIL_FIELD(taskSn),        NF_DETAIL_FIELD(taskLimit),
      NF_DETAIL_FIELD(title),            NF_DETAIL_FIELD(faultInfo),     NF_DETAIL_FIELD(complaintcause),
      NF_DETAIL_FIELD(bigSpecialty),     NF_DETAIL_FIELD(specialty),     NF_DETAIL_FIELD(alarmTime),
      NF_DETAIL_FIELD(alarmEndTime),     NF_DETAIL_FIELD(alarmStatus),   NF_DETAIL_FIELD(monitorOperGroup),
      NF_DETAIL_FIELD(createOper),       NF_DETAIL_FIELD(monitorOper),   NF_DETAIL_FIELD(createTime),
      NF_DETAIL_FIELD(specialtyname),    NF_DETAIL_FIELD(billId),        NF_DETAIL_FIELD(taskId),
      NF_DETAIL_FIELD(subBillStatus),    NF_DETAIL_FIELD(subTaskStatus), NF_DETAIL_FIELD(nativenetId),
  };
  return table;
}

// Linear, case-sensitive search; null for an unknown name, while a known field without text gives
// a pointer to an empty optional.
OptionalText* NetfaultBillDetailModel::field(const std::string& name) {
  for (const auto& f : fields())
    if (name == f.name) return &(this->*f.member);
  return nullptr;
}

// The cast only reuses the search above, which writes nothing, and the result is const again.
const OptionalText* NetfaultBillDetailModel::field(const std::string& name) const {
  return const_cast<NetfaultBillDetailModel*>(this)->field(name);
}

#undef NF_DETAIL_FIELD

}  // namespace kiv
