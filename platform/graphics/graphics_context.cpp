/*
 * Draws paths, gradients, images and text through a cairo context and adds separate fill and
 * stroke colours, an overall alpha and a shadow. These sit on a stack of State entries that moves
 * in step with cairo's own save stack, while transform, clip and line style stay in cairo. Path
 * calls build cairo's current path, and drawing or clipping uses it up. Paths, images and text are
 * painted by a callback given to withShadow(), which may run it twice: on a mask for the shadow,
 * then on the real context. Gradients and clearRect() paint directly.
 */
#include "platform/graphics/graphics_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/text_layout.h"

namespace phone {

struct GraphicsContext::State {
  Color fill = Color::black();
  Color stroke = Color::black();
  double alpha = 1;
  // Offset, blur and colour below are read only while this is set.
  bool shadow = false;
  Size shadowOffset;
  // In user units; withShadow() takes half of it as the standard deviation of the blur.
  double shadowBlur = 0;
  Color shadowColor;
};

namespace {

// Three passes of a box blur over an 8-bit alpha mask approach a gaussian of
// standard deviation `sigma` (device pixels).
void blurMask(cairo_surface_t* mask, double sigma) {
  // Below half a pixel the mask is left as it is, with sharp edges.
  if (sigma < 0.5) return;
  // Cairo must finish pending drawing before the bytes are touched, and must be told afterwards
  // that they changed.
  cairo_surface_flush(mask);
  int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  int stride = cairo_image_surface_get_stride(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  // A box of width w has variance (w * w - 1) / 12, so three passes reach sigma squared at w =
  // sqrt(4 * sigma * sigma + 1), and r is about half of that. Sigma 3 gives 6.08 / 2, rounded to
  // 3, for a window of 7 pixels.
  int r = std::max(1, int(std::lround(std::sqrt(4.0 * sigma * sigma + 1) / 2)));
  // Each pass writes over its input, so the old values are copied here first. The buffer fits the
  // longer of a row and a column.
  std::vector<int> line(size_t(std::max(w, h)));
  auto pass = [&](unsigned char* start, int n, int step) {
    for (int i = 0; i < n; ++i) line[size_t(i)] = start[size_t(i) * size_t(step)];
    int sum = 0, win = 2 * r + 1;
    // Samples outside the mask count as 0 while the divisor stays the full window, so shapes fade
    // out towards the border.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
      start[size_t(i) * size_t(step)] = static_cast<unsigned char>(sum / win);
      // The window slides instead of being summed anew: with r = 3, going from pixel 5 to 6 drops
      // sample 2 and adds sample 9. The cost per pixel is the same for any radius.
      int out = i - r, in = i + r + 1;
      if (out >= 0) sum -= line[size_t(out)];
      if (in < n) sum += line[size_t(in)];
    }
  };
  for (int k = 0; k < 3; ++k) {
    for (int y = 0; y < h; ++y) pass(data + size_t(y) * size_t(stride), w, 1);
    // Columns step by the stride, not the width, because cairo may pad its rows.
    for (int x = 0; x < w; ++x) pass(data + x, h, stride);
  }
  cairo_surface_mark_dirty(mask);
}

double deviceScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The root of the area factor gives one number even for uneven scaling: 2 across and 8 down
  // count as 4. Rotation and mirroring do not change it.
  return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

// A pattern matrix leads from user space to image pixels, here (point - phase) * scale. With a
// scale of 2 and a phase of 10, user x 15 reads pixel column 10.
void setPatternFromImage(cairo_t* cr, const Bitmap& b, Point phase) {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(b.surface());
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, b.scale(), b.scale());
  cairo_matrix_translate(&m, -phase.x, -phase.y);
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  // The context holds its own reference to the source, so the local one can go.
  cairo_pattern_destroy(p);
}

// The alpha is multiplied into each stop, and the same pattern is returned so that the call can
// wrap its creation.
cairo_pattern_t* gradientStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops, double alpha) {
  for (auto& s : stops) cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
  return p;
}

}  // namespace

