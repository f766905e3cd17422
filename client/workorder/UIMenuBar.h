// The menu grid of the bill details: a paged grid of up to six squares a
// page that slides up from the bottom over a dimmed window. Each square
// performs its action (an operation named by a menu entry) on its target,
// the detail screen, which takes the grid down itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace kiv {

class UIMenuBar;

class UIMenuBarItem {
 public:
  // The image of a square made without one (or with one the package lacks).
  static constexpr const char* kDefaultImage = "sys_icon_default";
  // `target` is not owned: a square whose target has gone does nothing.
  UIMenuBarItem(const std::string& title, phone::WeakRef<phone::Responder> target,
                std::shared_ptr<phone::Image> image, const std::string& action);

  const std::string& title() const { return title_; }
  const std::shared_ptr<phone::Image>& image() const { return image_; }
  phone::Responder* target() const { return route_->target.get(); }
  const std::string& action() const { return route_->action; }
  void setAction(const std::string& a) { route_->action = a; }
  const std::shared_ptr<phone::Control>& containView() const { return containView_; }
  phone::ImageView* imageView() const { return imageView_.get(); }
  phone::Label* titleLabel() const { return titleLabel_.get(); }
  double sizeValue() const { return sizeValue_; }
  const std::string& menuCode() const { return menuCode_; }
  void setMenuCode(const std::string& c) { menuCode_ = c; }

 private:
  void layout();
  std::string title_;
  std::shared_ptr<phone::Image> image_;
  // Shared with the square's action, which may outlive the item.
  struct Route {
    phone::WeakRef<phone::Responder> target;
    std::string action;
  };
  std::shared_ptr<Route> route_;
  std::shared_ptr<phone::Control> containView_;
  std::shared_ptr<phone::ImageView> imageView_;
  std::shared_ptr<phone::Label> titleLabel_;
  double sizeValue_ = 0;
  std::string menuCode_;
};

class UIMenuBarDelegate : public virtual phone::Trackable {
 public:
  virtual void menuBarDidSelectAtIndex(UIMenuBar& bar, int index) {}
};

class UIMenuBar : public phone::View, public phone::ScrollViewDelegate {
 public:
  UIMenuBar();
  UIMenuBar(const phone::Rect& frame, std::vector<std::shared_ptr<UIMenuBarItem>> items);
  ~UIMenuBar() override;
  const char* className() const override { return "UIMenuBar"; }

  void setItems(std::vector<std::shared_ptr<UIMenuBarItem>> items);
  const std::vector<std::shared_ptr<UIMenuBarItem>>& items() const { return items_; }
  void setTintColor(const phone::Color& c);
  const phone::Color& tintColor() const { return tint_; }
  void setDelegate(phone::WeakRef<UIMenuBarDelegate> d) { delegate_ = std::move(d); }

  // Puts the grid up in the key window (nothing when it is up already).
  void show();
  // Takes it down.
  void dismiss();
  bool isShown() const { return dim_ != nullptr; }

  void scrollViewDidScroll(phone::ScrollView& view) override;
  void pageTurn(phone::PageControl& control);

  int pages() const { return pages_; }
  phone::ScrollView* containerView() const { return container_.get(); }
  phone::PageControl* pageControl() const { return pageControl_.get(); }
  const std::vector<std::shared_ptr<phone::View>>& pageViews() const { return pageViews_; }

 private:
  void setUp();
  void layoutItems();
  std::vector<std::shared_ptr<UIMenuBarItem>> items_;
  std::vector<std::shared_ptr<phone::View>> pageViews_;
  phone::Size originalSize_, halfOriginalSize_;
  phone::Color tint_ = phone::Color::black().withAlpha(0.5);
  int pages_ = 0;
  std::shared_ptr<phone::ScrollView> container_;
  std::shared_ptr<phone::PageControl> pageControl_;
  std::shared_ptr<phone::View> dim_;
  phone::WeakRef<UIMenuBarDelegate> delegate_;
};

}  // namespace kiv
