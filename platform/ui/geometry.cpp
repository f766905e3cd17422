/*
 * Computes the longer rectangle, transform and colour operations and the text forms of these
 * values. Rectangle results are rebuilt from the min and max edges, so a negative width or height
 * is normalised on the way, except in a union, which takes such a rectangle as empty. Colour
 * parsing tries hex digits first and then a table of names built on first use.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/ui/image.h"

namespace phone {

Rect Rect::intersection(const Rect& r) const {
  double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
  double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
  // Rectangles that only touch do not overlap: (0, 0, 10, 10) and (10, 0, 5, 5) give x0 = x1 = 10,
  // hence the zero rectangle.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
  // An empty side is left out, or its origin would stretch the result.
  if (isEmpty()) return r;
  if (r.isEmpty()) return *this;
  double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
  double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::integral() const {
  double x0 = std::floor(minX()), y0 = std::floor(minY());
  double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string Rect::toString() const {
  return "(" + num(origin.x) + ", " + num(origin.y) + ", " + num(size.width) + ", " + num(size.height) + ")";
}
std::string toString(const Point& p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }
std::string toString(const Size& s) { return "(" + num(s.width) + ", " + num(s.height) + ")"; }

// Order matters: scale(2, 2).concat(translation(10, 0)) takes (1, 1) to (12, 2), while the reverse
// order takes it to (22, 2).
Transform Transform::concat(const Transform& t) const {
  return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
          tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

Transform Transform::inverted() const {
  double det = a * d - b * c;
  // A transform that flattens the plane has no inverse; it comes back unchanged instead of
  // dividing by almost zero.
  if (std::fabs(det) < 1e-12) return *this;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Color Color::patternImage(std::shared_ptr<Image> image) {
  Color c(0, 0, 0, 1);
  c.pattern = std::move(image);
  return c;
}

bool Color::operator==(const Color& o) const {
  // The tolerance absorbs rounding and stays far below one 8-bit step (about 0.004). Patterns are
  // equal only when they are the same Image object.
  auto eq = [](double x, double y) { return std::fabs(x - y) < 1e-6; };
  return eq(r, o.r) && eq(g, o.g) && eq(b, o.b) && eq(a, o.a) && pattern == o.pattern;
}

std::string Color::toString() const {
  if (pattern) return "pattern(" + pattern->name() + ")";
  char buf[64];
  std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%g)", int(std::lround(r * 255)), int(std::lround(g * 255)),
                int(std::lround(b * 255)), a);
  return buf;
}

Color Color::parse(const std::string& text, bool* ok) {
  if (ok) *ok = true;
  if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
    // A stray character among the digits stops the conversion early, and the text then goes on to
    // the name lookup.
    if (end && *end == 0) {
      if (text.size() == 7) return rgb255(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
      return rgb255(int((v >> 24) & 255), int((v >> 16) & 255), int((v >> 8) & 255), double(v & 255) / 255.0);
    }
  }
  static const std::map<std::string, Color> names = {
      {"clear", clear()},         {"black", black()}, {"white", white()},         {"gray", gray()},
      {"lightGray", lightGray()}, {"darkGray", darkGray()}, {"red", red()},       {"green", green()},
      {"blue", blue()},           {"yellow", yellow()}, {"orange", orange()}, {"systemBlue", systemBlue()},
      {"groupTableViewBackground", groupTableViewBackground()}};
  auto it = names.find(text);
  if (it != names.end()) return it->second;
  if (ok) *ok = false;
  return clear();
}

}  // namespace phone
