/*
 * Words the gap between now and a deadline in Chinese, reading the clock once.
 */
#include "client/workorder/MyDateUtils.h"

#include <chrono>

#include "platform/foundation/date.h"

namespace kiv {

namespace {
// For s = 93784 the parts are 1天2小时3分, and the 4 seconds left over are dropped.
std::string split(const char* lead, long long s) {
  return std::string(lead) + std::to_string(s / 86400) + "天" + std::to_string((s % 86400) / 3600) + "小时" +
         std::to_string((s % 3600) / 60) + "分";
}
}  // namespace

std::string MyDateUtils::compareWithToday(const std::string& deadline) {
  phone::Date now = phone::now();
  phone::Date when = phone::parseDateTime(deadline).value_or(now);
  long long s = std::chrono::duration_cast<std::chrono::seconds>(when - now).count();
  if (s >= 1) return split("剩余：", s);
  return split("已超时：", -s);
}

}  // namespace kiv
