/*
 * Turns a font request into installed families with a weight and slant, then lays out, measures
 * and draws text from that. resolveFont() matches the name against a table of prefixes,
 * fontDescription() turns the result into a pango description, and gfx::setText() puts it on one
 * layout that the whole process shares. Measuring and drawing both go through setText(), so equal
 * settings break lines equally. The layout is good only until the next setText(), so its lines
 * must be read or drawn before that. It and the caches are plain statics, so calls must not
 * overlap between threads.
 */
#include "platform/graphics/fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/graphics/text_layout.h"

namespace phone {

namespace {

std::string lower(std::string s) {
  // std::tolower() is undefined for negative values, which a plain char holding a UTF-8 byte can
  // be, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Underscores go as well, so "Gill Sans" and "Gill_Sans" both come to "gillsans" once lowered.
std::string stripSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '_') out += c;
  return out;
}

const std::set<std::string>& installedFamilies() {
  // The list is read once, at the first call; families added while the program runs are not seen.
  // Names are kept in lower case, so a lookup has to lower its key as well.
  static const std::set<std::string> families = [] {
    std::set<std::string> out;
    PangoFontFamily** list = nullptr;
    int n = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &n);
    for (int i = 0; i < n; ++i) out.insert(lower(pango_font_family_get_name(list[i])));
    // Pango gives the caller the array only; the families in it belong to the font map and must
    // not be freed.
    g_free(list);
    return out;
  }();
  return families;
}

// Installed families for a kind of face, best first.
const char* const kSans[] = {"Liberation Sans", "Noto Sans CJK SC", "DejaVu Sans"};
// The CJK family leads here, so where it is installed it draws the Latin text of these faces too.
const char* const kHumanist[] = {"Noto Sans CJK SC", "Liberation Sans", "DejaVu Sans"};
const char* const kSerif[] = {"Liberation Serif", "Noto Serif CJK SC", "DejaVu Serif", "Noto Sans CJK SC"};
const char* const kMono[] = {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono CJK SC"};
const char* const kCjkSans[] = {"Noto Sans CJK SC", "Liberation Sans", "DejaVu Sans"};
// A CJK sans comes before the Latin serifs, so Chinese text keeps a face with its glyphs when no
// CJK serif is installed.
const char* const kCjkSerif[] = {"Noto Serif CJK SC", "Noto Sans CJK SC", "Liberation Serif", "DejaVu Serif"};

enum class Kind { Sans, Humanist, Serif, Mono, CjkSans, CjkSerif };

// The first entry whose prefix starts the name wins, so a prefix that extends another one has to
// stand before it.
struct Alias {
  const char* prefix;  // lower case, no spaces
  Kind kind;
};
// The platform's face names, by the start of their family part.
const Alias kAliases[] = {
    {"helvetica", Kind::Sans},     {"arial", Kind::Sans},        {"verdana", Kind::Sans},
    {"tahoma", Kind::Sans},        {"trebuchet", Kind::Sans},    {"avenir", Kind::Humanist},
    {"futura", Kind::Humanist},    {"gillsans", Kind::Humanist}, {"optima", Kind::Humanist},
    {"times", Kind::Serif},        {"georgia", Kind::Serif},     {"palatino", Kind::Serif},
    {"baskerville", Kind::Serif},  {"courier", Kind::Mono},      {"menlo", Kind::Mono},
    {"monaco", Kind::Mono},        {"heiti", Kind::CjkSans},     {"stheiti", Kind::CjkSans},
    {"pingfang", Kind::CjkSans},   {"hiragino", Kind::CjkSans},  {"stxihei", Kind::CjkSans},
    {"microsoftyahei", Kind::CjkSans}, {"simhei", Kind::CjkSans}, {"fzlthjw", Kind::CjkSans},
    {"songti", Kind::CjkSerif},    {"stsong", Kind::CjkSerif},   {"simsun", Kind::CjkSerif},
    {"kaiti", Kind::CjkSerif},     {"stkaiti", Kind::CjkSerif},
};

std::vector<std::string> candidates(Kind kind) {
  // Taking the array by reference keeps its length, which std::begin and std::end need.
  auto list = [](auto& arr) { return std::vector<std::string>(std::begin(arr), std::end(arr)); };
  switch (kind) {
    case Kind::Sans: return list(kSans);
    case Kind::Humanist: return list(kHumanist);
    case Kind::Serif: return list(kSerif);
    case Kind::Mono: return list(kMono);
    case Kind::CjkSans: return list(kCjkSans);
    case Kind::CjkSerif: return list(kCjkSerif);
  }
  return list(kSans);
}

// Weight and slant from the style part of a name ("Bold", "BoldMT",
// "Medium", "LightOblique"), or from words at the end of a family.
void readStyle(const std::string& styleLower, int* weight, bool* italic) {
  auto has = [&](const char* w) { return styleLower.find(w) != std::string::npos; };
  // Slant and weight are read apart, so "lightoblique" gives italic and 300. Neither output is
  // written without a match, so earlier findings or defaults stay.
  if (has("italic") || has("oblique")) *italic = true;
  // The longer words are tested first because they contain the shorter ones: "ultralight" holds
  // "light", and "semibold" and "extrabold" hold "bold".
  if (has("ultralight") || has("extralight")) *weight = 200;
  else if (has("thin")) *weight = 100;
  else if (has("light")) *weight = 300;
  else if (has("semibold") || has("demibold") || has("demi")) *weight = 600;
  else if (has("extrabold") || has("heavy")) *weight = 800;
  else if (has("black")) *weight = 900;
  else if (has("bold")) *weight = 700;
  else if (has("medium")) *weight = 500;
}

}  // namespace

