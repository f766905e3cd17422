// The page-dot control of the paged grids: one dot per page, centred in the
// control's bounds; the page shown is a filled dot in the current-page
// colour, the others are outlined dots in the dot colour. Dot size and
// spacing can be set. Fewer than two pages draw nothing.
//
// A tap left of the control's middle goes one page back, any other tap one
// page on; then value-changed. With deferred display the dots keep showing the
// old page until updateCurrentPageDisplay(), so that a screen can scroll to
// the page first and redraw the dots when the scrolling ends.
//
// The dots are small subviews (a rounded view each), so they are drawn and
// read like any other view.
#pragma once

#include <vector>

#include "platform/ui/control.h"

namespace phone {

class PageDotControl : public Control {
 public:
  PageDotControl();
  explicit PageDotControl(const Rect& frame);
  const char* className() const override { return "PageDotControl"; }

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  // Kept within 0 .. pages - 1.
  void setCurrentPage(int page);
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
  // Redraws the dots for the current page.
  void updateCurrentPageDisplay();
  // The page the dots show.
  int displayedPage() const { return displayed_; }

  const Color& currentDotColor() const { return currentColor_; }
  void setCurrentDotColor(const Color& c);
  const Color& dotColor() const { return dotColor_; }
  void setDotColor(const Color& c);
  // Diameter of a dot and the room between two dots, in points.
  double dotSize() const { return dotSize_; }
  void setDotSize(double size);
  double dotSpacing() const { return dotSpacing_; }
  void setDotSpacing(double spacing);
  // The width the dots of n pages take.
  double widthForNumberOfPages(int n) const;

  // The dot views, in page order (none below two pages).
  const std::vector<std::shared_ptr<View>>& dots() const { return dots_; }
  bool showsDots() const { return pages_ >= 2; }

  void endTracking(Point p, const Event& event) override;
  void layoutSubviews() override;
  std::string describe() const override;

 private:
  void rebuild();
  void restyle();
  int pages_ = 0, current_ = 0, displayed_ = 0;
  bool defers_ = false;
  Color currentColor_ = Color::white(), dotColor_ = Color::white(0.7);
  double dotSize_ = 7, dotSpacing_ = 9;
  std::vector<std::shared_ptr<View>> dots_;
};

}  // namespace phone