// Takes a reference of its own, so the destructor's release leaves the caller's context alive.
// Both constructors push one State, which is why states_.back() can be used everywhere.
GraphicsContext::GraphicsContext(_cairo* cr) : cr_(cairo_reference(cr)), owned_(true) { states_.emplace_back(); }

GraphicsContext::GraphicsContext(_cairo_surface* surface, double scale) : cr_(cairo_create(surface)), owned_(true) {
  // Makes user units points on a surface that has `scale` pixels to the point.
  cairo_scale(cr_, scale, scale);
  states_.emplace_back();
}

GraphicsContext::~GraphicsContext() {
  // Saves left open by the drawing code are undone on the caller's context.
  while (states_.size() > 1) restoreGState();
  if (owned_) cairo_destroy(cr_);
}

// ----- state -----

void GraphicsContext::saveGState() {
  cairo_save(cr_);
  states_.push_back(states_.back());
}

void GraphicsContext::restoreGState() {
  // The bottom State stays, so a restore without a matching save does nothing. Going on would pop
  // a save made by the caller on the same cairo context.
  if (states_.size() <= 1) return;
  cairo_restore(cr_);
  states_.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void GraphicsContext::scale(double sx, double sy) {
  // A zero factor makes the matrix impossible to invert; cairo would enter an error state and
  // ignore the drawing that follows.
  if (sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(cr_, radians); }
void GraphicsContext::concat(const Transform& t) {
  // Skipped for the same reason as a zero scale: a determinant this near zero has no usable
  // inverse.
  if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}
Transform GraphicsContext::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // Same order as in concat(): b is cairo's yx and c its xy.
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void GraphicsContext::setFillColor(const Color& c) { states_.back().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { states_.back().stroke = c; }
void GraphicsContext::setLineWidth(double w) { cairo_set_line_width(cr_, std::max(0.0, w)); }
void GraphicsContext::setLineCap(LineCap cap) {
  cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                          : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
}
void GraphicsContext::setLineJoin(LineJoin join) {
  cairo_set_line_join(cr_, join == LineJoin::Round    ? CAIRO_LINE_JOIN_ROUND
                           : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
}
void GraphicsContext::setMiterLimit(double limit) { cairo_set_miter_limit(cr_, limit); }
void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths) {
  // An empty list turns dashing off and gives solid lines again.
  cairo_set_dash(cr_, lengths.empty() ? nullptr : lengths.data(), int(lengths.size()), phase);
}
void GraphicsContext::setAlpha(double alpha) { states_.back().alpha = std::clamp(alpha, 0.0, 1.0); }

void GraphicsContext::setShadow(Size offset, double blur, const Color& color) {
  State& s = states_.back();
  // A fully transparent colour switches the shadow off, which spares withShadow() the mask.
  s.shadow = color.a > 0;
  s.shadowOffset = offset;
  s.shadowBlur = std::max(0.0, blur);
  s.shadowColor = color;
}
void GraphicsContext::clearShadow() { states_.back().shadow = false; }

// A colour that carries a bitmap pattern tiles it from the origin of user space; one with another
// kind of image falls back to its plain components.
void GraphicsContext::setSource(const Color& c) {
  double a = states_.back().alpha;
  if (c.pattern) {
    if (auto* b = dynamic_cast<const Bitmap*>(c.pattern.get())) {
      setPatternFromImage(cr_, *b, {});
      return;
    }
  }
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * a);
}

// Draws the shadow of what `draw` paints (on a mask of the area it covers),
// then what it paints. `draw` gets the cairo context to paint on.
template <class F>
void GraphicsContext::withShadow(const Rect& ext, F&& draw) {
  const State& s = states_.back();
  // With nothing to cast a shadow, the callback runs just once, on the real context.
  if (!s.shadow || ext.isEmpty()) {
    draw(cr_);
    return;
  }
  double scale = deviceScale(cr_);
  // Blur is turned into device pixels, since the mask is made of them. A blur of 6 at scale 2
  // gives sigma 6, and the mask grows by 18 + 2 = 20 pixels on each side to hold the faded edge.
  double sigma = s.shadowBlur * scale / 2;
  double pad = std::ceil(sigma * 3) + 2;
  double xs[4] = {ext.minX(), ext.maxX(), ext.minX(), ext.maxX()};
  double ys[4] = {ext.minY(), ext.minY(), ext.maxY(), ext.maxY()};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  // All four corners are converted, because under a rotation any of them can be the outermost one.
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_user_to_device(cr_, &x, &y);
    x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
  }
  x0 = std::floor(x0 - pad); y0 = std::floor(y0 - pad); x1 = std::ceil(x1 + pad); y1 = std::ceil(y1 + pad);
  int w = int(x1 - x0), h = int(y1 - y0);
  // An area that is empty or reaches 8192 pixels on a side gets no shadow; the content is still
  // drawn below.
  if (w > 0 && h > 0 && w < 8192 && h < 8192) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    // Shifts the device origin to the mask's corner, so the callback can use the same user
    // coordinates: device x 120 with x0 = 100 lands in mask column 20.
    ctm.x0 -= x0;
    ctm.y0 -= y0;
    cairo_set_matrix(m, &ctm);
    // A new cairo context starts with default line settings, so they are copied; otherwise a
    // stroke's shadow would differ from the stroke in width, ends or dashes.
    cairo_set_line_width(m, cairo_get_line_width(cr_));
    cairo_set_line_cap(m, cairo_get_line_cap(cr_));
    cairo_set_line_join(m, cairo_get_line_join(cr_));
    cairo_set_miter_limit(m, cairo_get_miter_limit(cr_));
    int dashes = cairo_get_dash_count(cr_);
    if (dashes > 0) {
      std::vector<double> d(static_cast<size_t>(dashes));
      double off = 0;
      cairo_get_dash(cr_, d.data(), &off);
      cairo_set_dash(m, d.data(), dashes, off);
    }
    // The mask stores alpha only, so whatever colours the callback sets, just their coverage
    // remains.
    draw(m);
    cairo_destroy(m);
    blurMask(mask, sigma);
    cairo_save(cr_);
    // Mask pixels are device pixels, so the transform is taken out before the mask is placed. The
    // offset is therefore scaled by hand and keeps its direction on the device even when the
    // drawing is rotated.
    cairo_identity_matrix(cr_);
    const Color& c = s.shadowColor;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * s.alpha);
    cairo_mask_surface(cr_, mask, x0 + s.shadowOffset.width * scale, y0 + s.shadowOffset.height * scale);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
  }
  // Painted last, so that the content lies over its own shadow.
  draw(cr_);
}

