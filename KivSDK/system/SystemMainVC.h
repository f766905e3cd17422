// The system menu: an icon grid of a menu entry's children, from which the
// system screens open (each without its entry).
#pragma once

#include "KivSDK/menu/MenuSquareBaseVC.h"

namespace kiv {

class SystemMainVC : public MenuSquareBaseVC {
 public:
  const char* className() const override { return "SystemMainVC"; }
  void viewDidLoad() override;
  void btnPressed(UISquareItem& square) override;
  void backPressed(phone::Button& sender) override;
};

}  // namespace kiv
