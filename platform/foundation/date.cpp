#include "platform/foundation/date.h"

#include <cctype>
#include <ctime>

namespace phone {

namespace {
std::optional<Date>& fixedNow() {
  static std::optional<Date> fixed;
  return fixed;
}
}  // namespace

Date now() {
  if (fixedNow()) return *fixedNow();
  return std::chrono::system_clock::now();
}

void setNowForTesting(std::optional<Date> fixed) { fixedNow() = fixed; }

std::string formatDate(Date date, const char* pattern) {
  std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
  return std::string(buf, n);
}

std::optional<Date> makeLocalDate(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  std::tm asked = tm;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && !(year == 1969 && month == 12 && day == 31)) return std::nullopt;
  // mktime normalises 30 February into March: such a text is no date.
  if (tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

std::optional<Date> parseDateTime(const std::string& s) {
  // yyyy-MM-dd HH:mm:ss
  static const char shape[] = "dddd-dd-dd dd:dd:dd";
  if (s.size() != sizeof shape - 1) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == 'd') {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    } else if (s[i] != shape[i]) {
      return std::nullopt;
    }
  }
  auto num = [&](size_t at, size_t len) { return std::stoi(s.substr(at, len)); };
  return makeLocalDate(num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2));
}

}  // namespace phone
