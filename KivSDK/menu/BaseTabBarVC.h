// A tab bar screen for a menu entry whose children become its tabs (filled by
// a subclass), with the base screens' back and right buttons and the skin's
// bottom image on its tab bar.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/menu/MenuModel.h"
#include "platform/foundation/date.h"
#include "platform/ui/button.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

class BaseTabBarVC : public phone::TabBarController {
 public:
  const char* className() const override { return "BaseTabBarVC"; }

  // Creates the screen and hands it its menu entry.
  template <class T = BaseTabBarVC>
    requires std::derived_from<T, BaseTabBarVC>
  static std::shared_ptr<T> initWithData(const ScreenInput& input) {
    auto screen = std::make_shared<T>();
    screen->initData(input);
    return screen;
  }
  // With a MenuModel record: menuArray becomes the signed-in user's shown
  // children of it. Makes no tabs.
  virtual void initData(const ScreenInput& input);

  void viewDidLoad() override;
  // The bar buttons are dressed at every appearance: viewCreateTime is never
  // set by the screen itself.
  void viewWillAppear(bool animated) override;

  virtual void createBackBtn();
  void createstaStandardRightBarItemView();
  virtual void createRightBarItemView() {}
  virtual void backPressed(phone::Button& sender);

  const std::vector<std::shared_ptr<MenuModel>>& menuArray() const { return menuArray_; }
  bool hiddenNavBtn() const { return hiddenNavBtn_; }
  void setHiddenNavBtn(bool hidden) { hiddenNavBtn_ = hidden; }
  const std::optional<phone::Date>& viewCreateTime() const { return viewCreateTime_; }
  void setViewCreateTime(std::optional<phone::Date> t) { viewCreateTime_ = t; }
  const std::shared_ptr<phone::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<phone::Button>& rightButton() const { return rightButton_; }

 protected:
  std::vector<std::shared_ptr<MenuModel>> menuArray_;
  bool hiddenNavBtn_ = false;
  std::shared_ptr<phone::Button> leftButton_;
  std::shared_ptr<phone::Button> rightButton_;
  std::optional<phone::Date> viewCreateTime_;
};

}  // namespace kiv
