/*
 * Paints a window's view tree with cairo as it looks at this moment, running animations included.
 * renderWindow() resets the view count and the animation flag, paints black behind the window and
 * lets a Painter walk the tree; the status bar goes on top. For each view, drawView() sets up the
 * coordinates, then paints background, content, subviews and what lies above them, with
 * drawContent() and drawOver() choosing the look by the view's type. The count and the flag are
 * globals that describe the latest render. renderWindow() does not call layoutTree(), so callers
 * do that first, as renderScreen() does.
 */
#include "platform/present/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/fonts.h"
#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

namespace phone {

namespace {

// Counts views that reached the painting step; hidden, practically transparent and off-screen ones
// are left out.
size_t gViewsDrawn = 0;
// Set by an unfinished layer animation or a turning spinner. The presenter goes on drawing frames
// while it is true.
bool gAnimating = false;

const Color kHairline = Color::rgb255(200, 199, 204);
const Color kBarLine = Color::rgb255(178, 178, 178);
const Color kPlaceholder = Color::white(0.7);

bool isClass(const View& v, const char* name) { return std::strcmp(v.className(), name) == 0; }

// Lives for one render. `cr` must be the context's own cairo_t, as in renderWindow(): the methods
// mix both, and rely on a clip or transform set through one applying to the other.
class Painter {
 public:
  Painter(cairo_t* cr, GraphicsContext& gc, double scale) : cr_(cr), gc_(gc), scale_(scale) {}

  void drawView(View& v);

 private:
  // ----- helpers -----
  void fill(const Rect& r, const Color& c, double radius = 0) {
    // A pattern counts as paint whatever the colour's alpha says, hence the second test.
    if (c.a <= 0 && !c.pattern) return;
    if (c.pattern) {
      // The tiles are clipped to the rounded shape, and the restore takes that clip away again.
      cairo_save(cr_);
      roundedPath(r, radius);
      cairo_clip(cr_);
      gc_.drawTiledImage(*c.pattern, r);
      cairo_restore(cr_);
      return;
    }
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    roundedPath(r, radius);
    cairo_fill(cr_);
  }
  void roundedPath(const Rect& r, double radius) {
    cairo_new_path(cr_);
    gc_.addRoundedRect(r, radius);
  }
  void strokeRounded(const Rect& r, double radius, double width, const Color& c) {
    if (width <= 0 || c.a <= 0) return;
    // Cairo centres a stroke on its path, so the path moves in by half the width to keep the outer
    // edge on r. Width 2 and radius 5 give a path 1 point inside with radius 4.
    Rect in = r.insetBy(width / 2, width / 2);
    roundedPath(in, std::max(0.0, radius - width / 2));
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
  }
  // A line one device pixel thick along y (horizontal) from x0 to x1.
  void hairline(double x0, double x1, double y, const Color& c) {
    // At scale 2 this is half a point. The line lies just above y, so passing a view's bottom edge
    // keeps it inside; for a top edge callers add 1 / scale_.
    double h = 1 / scale_;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr_, x0, y - h, x1 - x0, h);
    cairo_fill(cr_);
  }
  void vline(double x, double y0, double y1, const Color& c) {
    // Unlike hairline() this one is centred: at scale 2 it covers x - 0.25 to x + 0.25.
    double w = 1 / scale_;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr_, x - w / 2, y0, w, y1 - y0);
    cairo_fill(cr_);
  }
  void text(const std::string& s, const Rect& r, const Font& f, const Color& c, TextAlignment a = TextAlignment::Left,
            LineBreakMode mode = LineBreakMode::TruncateTail, int lines = 1) {
    if (s.empty() || c.a <= 0) return;
    TextStyle st;
    st.font = f;
    st.color = c;
    st.alignment = a;
    st.lineBreak = mode;
    st.maxLines = lines;
    gc_.drawText(s, r, st);
  }
  // One line vertically centred in r.
  void centredLine(const std::string& s, const Rect& r, const Font& f, const Color& c,
                   TextAlignment a = TextAlignment::Center) {
    // The rectangle is exactly one line high: in a box 18 high, a line of 16 starts 1 point down.
    double lh = f.lineHeight();
    text(s, {r.x(), r.midY() - lh / 2, r.width(), lh}, f, c, a);
  }
  bool visible(const Rect& r) const {
    // Cairo gives the clip in the current coordinates, so r is in those of the view being drawn.
    // Rectangles that merely touch the clip do not count as visible.
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return r.maxX() > x0 && r.minX() < x1 && r.maxY() > y0 && r.minY() < y1;
  }

  // ----- the widgets' own looks -----
  void drawContent(View& v, const Rect& b);
  void drawOver(View& v, const Rect& b);
  void drawLabel(Label& l);
  void drawButton(Button& btn, const Rect& b);
  void drawBarGlyph(BarButtonSystemItem item, const Rect& b, const Color& c);
  void drawTextField(TextField& f, const Rect& b);
  void drawAlertBox(AlertView& a);
  void drawSheet(ActionSheet& s);
  void drawTabButton(TabBarButton& t, const Rect& b);
  void drawSwitch(Switch& s, const Rect& b);
  void drawSlider(Slider& s, const Rect& b);
  void drawSegments(SegmentedControl& s, const Rect& b);
  void drawPageDots(PageControl& p, const Rect& b);
  void drawSpinner(ActivityIndicatorView& a, const Rect& b);
  void drawBarBackground(View& v, const Rect& b, const std::shared_ptr<Image>& image,
                         const std::optional<Color>& tint, bool lineAtBottom);

  cairo_t* cr_;
  GraphicsContext& gc_;
  double scale_;
};

// The extra rotation and movement of the layer animations running on a view.
struct LayerMotion {
  double rotation = 0;
  double alpha = 1;
  Point offset;
  bool any = false;
};

