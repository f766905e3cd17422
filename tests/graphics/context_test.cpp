// The drawing context on bitmaps: paths, arcs, lines, clipping, alpha,
// shadows and text.
#include <gtest/gtest.h>

#include "graphics/render_support.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

// The ground is painted white at scale 1, so points and pixels coincide and tests can probe by
// plain coordinates. The fill colour is still white when draw starts, so a drawing that sets no
// colour of its own stays invisible. The name becomes part of the PNG's file name, so two drawings
// sharing one would write to the same path.
std::shared_ptr<Bitmap> canvas(const std::string& name, const std::function<void(GraphicsContext&)>& draw,
                               int w = 100, int h = 100) {
  auto b = Bitmap::draw(w, h, 1, [&](GraphicsContext& c) {
    c.setFillColor(Color::white());
    c.fillRect({0, 0, double(w), double(h)});
    draw(c);
  });
  b->writePNG(kivtest::outputDir() / ("context_" + name + ".png"));
  return b;
}

bool white(const Bitmap& b, int x, int y) { return colourDistance(b.pixel(x, y), 255, 255, 255) <= 6; }

}  // namespace

TEST(GraphicsContext, ArcDirectionIsAsSeenOnScreen) {
  // From 0 (right) to pi (left): clockwise on screen passes through the bottom.
  struct Case {
    bool clockwise;
    bool bottomFilled;
  } cases[] = {{true, true}, {false, false}};
  for (auto& c : cases) {
    auto b = canvas(c.clockwise ? "arc_cw" : "arc_ccw", [&](GraphicsContext& g) {
      g.setFillColor(Color::black());
      g.moveTo(50, 50);
      // The path starts at the arc's centre, so closing it gives a half disc of radius 40. Both
      // probes lie 30 from the centre, well inside that radius: y 80 in the lower half, y 20 in
      // the upper.
      g.addArc({50, 50}, 40, 0, kPi, c.clockwise);
      g.closePath();
      g.fillPath();
    });
    EXPECT_EQ(!white(*b, 50, 80), c.bottomFilled) << c.clockwise;
    // The opposite half must stay white, or a full disc would pass the check above.
    EXPECT_EQ(!white(*b, 50, 20), !c.bottomFilled) << c.clockwise;
  }
}

TEST(GraphicsContext, TangentArcRoundsTheCorner) {
  auto b = canvas("tangent_arc", [](GraphicsContext& g) {
    g.setFillColor(Color::black());
    g.moveTo(10, 90);
    // A circle of radius 30 touching both x = 10 and y = 10 has its centre at (40, 40), so the arc
    // runs from (10, 40) to (40, 10). The probe (13, 13) is about 38 from that centre and so falls
    // outside the shape.
    g.addArcToPoint(10, 10, 90, 10, 30);  // up the left side, round the top-left corner
    g.addLineTo(90, 10);
    g.addLineTo(90, 90);
    g.closePath();
    g.fillPath();
  });
  EXPECT_TRUE(white(*b, 13, 13)) << "the corner is cut by the arc";
  EXPECT_FALSE(white(*b, 40, 40));
  EXPECT_FALSE(white(*b, 12, 60));
  EXPECT_FALSE(white(*b, 60, 12));
}

TEST(GraphicsContext, StrokesFollowWidthCapsAndDashes) {
  auto b = canvas("strokes", [](GraphicsContext& g) {
    g.setStrokeColor(Color::blue());
    g.setLineWidth(10);
    g.setLineCap(LineCap::Butt);
    g.strokeLineSegments({{20, 20}, {80, 20}});
    g.setLineCap(LineCap::Square);
    g.strokeLineSegments({{20, 50}, {80, 50}});
    // Back to butt caps before dashing: square caps would lengthen a dash by 5 at both ends and
    // close the 10-point gaps.
    g.setLineCap(LineCap::Butt);
    g.setLineDash(0, {10, 10});
    g.strokeLineSegments({{20, 80}, {80, 80}});
  });
  EXPECT_LE(colourDistance(b->pixel(50, 16), 0, 0, 255), 3);  // 10 wide: y 15..25
  EXPECT_TRUE(white(*b, 50, 13));
  EXPECT_TRUE(white(*b, 17, 20)) << "a butt cap stops at the end";
  EXPECT_FALSE(white(*b, 17, 50)) << "a square cap reaches past the end";
  // With phase 0 the line from x = 20 is inked over 20 to 30 and bare over 30 to 40, so 25 and 35
  // are the middles of the first dash and gap.
  EXPECT_FALSE(white(*b, 25, 80)) << "first dash";
  EXPECT_TRUE(white(*b, 35, 80)) << "first gap";
}

