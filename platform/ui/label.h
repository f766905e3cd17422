// A label: text in a font and colour, aligned, on one or more lines, cut by a
// line-break mode, with an optional shadow. Not interactive by default.
#pragma once

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace phone {

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);
  const char* className() const override { return "Label"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  const Color& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(const Color& c) { highlightedTextColor_ = c; setNeedsDisplay(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  // 0: as many lines as needed.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m);
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c) { shadowColor_ = c; setNeedsDisplay(); }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; setNeedsDisplay(); }
  bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
  void setAdjustsFontSizeToFitWidth(bool a) { adjustsFont_ = a; setNeedsDisplay(); }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double s) { minimumFontSize_ = s; }

  // How many lines the label can show: as many as its height holds (one at
  // least), at most numberOfLines (one for a single-line label).
  int maxLinesShown() const;
  // The rectangle of the lines shown, vertically centred in the bounds (as
  // wide as the text, at most the bounds; one line high at least).
  Rect textRect() const;
  // The text as shown: cut with "…" at the end, start or middle when it does
  // not fit (one line only; multi-line labels are cut at their last line).
  std::string displayedText() const;
  // Whether the text needs more room than the bounds and the line count give.
  bool isTruncated() const;
  Size sizeThatFits(Size size) const override;

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  Color highlightedTextColor_ = Color::white();
  bool highlighted_ = false, enabled_ = true;
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  Color shadowColor_;
  Size shadowOffset_{0, -1};
  bool adjustsFont_ = false;
  double minimumFontSize_ = 0;
};

// Reads "left", "center", "right", "justified", "natural".
bool parseTextAlignment(const std::string& text, TextAlignment* out);
// Reads "system 14", "bold 14", "Helvetica 12" (a name, then a size).
bool parseFont(const std::string& text, Font* out);

}  // namespace phone