// Combines the layer's animations at the run loop's present time: rotations and offsets add up,
// alphas multiply.
LayerMotion layerMotion(const View& v) {
  LayerMotion m;
  const Layer& layer = v.layer();
  auto keys = layer.animationKeys();
  if (keys.empty()) return m;
  double now = RunLoop::main().now();
  for (auto& key : keys) {
    const LayerAnimation* a = layer.animationForKey(key);
    if (!a) continue;
    // Progress from 0 to 1: 0.1 s into an animation of 0.4 s gives 0.25. One without a duration
    // counts as finished, and one that has not begun stays at 0.
    double t = a->duration <= 0 ? 1 : std::clamp((now - a->beginTime) / a->duration, 0.0, 1.0);
    if (t < 1) m.any = true;
    double k = Animator::curveValue(AnimationCurve::EaseInOut, t);
    if (a->keyPath.rfind("transform.rotation", 0) == 0) {
      // A finished rotation still adds its end value for as long as its key stays on the layer.
      m.rotation += a->fromValue + (a->toValue - a->fromValue) * (t < 1 ? k : 1);
    } else if (a->keyPath.empty() && t < 1) {
      // Animations without a key path are transitions, which have no effect once finished.
      Size s = v.bounds().size;
      if (a->type == "fade") m.alpha *= k;
      else if (a->type == "push" || a->type == "moveIn") {
        // The share of the way still to go. At k = 0.75 a view 320 wide coming "fromRight" is
        // drawn 80 points to the right of its place.
        double left = 1 - k;
        if (a->subtype == "fromRight") m.offset.x += s.width * left;
        else if (a->subtype == "fromLeft") m.offset.x -= s.width * left;
        else if (a->subtype == "fromTop") m.offset.y -= s.height * left;
        else if (a->subtype == "fromBottom") m.offset.y += s.height * left;
      }
    }
  }
  return m;
}