// ----- paths -----

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(double x, double y) { cairo_move_to(cr_, x, y); }
void GraphicsContext::addLineTo(double x, double y) {
  // Without a current point, the first line call only sets the start and adds no segment.
  if (cairo_has_current_point(cr_)) cairo_line_to(cr_, x, y);
  else cairo_move_to(cr_, x, y);
}
void GraphicsContext::addCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  // With no current point, the curve starts at its first control point.
  if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, c1x, c1y);
  cairo_curve_to(cr_, c1x, c1y, c2x, c2y, x, y);
}
void GraphicsContext::addQuadCurveTo(double cx, double cy, double x, double y) {
  if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cx, cy);
  double x0, y0;
  cairo_get_current_point(cr_, &x0, &y0);
  // Cairo has cubic curves only; the same curve results from control points two thirds of the way
  // from each end to the single one. From (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
  cairo_curve_to(cr_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                 y + 2.0 / 3 * (cy - y), x, y);
}
void GraphicsContext::addArc(Point c, double r, double a0, double a1, bool clockwise) {
  if (r < 0) return;
  // Angles grow from the x axis towards the y axis, which looks clockwise with y pointing down.
  // Cairo joins an existing current point to the arc's start with a line.
  if (clockwise) cairo_arc(cr_, c.x, c.y, r, a0, a1);
  else cairo_arc_negative(cr_, c.x, c.y, r, a0, a1);
}

