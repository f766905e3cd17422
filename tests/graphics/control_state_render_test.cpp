// What the renderer draws for the states and texts a user must tell apart:
// disabled buttons and bar items, labels whose text is longer than their
// lines, and the system bar items drawn as glyphs.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/render_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

// At scale 1 the bitmap has w by h pixels of one known colour, so a test can tell exactly what an
// undimmed image should look like.
std::shared_ptr<Bitmap> solid(int w, int h, const Color& c) {
  return Bitmap::draw(w, h, 1, [&](GraphicsContext& g) {
    g.setFillColor(c);
    g.fillRect({0, 0, double(w), double(h)});
  });
}

// The ink (pixels that differ from white) inside a rectangle of device pixels.
struct Ink {
  int count = 0;
  // The minimums start above any coordinate used here and the maximums below zero, so the first
  // ink pixel sets all four. With no ink the extent stays inverted, so check count before relying
  // on it.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  long r = 0, g = 0, b = 0;
  Bitmap::Pixel mean() const {
    if (count == 0) return {255, 255, 255, 255};
    return {uint8_t(r / count), uint8_t(g / count), uint8_t(b / count), 255};
  }
};
// The right and bottom limits are exclusive and the rectangle is clamped to the picture. The
// resulting extent is inclusive: ink in columns 10 to 12 gives x0 = 10 and x1 = 12.
Ink inkIn(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = std::max(0, y0); y < std::min(shot.pixelHeight(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(shot.pixelWidth(), x1); ++x) {
      auto p = shot.pixel(x, y);
      // Faint antialiased edge pixels count as background, so a paler drawing of the same shape
      // can have slightly less ink.
      if (colourDistance(p, 255, 255, 255) < 60) continue;
      ++ink.count;
      ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
      ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
      ink.r += p.r, ink.g += p.g, ink.b += p.b;
    }
  return ink;
}
// The darkest pixels' mean colour: the title's own colour, without the
// antialiased edges.
Bitmap::Pixel strongestInk(const Bitmap& shot, const Rect& r) {
  // Three channels sum to at most 765, so 1000 lets the first pixel win. The result is one single
  // pixel, the first with the lowest sum, and white when the rectangle is empty. The rectangle is
  // in device pixels and is not clamped, so it must lie within the picture.
  int best = 1000;
  Bitmap::Pixel out{255, 255, 255, 255};
  for (int y = int(r.minY()); y < int(r.maxY()); ++y)
    for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
      auto p = shot.pixel(x, y);
      int lum = p.r + p.g + p.b;
      if (lum < best) best = lum, out = p;
    }
  return out;
}

}  // namespace

class ControlStateRender : public kivtest::RenderTest {
 protected:
  // Gives a table-driven test a new window for the next case, so the previous case's views are not
  // in the picture. The background must be white because the ink helpers measure against white.
  void fresh() {
    window_ = std::make_shared<Window>();
    window_->setBackgroundColor(Color::white());
    window_->makeKeyAndVisible();
  }
};

