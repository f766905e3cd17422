/*
 * Turns the signed-in user and a bill row into the flat key-to-text maps that the requests carry,
 * and builds the trace text and dial address of a relayed call. The builders that take a user copy
 * its fields into a UserTexts first, so the set of keys is the same with or without a user. The
 * close-out values come in two steps: revertPreset makes the part known from the row, and
 * addRevertValues completes it.
 */
#include "client/opening/OpenBillRequests.h"

#include "platform/foundation/user_defaults.h"

namespace kiv::openbill {

namespace {
struct UserTexts {
  std::string loginName, userId, mobilePhone, nativeNetId;
  explicit UserTexts(const UserModel* user) {
    // Without a user the four texts stay empty, so the builders need no null test of their own.
    if (!user) return;
    loginName = user->loginName;
    userId = user->userId;
    mobilePhone = user->mobilePhone;
    nativeNetId = user->nativeNetId;
  }
};
}  // namespace

// Numbers go out as decimal text: a begin of 30 is sent as "30" with length "15", which is the
// third page when records count from 0.
Value::Map listQuery(const UserModel* user, const std::string& serviceNo, const std::string& billSn, int begin) {
  UserTexts u(user);
  return {{"loginName", Value(u.loginName)},  {"length", Value(std::to_string(kPageSize))},
          {"begin", Value(std::to_string(begin))}, {"serviceNo", Value(serviceNo)},
          {"billStatus", Value("")},           {"taskStatus", Value("")},
          {"billSn", Value(billSn)},           {"orderCode", Value("hastenNum")}};
}

Value::Map acceptValues(const UserModel* user, const OpenListModel& record) {
  UserTexts u(user);
  return {{"operateSrc", Value(u.mobilePhone)}, {"operateWay", Value("PDA")},
          {"loginName", Value(u.loginName)},    {"taskId", Value(record.taskId)},
          {"taskSn", Value("")},                {"serviceNo", Value(record.serviceNo)},
          {"nativeNetId", Value(u.nativeNetId)}, {"dialPhone", Value("")},
          {"remark", Value("")}};
}

// Unlike in acceptValues, serviceNo goes out empty here; taskId is the one value taken from the
// record.
Value::Map feedbackValues(const UserModel* user, const OpenListModel& record, const std::string& reasonValue,
                          const std::string& remark) {
  UserTexts u(user);
  return {{"operateSrc", Value(u.mobilePhone)},  {"operateWay", Value("PDA")},
          {"loginName", Value(u.loginName)},     {"taskId", Value(record.taskId)},
          {"taskSn", Value("")},                 {"serviceNo", Value("")},
          {"nativeNetId", Value(u.nativeNetId)}, {"dialPhone", Value("")},
          {"feedbackCode", Value(reasonValue)},  {"remark", Value(remark)}};
}

// The user is named by userId here, not loginName, and the mobile number travels under
// operateMachineIp instead of operateSrc.
Value::Map callTraceValues(const UserModel* user, const OpenListModel& record, const std::string& callRelay) {
  UserTexts u(user);
  return {{"userId", Value(u.userId)},
          {"billId", Value(record.billId)},
          {"taskId", Value(record.taskId)},
          {"actionType", Value("DIAL_UP")},
          {"operateWay", Value("PDA")},
          {"operateMachineIp", Value(u.mobilePhone)},
          {"dealInfo", Value(callTraceText(callRelay, record.linkPhone))}};
}

Value::Map revertPreset(const UserModel* user, const OpenListModel& record) {
  UserTexts u(user);
  return {{"operateWay", Value("PDA")},         {"operateSrc", Value(u.mobilePhone)},
          {"loginName", Value(u.loginName)},    {"serviceNo", Value(record.serviceNo)},
          {"isNormalRevert", Value("Y")},       {"nativeNetId", Value(u.nativeNetId)},
          {"taskId", Value(record.taskId)},     {"taskSn", Value("")}};
}

void addRevertValues(Value::Map& values, const std::string& remark) {
  // Assignment replaces a key already in the map. None of these twelve keys is set by
  // revertPreset, so its eight values survive and the two together give twenty.
  values["remark"] = Value(remark);
  for (const char* key : {"revertCode", "accessType", "dialPhone", "materialStr", "isHdTv", "isTvHdmi", "isTvBreak",
                          "tvVendor", "tvModel", "recycleChoice", "lightFailure"})
    values[key] = Value("");
}

std::string callTraceText(const std::string& callRelay, const std::string& number) {
  return "通过" + callRelay + "拨过电话" + number;
}

std::string dialURL(const std::string& callRelay, const std::string& number) {
  return "tel://" + callRelay + ",,5," + number + "#";
}

bool isDialable(const std::string& text) {
  // The first character outside the set decides: "010-123" fails at the hyphen. An empty text has
  // nothing to reject and gives true.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',')) return false;
  return true;
}

}  // namespace kiv::openbill
