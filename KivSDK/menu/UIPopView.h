// A small pop-up panel of squares over a dimmed screen: tapping the dimmed
// part hides it; a square opens the screen its linkUri names on the
// navigation controller of the screen that opened the panel.
#pragma once

#include <memory>
#include <vector>

#include "KivSDK/menu/SquareBaseVC.h"
#include "platform/ui/control.h"

namespace kiv {

class UIPopView : public phone::View {
 public:
  // `frame`: the area to cover; `size`: the panel's size.
  UIPopView(const phone::Rect& frame, phone::Size size);
  const char* className() const override { return "UIPopView"; }

  // Fades the panel in over the opener's view, its squares laid out again.
  void show();
  void buttonPressed() { show(); }
  // Fades it out and takes it away.
  void hide();
  void controlPressed() { hide(); }
  void btnPressed(UISquareItem& square);

  std::vector<UISquareItemData>& items() { return items_; }
  void setItems(std::vector<UISquareItemData> items) { items_ = std::move(items); }
  void setParentVC(phone::ViewController* parent);
  phone::ViewController* parentVC() const { return parentVC_.get(); }
  int maxCoumn() const { return maxCoumn_; }
  void setMaxCoumn(int columns) { maxCoumn_ = columns < 1 ? 1 : columns; }
  const std::shared_ptr<phone::Control>& viewControl() const { return viewControl_; }
  const std::shared_ptr<phone::View>& mainView() const { return mainView_; }
  phone::Size mainPopSize() const { return mainPopSize_; }

 private:
  std::vector<UISquareItemData> items_;
  phone::WeakRef<phone::ViewController> parentVC_;
  int maxCoumn_ = 2;
  std::shared_ptr<phone::Control> viewControl_;
  std::shared_ptr<phone::View> mainView_;
  phone::Size mainPopSize_;
};

}  // namespace kiv
