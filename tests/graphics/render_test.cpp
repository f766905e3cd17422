// Pictures of known trees: what the presenter draws, checked pixel by pixel.
#include <gtest/gtest.h>

#include "graphics/render_support.h"
#include "platform/ui/alert.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

// Builds small view trees, draws them to bitmaps and compares chosen pixels with colours worked
// out from the frames. Frames are in points and samples in pixels, so a sample position is the
// point times the scale given to the fixture's render(), which is 1 when left out. Shapes are
// checked at exact pixels with a small tolerance for blending, while text is checked by counting
// dark pixels in a region. The helper here supplies the plain coloured rectangles that serve as
// known shapes.
std::shared_ptr<View> box(const Rect& frame, const Color& c) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(c);
  return v;
}

}  // namespace

class ViewRender : public kivtest::RenderTest {};

TEST_F(ViewRender, ColourFillsTheFrameAndNothingOutside) {
  window_->addSubview(box({40, 60, 100, 50}, Color::red()));
  auto shot = render("view_frame", 2);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->pixelWidth(), 640);
  ASSERT_EQ(shot->pixelHeight(), 1136);
  // Device pixels at scale 2: the frame covers x 80..279, y 120..219.
  struct Case {
    int x, y;
    bool red;
  } cases[] = {
      {80, 120, true},   {279, 219, true}, {180, 170, true}, {80, 219, true},  {279, 120, true},
      {79, 170, false},  {280, 170, false}, {180, 119, false}, {180, 220, false}, {0, 0, false},
      {639, 1135, false},
  };
  // The red samples are the four corner pixels and the centre, the white ones lie one pixel past
  // each edge or at the picture's corners. A frame shifted or rounded by a single pixel therefore
  // fails.
  for (auto& c : cases) {
    auto p = shot->pixel(c.x, c.y);
    if (c.red) EXPECT_LE(colourDistance(p, 255, 0, 0), 3) << c.x << "," << c.y << " " << describe(p);
    else EXPECT_LE(colourDistance(p, 255, 255, 255), 3) << c.x << "," << c.y << " " << describe(p);
  }
}

TEST_F(ViewRender, SubviewsSitInTheirSuperviewsCoordinates) {
  auto outer = box({100, 100, 100, 100}, Color::blue());
  outer->addSubview(box({10, 20, 30, 30}, Color::green()));
  window_->addSubview(outer);
  auto shot = render("subview_coordinates");
  // The inner box lands at 100 + 10 and 100 + 20, so it covers x 110..139 and y 120..149. The last
  // sample, x 145, is just right of it and must still show the outer blue.
  EXPECT_LE(colourDistance(shot->pixel(125, 135), 0, 255, 0), 3);
  EXPECT_LE(colourDistance(shot->pixel(105, 105), 0, 0, 255), 3);
  EXPECT_LE(colourDistance(shot->pixel(145, 135), 0, 0, 255), 3);
}

TEST_F(ViewRender, RoundedCornerClipsTheSubviews) {
  auto card = box({60, 60, 200, 120}, Color::white());
  card->layer().setCornerRadius(30);
  card->setClipsToBounds(true);
  card->addSubview(box({0, 0, 200, 120}, Color::green()));
  window_->addSubview(card);
  auto shot = render("rounded_clip", 2);
  // The corner's tip lies outside the arc: the window's white shows there.
  struct Case {
    // At scale 2 the card covers x 120..519 and y 120..359, and the radius is 60 pixels around an
    // arc centre at (180, 180). Pixel (121, 121) is about 83 from that centre, so it is cut off;
    // (150, 150) is about 42 away, so it stays green.
    int x, y;
    bool green;
  } cases[] = {
      {121, 121, false},  // top left tip
      {518, 121, false},  // top right tip
      {121, 358, false},  // bottom left tip
      {518, 358, false},  // bottom right tip
      {320, 121, true},   // middle of the top edge
      {121, 240, true},   // middle of the left edge
      {320, 240, true},   // centre
      {150, 150, true},   // inside the arc near the corner
  };
  for (auto& c : cases) {
    auto p = shot->pixel(c.x, c.y);
    if (c.green) EXPECT_LE(colourDistance(p, 0, 255, 0), 6) << c.x << "," << c.y << " " << describe(p);
    else EXPECT_LE(colourDistance(p, 255, 255, 255), 6) << c.x << "," << c.y << " " << describe(p);
  }
}

