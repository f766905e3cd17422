// The content of a bill detail's slide-up bar: a handle over a grid of
// action buttons (UIDealMenuItem), four to a row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class PellBarView;

class PellBarViewDelegate : public virtual phone::Trackable {
 public:
  virtual void mainButtonWasPressed(PellBarView& bar) = 0;
};

// One button of the bar: an icon over a small title. It keeps the menu code
// it was made for.
class UIDealMenuItem : public phone::Button {
 public:
  UIDealMenuItem();
  explicit UIDealMenuItem(const phone::Rect& frame);
  const char* className() const override { return "UIDealMenuItem"; }

  // The image of that name, or "sys_icon_default" when there is none.
  void setImageName(const std::string& name);
  void setTitle(const std::string& title);
  void setTitleColor(const phone::Color& color);
  void setTitleSize(int points);
  phone::ImageView* icon() const { return icon_.get(); }
  phone::Label* name() const { return name_.get(); }
  const std::string& menuCode() const { return menuCode_; }
  void setMenuCode(const std::string& c) { menuCode_ = c; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<phone::ImageView> icon_;
  std::shared_ptr<phone::Label> name_;
  std::string menuCode_;
};

class PellBarView : public phone::View {
 public:
  explicit PellBarView(const phone::Rect& frame);
  const char* className() const override { return "PellBarView"; }

  void addMenuArray(const std::vector<std::shared_ptr<phone::Button>>& buttons);
  const std::vector<std::shared_ptr<phone::Button>>& menuArray() const { return menuArray_; }
  void setCoumn(int c) { coumn_ = c; setNeedsLayout(); }
  int coumn() const { return coumn_; }
  phone::Button* mainButton() const { return mainButton_.get(); }
  phone::View* viewContent() const { return viewContent_.get(); }
  void setDelegate(phone::WeakRef<PellBarViewDelegate> d) { delegate_ = std::move(d); }
  void onMainButton(phone::Button& sender);

  void layoutSubviews() override;

 private:
  std::shared_ptr<phone::Button> mainButton_;
  std::shared_ptr<phone::View> viewContent_;
  std::vector<std::shared_ptr<phone::Button>> menuArray_;
  int coumn_ = 4;
  phone::WeakRef<PellBarViewDelegate> delegate_;
};

}  // namespace kiv
