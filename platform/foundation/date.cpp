#include "platform/foundation/date.h"

#include <cctype>
#include <ctime>

namespace phone {

namespace {
std::optional<Date>& fixedNow() {
  static std::optional<Date> fixed;
  return fixed;
}

using std::chrono::sys_days;
using std::chrono::sys_seconds;
// The span of the four-digit years (UTC), with a day to spare on either side
// for the local time zone's offset.
constexpr sys_seconds kEarliest = sys_days{std::chrono::year{0} / 1 / 1} - std::chrono::days{1};
constexpr sys_seconds kLatest = sys_days{std::chrono::year{10000} / 1 / 1} + std::chrono::days{1};
}  // namespace

Date now() {
  if (fixedNow()) return *fixedNow();
  return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

void setNowForTesting(std::optional<Date> fixed) { fixedNow() = fixed; }

std::string formatDate(Date date, const char* pattern) {
  // Whole seconds toward the past, so that a moment just before 1970 reads as
  // the second it falls in.
  std::time_t t = std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count();
  std::tm tm{};
  localtime_r(&t, &tm);
  // strftime writes the year without leading zeros ("1" for 0001).
  std::string spelled;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 'Y') {
      char year[16];
      std::snprintf(year, sizeof year, "%04d", tm.tm_year + 1900);
      spelled += year;
      ++p;
    } else if (p[0] == '%' && p[1] != '\0') {
      spelled += p[0];
      spelled += p[1];
      ++p;
    } else {
      spelled += *p;
    }
  }
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, spelled.c_str(), &tm);
  return std::string(buf, n);
}

std::optional<Date> makeLocalDate(int year, int month, int day, int hour, int minute, int second) {
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  tm.tm_wday = -1;  // mktime sets it when it succeeds (a result of -1 is a real second too)
  std::tm asked = tm;
  std::time_t t = std::mktime(&tm);
  if (tm.tm_wday < 0) return std::nullopt;
  // mktime normalises 30 February into March: such a text is no date.
  if (tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday) return std::nullopt;
  return Date{std::chrono::seconds{t}};
}

std::optional<Date> dateFromMilliseconds(int64_t ms) {
  using std::chrono::milliseconds;
  if (ms < milliseconds{kEarliest.time_since_epoch()}.count() || ms > milliseconds{kLatest.time_since_epoch()}.count())
    return std::nullopt;
  return Date{milliseconds{ms}};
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
