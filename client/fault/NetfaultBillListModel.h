// One row of a network-fault task list. Every field is a text, absent when
// the reply did not carry its element and the empty text when the element
// was empty. The field tables give the element name of each field in
// declared order; the parsers fill a record by walking its table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

using OptionalText = std::optional<std::string>;

// A record whose fields are all texts, reachable by field name.
template <class Record>
struct NetfaultField {
  const char* name;
  OptionalText Record::*member;
};

// One row of the task list.
class NetfaultBillListModel : public BaseModel {
 public:
  OptionalText billSn, taskSn, taskLimit, title,
      complaintCausecomplaintcause,  // the fault type, read from the element of this very name
      bigSpecialty, specialty, alarmTime, alarmStatus, billWarnTime, dealLineTime,
      taskStatus,  // "ACCEPT", "REVERT" or "HANGUP"
      billStatus, billId, subTaskStatus;

  static const std::vector<NetfaultField<NetfaultBillListModel>>& fields();
  // The field of that name; null for a name that is no field.
  OptionalText* field(const std::string& name);
};

}  // namespace kiv