bool isFontFamilyInstalled(const std::string& family) { return installedFamilies().count(lower(family)) > 0; }

// The family part picks a kind of face, both parts may give style words, and the kind's families
// that are installed become the list. "Arial-BoldMT" splits into "Arial" and "BoldMT", matches the
// prefix "arial" and ends as a sans list at weight 700. A name that is neither in the table nor
// installed draws as sans.
FontFace resolveFont(const Font& font) {
  FontFace face;
  Kind kind = Kind::Sans;
  if (!font.name.empty()) {
    std::string name = font.name;
    std::string family = name, style;
    if (auto dash = name.find('-'); dash != std::string::npos) {
      family = name.substr(0, dash);
      style = name.substr(dash + 1);
    }
    std::string key = lower(stripSpaces(family));
    bool known = false;
    for (const Alias& a : kAliases) {
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test.
      if (key.rfind(a.prefix, 0) == 0) {
        kind = a.kind;
        known = true;
        // "HelveticaNeueBold", "STHeitiSC-Medium": style words may follow.
        std::string rest = key.substr(std::string(a.prefix).size());
        readStyle(rest, &face.weight, &face.italic);
        break;
      }
    }
    // Read after the family's own words, so the suffix has the last say: "HelveticaNeueLight-Bold"
    // goes to 300 first and then to 700.
    readStyle(lower(style), &face.weight, &face.italic);
    if (!known && isFontFamilyInstalled(family)) {
      // An installed family asked for by its own name.
      face.families = family + ",";
    }
  }
  // Bold only raises the weight: 300 becomes 700, but 900 stays 900.
  if (font.bold) face.weight = std::max(face.weight, 700);
  std::vector<std::string> installed, all = candidates(kind);
  for (auto& f : all)
    if (isFontFamilyInstalled(f)) installed.push_back(f);
  if (installed.empty()) installed = all;  // let fontconfig substitute
  // No comma goes before the first entry, since a family put in front above brings its own.
  for (size_t i = 0; i < installed.size(); ++i) face.families += (i ? "," : "") + installed[i];
  return face;
}

// Without a comma the search gives npos, and the whole list is returned as the one family.
std::string latinFamilyFor(const Font& font) {
  std::string list = resolveFont(font).families;
  return list.substr(0, list.find(','));
}

// Walks the list and returns the first family with "CJK" in its name, or an empty string when
// there is none. In "Liberation Sans,Noto Sans CJK SC" the first entry ends at 15, so the second
// is read from 16.
std::string cjkFamilyFor(const Font& font) {
  std::string list = resolveFont(font).families;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string f = list.substr(pos, end - pos);
    if (f.find("CJK") != std::string::npos) return f;
    pos = end + 1;
  }
  return "";
}