TEST(GraphicsContext, ClippingAndStateStack) {
  auto b = canvas("clip", [](GraphicsContext& g) {
    g.setFillColor(Color::black());
    g.saveGState();
    g.clipToRect({0, 0, 50, 100});
    g.setFillColor(Color::red());
    g.fillRect({0, 0, 100, 50});
    g.restoreGState();
    // Restored: no clip, the fill colour back to black.
    g.fillRect({0, 50, 100, 50});
  });
  EXPECT_LE(colourDistance(b->pixel(25, 25), 255, 0, 0), 3);
  EXPECT_TRUE(white(*b, 75, 25));
  // This pixel checks both halves of the restore: it lies right of the old clip edge at 50, and it
  // is black though only red was set since the save.
  EXPECT_LE(colourDistance(b->pixel(75, 75), 0, 0, 0), 3);
}

TEST(GraphicsContext, AlphaColoursAndGlobalAlphaBlend) {
  auto b = canvas("alpha", [](GraphicsContext& g) {
    g.setFillColor(Color(1, 0, 0, 0.5));
    g.fillRect({0, 0, 50, 50});
    g.setFillColor(Color::blue());
    g.setAlpha(0.25);
    g.fillRect({50, 0, 50, 50});
  });
  // Half red over white leaves green and blue at 255 x 0.5, about 128.
  EXPECT_LE(colourDistance(b->pixel(25, 25), 255, 128, 128), 4) << describe(b->pixel(25, 25));
  // The opaque blue is weakened by the global alpha alone: red and green keep 255 x 0.75, about
  // 191.
  EXPECT_LE(colourDistance(b->pixel(75, 25), 191, 191, 255), 4) << describe(b->pixel(75, 25));
}

TEST(GraphicsContext, BlurredShadowFadesAwayFromTheShape) {
  auto b = canvas("shadow", [](GraphicsContext& g) {
    g.setShadow({0, 0}, 10, Color::black());
    g.setFillColor(Color::red());
    g.fillRect({30, 30, 40, 40});
  });
  EXPECT_LE(colourDistance(b->pixel(50, 50), 255, 0, 0), 3);
  // The square ends at y = 70, so these rows lie 2 and 10 pixels below it. A black shadow lowers
  // the red channel of the white ground, so a smaller value means a darker shadow.
  int near = b->pixel(50, 72).r, far = b->pixel(50, 80).r;
  EXPECT_LT(near, far) << "darker close to the shape";
  EXPECT_LT(near, 240);
  EXPECT_TRUE(white(*b, 50, 97));
}

TEST(GraphicsContext, GradientEndsAndExtension) {
  auto b = canvas("gradient_extend", [](GraphicsContext& g) {
    g.saveGState();
    g.clipToRect({0, 0, 100, 40});
    g.drawLinearGradient({{0, Color::black()}, {1, Color::white()}}, {25, 0}, {75, 0});
    g.restoreGState();
    g.saveGState();
    g.clipToRect({0, 60, 100, 40});
    // The two trailing flags carry the end colours on before x = 25 and after x = 75; the call
    // above leaves them at their defaults.
    g.drawLinearGradient({{0, Color::red()}, {1, Color::blue()}}, {25, 0}, {75, 0}, true, true);
    g.restoreGState();
  });
  // Not extended: nothing painted beyond the ends.
  EXPECT_TRUE(white(*b, 10, 20));
  EXPECT_LE(colourDistance(b->pixel(26, 20), 0, 0, 0), 30);
  EXPECT_TRUE(white(*b, 90, 20));
  // Extended: the end colours fill the rest.
  EXPECT_LE(colourDistance(b->pixel(5, 80), 255, 0, 0), 3);
  EXPECT_LE(colourDistance(b->pixel(95, 80), 0, 0, 255), 3);
}

TEST(GraphicsContext, TextIsSetInItsBox) {
  Rect r{10, 10, 80, 60};
  Size used;
  auto b = canvas("text_box", [&](GraphicsContext& g) {
    TextStyle st;
    st.font = Font::system(14);
    st.color = Color::black();
    // The size is captured by reference and filled in while canvas runs the drawing, so it is read
    // only afterwards.
    used = g.drawText("派单 回单 催单 转派 挂起 销障 退单", r, st);
  });
  EXPECT_GT(used.height, 14 * 1.2);  // wrapped onto more than one line
  EXPECT_LE(used.width, r.width());
  // Ink is counted on both sides of the box's edge: the inner count shows that text was drawn at
  // all, without which zero ink outside would prove nothing.
  int in = 0, out = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (isInk(b->pixel(x, y))) (r.contains(Point{double(x), double(y)}) ? in : out)++;
  EXPECT_GT(in, 100);
  EXPECT_EQ(out, 0);
}

TEST(GraphicsContext, HeadlessImagesDrawNothing) {
  auto b = canvas("headless_image", [](GraphicsContext& g) {
    Image placeholder("sys_icon_default", {20, 20});
    g.drawImage(placeholder, {0, 0, 100, 100});
  });
  EXPECT_TRUE(white(*b, 50, 50));
}
