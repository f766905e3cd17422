// One thumbnail of the photo grid: a button that fills itself with its
// image (keeping the aspect, cutting what overflows) and tells the grid
// screen its index (its tag) when a touch ends inside it.
#pragma once

#include <memory>

#include "platform/ui/button.h"

namespace kiv {

class ZeltThumbsViewController;

class ZeltThumbView : public phone::Button {
 public:
  ZeltThumbView();
  explicit ZeltThumbView(const phone::Rect& frame);
  const char* className() const override { return "ZeltThumbView"; }

  void setThumbImage(std::shared_ptr<phone::Image> image);
  // A 1-point border in white at 85 % brightness, or none.
  void setHasBorder(bool hasBorder);
  bool hasBorder() const { return hasBorder_; }

  ZeltThumbsViewController* controller() const { return controller_.get(); }
  void setController(phone::WeakRef<ZeltThumbsViewController> controller) { controller_ = std::move(controller); }

  void didTouch(phone::Button& sender);
  void layoutSubviews() override;

 private:
  phone::WeakRef<ZeltThumbsViewController> controller_;
  bool hasBorder_ = false;
};

}  // namespace kiv