namespace gfx {

PangoContext* pangoContext() {
  // Layout and metrics share this one context, so both see the same font options. It lives as long
  // as the process.
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    // Unhinted metrics and unrounded glyph positions keep advances fractional, so a line's width
    // is not built up from whole-pixel steps.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(c, FALSE);
    // Han characters share code points between languages; the tag steers pango towards the
    // simplified Chinese forms.
    pango_context_set_language(c, pango_language_from_string("zh-cn"));
    return c;
  }();
  return context;
}

// The cache owns the description, so callers must not free or change it. The key holds the name
// and boldness that resolveFont() reads, plus the size.
const PangoFontDescription* fontDescription(const Font& font) {
  static std::map<std::tuple<std::string, double, bool>, PangoFontDescription*> cache;
  auto key = std::make_tuple(font.name, font.size, font.bold);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FontFace face = resolveFont(font);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, face.families.c_str());
  pango_font_description_set_weight(d, PangoWeight(face.weight));
  pango_font_description_set_style(d, face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, so no dpi conversion takes place: 14 is stored as 14 *
  // 1024 = 14336. Sizes below 1 are raised to 1.
  pango_font_description_set_absolute_size(d, std::max(1.0, font.size) * PANGO_SCALE);
  cache.emplace(key, d);
  return d;
}

namespace {
PangoLayout* sharedLayout() {
  static PangoLayout* layout = pango_layout_new(pangoContext());
  return layout;
}

int linesThatFit(double height, const Font& font) {
  // 0 stands for no limit from the height; a positive height allows at least one line, however
  // small it is.
  if (height <= 0) return 0;
  // Half a point of slack keeps a line that nearly fits: at a line height of 17, a height of 50.6
  // gives 51.1 / 17 and so 3 lines, not 2.
  return std::max(1, int(std::floor((height + 0.5) / font.lineHeight())));
}
}  // namespace

// Sets each property anew, because the shared layout still carries those of the text before it.
// The caller gets a borrowed layout and, if it passes `linesShown`, the number of lines to draw.
PangoLayout* setText(const std::string& text, const Font& font, const TextSetting& s, int* linesShown) {
  PangoLayout* layout = sharedLayout();
  pango_layout_set_font_description(layout, fontDescription(font));
  pango_layout_set_text(layout, text.data(), int(text.size()));
  // Pango always aligns left, as showLines() shifts centred and right-aligned lines itself.
  // Justifying stays with pango, which has to stretch the spaces.
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  pango_layout_set_justify(layout, s.alignment == TextAlignment::Justified);
  int limit = s.maxLines;
  int fit = linesThatFit(s.height, font);
  // 0 means unlimited on both sides, so the smaller limit counts only when both are set: 3 lines
  // allowed with room for 2 gives 2, and 0 allowed with room for 2 gives 2.
  if (fit > 0) limit = limit > 0 ? std::min(limit, fit) : fit;
  bool truncating = s.lineBreak == LineBreakMode::TruncateTail || s.lineBreak == LineBreakMode::TruncateHead ||
                    s.lineBreak == LineBreakMode::TruncateMiddle;
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  if (s.width > 0 && truncating) {
    if (limit != 1) ellipsize = PANGO_ELLIPSIZE_END;  // pango cuts wrapped text at its end only
    else if (s.lineBreak == LineBreakMode::TruncateHead) ellipsize = PANGO_ELLIPSIZE_START;
    else if (s.lineBreak == LineBreakMode::TruncateMiddle) ellipsize = PANGO_ELLIPSIZE_MIDDLE;
    else ellipsize = PANGO_ELLIPSIZE_END;
  }
  bool oneLine = limit == 1;
  // One line of a wrapping mode is the first line the text wraps into (the
  // rest is cut at a word or character); a clipped line stays whole for the
  // caller's clip to cut.
  bool wraps = s.lineBreak == LineBreakMode::WordWrap || s.lineBreak == LineBreakMode::CharWrap;
  if (s.width > 0 && (!oneLine || ellipsize != PANGO_ELLIPSIZE_NONE || wraps)) {
    pango_layout_set_width(layout, int(s.width * PANGO_SCALE));
  } else {
    // A width of -1 means no wrapping, so only line breaks in the text itself start new lines.
    pango_layout_set_width(layout, -1);
  }
  // Word wrapping still breaks inside a word that is wider than the line by itself.
  pango_layout_set_wrap(layout, s.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, ellipsize);
  // A negative height is a number of lines: pango cuts the last one shown.
  pango_layout_set_height(layout, limit > 0 && !oneLine ? -limit : -1);
  int lines = pango_layout_get_line_count(layout);
  // Pango heeds the height only while it ellipsizes. Text that merely wraps may be laid out in 5
  // lines under a limit of 2, and the count is cut here.
  if (limit > 0) lines = std::min(lines, limit);
  if (linesShown) *linesShown = lines;
  return layout;
}

