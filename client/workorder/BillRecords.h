// The small records that the bill modules share: a processing step of a bill,
// the pending count of one kind of bill, an organisation, a dictionary item,
// a stored fault cause and a cause code offered by the close-out forms. Every
// field is a text that stays absent until something sets it.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

using OptionalText = std::optional<std::string>;

// One processing step (action) of a bill, as the detail replies list them.
// The reply names the children of "action" exactly as the fields; the person
// who did the step is the element "operator" (a keyword here, so the member
// is `operatorName`).
class ActionVO : public BaseModel {
 public:
  OptionalText actionType, operateEndtime, nativenetName, operatorGroup, operatorName, agentorGroup, agentor,
      taskStatus, operateWay, remark, dealInfo;

  // The element names of the fields, in declaration order.
  static const std::vector<std::string>& fieldNames();
  // The field of an element name; null for a name that is no field.
  OptionalText* field(const std::string& elementName);
  const OptionalText* field(const std::string& elementName) const;
  // A record filled field by field from the first child of each field's name
  // (absent when missing); other children are ignored.
  static std::shared_ptr<ActionVO> fromElement(xmlNodePtr action);
};

// The pending bills of one kind.
class BillCountModel : public BaseModel {
 public:
  OptionalText pendBillType;  // "PendBillType"
  OptionalText pendBillNum;   // "PendBillNum"
};

// One organisation row of the organisation replies.
class CoInterfaceModel : public BaseModel {
 public:
  OptionalText orgId, orgName, orgType, parentOrgId,
      treeCode;  // "OrgId", "OrgName", "OrgType", "ParentOrgId", "TreeCode"
};

// One item of a dictionary code.
class DictionaryItemModel : public BaseModel {
 public:
  OptionalText itemCode, itemName, itemValue, dictionaryCode;
};

// One fault cause of a specialty, a row of KIV_CL_ZUR_FAULTCAUSE.
class FaultCauseModel : public BaseModel {
 public:
  OptionalText recordId, faultCause, faultCauseName, specialtyId, parentId, nodeType;

  // The six columns in table order, an absent field as the empty text.
  std::optional<Dictionary> dictionary() const override;
  std::optional<std::string> mid() const override { return recordId; }
};

// One fault-cause code offered by the close-out forms.
class CodeExtModel : public BaseModel {
 public:
  OptionalText idStr, name, code, specialtyId, fullPyCode;  // "id", "name", "code", "specialtyId", "fullPyCode"
};

}  // namespace kiv