// Expects the parent's coordinates in cr_ and leaves them as they were, so each way out after
// cairo_save() needs its restore.
void Painter::drawView(View& v) {
  if (v.isHidden()) return;
  LayerMotion motion = layerMotion(v);
  // Must come before the alpha test: a fade starts at alpha 0, and returning without setting the
  // flag could leave it with no further frames.
  if (motion.any) gAnimating = true;
  double alpha = v.presentationAlpha() * motion.alpha;
  if (alpha < 0.01) return;
  Transform t = v.presentationTransform();
  Rect pf = v.presentationFrame();
  // Without a transform the presented frame's size is used, so an animated resize shows. With one,
  // the frame need not have the view's own size, so the bounds supply it.
  Size size = t.isIdentity() ? pf.size : v.bounds().size;
  Point center = pf.center();
  Rect b{v.bounds().origin, size};
  const Layer& layer = v.layer();
  bool clips = layer.masksToBounds();
  double radius = layer.cornerRadius();

  cairo_save(cr_);
  // The origin goes to the view's centre first, so that transform and rotation act about the
  // centre.
  cairo_translate(cr_, center.x + motion.offset.x, center.y + motion.offset.y);
  if (!t.isIdentity()) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // A matrix that cannot be inverted would put the cairo context into a lasting error state, so
    // it is not applied.
    if (std::fabs(t.a * t.d - t.b * t.c) > 1e-12) cairo_transform(cr_, &m);
  }
  if (motion.rotation != 0) cairo_rotate(cr_, motion.rotation);
  // Moves from the centre to the origin of the view's own coordinates. A size of 100 x 40 with
  // bounds starting at (0, 10) gives a shift of (-50, -30).
  cairo_translate(cr_, -size.width / 2 - b.x(), -size.height / 2 - b.y());

  // What is wholly off screen is not drawn; its subviews may still show
  // when the view does not clip them.
  double pad = layer.shadowOpacity() > 0 ? layer.shadowRadius() * 3 + std::fabs(layer.shadowOffset().width) +
                                               std::fabs(layer.shadowOffset().height)
                                         : 0;
  // The negative inset enlarges the rectangle by the shadow's reach: radius 4 and offset (0, 2)
  // give a pad of 14. So a view just outside still counts when its shadow may show.
  bool onScreen = visible(b.insetBy(-pad, -pad));
  if (!onScreen && (clips || v.subviews().empty())) {
    cairo_restore(cr_);
    return;
  }

  // The whole subtree is painted into a group and blended once; applying alpha to each part would
  // let overlapping subviews show through one another. Nearly opaque views skip the cost of the
  // extra surface.
  bool group = alpha < 0.999;
  if (group) cairo_push_group(cr_);

  if (onScreen) {
    ++gViewsDrawn;
    const Color& bg = v.backgroundColor();
    bool hasBackground = bg.a > 0 || bg.pattern;
    // The shadow is cast by filling the background's shape, so a view without a background casts
    // none.
    if (hasBackground && layer.shadowOpacity() > 0 && layer.shadowColor().a > 0) {
      Color sc = layer.shadowColor();
      sc.a *= layer.shadowOpacity();
      gc_.saveGState();
      gc_.setShadow(layer.shadowOffset(), layer.shadowRadius() * 2, sc);
      // For a pattern, plain white casts the shadow, since the shape is what matters; the tiles
      // are then painted over it.
      gc_.setFillColor(bg.pattern ? Color::white() : bg);
      gc_.beginPath();
      gc_.addRoundedRect(b, radius);
      gc_.fillPath();
      gc_.restoreGState();
    }
    if (hasBackground) fill(b, bg, radius);
  }

  if (clips) {
    // Set after the shadow and background, so the view's own shadow is not cut off. From here on
    // the clip holds for content, subviews and border.
    roundedPath(b, radius);
    cairo_clip(cr_);
  }
  if (onScreen) {
    if (auto& contents = layer.contents()) gc_.drawImage(*contents, b);
    drawContent(v, b);
    if (v.drawsCustomContent()) {
      // A view draws inside its own bounds.
      cairo_save(cr_);
      cairo_rectangle(cr_, b.x(), b.y(), b.width(), b.height());
      cairo_clip(cr_);
      {
        // A context of its own for the view's code; the block ends it before the restore takes the
        // clip away.
        GraphicsContext custom(cr_);
        v.drawRect(custom, b);
      }
      cairo_restore(cr_);
    }
  }

  // Painted in list order, so later subviews cover earlier ones. This runs even for an off-screen
  // view that does not clip.
  for (auto& s : v.subviews()) drawView(*s);

  if (onScreen) {
    drawOver(v, b);
    // Drawn after the subviews so that they cannot cover the border, but still inside the clip and
    // the alpha group.
    strokeRounded(b, radius, layer.borderWidth(), layer.borderColor());
  }

  if (group) {
    // The finished group becomes the source and is painted once with the view's alpha.
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

// Under the subviews.
void Painter::drawContent(View& v, const Rect& b) {
  // The first matching type wins and the rest are not tried, so a class derived from another in
  // this list must be tested before its base. A view that matches nothing adds no content here.
  if (auto* l = dynamic_cast<Label*>(&v)) return drawLabel(*l);
  if (auto* iv = dynamic_cast<ImageView*>(&v)) {
    // Two kinds of image view are told apart by class name and drawn as strokes, whatever image
    // they hold.
    const char* name = v.className();
    if (std::strcmp(name, "DisclosureIndicator") == 0) {
      cairo_set_source_rgba(cr_, 199 / 255.0, 199 / 255.0, 204 / 255.0, 1);
      cairo_set_line_width(cr_, 2);
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr_, b.minX() + 1.5, b.minY() + 1.5);
      cairo_line_to(cr_, b.maxX() - 1.5, b.midY());
      cairo_line_to(cr_, b.minX() + 1.5, b.maxY() - 1.5);
      cairo_stroke(cr_);
      return;
    }
    if (std::strcmp(name, "Checkmark") == 0) {
      Color c = v.tintColor();
      cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
      cairo_set_line_width(cr_, 2);
      cairo_move_to(cr_, b.minX() + 1, b.midY());
      cairo_line_to(cr_, b.minX() + b.width() * 0.38, b.maxY() - 1.5);
      cairo_line_to(cr_, b.maxX() - 1, b.minY() + 1);
      cairo_stroke(cr_);
      return;
    }
    if (auto img = iv->currentImage()) {
      // A disabled button's image is drawn dimmed.
      auto* owner = dynamic_cast<Button*>(v.superview());
      // Only the button's own image view is dimmed, not some other image view placed inside the
      // button.
      bool dimmed = owner && owner->imageView() == iv && !owner->isEnabled();
      gc_.drawImage(*img, iv->imageRect(), dimmed ? Button::kDisabledImageAlpha : 1);
    }
    return;
  }
  if (auto* btn = dynamic_cast<Button*>(&v)) return drawButton(*btn, b);
  if (auto* f = dynamic_cast<TextField*>(&v)) return drawTextField(*f, b);
  if (auto* tv = dynamic_cast<TextView*>(&v)) {
    // Placed at a fixed (5, 8) in the view's own coordinates, not relative to b, so a shifted
    // bounds origin scrolls the text.
    text(tv->text(), {5, 8, b.width() - 10, 0}, tv->font(),
         tv->textColor(), tv->textAlignment(), LineBreakMode::WordWrap, 0);
    return;
  }
  if (auto* cell = dynamic_cast<TableViewCell*>(&v)) {
    if ((cell->isSelected() || cell->isHighlighted()) && cell->selectionStyle() != TableViewCellSelectionStyle::None &&
        !cell->selectedBackgroundView())
      fill(b, Color::rgb255(217, 217, 217));
    return;
  }
  if (auto* a = dynamic_cast<AlertView*>(&v)) return drawAlertBox(*a);
  if (auto* s = dynamic_cast<ActionSheet*>(&v)) return drawSheet(*s);
  if (auto* nb = dynamic_cast<NavigationBar*>(&v)) {
    // Attached to the top of the screen, the bar's background reaches up
    // behind the status bar.
    Rect area = b;
    // A bar 44 high whose top is 20 points down gets an area of 64 points starting at the top; a
    // bar elsewhere keeps its bounds.
    if (std::fabs(v.convertPointTo(b.origin, nullptr).y - 20) < 0.5) area = {b.x(), b.y() - 20, b.width(), b.height() + 20};
    return drawBarBackground(v, area, nb->backgroundImage(), nb->barTintColor(), true);
  }
  if (auto* tb = dynamic_cast<Toolbar*>(&v)) return drawBarBackground(v, b, tb->backgroundImage(), std::nullopt, false);
  if (auto* tab = dynamic_cast<TabBar*>(&v)) {
    drawBarBackground(v, b, tab->backgroundImage(), tab->barTintColor(), false);
    if (tab->selectionIndicatorImage() && tab->selectedItem())
      if (auto* btn = tab->buttonForItem(tab->selectedItem())) gc_.drawImage(*tab->selectionIndicatorImage(), btn->frame());
    return;
  }
  if (auto* t = dynamic_cast<TabBarButton*>(&v)) return drawTabButton(*t, b);
  if (auto* sw = dynamic_cast<Switch*>(&v)) return drawSwitch(*sw, b);
  if (auto* sl = dynamic_cast<Slider*>(&v)) return drawSlider(*sl, b);
  if (auto* seg = dynamic_cast<SegmentedControl*>(&v)) return drawSegments(*seg, b);
  if (auto* pc = dynamic_cast<PageControl*>(&v)) return drawPageDots(*pc, b);
  if (auto* ai = dynamic_cast<ActivityIndicatorView*>(&v)) return drawSpinner(*ai, b);
  if (auto* dp = dynamic_cast<DatePicker*>(&v)) {
    double mid = b.midY();
    // The two lines lie 35 points apart and frame the middle row, where the chosen value is
    // written.
    hairline(b.minX(), b.maxX(), mid - 17, kHairline);
    hairline(b.minX(), b.maxX(), mid + 18, kHairline);
    centredLine(dp->displayedText(), b, Font::system(21), Color::black());
    return;
  }
  if (auto* sb = dynamic_cast<SearchBar*>(&v)) {
    if (sb->backgroundImage()) gc_.drawImage(*sb->backgroundImage(), b);
    return;
  }
  if (isClass(v, "SearchBarBackground")) {
    auto* bar = dynamic_cast<SearchBar*>(v.superview());
    // The default colour is a fallback, used when the bar has no image and this view no colour of
    // its own.
    if (bar && !bar->backgroundImage() && v.backgroundColor().a <= 0) {
      fill(b, bar->barStyle() == BarStyle::Default ? Color::rgb255(201, 201, 206) : Color::black());
    }
    return;
  }
}

