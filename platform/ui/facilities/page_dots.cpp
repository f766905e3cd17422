/*
 * Draws a row of page dots and turns taps into page steps. current_ is the selected page and
 * displayed_ the one the dots show; they can differ while display is deferred, until
 * updateCurrentPageDisplay() copies one to the other. Changes of count or size go through
 * rebuild(), which makes new dot views, while colour and page changes only need restyle().
 */
#include "platform/ui/facilities/page_dots.h"

#include <algorithm>
#include <cmath>

namespace phone {

PageDotControl::PageDotControl() { setBackgroundColor(Color::clear()); }

PageDotControl::PageDotControl(const Rect& frame) : PageDotControl() { setFrame(frame); }

void PageDotControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  // The inner max keeps the upper bound at 0 when there are no pages, as clamp needs ordered
  // bounds. Going from 5 pages to 3 while on page 4 selects page 2.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  displayed_ = std::clamp(displayed_, 0, std::max(0, pages_ - 1));
  rebuild();
}

void PageDotControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  if (!defers_) updateCurrentPageDisplay();
}

void PageDotControl::updateCurrentPageDisplay() {
  displayed_ = current_;
  restyle();
}

void PageDotControl::setCurrentDotColor(const Color& c) {
  currentColor_ = c;
  restyle();
}

void PageDotControl::setDotColor(const Color& c) {
  dotColor_ = c;
  restyle();
}

void PageDotControl::setDotSize(double size) {
  dotSize_ = std::max(1.0, size);
  rebuild();
}

void PageDotControl::setDotSpacing(double spacing) {
  dotSpacing_ = std::max(0.0, spacing);
  rebuild();
}

double PageDotControl::widthForNumberOfPages(int n) const {
  // There is one gap fewer than dots: 3 pages at the default 7 and 9 take 21 + 18 = 39.
  return n <= 0 ? 0 : n * dotSize_ + (n - 1) * dotSpacing_;
}

void PageDotControl::rebuild() {
  // The old dots must leave the superview too; clearing the vector alone would not remove them
  // from the view tree.
  for (auto& d : dots_) d->removeFromSuperview();
  dots_.clear();
  if (showsDots()) {
    for (int i = 0; i < pages_; ++i) {
      auto dot = std::make_shared<View>();
      dot->setUserInteractionEnabled(false);
      dot->setTag(i);
      dots_.push_back(dot);
      addSubview(dot);
    }
  }
  setNeedsLayout();
  restyle();
}

void PageDotControl::restyle() {
  for (size_t i = 0; i < dots_.size(); ++i) {
    View& dot = *dots_[i];
    dot.layer().setCornerRadius(dotSize_ / 2);
    if (int(i) == displayed_) {
      dot.setBackgroundColor(currentColor_);
      dot.layer().setBorderWidth(0);
    } else {
      dot.setBackgroundColor(Color::clear());
      dot.layer().setBorderColor(dotColor_);
      dot.layer().setBorderWidth(1);
    }
  }
  setNeedsDisplay();
}

void PageDotControl::layoutSubviews() {
  // Rounded to whole points: in a width of 100, three default dots take 39, so they start at 31,
  // 47 and 63.
  double x = std::round((bounds().width() - widthForNumberOfPages(int(dots_.size()))) / 2);
  double y = std::round((bounds().height() - dotSize_) / 2);
  for (auto& dot : dots_) {
    dot->setFrame(Rect(x, y, dotSize_, dotSize_));
    x += dotSize_ + dotSpacing_;
  }
}

void PageDotControl::endTracking(Point p, const Event&) {
  if (!isInsideForTracking(p) || pages_ == 0) return;
  // Steps from the selected page, not the displayed one, and stops at either end. A tap there
  // leaves the page unchanged and sends no event.
  int page = p.x < bounds().width() / 2 ? std::max(0, current_ - 1) : std::min(pages_ - 1, current_ + 1);
  if (page == current_) return;
  // Set before the action is sent, so that a listener reading currentPage() gets the new page.
  current_ = page;
  if (!defers_) updateCurrentPageDisplay();
  sendActionsForControlEvents(ControlEvents::ValueChanged);
}

std::string PageDotControl::describe() const {
  return Control::describe() + " page " + std::to_string(current_) + "/" + std::to_string(pages_) + " showing " +
         std::to_string(displayed_);
}

}  // namespace phone
