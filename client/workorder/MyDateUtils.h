// The remaining or overdue time of a deadline, as the fault bill lists show it.
#pragma once

#include <string>

namespace kiv {

class MyDateUtils {
 public:
  // The deadline is "yyyy-MM-dd HH:mm:ss" local time. With s the whole
  // seconds from now to it (the fraction dropped toward zero; an unreadable
  // text counts as now): "剩余：D天H小时M分" when s >= 1, else
  // "已超时：D天H小时M分" of the time overdue.
  static std::string compareWithToday(const std::string& deadline);
};

}  // namespace kiv
