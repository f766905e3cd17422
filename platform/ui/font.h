// Fonts and text measurement. The view tree measures text through one
// replaceable function; the default is an estimate (CJK characters a full em,
// other characters about half an em), which the graphics layer replaces with
// real measurement.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/geometry.h"

namespace phone {

struct Font {
  std::string name;  // "" for the system font
  double size = 17;
  bool bold = false;

  static Font system(double size) { return {"", size, false}; }
  static Font boldSystem(double size) { return {"", size, true}; }
  static Font named(const std::string& name, double size) { return {name, size, false}; }
  bool isSystem() const { return name.empty(); }
  // The height of one line of text.
  double lineHeight() const;
  friend bool operator==(const Font&, const Font&) = default;
  std::string toString() const;
};

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// The size `text` takes in `font`, wrapped at `maxWidth` (0: one line per
// paragraph, unbounded) and cut at `maxLines` lines (0: no limit).
using TextMeasurer = std::function<Size(const std::string& text, const Font& font, double maxWidth, int maxLines)>;
Size measureText(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
// nullptr goes back to the estimate.
void setTextMeasurer(TextMeasurer measurer);
Size estimateTextSize(const std::string& text, const Font& font, double maxWidth, int maxLines);

// Number of UTF-8 characters, and their split into code points.
size_t utf8Length(const std::string& text);
std::u32string utf8Decode(const std::string& text);
std::string utf8Encode(const std::u32string& text);

}  // namespace phone
