/*
 * Measures, places and shortens the text of a label, and reads its properties from layout strings.
 * The text is kept whole; the shortened form is worked out on each request from the current
 * bounds, font and line settings. Placement and the truncation test share the same count of
 * visible lines, so they agree on how much text fits.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace phone {

Label::Label() {
  setUserInteractionEnabled(false);
  setBackgroundColor(Color::clear());
}
Label::Label(const Rect& frame) : Label() { setFrame(frame); }

void Label::setText(const std::string& t) {
  // Setting the same text again costs no redraw.
  if (text_ == t) return;
  text_ = t;
  setNeedsDisplay();
}
void Label::setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
void Label::setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
void Label::setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
// Zero means no fixed limit, and negative counts are stored as zero.
void Label::setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; setNeedsDisplay(); }
void Label::setLineBreakMode(LineBreakMode m) { lineBreak_ = m; setNeedsDisplay(); }

Size Label::sizeThatFits(Size size) const {
  // A single line is measured with width 0, that is without wrapping, so its full width is
  // reported even when it exceeds the offered size.
  double maxW = lines_ == 1 ? 0 : size.width;
  return measureText(text_, font_, maxW, lines_);
}

int Label::maxLinesShown() const {
  if (lines_ == 1) return 1;
  double lh = font_.lineHeight();
  // The half point forgives rounded heights: with lines of 20, a height of 59.6 gives 60.1 / 20
  // and so 3 lines, not 2. At least one line is shown, however low the label is.
  int fit = lh > 0 ? std::max(1, int(std::floor((bounds().height() + 0.5) / lh))) : 1;
  return lines_ > 0 ? std::min(lines_, fit) : fit;
}

Rect Label::textRect() const {
  const Rect& b = bounds();
  Size s = lines_ == 1 ? measureText(text_, font_, 0, 1) : measureText(text_, font_, b.width(), maxLinesShown());
  // The width is held to the bounds, but the height is not: text taller than the label stays
  // centred and reaches past both edges.
  double w = std::min(s.width, b.width()), h = std::max(s.height, text_.empty() ? 0.0 : font_.lineHeight());
  double x = b.x();
  // With bounds (0, 0, 100, 40) and text of 60 x 20, centring gives x = 50 - 30 = 20 and y = 20 -
  // 10 = 10. Justified and natural text start at the left edge.
  if (alignment_ == TextAlignment::Center) x = b.midX() - w / 2;
  else if (alignment_ == TextAlignment::Right) x = b.maxX() - w;
  return {x, b.midY() - h / 2, w, h};
}

bool Label::isTruncated() const {
  const Rect& b = bounds();
  if (lines_ == 1) return measureText(text_, font_, 0, 0).width > b.width() + 0.5;
  // Measured without a line limit to get the full height: five lines of 20 make 100, more than the
  // 60.5 allowed when three are shown.
  Size all = measureText(text_, font_, b.width(), 0);
  return all.height > maxLinesShown() * font_.lineHeight() + 0.5;
}

std::string Label::displayedText() const {
  // Only single-line labels are shortened here; with several lines the whole text is returned even
  // when it is truncated.
  if (!isTruncated() || lines_ != 1) return text_;
  // Cutting by code points keeps a multi-byte UTF-8 character from being split.
  std::u32string cps = utf8Decode(text_);
  const std::u32string dots = U"\u2026";
  double width = bounds().width();
  // Uses the same half-point tolerance as isTruncated(), so both agree on what fits.
  auto fits = [&](const std::u32string& s) { return measureText(utf8Encode(s), font_, 0, 0).width <= width + 0.5; };
  switch (lineBreak_) {
    case LineBreakMode::Clip:
    case LineBreakMode::WordWrap:
    // One line has nowhere to wrap to, so the wrapping modes cut like Clip, with no dots.
    case LineBreakMode::CharWrap: {
      std::u32string s;
      for (char32_t c : cps) {
        s.push_back(c);
        if (!fits(s)) { s.pop_back(); break; }
      }
      return utf8Encode(s);
    }
    case LineBreakMode::TruncateHead:
      for (size_t k = 1; k <= cps.size(); ++k) {
        std::u32string s = dots + cps.substr(k);
        if (fits(s)) return utf8Encode(s);
      }
      return utf8Encode(dots);
    case LineBreakMode::TruncateMiddle:
      for (size_t drop = 1; drop <= cps.size(); ++drop) {
        // When an odd number is kept, the extra character goes to the left: 10 characters with 3
        // dropped keep 7, 4 before the dots and 3 after.
        size_t keep = cps.size() - drop, left = (keep + 1) / 2, right = keep - left;
        std::u32string s = cps.substr(0, left) + dots + cps.substr(cps.size() - right);
        if (fits(s)) return utf8Encode(s);
      }
      return utf8Encode(dots);
    case LineBreakMode::TruncateTail:
      // Starts with one character dropped, since the full text is known not to fit, and ends with
      // the dots alone.
      for (size_t k = cps.size(); k-- > 0;) {
        std::u32string s = cps.substr(0, k) + dots;
        if (fits(s)) return utf8Encode(s);
      }
      return utf8Encode(dots);
  }
  return text_;
}

bool parseTextAlignment(const std::string& t, TextAlignment* out) {
  if (t == "left") *out = TextAlignment::Left;
  else if (t == "center") *out = TextAlignment::Center;
  else if (t == "right") *out = TextAlignment::Right;
  else if (t == "justified") *out = TextAlignment::Justified;
  else if (t == "natural") *out = TextAlignment::Natural;
  else return false;
  return true;
}

bool parseFont(const std::string& t, Font* out) {
  std::istringstream ss(t);
  std::string name, sizeText;
  // Expects a name and a size, such as "bold 17". The name ends at the first space, and anything
  // after the size is ignored. On failure *out is left untouched.
  if (!(ss >> name >> sizeText)) return false;
  double size;
  if (!parseNumber(sizeText, &size)) return false;
  if (name == "system") *out = Font::system(size);
  else if (name == "bold") *out = Font::boldSystem(size);
  else *out = Font::named(name, size);
  return true;
}

namespace {
bool parseLineBreak(const std::string& t, LineBreakMode* m) {
  if (t == "wordWrap") *m = LineBreakMode::WordWrap;
  else if (t == "charWrap") *m = LineBreakMode::CharWrap;
  else if (t == "clip") *m = LineBreakMode::Clip;
  else if (t == "head") *m = LineBreakMode::TruncateHead;
  else if (t == "tail") *m = LineBreakMode::TruncateTail;
  else if (t == "middle") *m = LineBreakMode::TruncateMiddle;
  else return false;
  return true;
}
}  // namespace

bool Label::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "text") { setText(value); return true; }
  if (key == "font") return applyParsed(value, parseFont, [&](Font f) { setFont(f); });
  if (key == "textColor") return applyParsed(value, parseColor, [&](Color c) { setTextColor(c); });
  if (key == "alignment") return applyParsed(value, parseTextAlignment, [&](TextAlignment a) { setTextAlignment(a); });
  // The fraction is cut off, so 2.7 sets 2 lines.
  if (key == "lines") return applyParsed(value, parseNumber, [&](double d) { setNumberOfLines(int(d)); });
  if (key == "lineBreak") return applyParsed(value, parseLineBreak, [&](LineBreakMode m) { setLineBreakMode(m); });
  return View::setLayoutProperty(key, value);
}

std::string Label::describe() const { return View::describe() + " \"" + text_ + "\""; }

}  // namespace phone