void showLines(cairo_t* cr, PangoLayout* layout, int lines, const Font& font, const TextSetting& s, double x0,
               double y0) {
  FontMetrics m = fontMetrics(font);
  double pitch = font.lineHeight();
  // The space left over from the line height is split above and below the glyphs. With a pitch of
  // 20, ascent 13 and descent 4, lead is 1.5 and the baselines lie at y0 + 14.5, y0 + 34.5 and so
  // on.
  double lead = (pitch - (m.ascent + m.descent)) / 2;
  for (int i = 0; i < lines; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    if (!line) break;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    double lw = double(logical.width) / PANGO_SCALE;
    double x = x0 + double(logical.x) / PANGO_SCALE;
    // Without a width there is no box to align in, and x0 is the left edge. In a width of 100, a
    // line of 60 moves by 20 when centred and by 40 when right-aligned.
    if (s.width > 0) {
      if (s.alignment == TextAlignment::Center) x += (s.width - lw) / 2;
      else if (s.alignment == TextAlignment::Right) x += s.width - lw;
    }
    double baseline = y0 + i * pitch + lead + m.ascent;
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
  }
  // Drops the current point left by the moves, so the caller's next path does not start from it.
  cairo_new_path(cr);
}

}  // namespace gfx

FontMetrics fontMetrics(const Font& font) {
  static std::map<std::tuple<std::string, double, bool>, FontMetrics> cache;
  auto key = std::make_tuple(font.name, font.size, font.bold);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontMetrics* pm = pango_context_get_metrics(gfx::pangoContext(), gfx::fontDescription(font),
                                                   pango_language_from_string("zh-cn"));
  FontMetrics m{double(pango_font_metrics_get_ascent(pm)) / PANGO_SCALE,
                double(pango_font_metrics_get_descent(pm)) / PANGO_SCALE};
  // This reference belongs to the caller, unlike the cached description used to get it.
  pango_font_metrics_unref(pm);
  cache.emplace(key, m);
  return m;
}

Size measureTextInstalled(const std::string& text, const Font& font, double maxWidth, int maxLines) {
  // Empty text takes no room at all, not even the height of one line.
  if (text.empty()) return {0, 0};
  struct Key {
    std::string text, font;
    double width;
    int lines;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string>()(k.text) ^ (std::hash<std::string>()(k.font) * 31) ^
             (std::hash<double>()(k.width) * 131) ^ size_t(k.lines);
    }
  };
  static std::unordered_map<Key, Size, Hash> cache;
  // The font enters the key as text, so two fonts that measure differently must also differ in
  // toString().
  Key key{text, font.toString(), maxWidth, maxLines};
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  gfx::TextSetting s;
  // A maxWidth of 0 or less leaves the width unbounded.
  s.width = maxWidth > 0 ? maxWidth : 0;
  s.maxLines = maxLines;
  s.lineBreak = maxWidth > 0 ? LineBreakMode::WordWrap : LineBreakMode::Clip;
  int lines = 0;
  PangoLayout* layout = gfx::setText(text, font, s, &lines);
  double widest = 0;
  for (int i = 0; i < lines; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    widest = std::max(widest, double(logical.width) / PANGO_SCALE);
  }
  // The small margin keeps rounding noise from adding a point: 42.0000001 stays 42, while 42.3
  // becomes 43.
  double w = std::ceil(widest - 1e-6);
  // Rounding up can pass the limit: 99.2 within 99.5 becomes 100 and is brought back to 99.5.
  if (maxWidth > 0) w = std::min(w, maxWidth);
  Size out{w, lines * font.lineHeight()};
  // The cache is emptied as a whole once it has passed 16384 entries, which bounds its memory
  // without tracking use.
  if (cache.size() > 16384) cache.clear();
  cache.emplace(std::move(key), out);
  return out;
}

}  // namespace phone
