// Fonts of the graphics layer: which installed face a phone::Font draws with,
// and real text measurement (pango), which installGraphics() puts in place of
// the view tree's estimate.
//
// The system font and the named faces the screens ask for ("Helvetica",
// "Arial-BoldMT", "Avenir-Medium", "STHeitiSC-Medium", ...) map to families
// installed here, each followed by Noto Sans CJK for Chinese text and a last
// general fallback. A name's suffix after '-' gives the weight and slant.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/font.h"

namespace phone {

struct FontFace {
  // Installed families, best first, as one comma-separated list.
  std::string families;
  int weight = 400;  // 100..900
  bool italic = false;
};

// The face `font` draws with.
FontFace resolveFont(const Font& font);

// The family that draws Latin text of `font` (the first of its list that is
// installed), and the one that draws Chinese text.
std::string latinFamilyFor(const Font& font);
std::string cjkFamilyFor(const Font& font);

// Whether a family is installed (fontconfig's list).
bool isFontFamilyInstalled(const std::string& family);

// The size `text` takes, as measureText() answers once installed: the width
// of the widest line (rounded up), and the line count times the font's line
// height. maxWidth 0: no wrapping; maxLines 0: no limit.
Size measureTextInstalled(const std::string& text, const Font& font, double maxWidth, int maxLines);

// Font metrics in points.
struct FontMetrics {
  double ascent = 0, descent = 0;
};
FontMetrics fontMetrics(const Font& font);

}  // namespace phone