// Rounds the corner at (x1, y1) between the current point and (x2, y2): a line runs to where the
// circle touches the first side, then an arc to where it touches the second. The path ends at that
// touching point, not at (x2, y2).
void GraphicsContext::addArcToPoint(double x1, double y1, double x2, double y2, double r) {
  if (!cairo_has_current_point(cr_)) {
    cairo_move_to(cr_, x1, y1);
    return;
  }
  double x0, y0;
  cairo_get_current_point(cr_, &x0, &y0);
  double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
  double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // The sign tells which way the path turns at the corner, and a value near 0 means that the three
  // points lie on one line.
  double cross = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1);
  // No circle fits a straight line, a side without length or a radius of 0, so the path just goes
  // to the corner. The bound grows with both lengths, which makes it a test of the angle rather
  // than of size.
  if (r <= 0 || lu < 1e-9 || lv < 1e-9 || std::fabs(cross) < 1e-9 * lu * lv) {
    cairo_line_to(cr_, x1, y1);
    return;
  }
  ux /= lu; uy /= lu; vx /= lv; vy /= lv;
  double theta = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
  // Distance from the corner to both touching points; the centre lies on the bisector at r /
  // sin(theta / 2). For a right angle and r = 10 these are 10 and about 14.14.
  double d = r / std::tan(theta / 2);
  double tx1 = x1 + ux * d, ty1 = y1 + uy * d, tx2 = x1 + vx * d, ty2 = y1 + vy * d;
  double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
  double k = r / std::sin(theta / 2);
  double cx = x1 + bx / lb * k, cy = y1 + by / lb * k;
  double a0 = std::atan2(ty1 - cy, tx1 - cx), a1 = std::atan2(ty2 - cy, tx2 - cx);
  cairo_line_to(cr_, tx1, ty1);
  // A right turn on screen (y down) goes the way angles grow.
  if (cross > 0) cairo_arc(cr_, cx, cy, r, a0, a1);
  else cairo_arc_negative(cr_, cx, cy, r, a0, a1);
}

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }

