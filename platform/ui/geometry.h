// Points, sizes, rectangles, insets, affine transforms and colours of the view
// tree. Units are points; the screen is 320 x 568 points, y grows downwards.
#pragma once

#include <cmath>
#include <memory>
#include <string>

namespace phone {

// A forward declaration is enough for the shared_ptr below; image.h itself includes this header,
// so including it here would make a cycle.
class Image;

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  double width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Width and height may be negative. The min and max accessors put the edges in order, while x(),
// y(), width() and height() return the stored values.
struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  friend bool operator==(const Rect&, const Rect&) = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  // Negative sizes count as empty too, which covers an inset larger than the rectangle.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // Half-open on the far edges, as the platform's: (x + w) is outside.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Unlike the point test, this one includes the far edges, so a rectangle contains itself.
  bool contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
  }
  // Strict comparisons: rectangles that merely share an edge do not intersect.
  bool intersects(const Rect& r) const {
    return r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
  }
  Rect intersection(const Rect& r) const;
  Rect unionWith(const Rect& r) const;
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  // Moves each side inward, hence twice the amount off the size: (0, 0, 10, 10) inset by 2 and 3
  // is (2, 3, 6, 4). Negative amounts grow the rectangle.
  Rect insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }
  // Whole points outward (the platform's integral rectangle).
  Rect integral() const;
  std::string toString() const;
};

std::string toString(const Point& p);
std::string toString(const Size& s);

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
  // Insets of top 10, left 5, bottom 20 and right 15 turn (0, 0, 100, 100) into (5, 10, 80, 70).
  // Nothing is clamped, so large insets give a negative size.
  Rect apply(const Rect& r) const {
    return {r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom};
  }
};

// x' = a x + c y + tx, y' = b x + d y + ty
struct Transform {
  // The defaults are the identity, which identity() and isIdentity() rely on.
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  friend bool operator==(const Transform&, const Transform&) = default;
  static Transform identity() { return {}; }
  // Takes (1, 0) to (cos, sin). As y grows downwards, a positive angle turns clockwise on the
  // screen.
  static Transform rotation(double radians) {
    double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
  }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // Exact comparison: rotation(2 * kPi) is not the identity, because its sine comes out as a tiny
  // nonzero number.
  bool isIdentity() const { return *this == Transform{}; }
  Transform concat(const Transform& t) const;  // this, then t
  Transform inverted() const;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The angle of rotation, in radians, in (-pi, pi].
  double rotationAngle() const { return std::atan2(b, a); }
};

// A colour with components in 0..1, or a pattern image tiled over the area.
struct Color {
  // The default is transparent black, equal to clear().
  double r = 0, g = 0, b = 0, a = 0;
  // Shared between copies of the colour. When set, toString() names the pattern and leaves the
  // components out.
  std::shared_ptr<Image> pattern;

  Color() = default;
  Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // Maps 0..255 to 0..1 without clamping; alpha is already in 0..1, so rgb255(0, 122, 255) has
  // alpha 1.
  static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white(double w, double a = 1) { return {w, w, w, a}; }
  // The components are set to opaque black beside the pattern; a null image therefore leaves plain
  // black, and isPattern() is false.
  static Color patternImage(std::shared_ptr<Image> image);
  // "#rrggbb", "#rrggbbaa", or a name below; nothing recognised gives clear.
  static Color parse(const std::string& text, bool* ok = nullptr);

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}; }
  static Color darkGray() { return {1 / 3.0, 1 / 3.0, 1 / 3.0, 1}; }
  static Color red() { return {1, 0, 0, 1}; }
  static Color green() { return {0, 1, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color yellow() { return {1, 1, 0, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  // The platform's tint blue (0, 122, 255).
  static Color systemBlue() { return rgb255(0, 122, 255); }
  static Color groupTableViewBackground() { return rgb255(239, 239, 244); }

  // Works on a copy, so the original keeps its alpha; a pattern is carried over.
  Color withAlpha(double alpha) const {
    Color c = *this;
    c.a = alpha;
    return c;
  }
  bool isPattern() const { return pattern != nullptr; }
  bool operator==(const Color& o) const;
  std::string toString() const;
};

constexpr double kPi = 3.14159265358979323846;

}  // namespace phone