// Above the subviews.
void Painter::drawOver(View& v, const Rect& b) {
  if (auto* cell = dynamic_cast<TableViewCell*>(&v)) {
    TableView* table = cell->tableView();
    // Drawn above the subviews so that a cell's contents cannot cover it. In a plain table the
    // line starts 15 points in, otherwise at the cell's edge.
    if (table && table->separatorStyle() != TableViewCellSeparatorStyle::None)
      hairline(b.minX() + (table->style() == TableViewStyle::Plain ? 15 : 0), b.maxX(), b.maxY(), table->separatorColor());
  }
  if (auto* f = dynamic_cast<TextField*>(&v); f && f->isEditing()) {
    // The caret after the text.
    std::string shown = f->text().empty() ? std::string() : f->displayedText();
    // Uses the same 7 point inset and 2 point gap as drawTextField(); change them together or the
    // caret leaves the text.
    double left = f->borderStyle() == TextBorderStyle::RoundedRect ? 7 : 0;
    if (f->leftView() && !f->leftView()->isHidden()) left = f->leftView()->frame().maxX() + 2;
    // An empty field shows its placeholder, which must not push the caret along, so the width is 0
    // then.
    double w = shown.empty() ? 0 : measureTextInstalled(shown, f->font(), 0, 1).width;
    double x = b.minX() + left + w + 1;
    // In a centred field 200 wide, text 60 wide puts the caret at 100 + 30 + 1 = 131.
    if (f->textAlignment() == TextAlignment::Center) x = b.midX() + w / 2 + 1;
    else if (f->textAlignment() == TextAlignment::Right) x = b.maxX() - 7;
    double h = f->font().lineHeight();
    Color c = v.tintColor();
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, 1);
    // Held inside the right edge: a text longer than the field is shown by its end, and that is
    // where the caret belongs.
    cairo_rectangle(cr_, std::min(x, b.maxX() - 2), b.midY() - h / 2, 2, h);
    cairo_fill(cr_);
  }
}

void Painter::drawLabel(Label& l) {
  const std::string& s = l.text();
  if (s.empty()) return;
  Color c = l.isHighlighted() ? l.highlightedTextColor() : l.textColor();
  // `c` is a copy, so fading it leaves the label's own colour alone.
  if (!l.isEnabled()) c.a *= 0.45;
  if (c.a <= 0) return;
  Font font = l.font();
  Rect r = l.textRect();
  const Rect& b = l.bounds();
  int lines = l.maxLinesShown();
  if (l.adjustsFontSizeToFitWidth() && l.numberOfLines() == 1 && l.minimumFontSize() > 0) {
    double full = measureText(s, font).width;
    if (full > b.width() && full > 0) {
      // Shrinks by the ratio of widths, rounded down to a whole size: size 17 in a label 100 wide,
      // with text needing 125, gives 13.6 and so 13. The label's minimum size still wins.
      font.size = std::max(l.minimumFontSize(), std::floor(font.size * b.width() / full));
      double h = font.lineHeight();
      // The smaller font has a lower line, so the rectangle is worked out again to keep it
      // centred.
      r = {b.x(), b.midY() - h / 2, b.width(), h};
    }
  }
  // The lines shown, centred in the label and aligned across its width. A
  // label draws inside its frame: what its lines do not hold is cut by its
  // line-break mode, and nothing runs past its sides. One lower than a line
  // still shows that line whole.
  Rect box{b.x(), r.y(), b.width(), r.height()};
  // The clip is as wide as the label but may be taller: a label 10 high with a line of 20 has 5
  // more points above and below.
  double top = std::min(b.minY(), box.minY()), bottom = std::max(b.maxY(), box.maxY());
  cairo_save(cr_);
  cairo_rectangle(cr_, b.x(), top, b.width(), bottom - top);
  cairo_clip(cr_);
  // Painted before the text, which then covers it where the two overlap.
  if (l.shadowColor().a > 0)
    text(s, box.offsetBy(l.shadowOffset().width, l.shadowOffset().height), font, l.shadowColor(), l.textAlignment(),
         l.lineBreakMode(), lines);
  text(s, box, font, c, l.textAlignment(), l.lineBreakMode(), lines);
  cairo_restore(cr_);
}

void Painter::drawButton(Button& btn, const Rect& b) {
  // The background goes here, under the subviews; the image view inside the button is drawn later
  // through drawContent().
  if (auto bg = btn.currentBackgroundImage()) gc_.drawImage(*bg, b, btn.isEnabled() ? 1 : Button::kDisabledImageAlpha);
  // The built-in glyph stands in only when the item has neither a title nor an image.
  if (auto* item = dynamic_cast<BarItemButton*>(&btn);
      item && item->drawsGlyph() && item->currentTitle().empty() && !item->currentImage()) {
    Color c = btn.currentTitleColor();
    drawBarGlyph(item->systemItem(), b, c);
    return;
  }
  ButtonType type = btn.buttonType();
  if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
      type == ButtonType::ContactAdd) {
    Color c = type == ButtonType::InfoLight ? Color::white() : btn.tintColor();
    // The circle grows to radius 10 at most, as in a 22 x 22 button, and the 1 taken off leaves
    // room for the stroke. With a radius of 2 or less nothing is drawn.
    double r = std::min({11.0, b.width() / 2, b.height() / 2}) - 1;
    if (r <= 2) return;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, btn.isHighlighted() ? 0.3 : 1);
    cairo_set_line_width(cr_, 1);
    cairo_new_path(cr_);
    cairo_arc(cr_, b.midX(), b.midY(), r, 0, 2 * kPi);
    cairo_stroke(cr_);
    if (type == ButtonType::ContactAdd) {
      cairo_set_line_width(cr_, 1.5);
      cairo_move_to(cr_, b.midX() - r / 2, b.midY());
      cairo_line_to(cr_, b.midX() + r / 2, b.midY());
      cairo_move_to(cr_, b.midX(), b.midY() - r / 2);
      cairo_line_to(cr_, b.midX(), b.midY() + r / 2);
      cairo_stroke(cr_);
    } else {
      // The letter "i": with r = 10 the stem runs from 2 above the middle to 5.5 below it, and the
      // dot sits 5 above.
      cairo_rectangle(cr_, b.midX() - 0.75, b.midY() - r * 0.2, 1.5, r * 0.75);
      cairo_fill(cr_);
      cairo_arc(cr_, b.midX(), b.midY() - r * 0.5, 1.1, 0, 2 * kPi);
      cairo_fill(cr_);
    }
  }
}