TEST_F(ControlStateRender, ADisabledTitleTakesTheDisabledColourOrTheGrey) {
  struct Case {
    const char* name;
    ButtonType type;
    Color normal;
    std::optional<Color> disabled;
    Bitmap::Pixel expected;  // the disabled title's colour
  } cases[] = {
      {"custom_default_grey", ButtonType::Custom, Color::black(), std::nullopt, {128, 128, 128, 255}},
      {"custom_own_colour", ButtonType::Custom, Color::black(), Color::rgb255(220, 0, 0), {220, 0, 0, 255}},
      {"system", ButtonType::System, Color::systemBlue(), std::nullopt, {128, 128, 128, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    auto button = Button::make(c.type, {40, 100, 240, 44});
    button->setTitle("更新数据");
    // Large bold strokes have pixels wholly covered by the title's colour, which strongestInk
    // needs to read the colour unmixed.
    button->titleLabel()->setFont(Font::boldSystem(30));
    button->setTitleColor(c.normal);
    // Where no disabled colour is given nothing is set, so those cases test the button's own
    // fallback grey.
    if (c.disabled) button->setTitleColor(*c.disabled, ControlState::Disabled);
    window_->addSubview(button);
    Rect area{40, 100, 240, 44};
    auto on = render(std::string("button_enabled_") + c.name);
    auto enabled = strongestInk(*on, area);
    button->setEnabled(false);
    auto off = render(std::string("button_disabled_") + c.name);
    auto disabled = strongestInk(*off, area);
    // Two checks: the colour must move clearly away from the enabled one, and then land near the
    // expected one.
    EXPECT_GT(colourDistance(disabled, enabled.r, enabled.g, enabled.b), 60)
        << describe(enabled) << " vs " << describe(disabled);
    EXPECT_LE(colourDistance(disabled, c.expected.r, c.expected.g, c.expected.b), 30) << describe(disabled);
    // The title's place does not change.
    Ink a = inkIn(*on, 40, 100, 280, 144), b = inkIn(*off, 40, 100, 280, 144);
    // One pixel of slack, since lighter edge pixels can drop below the ink threshold without the
    // title having moved.
    EXPECT_NEAR(a.x0, b.x0, 1);
    EXPECT_NEAR(a.x1, b.x1, 1);
  }
}

TEST_F(ControlStateRender, ADisabledButtonsImageAndBackgroundAreDimmed) {
  auto button = Button::make(ButtonType::Custom, {100, 100, 80, 60});
  button->setBackgroundImage(solid(80, 60, Color::rgb255(0, 0, 200)));
  button->setImage(solid(24, 24, Color::rgb255(200, 0, 0)));
  window_->addSubview(button);
  auto on = render("button_image_enabled");
  // (140, 130) is the button's centre, where the 24-point image sits; (105, 105) is near the
  // corner, where only the background image shows.
  EXPECT_LE(colourDistance(on->pixel(140, 130), 200, 0, 0), 6) << describe(on->pixel(140, 130));
  EXPECT_LE(colourDistance(on->pixel(105, 105), 0, 0, 200), 6) << describe(on->pixel(105, 105));
  button->setEnabled(false);
  auto off = render("button_image_disabled");
  // Drawn lighter over the white behind it: still its hue, far from its full colour.
  auto image = off->pixel(140, 130), background = off->pixel(105, 105);
  EXPECT_GT(colourDistance(image, 200, 0, 0), 150) << describe(image);
  // The hue check rules out an image that vanished into white or turned grey, which the distance
  // check alone would accept.
  EXPECT_GT(image.r, image.g + 40) << describe(image);
  EXPECT_GT(colourDistance(background, 0, 0, 200), 150) << describe(background);
  EXPECT_GT(background.b, background.r + 40) << describe(background);
}

TEST_F(ControlStateRender, DisabledToolbarItemsAreGreyed) {
  auto toolbar = std::make_shared<Toolbar>(Rect{0, 200, 320, 44});
  toolbar->setBackgroundColor(Color::white());
  auto image = std::make_shared<BarButtonItem>(solid(24, 24, Color::rgb255(0, 160, 0)), BarButtonItemStyle::Plain);
  auto text = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done);
  auto glyph = std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash);
  // A new spacer is made per call; the spacers keep the three items apart so that their rectangles
  // can be measured separately.
  auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
  toolbar->setItems({image, space(), text, space(), glyph});
  window_->addSubview(toolbar);
  // Layout has to run before the frames are read below, as it places the items' views.
  window_->layoutTree();
  std::vector<Rect> frames;
  // The frames are relative to the toolbar, whose top is at y = 200, so they are moved into window
  // coordinates. The order is image 0, text 1, glyph 2, which the checks below index by.
  for (auto* item : {image.get(), text.get(), glyph.get()}) frames.push_back(item->view()->frame().offsetBy(0, 200));
  auto on = render("toolbar_items_enabled");
  for (auto* item : {image.get(), text.get(), glyph.get()}) item->setEnabled(false);
  auto off = render("toolbar_items_disabled");
  // The image item: its green drawn lighter.
  Point ic = frames[0].center();
  auto g0 = on->pixel(int(ic.x), int(ic.y)), g1 = off->pixel(int(ic.x), int(ic.y));
  EXPECT_LE(colourDistance(g0, 0, 160, 0), 6) << describe(g0);
  EXPECT_GT(colourDistance(g1, 0, 160, 0), 120) << describe(g1);
  // The text and the glyph: blue, then grey.
  for (size_t i : {size_t(1), size_t(2)}) {
    SCOPED_TRACE(i);
    auto blue = strongestInk(*on, frames[i]), grey = strongestInk(*off, frames[i]);
    EXPECT_GT(blue.b, blue.r + 100) << describe(blue);
    // Near-equal red and blue mean the tint is gone; the limit of 200 on the next check keeps the
    // grey distinct from the white bar.
    EXPECT_LE(std::abs(grey.r - grey.b), 12) << describe(grey);
    EXPECT_LT(grey.r, 200) << "the disabled item still shows: " << describe(grey);
  }
}