TEST_F(ViewRender, WithoutClippingSubviewsReachPastTheCorner) {
  auto card = box({60, 60, 200, 120}, Color::white());
  card->layer().setCornerRadius(30);
  card->addSubview(box({0, 0, 200, 120}, Color::green()));
  window_->addSubview(card);
  auto shot = render("rounded_no_clip", 2);
  // The same pixel that is white in the clipped case: a corner radius alone rounds the card's own
  // background and leaves the square subview whole.
  EXPECT_LE(colourDistance(shot->pixel(121, 121), 0, 255, 0), 6);
}

TEST_F(ViewRender, ImageIsDrawnScaledToTheImageView) {
  // Four pixels of four colours, shown 100 x 100 points.
  auto quad = Bitmap::draw(2, 2, 1, [](GraphicsContext& c) {
    // Red and green fill the top row, blue and black the bottom one, so a flipped or transposed
    // picture puts a wrong colour in at least one quadrant.
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 1, 1});
    c.setFillColor(Color::green());
    c.fillRect({1, 0, 1, 1});
    c.setFillColor(Color::blue());
    c.fillRect({0, 1, 1, 1});
    c.setFillColor(Color::black());
    c.fillRect({1, 1, 1, 1});
  });
  auto iv = std::make_shared<ImageView>(Rect{50, 50, 100, 100});
  iv->setImage(quad);
  window_->addSubview(iv);
  auto shot = render("image_scaled");
  // The image covers 50..149 both ways and its quadrants meet at 100. The samples sit about 10
  // points in from the outer corners, away from the seams where enlarging may mix neighbouring
  // colours; the last two lie 5 points outside.
  struct Case {
    int x, y, r, g, b;
  } cases[] = {{60, 60, 255, 0, 0}, {140, 60, 0, 255, 0}, {60, 140, 0, 0, 255}, {140, 140, 0, 0, 0},
               {45, 45, 255, 255, 255}, {155, 155, 255, 255, 255}};
  for (auto& c : cases)
    EXPECT_LE(colourDistance(shot->pixel(c.x, c.y), c.r, c.g, c.b), 12) << c.x << "," << c.y << " "
                                                                        << describe(shot->pixel(c.x, c.y));
}

TEST_F(ViewRender, AspectFitLeavesBandsOutsideTheImage) {
  auto red = Bitmap::draw(20, 10, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 20, 10});
  });
  // A 20 x 10 image in a 100 x 100 view grows by the smaller of 5 and 10, giving 100 x 50. Centred
  // in a view that starts at y 100 it fills y 125..174 and leaves 25 points free above and below.
  auto iv = std::make_shared<ImageView>(Rect{0, 100, 100, 100});
  iv->setContentMode(ContentMode::ScaleAspectFit);
  iv->setImage(red);
  window_->addSubview(iv);
  auto shot = render("image_aspect_fit");
  EXPECT_LE(colourDistance(shot->pixel(50, 150), 255, 0, 0), 3);   // the image: 100 x 50, centred
  EXPECT_LE(colourDistance(shot->pixel(50, 110), 255, 255, 255), 3);  // the band above it
  EXPECT_LE(colourDistance(shot->pixel(50, 190), 255, 255, 255), 3);  // and below it
}

TEST_F(ViewRender, ChineseLabelLeavesInkInItsRectAndNoneOutside) {
  Rect frame{20, 100, 220, 30};
  auto label = std::make_shared<Label>(frame);
  label->setText("工单处理中文标签");
  label->setFont(Font::system(18));
  window_->addSubview(label);
  auto shot = render("label_chinese", 2);
  int inside = 0, outside = 0;
  // The whole picture is scanned, not just the label's surroundings, so a glyph drawn anywhere
  // else is counted as outside. Faint edge pixels are too light for isInk and count on neither
  // side.
  for (int y = 0; y < shot->pixelHeight(); ++y)
    for (int x = 0; x < shot->pixelWidth(); ++x) {
      if (!isInk(shot->pixel(x, y))) continue;
      // The label's frame in pixels at scale 2: x 40..479 and y 200..259.
      bool in = x >= 40 && x < 480 && y >= 200 && y < 260;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 2000) << "the glyphs should cover a good part of the label";
  EXPECT_EQ(outside, 0);
  // Eight characters at about an em each: the ink reaches past the middle.
  int rightmost = 0;
  for (int y = 200; y < 260; ++y)
    for (int x = 0; x < 480; ++x)
      if (isInk(shot->pixel(x, y))) rightmost = std::max(rightmost, x);
  // An em is 36 pixels here, so seven characters end near 40 + 252 = 292. Ink beyond that shows
  // that the eighth character was drawn too.
  EXPECT_GT(rightmost, 40 + 2 * 18 * 7);
}