// The glyphs of the system bar items, centred in the button, in the colour
// its title would have (the tint, or grey while disabled).
void Painter::drawBarGlyph(BarButtonSystemItem item, const Rect& b, const Color& c) {
  Size g = BarItemButton::glyphSize(item);
  // Rounded to whole points so the strokes fall the same way wherever the button's centre is: a
  // glyph 26 wide centred on 22.5 starts at 10, not 9.5.
  double x = std::round(b.midX() - g.width / 2), y = std::round(b.midY() - g.height / 2);
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr_, 1.6);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr_);
  switch (item) {
    case BarButtonSystemItem::Camera: {
      // A body with the viewfinder's housing on top and a ringed lens.
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
      gc_.addRoundedRect({x, y + 4, g.width, g.height - 4}, 3);
      cairo_move_to(cr_, x + 8, y + 4);
      cairo_line_to(cr_, x + 10, y + 0.5);
      cairo_line_to(cr_, x + 16, y + 0.5);
      cairo_line_to(cr_, x + 18, y + 4);
      cairo_close_path(cr_);
      // Without a new sub-path, cairo would join the housing to the start of the arc with a line.
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, x + 13, y + 12, 5.5, 0, 2 * kPi);
      cairo_fill(cr_);
      // The even-odd fill left a hole of radius 5.5 in the body. The disc of radius 3.5 filled
      // into it leaves a ring 2 points wide.
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      cairo_arc(cr_, x + 13, y + 12, 3.5, 0, 2 * kPi);
      cairo_fill(cr_);
      break;
    }
    case BarButtonSystemItem::Trash: {
      // A lid with its handle over a can with three ribs.
      cairo_move_to(cr_, x + 1, y + 4.5);
      cairo_line_to(cr_, x + g.width - 1, y + 4.5);
      cairo_move_to(cr_, x + 7, y + 4.5);
      cairo_line_to(cr_, x + 7.5, y + 1);
      cairo_line_to(cr_, x + 12.5, y + 1);
      cairo_line_to(cr_, x + 13, y + 4.5);
      cairo_move_to(cr_, x + 3, y + 7);
      cairo_line_to(cr_, x + 4.5, y + g.height - 1);
      cairo_line_to(cr_, x + g.width - 4.5, y + g.height - 1);
      cairo_line_to(cr_, x + g.width - 3, y + 7);
      // The ribs are added to the same path, so a single stroke draws lid, can and ribs.
      for (double rx : {7.0, 10.0, 13.0}) {
        cairo_move_to(cr_, x + rx, y + 10);
        cairo_line_to(cr_, x + rx, y + g.height - 4);
      }
      cairo_stroke(cr_);
      break;
    }
    case BarButtonSystemItem::Action: {
      // An open box with an arrow rising out of it.
      cairo_move_to(cr_, x + 6.5, y + 10);
      cairo_line_to(cr_, x + 1, y + 10);
      cairo_line_to(cr_, x + 1, y + g.height - 1);
      cairo_line_to(cr_, x + g.width - 1, y + g.height - 1);
      cairo_line_to(cr_, x + g.width - 1, y + 10);
      cairo_line_to(cr_, x + 13.5, y + 10);
      cairo_move_to(cr_, x + 10, y + 17);
      cairo_line_to(cr_, x + 10, y + 1);
      cairo_move_to(cr_, x + 5.5, y + 5.5);
      cairo_line_to(cr_, x + 10, y + 1);
      cairo_line_to(cr_, x + 14.5, y + 5.5);
      cairo_stroke(cr_);
      break;
    }
    case BarButtonSystemItem::Refresh: {
      // A circle open at the top right, its arrow at the top pointing on.
      double cx = x + 10, cy = y + 14, r = 8;
      cairo_set_line_width(cr_, 1.8);
      // Angles run clockwise from the right, as y points down. The arc goes from -36 to 261
      // degrees, leaving a gap of 63 degrees from just left of the top to the upper right.
      cairo_arc(cr_, cx, cy, r, -kPi / 2 + 0.3 * kPi, -kPi / 2 + 2 * kPi - 0.05 * kPi);
      cairo_stroke(cr_);
      cairo_move_to(cr_, cx + 4, cy - r);
      cairo_line_to(cr_, cx - 1.5, cy - r - 4.5);
      cairo_line_to(cr_, cx - 1.5, cy - r + 4.5);
      cairo_close_path(cr_);
      cairo_fill(cr_);
      break;
    }
    // Other items have no glyph here and draw nothing.
    default: break;
  }
  // Cairo's save and restore do not cover the path, so leftovers would join whatever is drawn
  // next.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void Painter::drawTextField(TextField& f, const Rect& b) {
  if (f.background()) gc_.drawImage(*f.background(), b);
  switch (f.borderStyle()) {
    case TextBorderStyle::RoundedRect:
      if (!f.background()) fill(b, Color::white(), 5);
      // At scale 2 the outline is 1 point wide; it gets thinner as the scale grows.
      strokeRounded(b, 5, 1 / scale_ * 1.0 + 0.5, Color::white(0.8));
      break;
    case TextBorderStyle::Line: strokeRounded(b, 0, 1, Color::black()); break;
    case TextBorderStyle::Bezel: strokeRounded(b, 0, 1, Color::gray()); break;
    case TextBorderStyle::None: break;
  }
  double left = f.borderStyle() == TextBorderStyle::RoundedRect ? 7 : 0;
  double right = left;
  if (f.leftView() && !f.leftView()->isHidden()) left = std::max(left, f.leftView()->frame().maxX() + 2);
  // Measured from the right edge: in a field 200 wide, a right view starting at 170 takes 200 -
  // 170 + 2 = 32 points.
  if (f.rightView() && !f.rightView()->isHidden()) right = std::max(right, b.maxX() - f.rightView()->frame().minX() + 2);
  bool showClear = !f.text().empty() && (f.clearButtonMode() == TextFieldViewMode::Always ||
                                         (f.clearButtonMode() == TextFieldViewMode::WhileEditing && f.isEditing()) ||
                                         (f.clearButtonMode() == TextFieldViewMode::UnlessEditing && !f.isEditing()));
  if (showClear) {
    // With a right inset of 7 in a field 200 wide, the circle's centre is at 184. The 20 points
    // added to `right` below keep the text clear of it.
    double cx = b.maxX() - right - 9, cy = b.midY();
    cairo_set_source_rgba(cr_, 0.7, 0.7, 0.7, 1);
    cairo_new_path(cr_);
    cairo_arc(cr_, cx, cy, 7, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_set_source_rgba(cr_, 1, 1, 1, 1);
    cairo_set_line_width(cr_, 1.5);
    cairo_move_to(cr_, cx - 3, cy - 3);
    cairo_line_to(cr_, cx + 3, cy + 3);
    cairo_move_to(cr_, cx + 3, cy - 3);
    cairo_line_to(cr_, cx - 3, cy + 3);
    cairo_stroke(cr_);
    right += 20;
  }
  // Side views wider than the field give a width of 0, not a negative one.
  Rect area{b.minX() + left, b.minY(), std::max(0.0, b.width() - left - right), b.height()};
  bool placeholder = f.text().empty();
  std::string shown = f.displayedText();
  if (shown.empty()) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, area.x(), area.y(), area.width(), area.height());
  cairo_clip(cr_);
  Color c = placeholder ? kPlaceholder : f.textColor();
  if (!f.isEnabled()) c.a *= 0.5;
  double lh = f.font().lineHeight();
  double y = f.contentVerticalAlignment() == ContentVerticalAlignment::Top      ? area.minY()
             : f.contentVerticalAlignment() == ContentVerticalAlignment::Bottom ? area.maxY() - lh
                                                                                 : area.midY() - lh / 2;
  // While typing, the end of a long text stays in view.
  double w = measureTextInstalled(shown, f.font(), 0, 1).width;
  Rect line{area.x(), y, area.width(), lh};
  // The line starts left of the area, so that its end meets the right edge: text 250 wide in an
  // area ending at 190 starts at -60, and the clip hides the beginning.
  if (!placeholder && w > area.width() && f.isEditing()) line = {area.maxX() - w, y, w, lh};
  // While editing, the text is cut and not shortened with an ellipsis, which would replace the
  // characters being typed.
  text(shown, line, f.font(), c, w > area.width() && f.isEditing() ? TextAlignment::Left : f.textAlignment(),
       placeholder || !f.isEditing() ? LineBreakMode::TruncateTail : LineBreakMode::Clip);
  cairo_restore(cr_);
}