void GraphicsContext::addRoundedRect(const Rect& r, double radius) {
  // The radius stops at half the shorter side, so opposite corners never overlap: 30 on a 100 by
  // 20 rectangle becomes 10 and gives round ends.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    addRect(r);
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  // Starts afresh, as cairo would otherwise draw a line from the current point to the first arc.
  cairo_new_sub_path(cr_);
  // Runs from the top right corner clockwise; cairo adds the straight sides between the arcs, and
  // closing the path adds the top one.
  cairo_arc(cr_, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
  cairo_arc(cr_, x1 - radius, y1 - radius, radius, 0, kPi / 2);
  cairo_arc(cr_, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
  cairo_arc(cr_, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr_);
}

void GraphicsContext::addEllipseInRect(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // The unit circle is stretched only while the path is built. Restoring drops the scale but keeps
  // the path, so a later stroke has an even width all round.
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::addLines(const std::vector<Point>& pts) {
  for (size_t i = 0; i < pts.size(); ++i) {
    // The first point begins a new subpath, so these lines do not connect to what was there
    // before.
    if (i == 0) cairo_move_to(cr_, pts[i].x, pts[i].y);
    else cairo_line_to(cr_, pts[i].x, pts[i].y);
  }
}

void GraphicsContext::closePath() {
  if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}
bool GraphicsContext::isPathEmpty() const { return !cairo_has_current_point(cr_); }
Point GraphicsContext::currentPoint() const {
  double x = 0, y = 0;
  if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x, &y);
  return {x, y};
}
Rect GraphicsContext::pathBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void GraphicsContext::drawPath(PathDrawingMode mode) {
  bool fill = mode != PathDrawingMode::Stroke;
  bool stroke = mode == PathDrawingMode::Stroke || mode == PathDrawingMode::FillStroke ||
                mode == PathDrawingMode::EvenOddFillStroke;
  bool evenOdd = mode == PathDrawingMode::EvenOddFill || mode == PathDrawingMode::EvenOddFillStroke;
  // The copy is needed because the callback may run on two contexts and painting uses the path up.
  // Its points are in user space, and the mask has the same transform apart from a shift.
  cairo_path_t* path = cairo_copy_path(cr_);
  double x0, y0, x1, y1;
  // Stroke extents take in the line width and joins, which the shadow mask needs room for.
  if (stroke) cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
  else cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
  Rect ext{x0, y0, x1 - x0, y1 - y0};
  State st = states_.back();
  withShadow(ext, [&](cairo_t* c) {
    cairo_new_path(c);
    cairo_append_path(c, path);
    cairo_fill_rule_t rule = cairo_get_fill_rule(c);
    if (fill) {
      // setSource() works on cr_, so the callback's context stands in for it during the call. It
      // is put back at once, as other methods rely on cr_.
      cairo_t* saved = cr_;
      cr_ = c;
      setSource(st.fill);
      cr_ = saved;
      cairo_set_fill_rule(c, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      // The path is kept only when a stroke still has to follow the fill.
      if (stroke) cairo_fill_preserve(c);
      else cairo_fill(c);
      // Puts the former rule back, so that an even-odd fill does not change what a later clip()
      // takes as inside.
      cairo_set_fill_rule(c, rule);
    }
    if (stroke) {
      cairo_t* saved = cr_;
      cr_ = c;
      setSource(st.stroke);
      cr_ = saved;
      cairo_stroke(c);
    }
  });
  cairo_path_destroy(path);
  cairo_new_path(cr_);
}

void GraphicsContext::fillPath() { drawPath(PathDrawingMode::Fill); }
void GraphicsContext::eoFillPath() { drawPath(PathDrawingMode::EvenOddFill); }
void GraphicsContext::strokePath() { drawPath(PathDrawingMode::Stroke); }

void GraphicsContext::fillRect(const Rect& r) {
  // Drops a path that the caller was still building; the other rectangle and ellipse drawing calls
  // do so too.
  cairo_new_path(cr_);
  addRect(r);
  fillPath();
}
void GraphicsContext::strokeRect(const Rect& r) {
  cairo_new_path(cr_);
  addRect(r);
  strokePath();
}
void GraphicsContext::strokeRectWithWidth(const Rect& r, double width) {
  // Keeps the width to this one call. Cairo's own save is enough, since no State field changes
  // here.
  cairo_save(cr_);
  setLineWidth(width);
  strokeRect(r);
  cairo_restore(cr_);
}
void GraphicsContext::fillEllipseInRect(const Rect& r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  fillPath();
}
void GraphicsContext::strokeEllipseInRect(const Rect& r) {
  cairo_new_path(cr_);
  addEllipseInRect(r);
  strokePath();
}
void GraphicsContext::strokeLineSegments(const std::vector<Point>& pairs) {
  cairo_new_path(cr_);
  // Points are taken two by two, and a last one without a partner is ignored: five points draw two
  // segments.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    cairo_move_to(cr_, pairs[i].x, pairs[i].y);
    cairo_line_to(cr_, pairs[i + 1].x, pairs[i + 1].y);
  }
  strokePath();
}
void GraphicsContext::clearRect(const Rect& r) {
  cairo_save(cr_);
  // This operator sets pixels to transparent whatever the colour or alpha; the restore below
  // brings the normal one back.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(cr_);
  addRect(r);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// ----- clipping -----

void GraphicsContext::clip() { cairo_clip(cr_); }
void GraphicsContext::eoClip() {
  cairo_fill_rule_t rule = cairo_get_fill_rule(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr_);
  cairo_set_fill_rule(cr_, rule);
}
void GraphicsContext::clipToRect(const Rect& r) {
  cairo_new_path(cr_);
  addRect(r);
  // A clip is cut with the one already in force, so it can only shrink; restoreGState() is what
  // widens it again.
  cairo_clip(cr_);
}
Rect GraphicsContext::clipBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

// ----- gradients -----

void GraphicsContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point a, Point b, bool before,
                                         bool after) {
  if (stops.empty()) return;
  cairo_pattern_t* p = gradientStops(cairo_pattern_create_linear(a.x, a.y, b.x, b.y), stops, states_.back().alpha);
  // cairo pads both ends or neither: an end that is not extended is cut by
  // clipping to the band beyond it.
  cairo_pattern_set_extend(p, (before || after) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_save(cr_);
  if ((before || after) && !(before && after)) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two equal points give no direction, so no band is cut.
    if (len > 0) {
      // n runs along the edge of the band and e along the gradient, both stretched to 1e5 units so
      // that the band outreaches ordinary drawings. From (0, 0) to (10, 0) with only `before` set,
      // the edge stands at x = 10 and the band covers what lies left of it.
      double nx = -dy / len * 1e5, ny = dx / len * 1e5;
      double ex = dx / len * 1e5, ey = dy / len * 1e5;
      cairo_new_path(cr_);
      Point from = before ? Point{b.x, b.y} : Point{a.x, a.y};
      double sx = before ? -ex : ex, sy = before ? -ey : ey;
      cairo_move_to(cr_, from.x + nx, from.y + ny);
      cairo_line_to(cr_, from.x - nx, from.y - ny);
      cairo_line_to(cr_, from.x - nx + sx, from.y - ny + sy);
      cairo_line_to(cr_, from.x + nx + sx, from.y + ny + sy);
      cairo_close_path(cr_);
      cairo_clip(cr_);
    }
  }
  cairo_set_source(cr_, p);
  // Fills the whole clip, so a caller bounds the gradient by clipping first.
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_pattern_destroy(p);
}

void GraphicsContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point c0, double r0, Point c1,
                                         double r1, bool before, bool after) {
  if (stops.empty()) return;
  cairo_pattern_t* p =
      gradientStops(cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1), stops, states_.back().alpha);
  cairo_pattern_set_extend(p, (before || after) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_save(cr_);
  // Cuts off at the end circle, so that the padding colour does not spread beyond it.
  if (!after) {
    cairo_new_path(cr_);
    cairo_arc(cr_, c1.x, c1.y, r1, 0, 2 * kPi);
    cairo_clip(cr_);
  }
  cairo_set_source(cr_, p);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_pattern_destroy(p);
}

// ----- images -----

namespace {
// Paints the source rectangle `src` (pixels) of the bitmap into `dst` (user space).
void paintPart(cairo_t* cr, const Bitmap& b, double sx, double sy, double sw, double sh, const Rect& dst,
               double alpha) {
  // Parts without area are normal for images with a cap of 0 on some side; leaving here also
  // avoids dividing by zero below.
  if (sw <= 0 || sh <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
  cairo_clip(cr);
  cairo_translate(cr, dst.x(), dst.y());
  // Makes one unit one source pixel: 20 pixels into 10 points scale by 0.5, and the part's own
  // corner sits at the origin.
  cairo_scale(cr, dst.width() / sw, dst.height() / sh);
  // A part on its own, so that filtering at its edges does not pull in the
  // pixels of the parts beside it.
  bool whole = sx == 0 && sy == 0 && sw == b.pixelWidth() && sh == b.pixelHeight();
  // Taking a reference to the whole surface lets the one destroy call below serve both cases.
  cairo_surface_t* part = whole ? cairo_surface_reference(b.surface())
                                : cairo_surface_create_for_rectangle(b.surface(), sx, sy, sw, sh);
  cairo_set_source_surface(cr, part, 0, 0);
  // Repeats the border pixels outwards, so that filtering does not blend the edges with
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}
}  // namespace

void GraphicsContext::drawImage(const Image& image, const Rect& rect, double alpha) {
  auto* b = dynamic_cast<const Bitmap*>(&image);
  // Only a Bitmap has pixels to paint; other images draw nothing.
  if (!b || rect.width() <= 0 || rect.height() <= 0) return;
  double a = alpha * states_.back().alpha;
  EdgeInsets caps = image.capInsets();
  withShadow(rect, [&](cairo_t* c) {
    double pw = b->pixelWidth(), ph = b->pixelHeight(), s = b->scale();
    if (caps == EdgeInsets{}) {
      paintPart(c, *b, 0, 0, pw, ph, rect, a);
      return;
    }
    // Nine parts: corners unscaled, edges stretched along, the middle both
    // ways. Caps wider than the rectangle shrink together.
    double l = std::clamp(caps.left, 0.0, pw / s), r = std::clamp(caps.right, 0.0, pw / s - l);
    // The second cap of a pair gets what the first one leaves: 15 and 10 on an image 20 points
    // high become 15 and 5.
    double t = std::clamp(caps.top, 0.0, ph / s), bt = std::clamp(caps.bottom, 0.0, ph / s - t);
    // Caps that add up to 40 in a width of 20 are halved; the middle column then has no width and
    // paintPart() skips it.
    double kx = (l + r) > rect.width() ? rect.width() / (l + r) : 1;
    double ky = (t + bt) > rect.height() ? rect.height() / (t + bt) : 1;
    double dl = l * kx, dr = r * kx, dt = t * ky, db = bt * ky;
    // Source cuts are in pixels and target cuts in user units, so a cap of 5 at scale 2 cuts at
    // pixel 10 but takes 5 units on the target.
    double sx[4] = {0, l * s, pw - r * s, pw};
    double sy[4] = {0, t * s, ph - bt * s, ph};
    double dx[4] = {rect.minX(), rect.minX() + dl, rect.maxX() - dr, rect.maxX()};
    double dy[4] = {rect.minY(), rect.minY() + dt, rect.maxY() - db, rect.maxY()};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        paintPart(c, *b, sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j],
                  {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}, a);
  });
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& rect, Point phase) {
  auto* b = dynamic_cast<const Bitmap*>(&image);
  if (!b || rect.isEmpty()) return;
  double a = states_.back().alpha;
  withShadow(rect, [&](cairo_t* c) {
    cairo_save(c);
    cairo_new_path(c);
    cairo_rectangle(c, rect.x(), rect.y(), rect.width(), rect.height());
    // Tiles are counted from `phase` in user space, not from the corner of `rect`, so neighbouring
    // rectangles with one phase join without a step.
    setPatternFromImage(c, *b, phase);
    // A fill takes no alpha of its own, so a translucent tiling clips to the rectangle and paints
    // with alpha instead.
    if (a < 1) {
      cairo_clip(c);
      cairo_paint_with_alpha(c, a);
    } else {
      cairo_fill(c);
    }
    cairo_restore(c);
  });
}

// ----- text -----

Size GraphicsContext::drawText(const std::string& text, const Rect& rect, const TextStyle& style) {
  if (text.empty()) return {};
  gfx::TextSetting s;
  // Negative sizes become 0, which setText() takes as no width to wrap in and no limit from the
  // height.
  s.width = std::max(0.0, rect.width());
  s.height = std::max(0.0, rect.height());
  s.maxLines = style.maxLines;
  s.lineBreak = style.lineBreak;
  s.alignment = style.alignment;
  int lines = 0;
  // The layout is the shared one, so nothing may call setText() again before showLines() has drawn
  // it.
  PangoLayout* layout = gfx::setText(text, style.font, s, &lines);
  double widest = 0;
  for (int i = 0; i < lines; ++i) {
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
    widest = std::max(widest, double(logical.width) / PANGO_SCALE);
  }
  // A clipped line or one without a set width can run past the rectangle, so the shadow area takes
  // the wider of the two.
  Rect ext{rect.x(), rect.y(), std::max(rect.width(), widest), lines * style.font.lineHeight()};
  Color color = style.color;
  withShadow(ext, [&](cairo_t* c) {
    cairo_t* saved = cr_;
    // Same exchange as in drawPath(): setSource() must reach the context being painted, which may
    // be the mask.
    cr_ = c;
    setSource(color);
    cr_ = saved;
    gfx::showLines(c, layout, lines, style.font, s, rect.x(), rect.y());
  });
  return {std::ceil(widest), lines * style.font.lineHeight()};
}

Size GraphicsContext::drawText(const std::string& text, Point p, const Font& font, const Color& color) {
  TextStyle style;
  style.font = font;
  style.color = color;
  style.lineBreak = LineBreakMode::Clip;
  // A rectangle without size leaves nothing to wrap or align in. `p` is the top left of the first
  // line's box, not its baseline.
  return drawText(text, Rect{p.x, p.y, 0, 0}, style);
}

}  // namespace phone
