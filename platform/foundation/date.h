// Wall-clock time and the date texts of the local time zone.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace phone {

using Date = std::chrono::system_clock::time_point;

// The current wall-clock time, or the fixed time a test set.
Date now();
// Fixes now() for tests (nothing returns to the real clock).
void setNowForTesting(std::optional<Date> fixed);

// Formats in the local time zone; only "yyyy-MM-dd HH:mm:ss" and its leading
// parts are needed, so the pattern is strftime's ("%Y-%m-%d %H:%M:%S").
std::string formatDate(Date date, const char* strftimePattern = "%Y-%m-%d %H:%M:%S");
// Reads "yyyy-MM-dd HH:mm:ss" strictly (every digit present, real calendar
// values, nothing after it) in the local time zone.
std::optional<Date> parseDateTime(const std::string& text);
// The local time of the given calendar values; nothing when they are not a
// real date.
std::optional<Date> makeLocalDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace phone
