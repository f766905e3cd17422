/*
 * Parses HTML with litehtml, then measures and paints the page with pango and cairo. One object is
 * both the page that callers hold and the container litehtml calls back into: parsing fills the
 * fonts, the title and the list of wanted image addresses, layout stores the viewport and sets the
 * positions, and draw paints what is visible through the callbacks. Callers hand in images under
 * the addresses the page listed; an image's size takes part in positions only from the next
 * layout. Links and anchors are looked up in the laid-out element tree, so they need a layout
 * first. Without litehtml the same three public functions exist as stubs.
 */
#include "platform/graphics/web_page.h"

#ifdef PHONE_HAVE_LITEHTML

#include <cairo.h>
#include <litehtml.h>
#include <url.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics_context.h"
#include "platform/graphics/text_layout.h"

namespace phone {

namespace {

// The user agent's own stylesheet: what every page starts from.
const char* const kUserAgentStyle = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, article,
aside, footer, header, nav, section, main, figure, figcaption { display: block; }
head, script, style, title, meta, link, base, template, noscript { display: none; }
html { background-color: #ffffff; color: #000000; }
body { margin: 8px; font-family: sans-serif; font-size: 16px; line-height: normal; }
p, blockquote, dl, ul, ol, menu, dir, figure, fieldset { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold; }
blockquote { margin-left: 40px; margin-right: 40px; }
i, cite, em, var, address, dfn { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
center { text-align: center; }
hr { border: 1px inset #808080; margin-top: 0.5em; margin-bottom: 0.5em; }
br { display: block; }
ol, ul, dir, menu, dd { margin-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
ul ul { list-style-type: circle; }
li { display: list-item; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, textarea, button { display: inline-block; }
)css";

// Made on first use and never freed, so the stylesheet is parsed once and the context outlives
// every document that was created with a pointer to it.
litehtml::context& sharedContext() {
  static litehtml::context* context = [] {
    auto* c = new litehtml::context;
    c->load_master_stylesheet(kUserAgentStyle);
    return c;
  }();
  return *context;
}

// Strips quotes as well as white space from both ends, because CSS names and attribute values may
// arrive quoted. A string of nothing but such characters gives an empty one.
std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\"'");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n\"'");
  return s.substr(a, b - a + 1);
}

// Works byte by byte; the cast is needed because tolower is undefined for negative char values,
// which the bytes of UTF-8 text can be.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The families of a CSS font-family list, each mapped to the installed ones.
std::string familiesFor(const std::string& cssList) {
  std::string out;
  size_t pos = 0;
  // The comparison includes the end so that the last name is handled too: for "a,b" pos goes 0, 2,
  // 4 and stops beyond the size of 3. An empty list runs once, finds no name and reaches the
  // fallback below.
  while (pos <= cssList.size()) {
    size_t end = cssList.find(',', pos);
    if (end == std::string::npos) end = cssList.size();
    std::string name = trimmed(cssList.substr(pos, end - pos));
    pos = end + 1;
    if (name.empty()) continue;
    std::string key = lower(name);
    // The size of 12 only serves the lookup; of the resolved font just the families are used, and
    // create_font sets the real size.
    Font font = Font::system(12);
    if (key == "serif") font = Font::named("Times", 12);
    else if (key == "monospace") font = Font::named("Courier", 12);
    else if (key != "sans-serif" && key != "cursive" && key != "fantasy" && key != "system-ui") font = Font::named(name, 12);
    std::string families = resolveFont(font).families;
    if (!out.empty()) out += ",";
    out += families;
  }
  // A list that named nothing still has to give a usable family, so the system font stands in.
  if (out.empty()) out = resolveFont(Font::system(12)).families;
  return out;
}

// Characters that split_text makes words of their own. U+4E2D falls in the first range and counts
// as wide; a Latin letter falls in none.
bool isWideCharacter(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// A font given to litehtml. The struct has no destructor, so copying it into the map is harmless,
// but whoever removes an entry must free the description. The metrics hold the whole-pixel values
// litehtml lays out with; ascent and descent keep the fractions for drawing decorations.
struct PageFont {
  PangoFontDescription* description = nullptr;
  unsigned decoration = 0;
  litehtml::font_metrics metrics;
  double ascent = 0, descent = 0;
};

// One entry of the clip stack that litehtml builds while drawing; it is kept here and put on the
// cairo context separately for each thing drawn.
struct Clip {
  litehtml::position box;
  litehtml::border_radiuses radius;
};

// The page and litehtml's container in one. The document holds a plain pointer back to this
// object, so the object must stay in place as long as the document lives. Measuring and drawing
// share the single layout_, whose content is replaced by each setText.
class HtmlPage final : public WebPage, public litehtml::document_container {
 public:
  explicit HtmlPage(std::string base) : base_(std::move(base)) { layout_ = pango_layout_new(gfx::pangoContext()); }
  ~HtmlPage() override {
    // Destroying the document calls delete_font, which needs fonts_ and its descriptions intact.
    // Were it left to the member destructors, fonts_ would already be gone by then. The loop below
    // frees only what was not given back.
    doc_.reset();  // the document gives its fonts back first
    for (auto& [id, font] : fonts_) pango_font_description_free(font.description);
    g_object_unref(layout_);
  }

  // Kept apart from the constructor because litehtml calls the virtual functions of this object
  // while it builds the document. Answers false when there is no document, whether by exception or
  // by a null result.
  bool parse(const std::string& html) {
    try {
      doc_ = litehtml::document::createFromUTF8(html.c_str(), this, &sharedContext());
    } catch (const std::exception&) {
      doc_.reset();
    }
    return doc_ != nullptr;
  }

  // ----- WebPage -----
  Size layout(Size viewport) override {
    // Must be stored before the calls below, since litehtml reads it back through get_client_rect
    // and get_media_features.
    viewport_ = viewport;
    if (!doc_) return {viewport.width, 0};
    // litehtml lays out in whole pixels. Rounding down keeps the page inside the viewport (320.7
    // gives 320), and the minimum of 1 covers an empty viewport.
    int width = std::max(1, int(std::floor(viewport.width)));
    try {
      // Media queries are evaluated again for the new viewport before rendering, so that the rules
      // that apply match the width.
      doc_->media_changed();
      doc_->render(width);
    } catch (const std::exception&) {
      return {viewport.width, 0};
    }
    // Content that cannot shrink to the viewport makes the answer wider than it; a narrower page
    // still answers the full viewport width.
    return {std::max(double(doc_->width()), viewport.width), double(std::max(0, doc_->height()))};
  }

  void draw(GraphicsContext& context, const Rect& clip) override {
    if (!doc_) return;
    // Only what can show: a long page is not drawn whole for every frame.
    Rect visible = clip.intersection(context.clipBoundingBox());
    if (visible.isEmpty()) return;
    cairo_t* cr = context.cairo();
    // Lets the callbacks draw images through the graphics context, as litehtml hands them only the
    // cairo handle. It is valid during this call alone and is reset below, also after a swallowed
    // exception.
    gc_ = &context;
    // A draw that was broken off by an exception can leave entries behind, which would wrongly
    // clip this one.
    clips_.clear();
    cairo_save(cr);
    // Rounding the origin down can lose up to a pixel at the far edge, which the extra 1 makes up
    // for. With x 10.9 and width 20 the visible part ends at 30.9; 10 + 20 would stop at 30, while
    // 10 + 21 reaches 31.
    litehtml::position area(int(std::floor(visible.x())), int(std::floor(visible.y())),
                            int(std::ceil(visible.width())) + 1, int(std::ceil(visible.height())) + 1);
    try {
      // The cairo context travels through litehtml as an integer and comes back to each callback
      // as hdc. The offset of 0, 0 puts the page's top left at the origin of the current user
      // space.
      doc_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &area);
    } catch (const std::exception&) {
    }
    cairo_restore(cr);
    gc_ = nullptr;
  }

  // Takes a point in page coordinates, finds the element there and climbs through its parents,
  // since the hit is often text or an image inside the link. The nearest a element decides: if it
  // has no usable href, the search ends without looking further out.
  std::optional<std::string> linkAt(Point point) override {
    if (!doc_ || !doc_->root()) return std::nullopt;
    int x = int(std::floor(point.x)), y = int(std::floor(point.y));
    litehtml::element::ptr el = doc_->root()->get_element_by_point(x, y, x, y);
    for (; el; el = el->parent()) {
      const char* tag = el->get_tagName();
      if (tag && litehtml::t_strcasecmp(tag, "a") == 0) {
        const char* href = el->get_attr("href");
        if (!href) return std::nullopt;
        std::string h = trimmed(href);
        if (h.empty()) return std::nullopt;
        return resolveWebURL(base_, h);
      }
    }
    return std::nullopt;
  }

  std::vector<std::string> imageURLs() const override { return imageOrder_; }

  // The address must be spelled exactly as imageURLs gave it, because imageFor compares whole
  // strings. Nothing is laid out or redrawn here.
  void setImage(const std::string& url, std::shared_ptr<Image> image) override { images_[url] = std::move(image); }

  std::string title() const override { return title_; }

  std::optional<Point> anchorPosition(const std::string& name) override {
    if (!doc_ || !doc_->root() || name.empty()) return std::nullopt;
    // Fragments in links may be percent-encoded: "a%20b" has to find the id "a b". GLib answers
    // null for a malformed escape, and then the name is tried as it stands.
    gchar* unescaped = g_uri_unescape_string(name.c_str(), nullptr);
    std::string wanted = unescaped ? unescaped : name;
    g_free(unescaped);
    if (auto el = findAnchor(doc_->root(), wanted, 0)) {
      litehtml::position p = el->get_placement();
      return Point{double(p.x), double(p.y)};
    }
    return std::nullopt;
  }

  // ----- litehtml::document_container -----
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    PageFont font;
    font.description = pango_font_description_new();
    pango_font_description_set_family(font.description, familiesFor(faceName ? faceName : "").c_str());
    // Pango's weight values run on the same 100 to 900 scale as CSS, so after clamping the number
    // can be used directly.
    pango_font_description_set_weight(font.description, PangoWeight(std::clamp(weight, 100, 900)));
    pango_font_description_set_style(font.description,
                                     italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in pixels, not points, which matches what litehtml passes. Pango counts
    // in units of 1/1024, so 16 becomes 16384.
    pango_font_description_set_absolute_size(font.description, std::max(1, size) * double(PANGO_SCALE));
    font.decoration = decoration;
    // Metrics are asked for Chinese text, so that line heights take account of the fonts that
    // cover it and not just the Latin one.
    PangoFontMetrics* pm =
        pango_context_get_metrics(gfx::pangoContext(), font.description, pango_language_from_string("zh-cn"));
    font.ascent = double(pango_font_metrics_get_ascent(pm)) / PANGO_SCALE;
    font.descent = double(pango_font_metrics_get_descent(pm)) / PANGO_SCALE;
    pango_font_metrics_unref(pm);
    // The height is the sum of the rounded parts rather than a rounded sum, so that draw_text can
    // find the baseline exactly by subtracting the descent. An ascent of 14.6 and a descent of 3.4
    // give 15, 3 and 18.
    font.metrics.ascent = int(std::lround(font.ascent));
    font.metrics.descent = int(std::lround(font.descent));
    font.metrics.height = font.metrics.ascent + font.metrics.descent;
    // An estimate from the ascent, not a value measured from the font: an ascent of 15 gives 7.8,
    // rounded to 8. draw_text places the line-through by it.
    font.metrics.x_height = std::max(1, int(std::lround(font.ascent * 0.52)));
    // Spaces have to be drawn as text when the font is decorated, otherwise an underline would
    // break between the words.
    font.metrics.draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    if (fm) *fm = font.metrics;
    // Counting starts at 1 and numbers are not reused, so 0 never names a font and a stale id
    // finds nothing.
    litehtml::uint_ptr id = ++lastFont_;
    fonts_.emplace(id, font);
    return id;
  }

  void delete_font(litehtml::uint_ptr hFont) override {
    auto it = fonts_.find(hFont);
    if (it == fonts_.end()) return;
    pango_font_description_free(it->second.description);
    fonts_.erase(it);
  }

  // Uses the logical width, which counts spaces, rounded to the whole pixels litehtml places words
  // with. It replaces the content of layout_.
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
    const PageFont* font = fontOf(hFont);
    if (!font || !text) return 0;
    setText(text, *font);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return int(std::lround(double(logical.width) / PANGO_SCALE));
  }

  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override {
    const PageFont* font = fontOf(hFont);
    if (!font || !text) return;
    cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, color);
    setText(text, *font);
    // Undoes the rounded metrics given out by create_font: a box from 100 to 118 with a descent of
    // 3 has its baseline at 115.
    double baseline = pos.bottom() - font->metrics.descent;
    // Pango draws from the top of the layout, and a fallback font can make that layout taller.
    // Going back from the baseline keeps words in different scripts on one line.
    double top = baseline - double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
    cairo_move_to(cr, pos.x, top);
    pango_cairo_show_layout(cr, layout_);
    cairo_new_path(cr);
    if (font->decoration) {
      // This sets the same text in layout_ again, which does no harm as the text has already been
      // shown.
      double width = double(text_width(text, hFont));
      // The line grows with the font but never gets thinner than a pixel: an ascent of 28 gives 2,
      // one of 10 gives 1.
      double thickness = std::max(1.0, font->ascent / 14);
      auto line = [&](double y) {
        cairo_rectangle(cr, pos.x, y, width, thickness);
        cairo_fill(cr);
      };
      // The decorations are bits of one value, so a text can have several at once.
      if (font->decoration & litehtml::font_decoration_underline) line(baseline + thickness);
      if (font->decoration & litehtml::font_decoration_linethrough) line(baseline - font->metrics.x_height / 2.0);
      if (font->decoration & litehtml::font_decoration_overline) line(baseline - font->ascent);
    }
    cairo_restore(cr);
  }

