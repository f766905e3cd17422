// The broadband bill records and the readers of their four replies: the bill
// list (BnetParser), the detail of one bill (BnetDetailParser), its
// processing steps (BnetStepDetailsParser) and the monitoring counts
// (BnetMonParser). Every field is a text that stays absent when the reply
// lacks its node; element names are matched exactly (case included).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

class UserModel;

// One bill of the list, read from a "saBill" element.
class BnetModel : public BaseModel {
 public:
  // Declared for the list's bookkeeping; no reply fills them.
  OptionalText returnCode, message, totalCount, pageCount;
  OptionalText mainSn, dispSn, inceptFlag, clogCode, complCause, complCauseName, processFlag, processName,
      acceptTime, endTime, billLeftTimeContent, contactor, contactPhone, complaintCause, subName, alarmFlag,
      hastenNum, hastenFlag, repeatNum, repeatFlag, hangupNum, specialtyName, resourceSn, predetailInfo, faultAddr,
      complaintSrc, queryFlag, isHistory, hostCall, bigSpecialty, bigSpecialtyName, specialty, realFaultSpecialty,
      realFaultSpecialtyName, faultCause, faultCauseName, intercept;

  // Fills the fields from the first child of each field's node name.
  static std::shared_ptr<BnetModel> fromElement(xmlNodePtr saBill);
};

// The detail of one bill, read from a "BILLCONTENT" element.
class BnetDetailModel : public BaseModel {
 public:
  OptionalText returnCode, message;
  OptionalText mainSn, dispSn, clogCode, complCause, complCauseName, billLeftTimeContent, contactor, contactPhone,
      complaintCause, subName, specialtyName, resourceSn, predetailInfo, faultAddr, complaintSrc, bigSpecialty,
      bigSpecialtyName, specialty, realFaultSpecialty, realFaultSpecialtyName, faultCause, faultCauseName, intercept,
      processName;

  static std::shared_ptr<BnetDetailModel> fromElement(xmlNodePtr billContent);
};

// One processing step, read from a "PROCQUEUEINFO" element.
class BnetStepDetailsModel : public BaseModel {
 public:
  OptionalText procOperName, procTime, stepName, procDesc, stepId;

  static std::shared_ptr<BnetStepDetailsModel> fromElement(xmlNodePtr info);
};

// The monitoring counts of one bill category, read from "MonBillNumInfo".
class BnetMonModel : public BaseModel {
 public:
  OptionalText billType, totalNum, oneHourNum, twoHourNum, overTimeNum;

  static std::shared_ptr<BnetMonModel> fromElement(xmlNodePtr info);
};

namespace bnet {
// The integer of a text's leading decimal digits; 0 without any.
long long leadingNumber(const std::optional<std::string>& text);
// The same with an optional leading sign.
long long signedLeadingNumber(const std::optional<std::string>& text);
// A count: the last child of that name read by its leading digits; 0 when missing.
long long countOf(xmlNodePtr node, const std::string& name);
// The text, or the empty text.
inline std::string text(const std::optional<std::string>& t) { return t.value_or(std::string()); }
// A field of the signed-in user; nothing without a user or for the empty text.
std::optional<std::string> userField(std::string UserModel::*field);
// The text in upper case (ASCII letters only).
std::string upper(const std::optional<std::string>& t);
}  // namespace bnet

// The bill list: on "200 OK", one bill per "saTask" of the last "data_info"
// (from its last "saBill"), and the total of the query from "count".
class BnetParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<BnetModel>> billList;
  long long totalCount = 0;
};

// One bill's detail: on "0", the last "BILLCONTENT"; an empty record otherwise.
class BnetDetailParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::shared_ptr<BnetDetailModel> bnetDetailModel = std::make_shared<BnetDetailModel>();
};

// A bill's steps: on "0", each "PROCQUEUEINFO" of the last "RESULTSET", and
// the total from "TOTALCOUNT".
class BnetStepDetailsParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<BnetStepDetailsModel>> setpList;
  long long totalCount = 0;
};

// The monitoring counts: on "0", each "MonBillNumInfo" of the last "RESULT",
// and the total from "TOTALCOUNT".
class BnetMonParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<BnetMonModel>> monList;
  long long totalCount = 0;
};

}  // namespace kiv
