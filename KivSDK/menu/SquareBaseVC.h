// Paged grids of icon squares: a square's record (UISquareItemData), the
// square itself (UISquareItem: an icon over a title) and the screen that lays
// a list of squares out on horizontally paged pages with page dots below, in
// as many columns as the user chose ("SquareItemCoumn", 3 when unset).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "platform/ui/button.h"
#include "platform/ui/facilities/page_dots.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace kiv {

// One square of an icon grid.
struct UISquareItemData {
  std::string iconName;  // image name in the application package
  std::string itemName;  // the title under the icon
  std::string linkUri;   // the name of the screen a tap opens
  int itemType = 0;      // 0 plain; 1 also reacts to a long press
};

// A clear button holding an icon above a one-line title.
class UISquareItem : public phone::Button {
 public:
  UISquareItem(double x, double y, double w, double h);
  const char* className() const override { return "UISquareItem"; }

  // The package image of that name, or "sys_icon_default" when there is none.
  void setImageName(const std::string& name);
  void setTitle(const std::string& text);
  void setTitleColor(const phone::Color& color);
  // The title's font becomes the bold system font of that size.
  void setTitleSize(int points);

  phone::ImageView* icon() const { return icon_.get(); }
  phone::Label* name() const { return name_.get(); }

  static constexpr const char* kDefaultIcon = "sys_icon_default";

 private:
  std::shared_ptr<phone::ImageView> icon_;
  std::shared_ptr<phone::Label> name_;
};

class SquareBaseVC : public BaseVC, public phone::ScrollViewDelegate {
 public:
  SquareBaseVC();
  const char* className() const override { return "SquareBaseVC"; }

  void viewDidLoad() override;
  // Lays the squares out; the last step of the refresh, so it runs at the
  // first appearance and after a display change (a new column count).
  void updateOtherView() override;

  // A tap on a square: opens the screen its linkUri names, titled with the
  // square's name, pushed on this screen's navigation controller.
  virtual void btnPressed(UISquareItem& square);
  virtual void btnLongPressed(phone::GestureRecognizer& gesture) {}
  void pageControlClicked(phone::PageDotControl& control);

  void scrollViewDidScroll(phone::ScrollView& view) override;
  void scrollViewDidEndScrollingAnimation(phone::ScrollView& view) override;

  std::vector<UISquareItemData>& squareItems() { return squareItems_; }
  const std::shared_ptr<phone::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<phone::PageDotControl>& pageControl() const { return pageControl_; }

  // The column count the grids use: "SquareItemCoumn", 3 when it is unset
  // or not a count of at least one.
  static int columnCount();
  // The colour of the squares' titles (brightness 1) and of the page dots
  // (0.9 the current page, 0.7 the others): the skin's text colour where the
  // skin names one, else white of that brightness.
  static phone::Color textColor(double brightness);
  // Whether the screen lies inside a tab bar controller whose own item is
  // enabled (the grid then leaves room for the tab bar).
  bool insideTabBar() const;

  // Pushes `screen`, titled `title`, on this screen's navigation controller;
  // nothing (logged) when there is no screen or no navigation controller.
  void pushScreen(const std::shared_ptr<phone::ViewController>& screen, const std::string& title);

 protected:
  std::vector<UISquareItemData> squareItems_;
  std::shared_ptr<phone::ScrollView> scrollView_;
  std::shared_ptr<phone::PageDotControl> pageControl_;
};

}  // namespace kiv