// A label draws inside its frame: wrapped onto the lines its height and line
// count allow, the rest cut by its line-break mode.
TEST_F(ControlStateRender, ALabelsInkStaysInsideItsFrame) {
  // Twenty-four characters: too long for one line of a 250-point label.
  const std::string address = "浙江省杭州市西湖区文三路一百二十八号三单元五楼";
  // A full-width character at 16 points is about 16 wide, so a 250-point line holds about 15. The
  // address therefore needs two lines and this text three, which forces a cut wherever only two
  // may show.
  const std::string longer = address + "东侧机房内第二排第三号机柜旁的配线架";
  struct Case {
    const char* name;
    std::string text;
    Rect frame;
    // With 0 the frame's height alone limits the lines. In count_caps_height it is the other way
    // round: 120 points have room for more, and the count of 2 does the limiting.
    int lines;
    LineBreakMode mode;
    int inkLines;  // lines of text expected to show
  } cases[] = {
      {"wrap_one_line_high", address, {40, 100, 250, 25}, 0, LineBreakMode::WordWrap, 1},
      {"wrap_two_lines", address, {40, 100, 250, 50}, 0, LineBreakMode::WordWrap, 2},
      {"tail_two_lines_cut", longer, {40, 100, 250, 50}, 0, LineBreakMode::TruncateTail, 2},
      {"count_caps_height", longer, {40, 100, 250, 120}, 2, LineBreakMode::TruncateTail, 2},
      {"single_line_tail", address, {40, 100, 250, 25}, 1, LineBreakMode::TruncateTail, 1},
      {"single_line_clip", address, {40, 100, 250, 25}, 1, LineBreakMode::Clip, 1},
      {"single_line_word_wrap", address, {40, 100, 250, 40}, 1, LineBreakMode::WordWrap, 1},
      {"short_fits", "文三路", {40, 100, 250, 25}, 0, LineBreakMode::WordWrap, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    auto label = std::make_shared<Label>(c.frame);
    label->setFont(Font::system(16));
    label->setText(c.text);
    label->setNumberOfLines(c.lines);
    label->setLineBreakMode(c.mode);
    window_->addSubview(label);
    auto shot = render(std::string("label_frame_") + c.name, 2);
    Rect f = c.frame;
    // The picture is taken at scale 2, so the frame's x range of 40 to 290 points becomes pixels
    // 80 to 580.
    int fx0 = int(f.minX() * 2), fy0 = int(f.minY() * 2), fx1 = int(f.maxX() * 2), fy1 = int(f.maxY() * 2);
    Ink all = inkIn(*shot, 0, 0, shot->pixelWidth(), shot->pixelHeight());
    Ink in = inkIn(*shot, fx0, fy0, fx1, fy1);
    // Stops here on an empty label, for which the equality below would hold as 0 = 0.
    ASSERT_GT(in.count, 100);
    // The label is the window's only subview, so equal counts mean that no ink lies outside its
    // frame.
    EXPECT_EQ(all.count, in.count) << "ink outside the frame; its extent " << all.x0 << "," << all.y0 << " - "
                                   << all.x1 << "," << all.y1;
    // The lines shown: ink in each line's band, none below the last.
    double lh = label->font().lineHeight() * 2;
    // textRect is relative to the label, so the frame's top is added before doubling. Measuring
    // from the text's own top keeps the line bands right when the text does not start at the
    // frame's edge.
    int top = int(std::round((f.minY() + label->textRect().minY()) * 2));
    for (int line = 0; line < c.inkLines; ++line) {
      EXPECT_GT(inkIn(*shot, fx0, top + int(line * lh), fx1, top + int((line + 1) * lh)).count, 50) << "line " << line;
    }
    // Two pixels of slack let the last line's lower edge spill over its rounded band.
    EXPECT_EQ(inkIn(*shot, fx0, top + int(c.inkLines * lh) + 2, fx1, fy1).count, 0) << "a line too many";
    // size() counts UTF-8 bytes, three per character here: the short text has 9 and is skipped,
    // the long ones pass 20 easily.
    if (c.text.size() > 20) {
      // The rightmost ink must come within 80 pixels, or 40 points, of the frame's right edge:
      // past 500 when the edge is at 580.
      EXPECT_GT(in.x1, fx1 - 2 * 40) << "a cut text fills its line";
    }
  }
}

TEST_F(ControlStateRender, TheSystemItemsAreGlyphsWithoutText) {
  BarButtonSystemItem kinds[] = {BarButtonSystemItem::Camera, BarButtonSystemItem::Trash,
                                 BarButtonSystemItem::Action, BarButtonSystemItem::Refresh};
  // Holds the glyph items alone, in the order of kinds, so one index serves both; row also has the
  // spacers and is what the toolbar gets.
  std::vector<std::shared_ptr<BarButtonItem>> items;
  auto toolbar = std::make_shared<Toolbar>(Rect{0, 200, 320, 44});
  toolbar->setBackgroundColor(Color::white());
  auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
  std::vector<std::shared_ptr<BarButtonItem>> row;
  for (auto k : kinds) {
    items.push_back(std::make_shared<BarButtonItem>(k));
    // Spacers go only between items, so four kinds make a row of seven.
    if (!row.empty()) row.push_back(space());
    row.push_back(items.back());
  }
  toolbar->setItems(row);
  window_->addSubview(toolbar);
  window_->layoutTree();
  auto shot = render("toolbar_glyphs", 2);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(int(kinds[i]));
    auto button = std::dynamic_pointer_cast<BarItemButton>(items[i]->view());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "") << "no word on the bar";
    EXPECT_TRUE(button->titleLabel()->isHidden());
    Rect f = button->frame().offsetBy(0, 200);
    Size g = BarItemButton::glyphSize(kinds[i]);
    EXPECT_GE(f.width(), g.width);
    // The glyph is drawn in the tint inside the button, centred.
    Ink ink = inkIn(*shot, int(f.minX() * 2), int(f.minY() * 2), int(f.maxX() * 2), int(f.maxY() * 2));
    EXPECT_GT(ink.count, 150);
    auto strong = strongestInk(*shot, {f.minX() * 2, f.minY() * 2, f.width() * 2, f.height() * 2});
    EXPECT_LE(colourDistance(strong, 0, 122, 255), 40) << describe(strong);
    // The middle of the ink's extent is compared in device pixels, so 6 allows the glyph to sit 3
    // points off centre.
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, f.midX() * 2, 6);
    EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, f.midY() * 2, 6);
    // glyphSize is in points and so is doubled; the extra 4 pixels leave room for soft edges.
    EXPECT_LE(ink.x1 - ink.x0, g.width * 2 + 4);
    EXPECT_LE(ink.y1 - ink.y0, g.height * 2 + 4);
  }
  // Ink nowhere else on the bar than in the buttons (no text spilling).
  Ink bar = inkIn(*shot, 0, 402, 640, 488);
  // The bar spans 200 to 244 points, rows 400 to 488, and the count above starts at row 402. The
  // sum matches it only if the buttons do not overlap, since shared ink would be added twice.
  int inButtons = 0;
  for (auto& item : items) {
    Rect f = item->view()->frame().offsetBy(0, 200);
    inButtons += inkIn(*shot, int(f.minX() * 2), int(f.minY() * 2), int(f.maxX() * 2), int(f.maxY() * 2)).count;
  }
  EXPECT_EQ(bar.count, inButtons);
  // A title or an image given to the item shows instead of the glyph.
  BarButtonItem titled(BarButtonSystemItem::Camera);
  // Only the button's current title is checked here; this item is never put on a bar or drawn.
  titled.setTitle("拍照");
  EXPECT_EQ(std::static_pointer_cast<Button>(titled.view())->currentTitle(), "拍照");
}
