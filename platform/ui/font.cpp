/*
 * Converts between UTF-8 and code points and measures text. measureText() asks the installed
 * measurer if there is one and otherwise falls back on estimateTextSize(), which decodes the text
 * and adds up rough character widths line by line.
 */
#include "platform/ui/font.h"

#include <cmath>
#include <cstdio>

namespace phone {

double Font::lineHeight() const { return std::ceil(size * 1.2); }

std::string Font::toString() const {
  char buf[96];
  // snprintf cuts the result to 95 characters, so a very long name loses its end and the size with
  // it.
  std::snprintf(buf, sizeof buf, "%s%s %g", name.empty() ? "system" : name.c_str(), bold ? "-bold" : "", size);
  return buf;
}

// The lead byte gives the sequence length and each following byte adds six bits: E4 B8 AD becomes
// 0x4E2D. A byte that cannot lead a sequence yields U+FFFD and decoding resumes at the next byte.
std::u32string utf8Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
    else { out.push_back(0xFFFD); ++i; continue; }
    // A sequence cut off by the end of the text yields one U+FFFD for all its remaining bytes.
    if (i + n > s.size()) { out.push_back(0xFFFD); break; }
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string utf8Encode(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which needs no decoding and equals
// the code point count for well-formed text.
size_t utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
double charWidth(char32_t c, const Font& f) {
  double em = f.size * (f.bold ? 1.05 : 1.0);
  if (c >= 0x2E80) return em;                       // CJK and full-width forms
  if (c == ' ') return em * 0.28;
  if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == '\'' || c == '!' || c == '|' || c == ':')
    return em * 0.28;
  // Must precede the capitals' test, which would give M and W 0.65 instead of 0.85. At size 20 a
  // regular M is 17 wide.
  if (c == 'm' || c == 'w' || c == 'M' || c == 'W') return em * 0.85;
  if (c >= 'A' && c <= 'Z') return em * 0.65;
  return em * 0.55;
}
// Built on first use, so a measurer can be installed even during static initialisation.
TextMeasurer& measurer() {
  static TextMeasurer m;
  return m;
}
}  // namespace

Size estimateTextSize(const std::string& text, const Font& font, double maxWidth, int maxLines) {
  std::u32string cps = utf8Decode(text);
  double lineH = font.lineHeight();
  double widest = 0, line = 0;
  // Empty text has no lines and so no height.
  int lines = cps.empty() ? 0 : 1;
  for (char32_t c : cps) {
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    double w = charWidth(c, font);
    // Breaks between any two characters, not at words. Four CJK characters at size 20 within 50 go
    // two to a line, giving 40 by 48. The line > 0 test lets a character wider than the limit
    // stand alone without an empty line before it.
    if (maxWidth > 0 && line + w > maxWidth && line > 0) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += w;
  }
  // The last line has no line break to close it, so it is compared here.
  widest = std::max(widest, line);
  if (maxLines > 0 && lines > maxLines) lines = maxLines;
  if (maxWidth > 0) widest = std::min(widest, maxWidth);
  return {std::ceil(widest), lines * lineH};
}

Size measureText(const std::string& text, const Font& font, double maxWidth, int maxLines) {
  if (measurer()) return measurer()(text, font, maxWidth, maxLines);
  return estimateTextSize(text, font, maxWidth, maxLines);
}

void setTextMeasurer(TextMeasurer m) { measurer() = std::move(m); }

}  // namespace phone