TEST_F(ViewRender, TextAlignmentPlacesTheInk) {
  struct Case {
    TextAlignment align;
    int minX, maxX;  // where the ink's centre must fall (points)
  } cases[] = {{TextAlignment::Left, 0, 100}, {TextAlignment::Center, 110, 210}, {TextAlignment::Right, 220, 320}};
  for (auto& c : cases) {
    // A fresh window for each case, held in the fixture's member because render() draws that one.
    // Reusing the old window would leave the previous label's ink in the picture and shift the
    // measured middle.
    window_ = std::make_shared<Window>();
    window_->setBackgroundColor(Color::white());
    window_->makeKeyAndVisible();
    auto label = std::make_shared<Label>(Rect{0, 50, 320, 30});
    label->setText("ABC");
    label->setTextAlignment(c.align);
    window_->addSubview(label);
    auto shot = render("label_align_" + std::to_string(int(c.align)));
    // Start values outside the picture: the first ink pixel replaces both, and an x1 still at -1
    // means that no ink was found.
    int x0 = 1000, x1 = -1;
    for (int y = 50; y < 80; ++y)
      for (int x = 0; x < 320; ++x)
        if (isInk(shot->pixel(x, y))) { x0 = std::min(x0, x); x1 = std::max(x1, x); }
    ASSERT_GE(x1, 0);
    // The middle of the ink's extent stands for its position, so the check doesn't depend on how
    // wide the font draws the three letters. For centred text it must lie within 50 points of x
    // 160, the label's middle.
    int mid = (x0 + x1) / 2;
    EXPECT_GE(mid, c.minX) << int(c.align);
    EXPECT_LE(mid, c.maxX) << int(c.align);
  }
}

