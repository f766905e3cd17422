// Inside the graphics layer: pango layouts for measuring and drawing text.
// Only platform/graphics and platform/present include this header.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/ui/font.h"

namespace phone::gfx {

// The one pango context of the process (hinting of metrics off, so that a
// text measures the same at every scale).
PangoContext* pangoContext();
// The description of a font (kept for the life of the process).
const PangoFontDescription* fontDescription(const Font& font);

// How a text is set in a box.
struct TextSetting {
  double width = 0;   // the box's width; 0: unbounded (one line per paragraph)
  double height = 0;  // the box's height; 0: unbounded
  int maxLines = 0;   // 0: no limit
  LineBreakMode lineBreak = LineBreakMode::WordWrap;
  TextAlignment alignment = TextAlignment::Left;
};

// Sets `text` in the shared layout for `font` and `setting`; the layout stays
// valid until the next call. Answers how many lines are to be drawn.
PangoLayout* setText(const std::string& text, const Font& font, const TextSetting& setting, int* linesShown);

// Draws the first `lines` lines of the layout with their tops at `origin`,
// one line every font.lineHeight(), aligned inside setting.width. The source
// of `cr` must already be set.
void showLines(cairo_t* cr, PangoLayout* layout, int lines, const Font& font, const TextSetting& setting,
               double originX, double originY);

}  // namespace phone::gfx
