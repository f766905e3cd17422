#include "KivSDK/Photo/UIImageZeltCategory.h"

#include <algorithm>
#include <cmath>

namespace kiv {

namespace {
// Whole pixels, never below one.
double pixels(double length) { return std::max(1.0, std::round(length)); }
}  // namespace

std::shared_ptr<phone::Image> imageScaleAspectToMaxSize(const phone::Image& image, double bound) {
  phone::Size s = image.size();
  double larger = std::max(s.width, s.height);
  if (larger <= 0 || bound <= 0) return nullptr;
  double ratio = bound / larger;
  double w = pixels(s.width * ratio), h = pixels(s.height * ratio);
  return phone::redrawImage(image, {w, h}, {0, 0, w, h});
}

std::shared_ptr<phone::Image> imageScaleAndCropToMaxSize(const phone::Image& image, phone::Size size) {
  phone::Size s = image.size();
  double side = pixels(std::max(size.width, size.height));
  double smaller = std::min(s.width, s.height);
  if (smaller <= 0) return nullptr;
  double ratio = side / smaller;
  // The scaled image; its smaller side is now `side`.
  double w = std::max(side, pixels(s.width * ratio)), h = std::max(side, pixels(s.height * ratio));
  // The centred square of it, drawn in one pass: the scaled image is placed
  // so that the square's corner falls on the new image's origin.
  double x = 0, y = 0;
  if (w < h) y = (h - w) / 2;
  else x = (w - h) / 2;
  return phone::redrawImage(image, {side, side}, {-x, -y, w, h});
}

}  // namespace kiv