// Paints the panel and the lines between buttons, using the button frames as the alert laid them
// out.
void Painter::drawAlertBox(AlertView& a) {
  Rect box = a.boxRect();
  if (box.isEmpty()) return;
  fill(box, Color::white(0.97), 7);
  for (int i = 0; i < a.numberOfButtons(); ++i) {
    Button* btn = a.buttonAtIndex(i);
    if (!btn || btn->isHidden()) continue;
    Rect f = btn->frame();
    // hairline() draws above its y, so one pixel is added to put the line inside the button's top
    // edge.
    hairline(f.minX(), f.maxX(), f.minY() + 1 / scale_, kHairline);
    // A button that starts away from the box's left side has a neighbour there and gets a dividing
    // line.
    if (f.minX() > box.minX() + 1) vline(f.minX(), f.minY(), f.maxY(), kHairline);
  }
}

// Builds two panels: one around the visible labels and ordinary buttons, one for the cancel
// button.
void Painter::drawSheet(ActionSheet& s) {
  Rect group, cancel;
  bool any = false;
  auto add = [&](const Rect& r) {
    // The first frame is taken as it is, so the initial value of `group` does not enter the union.
    group = any ? group.unionWith(r) : r;
    any = true;
  };
  for (auto& sub : s.subviews())
    if (auto* l = dynamic_cast<Label*>(sub.get()); l && !l->isHidden() && !l->text().empty()) add(l->frame());
  for (int i = 0; i < s.numberOfButtons(); ++i) {
    Button* btn = s.buttonAtIndex(i);
    if (!btn) continue;
    if (i == s.cancelButtonIndex()) cancel = btn->frame();
    else add(btn->frame());
  }
  if (any) fill(group, Color::white(0.97), 4);
  // Stays empty when the sheet has no cancel button, and then no second panel is drawn.
  if (!cancel.isEmpty()) fill(cancel, Color::white(), 4);
  for (int i = 0; i < s.numberOfButtons(); ++i) {
    Button* btn = s.buttonAtIndex(i);
    if (!btn || i == s.cancelButtonIndex()) continue;
    Rect f = btn->frame();
    // The topmost entry gets no line, since its top is the panel's own edge.
    if (f.minY() > group.minY() + 0.5) hairline(f.minX(), f.maxX(), f.minY() + 1 / scale_, kHairline);
  }
}

