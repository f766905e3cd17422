// The requests of the service-opening bills: their interface codes and the
// values each one carries, filled from the signed-in user and a bill row. A
// missing user field or record field is sent as the empty text.
#pragma once

#include <string>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/user/UserModel.h"
#include "client/opening/OpenListModel.h"

namespace kiv::openbill {

constexpr const char* kListCode = "iphone_openInterfaceBO.queryBillList";
constexpr const char* kAcceptCode = "openInterfaceBO.acceptBill_iphone";
constexpr const char* kFeedbackCode = "openInterfaceBO.feedBack_iphone";
constexpr const char* kCallTraceCode = "openInterfaceBO.saveBillActionAndLinkUserTime2";
constexpr const char* kRevertCode = "openInterfaceBO.revertBill_iphone";
constexpr const char* kFeedbackDictionary = "IDD_OPEN_FEEDBACK";
// The bills asked for per page.
constexpr int kPageSize = 15;

// The page query from the record index `begin`, with the search values.
Value::Map listQuery(const UserModel* user, const std::string& serviceNo, const std::string& billSn, int begin);
Value::Map acceptValues(const UserModel* user, const OpenListModel& record);
// `reasonValue` is the reason's item value, `remark` the text already made of
// the reason's name and the typed remark.
Value::Map feedbackValues(const UserModel* user, const OpenListModel& record, const std::string& reasonValue,
                          const std::string& remark);
Value::Map callTraceValues(const UserModel* user, const OpenListModel& record, const std::string& callRelay);
// The eight values the list presets for the close-out.
Value::Map revertPreset(const UserModel* user, const OpenListModel& record);
// What the close-out adds when it sends: the remark and eleven empty keys.
void addRevertValues(Value::Map& values, const std::string& remark);

// "通过" + relay + "拨过电话" + number.
std::string callTraceText(const std::string& callRelay, const std::string& number);
// "tel://" + relay + ",,5," + number + "#".
std::string dialURL(const std::string& callRelay, const std::string& number);
// Whether the text holds only dial characters (digits, "+", "*", "#", ",").
bool isDialable(const std::string& text);

}  // namespace kiv::openbill