TEST_F(ViewRender, LongLabelIsCutInsideItsBounds) {
  auto label = std::make_shared<Label>(Rect{20, 100, 120, 24});
  label->setText("这是一段很长很长的文字，放不下就截断显示省略号");
  window_->addSubview(label);
  auto shot = render("label_truncated", 2);
  int outside = 0, inside = 0;
  // The label covers x 40..279 and y 200..247 in pixels. The scan takes the full width and about
  // 50 rows above and below, so both an overlong line and a second line wrapped under the first
  // would count as outside.
  for (int y = 150; y < 300; ++y)
    for (int x = 0; x < 640; ++x) {
      if (!isInk(shot->pixel(x, y))) continue;
      (x >= 40 && x < 280 && y >= 200 && y < 248 ? inside : outside)++;
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

namespace {
// Paints a horizontal gradient along the middle of the rectangle it is given, so the colour
// depends on x alone. The pixel checks below count on that rectangle spanning the whole view.
class GradientView : public View {
 public:
  using View::View;
  bool drawsCustomContent() const override { return true; }
  void drawRect(GraphicsContext& c, const Rect& r) override {
    c.drawLinearGradient({{0, Color::red()}, {1, Color::blue()}}, {r.minX(), r.midY()}, {r.maxX(), r.midY()});
  }
};
}  // namespace

TEST_F(ViewRender, CustomDrawingShowsAGradientsTwoEnds) {
  window_->addSubview(std::make_shared<GradientView>(Rect{20, 200, 280, 60}));
  auto shot = render("gradient", 2);
  // The view covers x 40..599 and y 400..519. The end samples are two pixels inside the edges; x
  // 320 is (320 - 40) / 560 = 0.5 of the way, where red and blue are each about 128.
  auto left = shot->pixel(42, 460), right = shot->pixel(597, 460), mid = shot->pixel(320, 460);
  EXPECT_LE(colourDistance(left, 255, 0, 0), 12) << describe(left);
  EXPECT_LE(colourDistance(right, 0, 0, 255), 12) << describe(right);
  EXPECT_NEAR(mid.r, 128, 12) << describe(mid);
  EXPECT_NEAR(mid.b, 128, 12) << describe(mid);
  // Nothing of it leaks outside the view.
  EXPECT_LE(colourDistance(shot->pixel(20, 460), 255, 255, 255), 3);
  // Five pixels above the view's top edge at y 400.
  EXPECT_LE(colourDistance(shot->pixel(320, 395), 255, 255, 255), 3);
}

TEST_F(ViewRender, AlphaHiddenAndBorder) {
  auto half = box({0, 0, 100, 100}, Color::red());
  half->setAlpha(0.5);
  window_->addSubview(half);
  auto hidden = box({100, 0, 100, 100}, Color::red());
  hidden->setHidden(true);
  window_->addSubview(hidden);
  auto framed = box({200, 0, 100, 100}, Color::white());
  framed->layer().setBorderWidth(4);
  framed->layer().setBorderColor(Color::blue());
  window_->addSubview(framed);
  auto shot = render("alpha_hidden_border");
  // Half of red over the white window: red stays 255, while green and blue become 0.5 x 255, about
  // 128.
  EXPECT_LE(colourDistance(shot->pixel(50, 50), 255, 128, 128), 4) << describe(shot->pixel(50, 50));
  EXPECT_LE(colourDistance(shot->pixel(150, 50), 255, 255, 255), 3);
  // The 4-point border lies inside the frame, covering x 200..203 on the left and y 0..3 at the
  // top; the centre keeps the background's white.
  EXPECT_LE(colourDistance(shot->pixel(201, 50), 0, 0, 255), 3);
  EXPECT_LE(colourDistance(shot->pixel(250, 2), 0, 0, 255), 3);
  EXPECT_LE(colourDistance(shot->pixel(250, 50), 255, 255, 255), 3);
}

TEST_F(ViewRender, ShadowFallsBelowTheView) {
  auto card = box({100, 100, 100, 100}, Color::white());
  card->layer().setShadowOpacity(1);
  card->layer().setShadowOffset({0, 10});
  card->layer().setShadowRadius(2);
  window_->addSubview(card);
  auto shot = render("shadow", 2);
  // In pixels the card ends at y 399 and its shadow, moved down by 20, at about y 419, so row 405
  // is under the shadow only. Row 190 is 30 pixels above the shadow's top edge, far beyond its
  // blur.
  auto under = shot->pixel(300, 405);   // 2.5 points below the bottom edge
  auto above = shot->pixel(300, 190);   // above the top edge: no shadow there
  EXPECT_LT(under.r, 160) << describe(under);
  EXPECT_LE(colourDistance(above, 255, 255, 255), 3) << describe(above);
  // The card's own middle must stay white: the shadow goes behind the view, not over it.
  EXPECT_LE(colourDistance(shot->pixel(300, 300), 255, 255, 255), 3);
}

TEST_F(ViewRender, PatternImageTilesTheBackground) {
  // Only the top left quarter of the tile is black, so the pattern repeats every 4 pixels in both
  // directions. Pixel 36 is 9 x 4 and starts a new tile, hence black; pixel 38 is two further on,
  // hence white.
  auto tile = Bitmap::draw(4, 4, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::white());
    c.fillRect({0, 0, 4, 4});
    c.setFillColor(Color::black());
    c.fillRect({0, 0, 2, 2});
  });
  window_->addSubview(box({0, 0, 40, 40}, Color::patternImage(tile)));
  auto shot = render("pattern");
  EXPECT_LE(colourDistance(shot->pixel(0, 0), 0, 0, 0), 3);
  EXPECT_LE(colourDistance(shot->pixel(2, 2), 255, 255, 255), 3);
  EXPECT_LE(colourDistance(shot->pixel(36, 36), 0, 0, 0), 3);
  EXPECT_LE(colourDistance(shot->pixel(38, 36), 255, 255, 255), 3);
}

namespace {
// Supplies far more rows than could be built one by one. The text is set on every call, because a
// cell taken from the reuse queue still carries the row it showed before.
struct ManyRows : TableViewDataSource {
  int numberOfRows(TableView&, int) override { return 100000; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("第 " + std::to_string(p.row) + " 行");
    return cell;
  }
};
}  // namespace

TEST_F(ViewRender, OnlyWhatIsOnScreenIsDrawn) {
  auto source = std::make_shared<ManyRows>();
  auto table = std::make_shared<TableView>(Rect{0, 20, 320, 548});
  table->setDataSource(source.get());
  window_->addSubview(table);
  window_->layoutTree();
  // Row 50000 at 44 points a row comes to the top. The table's 548 points then show about 13 rows,
  // so the limit of 120 views leaves room for several views per cell but not for rows off screen.
  table->setContentOffset({0, 44.0 * 50000});
  auto shot = render("table_far_down", 2);
  EXPECT_LT(lastRenderedViewCount(), 120u);
  // The rows on screen show their texts: ink in the first row's line.
  int ink = 0;
  // Pixel rows 40..127 are the 44 points below the table's top edge at y 20, the height of one
  // row.
  for (int y = 40; y < 128; ++y)
    for (int x = 0; x < 640; ++x) ink += isInk(shot->pixel(x, y));
  EXPECT_GT(ink, 100);
}

