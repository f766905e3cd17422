// The home grid: the signed-in user's top-level menu entries as a paged icon
// grid, titled with the application's name, with the logout button on the
// right and no back button. A square of item type 1 opens a small pop-up
// panel instead of a screen.
#pragma once

#include <memory>

#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "KivSDK/menu/UIPopView.h"

namespace kiv {

class UIPopViewDelegate {
 public:
  virtual ~UIPopViewDelegate() = default;
  virtual void didPressedWithIndex(int index) = 0;
};

class KivMainVC : public MenuSquareBaseVC, public UIPopViewDelegate {
 public:
  const char* className() const override { return "KivMainVC"; }

  void viewDidLoad() override;
  void btnPressed(UISquareItem& square) override;
  void btnLongPressed(phone::GestureRecognizer& gesture) override;
  void showPopView();
  void didPressedWithIndex(int index) override {}

  const std::shared_ptr<UIPopView>& popView() const { return popView_; }

 private:
  std::shared_ptr<UIPopView> popView_;
};

}  // namespace kiv
