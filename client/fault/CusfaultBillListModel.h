// One bill of the customer-fault list, as the list reply carries it: the
// task's five fields from "saTask", every other field from the last "saBill"
// inside it ("is_hd" for isHd). The list, the detail and the close-out form
// share one record object, so a status changed by one is seen by all.
#pragma once

#include <vector>

#include "client/fault/CusfaultFields.h"

namespace kiv {

// (field, element) in declared order.
#define KIV_CUSFAULT_LIST_FIELDS(X)                                                                         \
  X(billId, "billId")                                                                                       \
  X(billSn, "billSn") X(dealCode, "dealCode") X(customerName, "customerName") X(createInfo, "createInfo")   \
  X(createCause, "createCause") X(createCauseLabel, "createCauseLabel") X(callPhone, "callPhone")          \
  X(userLinkPhone, "userLinkPhone") X(serviceLevel, "serviceLevel") X(serviceLevelLabel, "serviceLevelLabel") \
  X(testResult, "testResult") X(billOvertimes, "billOvertimes") X(bookingBeginTime, "bookingBeginTime")    \
  X(declareRemark, "declareRemark") X(specialtyId, "specialtyId") X(specialtyIdLabel, "specialtyIdLabel")  \
  X(createTime, "createTime") X(billDeallineTime, "billDeallineTime") X(billLimit, "billLimit")            \
  X(spareBillDuration, "spareBillDuration") X(customerType, "customerType")                                \
  X(customerTypeLabel, "customerTypeLabel") X(repeatFaultNum, "repeatFaultNum") X(hurryNum, "hurryNum")    \
  X(isNewInstall, "isNewInstall") X(billWarnTime, "billWarnTime") X(faultAddress, "faultAddress")          \
  X(bookBeginTime, "bookBeginTime") X(bookEndTime, "bookEndTime") X(speechWord, "speechWord")              \
  X(taskId, "taskId") X(taskSn, "taskSn") X(taskStatus, "taskStatus") X(taskStatusLabel, "taskStatusLabel") \
  X(specialtyName, "specialtyName") X(subTaskStatus, "subTaskStatus") X(isSourceFault, "isSourceFault")    \
  X(isRelate, "isRelate") X(sourceFaultId, "sourceFaultId") X(line_prod_type, "line_prod_type")            \
  X(line_type, "line_type") X(isHd, "is_hd") X(imsFlag, "imsFlag") X(netAccount, "netAccount")             \
  X(isDepositE8b, "isDepositE8b") X(isWirelessItv, "isWirelessItv") X(netRate, "netRate")                  \
  X(userType, "userType")

class CusfaultBillListModel : public BaseModel {
 public:
#define KIV_DECLARE_FIELD(name, element) OptionalText name;
  KIV_CUSFAULT_LIST_FIELDS(KIV_DECLARE_FIELD)
#undef KIV_DECLARE_FIELD

  // Every field with the element it is read from.
  static const std::vector<CusfaultField<CusfaultBillListModel>>& fields();
  // The fields read from "saTask" rather than "saBill".
  static bool isTaskField(const std::string& name);
};

}  // namespace kiv
