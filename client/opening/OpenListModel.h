// One row of the service-opening list: a work order for opening a customer's
// service at an installation address. The client knows these bills only from
// the list reply; a record lives in memory and is never stored or sent whole.
// Every field is a text, empty when the reply left its element out.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class OpenListModel : public BaseModel {
 public:
  std::string billId, workType, taskId, serviceNo, billSn, custName, instAddr, dealLineTime, presentDevice,
      brandAccessType, taskStatus, billStatus, billWarnTime, hastenNum, isReleate, linkPhone, linkMan, bookStartTime,
      bookEndTime, taskStatusName, billStatusName, billType, billTypeName, applyDate, createTime, billLimit,
      workTypeName, workAction, workActionName, isTriggerOdm, isTriggerOdmName, specialtyId, specialtyName, hurryNum,
      dealObjectGroup, dealObjectGroupName, disFlowInfo, disFlowInfoName, disFlowStatus, disFlowStatusName,
      recycleDevice, isFtth48, groupId, isHd, accessMode, netAccount, dealObjectId;
  // The broadband account's password as the back office sends it: held for
  // the row only, never shown, stored or sent.
  std::string bandAccPwd;

  // The element names of the 48 fields, in declaration order.
  static const std::vector<std::string>& fieldNames();
  // The field of an element name; null for a name that is no field.
  std::string* field(const std::string& elementName);
  const std::string* field(const std::string& elementName) const;
  // A record filled from the first child of each field's name ("opBill").
  static std::shared_ptr<OpenListModel> fromElement(xmlNodePtr opBill);
};

}  // namespace kiv
