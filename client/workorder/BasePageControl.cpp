/*
 * Keeps a page count and a current page within it, and turns touches into page steps. Changes of
 * look or count go through redraw, which counts the requests; with deferral on, a page change
 * waits for updateCurrentPageDisplay. The bounds follow from the page count and the indicator
 * measures, whatever size is asked.
 */
#include "client/workorder/BasePageControl.h"

#include <algorithm>

namespace kiv {

BasePageControl::BasePageControl() : phone::Control(phone::Rect{}) {}

BasePageControl::BasePageControl(int type) : BasePageControl() { type_ = type; }

BasePageControl::BasePageControl(const phone::Rect&) : BasePageControl() {}

void BasePageControl::redraw() {
  ++redraws_;
  setNeedsDisplay();
}

void BasePageControl::setNumberOfPages(int n) {
  numberOfPages_ = std::max(n, 0);
  // Going from 5 pages to 3 while on page 4 moves to page 2; with no pages the current page
  // becomes -1.
  currentPage_ = std::min(std::max(0, currentPage_), numberOfPages_ - 1);
  redraw();
  setHidden(hidesForSinglePage_ && n < 2);
}

void BasePageControl::setCurrentPage(int p) {
  // Compared before clamping, so a request past the end still asks for a redraw even if the page
  // stays the same.
  if (p == currentPage_) return;
  currentPage_ = std::min(std::max(p, 0), numberOfPages_ - 1);
  if (!defers_) redraw();
}

void BasePageControl::setHidesForSinglePage(bool h) {
  hidesForSinglePage_ = h;
  // Switching the flag off does not show the control again; the next setNumberOfPages does, given
  // two or more pages.
  if (h && numberOfPages_ <= 1) setHidden(true);
}

void BasePageControl::setType(int t) {
  type_ = t;
  redraw();
}

void BasePageControl::setOnColor(const phone::Color& c) {
  onColor_ = c;
  redraw();
}

void BasePageControl::setOffColor(const phone::Color& c) {
  offColor_ = c;
  redraw();
}

void BasePageControl::setIndicatorDiameter(double d) {
  diameter_ = d;
  // Looks redundant but is not: setBounds works out the size anew from the changed diameter.
  setBounds(bounds());
  redraw();
}

void BasePageControl::setIndicatorSpace(double s) {
  space_ = s;
  setBounds(bounds());
  redraw();
}

void BasePageControl::updateCurrentPageDisplay() {
  if (defers_) redraw();
}

// Unset measures count as 4 and 12: three pages give 3 * 4 + 2 * 12 + 44 = 80 wide and max(8, 44)
// = 44 high.
phone::Size BasePageControl::sizeForNumberOfPages(int n) const {
  double d = diameter_ > 0 ? diameter_ : 4;
  double g = space_ > 0 ? space_ : 12;
  return {n * d + (n - 1) * g + 44, std::max(d + 4, 44.0)};
}

void BasePageControl::setFrame(const phone::Rect&) { phone::Control::setFrame(phone::Rect{}); }

void BasePageControl::setBounds(const phone::Rect& b) {
  phone::Size size = sizeForNumberOfPages(numberOfPages_);
  phone::Control::setBounds(phone::Rect{b.x(), b.y(), size.width, size.height});
}

void BasePageControl::touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event& event) {
  if (!touches.empty()) {
    phone::Point p = convertPointFrom(touches.front().locationInWindow, nullptr);
    // The left half steps back and the right half forward, stopping at the ends. Value-changed is
    // sent even if the page did not move.
    if (p.x < bounds().width() / 2) setCurrentPage(std::max(currentPage_ - 1, 0));
    else setCurrentPage(std::min(currentPage_ + 1, numberOfPages_ - 1));
  }
  sendActionsForControlEvents(phone::ControlEvents::ValueChanged, &event);
}

}  // namespace kiv
