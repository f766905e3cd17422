// The detail of a network-fault task, as the detail query returns it. Every
// field is a text, absent when the reply did not carry it.
#pragma once

#include "client/fault/NetfaultBillListModel.h"

namespace kiv {

// The task detail; the declared order is the order of the detail's rows.
class NetfaultBillDetailModel : public BaseModel {
 public:
  OptionalText billSn, taskSn, taskLimit, title, faultInfo, complaintcause, bigSpecialty, specialty, alarmTime,
      alarmEndTime, alarmStatus, monitorOperGroup, createOper, monitorOper, createTime, specialtyname, billId, taskId,
      subBillStatus, subTaskStatus, nativenetId;

  static const std::vector<NetfaultField<NetfaultBillDetailModel>>& fields();
  OptionalText* field(const std::string& name);
  const OptionalText* field(const std::string& name) const;
};

}  // namespace kiv