  // CSS has 96 pixels and 72 points to the inch, so 12pt becomes 16px.
  int pt_to_px(int pt) const override { return int(std::lround(pt * 96.0 / 72.0)); }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
    // A picture marker is used only once its image has been handed in; until then the code falls
    // through to the marker type below.
    if (!marker.image.empty()) {
      std::string url = resolveWebURL(marker.baseurl ? marker.baseurl : base_, marker.image);
      if (auto image = imageFor(url); image && gc_) {
        cairo_save(cr);
        applyClips(cr);
        gc_->drawImage(*image, rectOf(marker.pos));
        cairo_restore(cr);
        return;
      }
    }
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, marker.color);
    const litehtml::position& p = marker.pos;
    switch (marker.marker_type) {
      case litehtml::list_style_type_none: break;
      case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        // The radius is half a pixel smaller so that the stroke stays inside the box: a width of 8
        // gives 3.5, and the 1 pixel line reaches out to 4.
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0 - 0.5), 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
      case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
      case litehtml::list_style_type_disc:
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0), 0, 2 * M_PI);
        cairo_fill(cr);
        break;
      // Every type not named above ends up here and is numbered with decimal digits.
      default:
        // Numbered lists: the number and a point, ending where the marker box ends.
        if (const PageFont* font = fontOf(marker.font)) {
          std::string label = std::to_string(marker.index) + ".";
          setText(label.c_str(), *font);
          PangoRectangle logical;
          pango_layout_get_extents(layout_, nullptr, &logical);
          double w = double(logical.width) / PANGO_SCALE;
          double baseline = p.bottom();
          double top = baseline - double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
          // Right-aligned, so that the points of 9. and 10. stand below each other; a label 12
          // wide in a box ending at 40 starts at 28.
          cairo_move_to(cr, p.right() - w, top);
          pango_cairo_show_layout(cr, layout_);
        } else {
          cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0), 0, 2 * M_PI);
          cairo_fill(cr);
        }
        break;
    }
    // The current path is not part of what cairo saves and restores, so a leftover would leak into
    // the next drawing.
    cairo_new_path(cr);
    cairo_restore(cr);
  }

  // Only notes the address, once and in order of first mention; fetching is up to the caller of
  // imageURLs. The address is resolved just as in get_image_size, so that both arrive at the same
  // key.
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override {
    if (!src || !*src) return;
    std::string url = resolveWebURL(baseurl && *baseurl ? baseurl : base_, trimmed(src));
    if (url.empty()) return;
    if (std::find(imageOrder_.begin(), imageOrder_.end(), url) == imageOrder_.end()) imageOrder_.push_back(url);
  }

  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
    // An image that has not been handed in yet measures 0 by 0.
    sz.width = sz.height = 0;
    if (!src || !*src) return;
    auto image = imageFor(resolveWebURL(baseurl && *baseurl ? baseurl : base_, trimmed(src)));
    if (!image) return;
    sz.width = int(std::lround(image->size().width));
    sz.height = int(std::lround(image->size().height));
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_save(cr);
    applyClips(cr);
    // The colour and the image are both cut to this outline, so neither has to deal with rounded
    // corners or overhanging tiles itself.
    roundedPath(cr, bg.clip_box, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
      setColor(cr, bg.color);
      cairo_paint(cr);
    }
    if (!bg.image.empty() && gc_) {
      std::string url = resolveWebURL(bg.baseurl.empty() ? base_ : bg.baseurl, bg.image);
      if (auto image = imageFor(url)) {
        double w = bg.image_size.width, h = bg.image_size.height;
        // Without a usable size from the style the image is taken at its natural size.
        if (w <= 0 || h <= 0) {
          w = image->size().width;
          h = image->size().height;
        }
        // The copy that the style positions; the repeating cases extend it along one axis or both,
        // staying aligned with it.
        Rect one{double(bg.position_x), double(bg.position_y), w, h};
        Rect box = rectOf(bg.clip_box);
        switch (bg.repeat) {
          case litehtml::background_repeat_no_repeat: gc_->drawImage(*image, one); break;
          case litehtml::background_repeat_repeat_x: tile(*image, {box.x(), one.y(), box.width(), h}, one); break;
          case litehtml::background_repeat_repeat_y: tile(*image, {one.x(), box.y(), w, box.height()}, one); break;
          case litehtml::background_repeat_repeat: tile(*image, box, one); break;
        }
      }
    }
    cairo_restore(cr);
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                    bool root) override {
    cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_save(cr);
    applyClips(cr);
    auto shown = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    // Fills one straight side as a rectangle and skips sides that are hidden or empty.
    auto side = [&](const litehtml::border& b, double x, double y, double w, double h) {
      if (!shown(b) || w <= 0 || h <= 0) return;
      setColor(cr, b.color);
      cairo_rectangle(cr, x, y, w, h);
      cairo_fill(cr);
    };
    const auto& r = borders.radius;
    bool rounded = r.top_left_x || r.top_right_x || r.bottom_left_x || r.bottom_right_x;
    // The rounded outline is drawn only if the top border shows; otherwise the sides are drawn
    // straight, even when there are radii.
    if (rounded && shown(borders.top)) {
      // One stroke along the rounded outline, in the top border's colour and width.
      double w = borders.top.width;
      setColor(cr, borders.top.color);
      cairo_set_line_width(cr, w);
      litehtml::position in(pos.x, pos.y, pos.width, pos.height);
      cairo_new_path(cr);
      // A stroke lies half on each side of its path, so moving the path in by half the width keeps
      // the border within pos.
      roundedPath(cr, in, r, w / 2);
      cairo_stroke(cr);
    } else {
      // The sides overlap in the corners, where the later ones cover the earlier: left and right
      // win over top and bottom.
      side(borders.top, pos.x, pos.y, pos.width, borders.top.width);
      side(borders.bottom, pos.x, pos.bottom() - borders.bottom.width, pos.width, borders.bottom.width);
      side(borders.left, pos.x, pos.y, borders.left.width, pos.height);
      side(borders.right, pos.right() - borders.right.width, pos.y, borders.right.width, pos.height);
    }
    cairo_restore(cr);
  }

  void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }
  void set_base_url(const litehtml::tchar_t* base_url) override {
    // A relative base is resolved against the one so far, and addresses resolved afterwards use
    // the result. An empty value changes nothing.
    if (base_url && *base_url) base_ = resolveWebURL(base_, trimmed(base_url));
  }
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {}
  // Clicks are not handled through litehtml; linkAt tells which address lies under a point.
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override {}
  void set_cursor(const litehtml::tchar_t* cursor) override {}
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (text.empty()) return;
    gchar* changed = nullptr;
    // GLib converts whole UTF-8 characters and returns a new string, since the length can change;
    // it has to be freed below.
    if (tt == litehtml::text_transform_uppercase) changed = g_utf8_strup(text.c_str(), gssize(text.size()));
    else if (tt == litehtml::text_transform_lowercase) changed = g_utf8_strdown(text.c_str(), gssize(text.size()));
    else if (tt == litehtml::text_transform_capitalize) {
      // Changes only the first byte, so in effect this capitalises words that begin with an ASCII
      // letter.
      text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
      return;
    }
    if (changed) {
      text = changed;
      g_free(changed);
    }
  }
  // Stylesheets of other addresses are not fetched.
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    text.clear();
  }
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override {
    litehtml::position box = pos;
    // An axis that is not valid is not to be clipped, so the box is stretched along it from
    // -1000000 to 1000000, far beyond a usual page.
    if (!valid_x) {
      box.x = -1000000;
      box.width = 2000000;
    }
    if (!valid_y) {
      box.y = -1000000;
      box.height = 2000000;
    }
    clips_.push_back({box, bdr_radius});
  }
  // Takes back the latest set_clip; a call without one is ignored.
  void del_clip() override {
    if (!clips_.empty()) clips_.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, int(viewport_.width), int(viewport_.height));
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override {
    // Null tells litehtml to create its own element for the tag.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    // The width and height follow the latest layout, while the device values below are fixed.
    media.width = int(viewport_.width);
    media.height = int(viewport_.height);
    media.device_width = 320;
    media.device_height = 568;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 192;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "zh-CN";
  }
  // Words and spaces; each Chinese (or other wide) character is a word of
  // its own, so that such text wraps between any two characters.
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override {
    // Collects narrow characters until a space, a wide character or the end sends them off as one
    // word. "Hi 中文ok" is reported as the word Hi, a space, and then the words 中, 文 and ok.
    std::string word;
    const char* p = text;
    while (p && *p) {
      const char* next = g_utf8_next_char(p);
      // Invalid bytes give one of two error values; they count as neither space nor wide and stay
      // in the current word.
      gunichar c = g_utf8_get_char_validated(p, -1);
      std::string piece(p, size_t(next - p));
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        on_space(piece.c_str());
      } else if (c != gunichar(-1) && c != gunichar(-2) && isWideCharacter(char32_t(c))) {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        on_word(piece.c_str());
      } else {
        word += piece;
      }
      p = next;
    }
    // Text rarely ends in a space, so the last word is still waiting here.
    if (!word.empty()) on_word(word.c_str());
  }

 private:
  // The first element (depth first) whose id is `name`, or an anchor of that name.
  static litehtml::element::ptr findAnchor(const litehtml::element::ptr& el, const std::string& name, int depth) {
    // Bounds the recursion on deeply nested pages; elements more than 200 levels below the root
    // are not found.
    if (!el || depth > 200) return nullptr;
    const char* id = el->get_attr("id");
    if (id && name == id) return el;
    const char* tag = el->get_tagName();
    const char* anchorName = el->get_attr("name");
    if (tag && anchorName && litehtml::t_strcasecmp(tag, "a") == 0 && name == anchorName) return el;
    for (size_t i = 0; i < el->get_children_count(); ++i)
      if (auto found = findAnchor(el->get_child(int(i)), name, depth + 1)) return found;
    return nullptr;
  }
  // The pointer stays valid while other fonts come and go, because a map does not move its
  // entries, but not after delete_font for this id.
  const PageFont* fontOf(litehtml::uint_ptr id) const {
    auto it = fonts_.find(id);
    return it == fonts_.end() ? nullptr : &it->second;
  }
  std::shared_ptr<Image> imageFor(const std::string& url) const {
    auto it = images_.find(url);
    return it == images_.end() ? nullptr : it->second;
  }
  void setText(const char* text, const PageFont& font) {
    pango_layout_set_font_description(layout_, font.description);
    // A width of -1 turns wrapping off: litehtml breaks the lines, and each piece of text is a
    // single run here.
    pango_layout_set_width(layout_, -1);
    pango_layout_set_text(layout_, text, -1);
  }
  static void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
  }
  static Rect rectOf(const litehtml::position& p) { return {double(p.x), double(p.y), double(p.width), double(p.height)}; }
  // Adds a rectangle with circular corners to the path, each side moved in by inset. Only the
  // horizontal radii are read.
  static void roundedPath(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r,
                          double inset = 0) {
    double x = p.x + inset, y = p.y + inset, w = p.width - 2 * inset, h = p.height - 2 * inset;
    if (w <= 0 || h <= 0) {
      // An empty rectangle is still added, so that clipping to it hides everything.
      cairo_rectangle(cr, x, y, std::max(0.0, w), std::max(0.0, h));
      return;
    }
    // The inset comes off the radius so that the inner curve stays parallel to the outer one: 10
    // with an inset of 1 gives 9. Half the shorter side is the limit, as larger corners would
    // overlap; a 20 by 10 box allows 5.
    auto rad = [&](int v) { return std::clamp(double(v) - inset, 0.0, std::min(w, h) / 2); };
    double tl = rad(r.top_left_x), tr = rad(r.top_right_x), br = rad(r.bottom_right_x), bl = rad(r.bottom_left_x);
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
      cairo_rectangle(cr, x, y, w, h);
      return;
    }
    // Without this cairo would draw a line from an earlier current point to the first arc. The
    // arcs then go clockwise from the top right, and cairo joins them with the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  }
  // Intersects the clip with every entry of the stack. Clipping can only shrink the area, so
  // callers must save the cairo state before and restore it afterwards.
  void applyClips(cairo_t* cr) {
    for (const Clip& c : clips_) {
      // A path left over from earlier would otherwise become part of the clip.
      cairo_new_path(cr);
      roundedPath(cr, c.box, c.radius);
      cairo_clip(cr);
    }
  }
  // The picture repeated over `area`, one copy at `one`.
  void tile(const Image& image, const Rect& area, const Rect& one) {
    // Tiles under a pixel are skipped; a size of zero would also divide by zero below.
    if (one.width() < 1 || one.height() < 1) return;
    // Steps back by whole tiles to the first copy at or before the area's edge. With one at 50, a
    // width of 20 and an area from 0, ceil(2.5) is 3 and the start is -10; the copies at 10, 30
    // and 50 then line up with it.
    double x0 = one.x() - std::ceil((one.x() - area.x()) / one.width()) * one.width();
    double y0 = one.y() - std::ceil((one.y() - area.y()) / one.height()) * one.height();
    int drawn = 0;
    // The limit of 100000 copies bounds the time that a tiny image on a huge area can take.
    for (double y = y0; y < area.maxY() && drawn < 100000; y += one.height())
      for (double x = x0; x < area.maxX() && drawn < 100000; x += one.width(), ++drawn)
        gc_->drawImage(image, {x, y, one.width(), one.height()});
  }

  std::string base_;
  litehtml::document::ptr doc_;
  PangoLayout* layout_ = nullptr;
  std::map<litehtml::uint_ptr, PageFont> fonts_;
  litehtml::uint_ptr lastFont_ = 0;
  // Keyed by resolved address; filled only by setImage.
  std::map<std::string, std::shared_ptr<Image>> images_;
  std::vector<std::string> imageOrder_;
  std::vector<Clip> clips_;
  // Set only while draw runs, null otherwise; callbacks that draw images check it.
  GraphicsContext* gc_ = nullptr;
  // The default answers litehtml's questions about the viewport during parsing, before the first
  // layout.
  Size viewport_{320, 568};
  std::string title_;
};

}  // namespace

