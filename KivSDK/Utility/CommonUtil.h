// Small class-level helpers shared by the whole system.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image.h"
namespace kiv {
class CommonUtil {
 public:
  // A new UUID text (36 characters, upper-case hex, 8-4-4-4-12).
  static std::string makeUUID();
  // The platform version read as a number: its leading decimal number ("6.1.3" gives 6.1).
  static double systemVersion();
  // Parses the leading decimal number of a version text; 0 when there is none.
  static double leadingNumber(const std::string& text);
  // True for nothing and for the empty text (blanks are not empty).
  static bool isEmpty(const std::optional<std::string>& text);
  // A stretchable copy of the image with the given caps, or with caps of
  // half its width and height; nothing for no image.
  static std::shared_ptr<phone::Image> autoStrechWithAllDirection(const std::shared_ptr<phone::Image>& image, double top,
                                                                  double left, double bottom, double right);
  static std::shared_ptr<phone::Image> autoStrechWithAllDirection(const std::shared_ptr<phone::Image>& image);
};
}  // namespace kiv
