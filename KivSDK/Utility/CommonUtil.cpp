/*
 * Gathers small helpers without state of their own: unique ids, the system version as a number, a
 * test for empty text and stretchable images.
 */
#include "KivSDK/Utility/CommonUtil.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/device.h"
#include "platform/foundation/uuid.h"

namespace kiv {

std::string CommonUtil::makeUUID() { return phone::newUUID(); }

// Cuts the number out by hand so that strtod sees only digits and at most one point. Signs,
// exponents and hex forms, which strtod would accept, are thus not read: "-5" gives 0 and "7e2"
// gives 7.
double CommonUtil::leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  std::string number = text.substr(start, i - start);
  if (number.empty() || number == ".") return 0;
  return std::strtod(number.c_str(), nullptr);
}

double CommonUtil::systemVersion() { return leadingNumber(phone::systemVersion()); }

std::shared_ptr<phone::Image> CommonUtil::autoStrechWithAllDirection(const std::shared_ptr<phone::Image>& image,
                                                                    double top, double left, double bottom,
                                                                    double right) {
  if (!image) return nullptr;
  return image->resizable({top, left, bottom, right});
}

std::shared_ptr<phone::Image> CommonUtil::autoStrechWithAllDirection(const std::shared_ptr<phone::Image>& image) {
  if (!image) return nullptr;
  phone::Size s = image->size();
  // The caps meet in the middle: an image 40 wide and 20 high gets 10 at top and bottom and 20 at
  // each side.
  return autoStrechWithAllDirection(image, s.height / 2, s.width / 2, s.height / 2, s.width / 2);
}

bool CommonUtil::isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace kiv
