// The page indicator of the tabbed bill screens: it draws nothing and its
// frame is always the zero rectangle; it holds the page count and the current
// page, and a touch moves the page by one and sends value-changed.
#pragma once

#include <optional>

#include "platform/ui/control.h"

namespace kiv {

class BasePageControl : public phone::Control {
 public:
  BasePageControl();
  explicit BasePageControl(int type);
  // The frame asked is not used.
  explicit BasePageControl(const phone::Rect& frame);
  const char* className() const override { return "BasePageControl"; }

  int numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int p);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool h);
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
  int type() const { return type_; }
  void setType(int t);
  const std::optional<phone::Color>& onColor() const { return onColor_; }
  void setOnColor(const phone::Color& c);
  const std::optional<phone::Color>& offColor() const { return offColor_; }
  void setOffColor(const phone::Color& c);
  double indicatorDiameter() const { return diameter_; }
  void setIndicatorDiameter(double d);
  double indicatorSpace() const { return space_; }
  void setIndicatorSpace(double s);

  void updateCurrentPageDisplay();
  phone::Size sizeForNumberOfPages(int n) const;
  // Always the zero rectangle.
  void setFrame(const phone::Rect& frame) override;
  // Keeps the origin; the size is that of the page count.
  void setBounds(const phone::Rect& bounds) override;
  // Redraw requests so far (the control draws nothing; tests count them).
  int redrawRequests() const { return redraws_; }

  void touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event& event) override;

 private:
  void redraw();
  int numberOfPages_ = 0, currentPage_ = 0, type_ = 0, redraws_ = 0;
  bool hidesForSinglePage_ = false, defers_ = false;
  std::optional<phone::Color> onColor_, offColor_;
  double diameter_ = 0, space_ = 0;
};

}  // namespace kiv