void Painter::drawBarBackground(View& v, const Rect& b, const std::shared_ptr<Image>& image,
                                const std::optional<Color>& tint, bool lineAtBottom) {
  // An image wins over a tint. With neither, drawView() has already filled the bounds, so the
  // view's colour is needed again only for an area that reaches above them.
  if (image) gc_.drawImage(*image, b);
  else if (tint) fill(b, *tint);
  else if (b.height() > v.bounds().height()) fill(b, v.backgroundColor());  // the part behind the status bar
  // Navigation bars have their line at the bottom; toolbars and tab bars, which pass false, at the
  // top.
  if (lineAtBottom) hairline(b.minX(), b.maxX(), b.maxY(), kBarLine);
  else hairline(b.minX(), b.maxX(), b.minY() + 1 / scale_, kBarLine);
}

void Painter::drawTabButton(TabBarButton& t, const Rect& b) {
  TabBarItem* item = t.item();
  if (!item) return;
  bool selected = t.isSelected();
  auto* bar = dynamic_cast<TabBar*>(t.superview());
  Color tint = bar && bar->selectedImageTintColor() ? *bar->selectedImageTintColor() : t.tintColor();
  // A selected item without a selected image falls back to its ordinary one.
  auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
  double titleH = item->title().empty() ? 0 : 14;
  if (image) {
    Size s = image->size();
    // In a bar 49 high with a title, 49 - 14 - 4 = 31 points remain, so an image of 40 x 40 is
    // drawn at 31 x 31. Smaller images keep their size.
    double h = std::min(s.height, b.height() - titleH - 4);
    double w = s.height > 0 ? s.width * h / s.height : 0;
    Rect r{b.midX() - w / 2, b.minY() + std::max(2.0, (b.height() - titleH - h) / 2), w, h};
    gc_.drawImage(*image, r, item->isEnabled() ? 1 : 0.4);
    if (item->badgeValue()) {
      const std::string& badge = *item->badgeValue();
      Font f = Font::system(13);
      // At least as wide as it is high, so a short badge is a circle of radius 9; longer text
      // widens it into a pill.
      double bw = std::max(18.0, measureText(badge, f).width + 10);
      Rect br{r.maxX() - 6, b.minY() + 2, bw, 18};
      fill(br, Color::rgb255(255, 59, 48), 9);
      centredLine(badge, br, f, Color::white());
    }
  }
  if (titleH > 0) {
    Color c = selected ? tint : Color::rgb255(146, 146, 146);
    if (!item->isEnabled()) c.a *= 0.4;
    text(item->title(), {b.minX(), b.maxY() - titleH - 1, b.width(), titleH}, Font::system(10), c, TextAlignment::Center);
  }
}

void Painter::drawSwitch(Switch& s, const Rect& b) {
  // The switch has a fixed size and sits at the bounds' origin, whatever their width and height.
  Rect track{b.x(), b.y(), 51, 31};
  double r = 15.5;
  Color on = s.onTintColor() ? *s.onTintColor() : Color::rgb255(76, 217, 100);
  if (s.isOn()) fill(track, on, r);
  else {
    fill(track, Color::white(), r);
    strokeRounded(track, r, 1.5, Color::white(0.9));
  }
  // The knob's centre is 15.5 from the end of the track and its radius is 13.5, which leaves a
  // margin of 2.
  double cx = s.isOn() ? track.maxX() - 15.5 : track.minX() + 15.5;
  gc_.saveGState();
  gc_.setShadow({0, 2}, 3, Color::black().withAlpha(0.3));
  gc_.setFillColor(Color::white());
  gc_.fillEllipseInRect({cx - 13.5, track.midY() - 13.5, 27, 27});
  gc_.restoreGState();
  // Half-transparent white over track and knob together gives the disabled look.
  if (!s.isEnabled()) fill(track, Color::white(1, 0.5), r);
}

void Painter::drawSlider(Slider& s, const Rect& b) {
  double x = s.xForValue(s.value());
  Color tint = s.tintColor();
  // The track ends 2 points inside the bounds. Near either end x may pass that point, so the
  // widths are held at 0 or more.
  fill({b.minX() + 2, b.midY() - 1, std::max(0.0, x - b.minX() - 2), 2}, tint, 1);
  fill({x, b.midY() - 1, std::max(0.0, b.maxX() - 2 - x), 2}, Color::rgb255(183, 183, 183), 1);
  // A custom thumb is centred on the value at its own size and replaces the round knob.
  if (auto thumb = s.thumbImage()) {
    Size ts = thumb->size();
    gc_.drawImage(*thumb, {x - ts.width / 2, b.midY() - ts.height / 2, ts.width, ts.height});
    return;
  }
  gc_.saveGState();
  gc_.setShadow({0, 2}, 3, Color::black().withAlpha(0.3));
  gc_.setFillColor(Color::white());
  gc_.fillEllipseInRect({x - 14, b.midY() - 14, 28, 28});
  gc_.restoreGState();
}

void Painter::drawSegments(SegmentedControl& s, const Rect& b) {
  Color tint = s.tintColor();
  if (s.backgroundImage()) gc_.drawImage(*s.backgroundImage(), b);
  else strokeRounded(b, 4, 1, tint);
  Font font = Font::system(13);
  for (int i = 0; i < s.numberOfSegments(); ++i) {
    Rect r = s.rectForSegment(i);
    bool selected = i == s.selectedSegmentIndex();
    bool enabled = s.isEnabled() && s.isEnabledForSegment(i);
    if (selected && !s.backgroundImage()) {
      cairo_save(cr_);
      // Clipped to the control's outline, so that the first and last segments get its rounded
      // corners when filled.
      roundedPath(b, 4);
      cairo_clip(cr_);
      fill(r, tint);
      cairo_restore(cr_);
    }
    if (i > 0 && !s.backgroundImage()) vline(r.minX(), b.minY(), b.maxY(), tint);
    // White reads on the tint fill. With a background image there is no fill, so the selected
    // title keeps the tint.
    Color c = selected && !s.backgroundImage() ? Color::white() : tint;
    if (!enabled) c.a *= 0.4;
    if (auto img = s.imageForSegment(i)) {
      Size is = img->size();
      gc_.drawImage(*img, {r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height}, enabled ? 1 : 0.4);
    } else {
      centredLine(s.titleForSegment(i), r.insetBy(4, 0), font, c);
    }
  }
}