TEST_F(ViewRender, AlertBoxShowsOverADimmedScreen) {
  window_->addSubview(box({0, 0, 320, 568}, Color::white()));
  auto alert = std::make_shared<AlertView>("提示", "确定要提交工单吗？", nullptr, "取消", std::vector<std::string>{"确定"});
  alert->show();
  auto shot = render("alert", 2);
  Rect b = alert->boxRect();
  ASSERT_FALSE(b.isEmpty());
  auto dim = shot->pixel(10, 10);
  // 255 x 0.6 = 153.
  EXPECT_NEAR(dim.r, 153, 6) << describe(dim);  // white under 40% black
  // The box is in points, hence the doubling; the sample is 6 pixels inside its left edge at mid
  // height.
  auto inBox = shot->pixel(int(b.x() * 2) + 6, int(b.midY() * 2));
  EXPECT_GT(inBox.r, 235) << describe(inBox);
  // show() put the alert up without being handed the fixture's window, so the test takes it down
  // itself, without animation.
  alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(ViewRender, ScreenPNGFileDecodesToTheScreensSize) {
  window_->addSubview(box({0, 0, 10, 10}, Color::red()));
  auto path = kivtest::outputDir() / "screen_file.png";
  // A picture left by an earlier run must not be able to satisfy the checks below.
  std::filesystem::remove(path);
  RenderOptions o;
  o.statusBarTime = "09:41";
  ASSERT_TRUE(writeScreenPNG(path, window_.get(), o));
  auto back = Bitmap::fromFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 640);
  EXPECT_EQ(back->pixelHeight(), 1136);
  // The status bar's time is drawn in the top 20 points, in the middle.
  int ink = 0;
  // Pixels 280..359 are points 140..179, around the screen's middle at 160.
  for (int y = 0; y < 40; ++y)
    for (int x = 280; x < 360; ++x) ink += isInk(back->pixel(x, y));
  EXPECT_GT(ink, 20);
  // A folder that does not exist makes the write report false; the writer is not expected to
  // create it.
  EXPECT_FALSE(writeScreenPNG(kivtest::outputDir() / "no-such-folder" / "x.png", window_.get()));
}

TEST_F(ViewRender, AnimatedFrameIsDrawnWhereThePresentationIs) {
  auto moving = box({0, 300, 40, 40}, Color::red());
  window_->addSubview(moving);
  // With the virtual clock, time moves only through advance(), so the picture is taken at exactly
  // half the duration however slow the machine is. The fixture switched timed animation off, so it
  // is switched on here.
  RunLoop::main().setVirtualClock(true);
  Animator::setTimed(true);
  AnimationOptions linear;
  // Linear makes the halfway position easy to compute: x runs from 0 to 200 and is 100 after 0.5
  // of 1 second, so the box covers 100..139. Pixel 120 is red then, and pixel 220 only at the end.
  linear.curve = AnimationCurve::Linear;
  Animator::animate(1.0, [&] { moving->setFrame({200, 300, 40, 40}); }, {}, linear);
  RunLoop::main().advance(0.5);
  auto shot = render("animation_midway");
  EXPECT_LE(colourDistance(shot->pixel(120, 320), 255, 0, 0), 3) << describe(shot->pixel(120, 320));
  EXPECT_LE(colourDistance(shot->pixel(220, 320), 255, 255, 255), 3);
  // Brings the total to 1.5 seconds, past the end of the animation.
  RunLoop::main().advance(1.0);
  shot = render("animation_done");
  EXPECT_LE(colourDistance(shot->pixel(220, 320), 255, 0, 0), 3);
  // Both settings outlive this test's window, so they are put back for the tests that follow.
  Animator::setTimed(false);
  RunLoop::main().setVirtualClock(false);
}

TEST_F(ViewRender, ActionSheetShowsItsButtonsAtTheBottom) {
  window_->addSubview(box({0, 0, 320, 568}, Color::white()));
  auto sheet = std::make_shared<ActionSheet>("选择照片", nullptr, "取消", "", std::vector<std::string>{"拍照", "从相册选择"});
  sheet->showInView(window_.get());
  auto shot = render("action_sheet", 2);
  Button* cancel = sheet->buttonAtIndex(sheet->cancelButtonIndex());
  ASSERT_TRUE(cancel);
  Rect c = cancel->frame();
  // Twelve pixels in from the button's left edge at mid height, away from its centred title.
  EXPECT_GT(shot->pixel(int(c.minX() * 2) + 12, int(c.midY() * 2)).r, 245);  // the cancel button's white box
  EXPECT_NEAR(shot->pixel(10, 10).r, 153, 6);                                // the screen dimmed above
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
}