bool htmlPagesAvailable() { return true; }

// Answers null when the HTML gives no document, so callers have to check the result.
std::shared_ptr<WebPage> makeHtmlPage(const std::string& html, const std::string& baseURL) {
  auto page = std::make_shared<HtmlPage>(baseURL);
  if (!page->parse(html)) return nullptr;
  return page;
}

// Makes a reference absolute: img/x.png against a base with the path /docs/page.html gives the
// path /docs/img/x.png. A reference with a scheme of its own, or one without a base to go by, is
// returned unchanged, as is one whose resolving throws.
std::string resolveWebURL(const std::string& base, const std::string& reference) {
  if (base.empty()) return reference;
  litehtml::url ref(reference);
  if (ref.has_scheme()) return reference;
  try {
    return litehtml::resolve(litehtml::url(base), ref).string();
  } catch (const std::exception&) {
    return reference;
  }
}

}  // namespace phone

#else  // no litehtml

namespace phone {
// Lets callers find out that makeHtmlPage below can only answer null in this build.
bool htmlPagesAvailable() { return false; }
std::shared_ptr<WebPage> makeHtmlPage(const std::string&, const std::string&) { return nullptr; }
// Nothing is resolved here, so relative addresses stay relative.
std::string resolveWebURL(const std::string& base, const std::string& reference) { return reference; }
}  // namespace phone

#endif
