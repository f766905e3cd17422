// What the customer-fault list and detail share: the values of their
// requests, the reason dialog of a feedback with its remark check, the text
// tests, and the busy overlay of the bill screens.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Value.h"
#include "client/fault/CusfaultBillListModel.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/FeedbackView.h"
#include "platform/ui/facilities/activity_overlay.h"

namespace kiv {

namespace cusfault {

constexpr const char* kAcceptCode = "interfaceBO.saReceiveBill_iphone";
constexpr const char* kFeedbackCode = "interfaceBO.saFeedback_iphone";
constexpr const char* kTraceCode = "interfaceBO.saReaction_iphone";
constexpr const char* kCausesCode = "codeExtensionWSBO.findCauses_iphone";
constexpr const char* kRevertCode = "interfaceBO.saRevertBill_iphone";
constexpr const char* kFeedbackDictionary = "IDD_SA_FEEDBACK_TYPE";
constexpr const char* kRightReceive = "IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE";
constexpr const char* kRightReceipt = "IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIPT";
constexpr const char* kRightFeedback = "IDM_PDA_IPHONE_ZUR40_USERBILL_FEEDBACK";
constexpr const char* kRightDispatch = "IDM_PDA_IPHONE_ZUR40_USERBILL_DISPATCH";
constexpr const char* kStatusReceive = "s_repair_receive";
constexpr const char* kStatusRevert = "s_repair_revert";

// Absent or empty.
bool isNull(const std::optional<std::string>& text);
// Absent, or nothing but white space and line ends.
bool isBlank(const std::optional<std::string>& text);
std::string upper(std::string text);
std::string lower(std::string text);
// The sub-task is hung up ("HANGUP" in any case).
bool isHungUp(const CusfaultBillListModel& bill);
// The task's status compared in lower case.
bool hasStatus(const CusfaultBillListModel& bill, const char* status);

// Whether the signed-in user holds the menu entry of the code.
bool holdsRight(const std::string& code);

// "operateSrc" (the user's mobile), "operateWay" "PDA", "loginName" and
// "taskId"; an absent value leaves its key out.
Value::Map actionValues(const std::optional<std::string>& taskId);
// The cause query of a bill's specialty; "ACCT_TYPE"/"EPON-FTTH" for a line
// of exactly "EPON-FTTH", else "WAP"/"Y".
Value::Map causeQueryValues(const CusfaultBillListModel& bill);
// The reason query.
Value::Map reasonQueryValues();
// The feedback text "反馈原因：<reason>;备注：<remark>".
std::string feedbackText(const std::string& reason, const std::string& remark);

// Opens the reason dialog titled "反馈" with the items' names (the first
// preselected), "取消" and "确定". "确定" with a blank remark says
// "备注不能为空"; otherwise `send` gets the chosen item's value and the
// feedback text.
using FeedbackSend = std::function<void(const std::optional<std::string>& code, const std::string& info)>;
std::shared_ptr<FeedbackView> showFeedbackDialog(const DictionaryItems& items, FeedbackSend send);

// The bezel overlay, 180 wide, over the view (replacing `overlay` when shown).
void showOverlay(std::shared_ptr<phone::ActivityOverlay>& overlay, phone::View* over, const std::string& text);
void hideOverlay(std::shared_ptr<phone::ActivityOverlay>& overlay);

}  // namespace cusfault

}  // namespace kiv
