// The drawing context: what custom views draw with (View::drawRect) and what
// draws into bitmaps. Units are points, y grows downwards, the origin is the
// top left of the view or bitmap. The state (colours, line, shadow, clip,
// transform, alpha) is saved and restored as a stack.
//
//   void Dial::drawRect(GraphicsContext& c, const Rect& r) {
//     c.setStrokeColor(Color::gray());
//     c.setLineWidth(2);
//     c.addArc({r.midX(), r.midY()}, 20, 0, kPi, true);
//     c.strokePath();
//   }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

struct _cairo;
struct _cairo_surface;

namespace phone {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class PathDrawingMode { Fill, EvenOddFill, Stroke, FillStroke, EvenOddFillStroke };

struct GradientStop {
  double location = 0;  // 0..1 along the gradient
  Color color;
};

// How a text is set by drawText: wrapped at the box's width, cut to the lines
// that fit its height (and to maxLines), cut by the line-break mode.
struct TextStyle {
  Font font = Font::system(17);
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreak = LineBreakMode::WordWrap;
  int maxLines = 0;  // 0: as many as fit
};

class GraphicsContext {
 public:
  // Draws on a cairo context that the caller keeps (the presenter's), in its
  // current user space.
  explicit GraphicsContext(_cairo* cr);
  // Draws into an image surface whose pixels are `scale` per point.
  GraphicsContext(_cairo_surface* surface, double scale);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  _cairo* cairo() const { return cr_; }

  // ----- state -----
  void saveGState();
  void restoreGState();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double radians);
  void concat(const Transform& t);
  // The transform from user space to device pixels.
  Transform currentTransform() const;

  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  void setLineWidth(double w);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  // Dashes: lengths of on and off, starting `phase` into the pattern; empty: solid.
  void setLineDash(double phase, const std::vector<double>& lengths);
  // A global alpha that multiplies everything drawn.
  void setAlpha(double alpha);
  // A shadow under everything drawn from now on; blur is the platform's blur
  // radius in points. A clear colour (or saveGState/restoreGState) ends it.
  void setShadow(Size offset, double blur, const Color& color = Color::black().withAlpha(1.0 / 3));
  void clearShadow();

  // ----- paths -----
  void beginPath();
  void moveTo(double x, double y);
  void addLineTo(double x, double y);
  void addCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  void addQuadCurveTo(double cpx, double cpy, double x, double y);
  // An arc around `center`; `clockwise` as seen on screen (angles grow
  // clockwise, 0 pointing right). A line joins the current point to its start.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  // The tangent arc: a line towards (x1, y1), turning along a circle of
  // `radius` to head towards (x2, y2).
  void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void addEllipseInRect(const Rect& r);
  void addLines(const std::vector<Point>& points);
  void closePath();
  bool isPathEmpty() const;
  Point currentPoint() const;
  Rect pathBoundingBox() const;

  // Drawing the current path (which is then cleared).
  void fillPath();
  void eoFillPath();
  void strokePath();
  void drawPath(PathDrawingMode mode);
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void strokeRectWithWidth(const Rect& r, double width);
  void fillEllipseInRect(const Rect& r);
  void strokeEllipseInRect(const Rect& r);
  void strokeLineSegments(const std::vector<Point>& pairs);
  // Makes the rectangle transparent.
  void clearRect(const Rect& r);

  // ----- clipping (intersected with the clip so far) -----
  void clip();        // to the current path, which is then cleared
  void eoClip();
  void clipToRect(const Rect& r);
  Rect clipBoundingBox() const;

  // ----- gradients -----
  // Paints the clip area with a linear gradient from `start` to `end`;
  // beyond its ends nothing is painted unless extended.
  void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                          bool extendBefore = false, bool extendAfter = false);
  void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                          Point endCenter, double endRadius, bool extendBefore = false, bool extendAfter = false);

  // ----- images -----
  // Draws the image stretched into `rect`; a stretchable image (caps) keeps
  // its caps unscaled. Images without pixels (the headless ones) draw nothing.
  void drawImage(const Image& image, const Rect& rect, double alpha = 1);
  void drawImage(const std::shared_ptr<Image>& image, const Rect& rect, double alpha = 1) {
    if (image) drawImage(*image, rect, alpha);
  }
  // Repeats the image at its natural size over `rect`, from `phase`.
  void drawTiledImage(const Image& image, const Rect& rect, Point phase = {});

  // ----- text -----
  // Sets `text` in `rect` (lines from its top) and answers the size it took.
  Size drawText(const std::string& text, const Rect& rect, const TextStyle& style);
  // One line from `point` (its top left), unbounded.
  Size drawText(const std::string& text, Point point, const Font& font, const Color& color);

 private:
  struct State;
  template <class F>
  void withShadow(const Rect& userExtents, F&& draw);
  void setSource(const Color& c);
  _cairo* cr_;
  bool owned_;
  std::vector<State> states_;
};

}  // namespace phone