void Painter::drawPageDots(PageControl& p, const Rect& b) {
  if (!p.showsDots()) return;
  int n = p.numberOfPages();
  double spacing = 16, d = 7;
  double total = (n - 1) * spacing;
  // The row is centred by the distance between its outer dots: three pages span 32 points and
  // start 16 left of the middle.
  double x0 = b.midX() - total / 2;
  Color other = p.pageIndicatorTintColor() ? *p.pageIndicatorTintColor() : Color::white(1, 0.3);
  Color current = p.currentPageIndicatorTintColor() ? *p.currentPageIndicatorTintColor() : Color::white();
  for (int i = 0; i < n; ++i) {
    const Color& c = i == p.displayedPage() ? current : other;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_new_path(cr_);
    cairo_arc(cr_, x0 + i * spacing, b.midY(), d / 2, 0, 2 * kPi);
    cairo_fill(cr_);
  }
}

void Painter::drawSpinner(ActivityIndicatorView& a, const Rect& b) {
  Color c = a.color() ? *a.color() : a.style() == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
  bool large = a.style() == ActivityIndicatorStyle::WhiteLarge;
  double outer = std::min(b.width(), b.height()) / 2, inner = outer * 0.45;
  double turn = 0;
  if (a.isAnimating()) {
    // A spinner is not a layer animation, so it has to raise the flag itself to get further
    // frames.
    gAnimating = true;
    // Twelve steps, one turn a second: at 3.3 s the fraction 0.3 gives 3.6 and so step 3.
    turn = std::floor(std::fmod(RunLoop::main().now(), 1.0) * 12);
  }
  cairo_set_line_width(cr_, large ? 3.5 : 2);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    double ang = (i + turn) * kPi / 6;
    // Opacity rises from 0.25 at the first spoke to 1 at the last. Adding `turn` to the spoke's
    // index moves this pattern round by 30 degrees a step.
    double fade = 0.25 + 0.75 * double(i) / 11;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * fade);
    cairo_move_to(cr_, b.midX() + std::cos(ang) * inner, b.midY() + std::sin(ang) * inner);
    cairo_line_to(cr_, b.midX() + std::cos(ang) * (outer - 1.5), b.midY() + std::sin(ang) * (outer - 1.5));
    cairo_stroke(cr_);
  }
}

void drawStatusBar(cairo_t* cr, GraphicsContext& gc, double width, const RenderOptions& options) {
  Font font = Font::boldSystem(12);
  std::string time = options.statusBarTime;
  // A time given in the options makes the picture repeatable; otherwise the local time is shown.
  if (time.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    time = buf;
  }
  Color ink = Color::black();
  TextStyle st;
  st.font = font;
  st.color = ink;
  st.alignment = TextAlignment::Center;
  st.lineBreak = LineBreakMode::Clip;
  st.maxLines = 1;
  double lh = font.lineHeight();
  // Text and signal dots are centred on y = 10, the middle of the 20 points the status bar takes.
  gc.drawText(time, Rect{0, 10 - lh / 2, width, lh}, st);
  // Signal dots and the carrier.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  for (int i = 0; i < 5; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, 8.5 + i * 6.5, 10, 2.75, 0, 2 * kPi);
    cairo_fill(cr);
  }
  st.font = Font::system(12);
  st.alignment = TextAlignment::Left;
  // The stand-in's carrier.
  gc.drawText("中国移动", Rect{43, 10 - lh / 2, 80, lh}, st);
  // The battery.
  double bx = width - 32;
  cairo_set_line_width(cr, 1);
  // The half-point offsets let the 1 point stroke cover whole points. The filling has a fixed
  // width, so the battery is shown full.
  cairo_rectangle(cr, bx + 0.5, 5.5, 22, 9);
  cairo_stroke(cr);
  cairo_rectangle(cr, bx + 2, 7, 19, 6);
  cairo_fill(cr);
  cairo_rectangle(cr, bx + 23, 8.5, 1.5, 3);
  cairo_fill(cr);
}

}  // namespace

void renderWindow(Window& window, GraphicsContext& context, const RenderOptions& options) {
  cairo_t* cr = context.cairo();
  // Both start afresh for each render, so they describe this one and do not add up.
  gViewsDrawn = 0;
  gAnimating = false;
  double scale = options.scale > 0 ? options.scale : 1;
  cairo_save(cr);
  Rect screen = window.bounds();
  // The screen behind a window that does not fill it.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, screen.width(), screen.height());
  cairo_fill(cr);
  // The window is the root: its own frame places it on the screen.
  Painter painter(cr, context, scale);
  painter.drawView(window);
  // Drawn after the window and in screen coordinates, so it lies above whatever the window shows
  // there.
  if (options.statusBar && !Application::shared().isStatusBarHidden())
    drawStatusBar(cr, context, screen.width(), options);
  cairo_restore(cr);
}

// Without a window given, the key window is used; null when there is none either.
std::shared_ptr<Bitmap> renderScreen(Window* window, const RenderOptions& options) {
  if (!window) window = Window::keyWindow();
  if (!window) return nullptr;
  window->layoutTree();
  double scale = options.scale > 0 ? options.scale : 1;
  Rect b = window->bounds();
  // A window of 320 x 568 points at scale 2 makes a picture of 640 x 1136 pixels.
  int w = int(std::lround(b.width() * scale)), h = int(std::lround(b.height() * scale));
  return Bitmap::draw(w, h, scale, [&](GraphicsContext& c) { renderWindow(*window, c, options); });
}

bool writeScreenPNG(const std::filesystem::path& path, Window* window, const RenderOptions& options) {
  auto bitmap = renderScreen(window, options);
  // False both when there is no window to draw and when writing the file fails.
  return bitmap && bitmap->writePNG(path);
}

size_t lastRenderedViewCount() { return gViewsDrawn; }

bool lastRenderAnimated() { return gAnimating; }

}  // namespace phone
