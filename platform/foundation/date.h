// Wall-clock time and the date texts of the local time zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace phone {

// A moment of wall-clock time in microseconds since 1970 (UTC). The clock's
// own nanosecond time points span only the years 1678 to 2261; this one holds
// every date of the years 0001 to 9999 (and far beyond) without overflow, so
// "9999-12-31 23:59:59" and "0001-01-01 00:00:00" compare and subtract as the
// dates they are.
using Date = std::chrono::sys_time<std::chrono::microseconds>;

// The current wall-clock time, or the fixed time a test set.
Date now();
// Fixes now() for tests (nothing returns to the real clock).
void setNowForTesting(std::optional<Date> fixed);

// Formats in the local time zone; only "yyyy-MM-dd HH:mm:ss" and its leading
// parts are needed, so the pattern is strftime's ("%Y-%m-%d %H:%M:%S"), with
// "%Y" always four digits ("0001").
std::string formatDate(Date date, const char* strftimePattern = "%Y-%m-%d %H:%M:%S");
// Reads "yyyy-MM-dd HH:mm:ss" strictly (every digit present, real calendar
// values, nothing after it) in the local time zone.
std::optional<Date> parseDateTime(const std::string& text);
// The local time of the given calendar values (four-digit years, 0000 to
// 9999); nothing when they are not a real date.
std::optional<Date> makeLocalDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The moment `ms` milliseconds after 1970 (UTC); nothing outside the
// four-digit years.
std::optional<Date> dateFromMilliseconds(int64_t ms);

}  // namespace phone
