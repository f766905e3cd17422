// The one date text form of the system, "yyyy-MM-dd HH:mm:ss", local time.
#pragma once
#include <optional>
#include <string>
#include "platform/foundation/date.h"
namespace kiv {
class FormatUtil {
 public:
  static std::string dateToString(phone::Date date);
  // Nothing when the text is not in the full form.
  static std::optional<phone::Date> stringToDate(const std::string& text);
};
}  // namespace kiv
