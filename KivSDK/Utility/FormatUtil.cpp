/*
 * Converts dates to text and back by handing them to the platform's date functions.
 */
#include "KivSDK/Utility/FormatUtil.h"
namespace kiv {
std::string FormatUtil::dateToString(phone::Date date) { return phone::formatDate(date, "%Y-%m-%d %H:%M:%S"); }
std::optional<phone::Date> FormatUtil::stringToDate(const std::string& text) { return phone::parseDateTime(text); }
}  // namespace kiv
