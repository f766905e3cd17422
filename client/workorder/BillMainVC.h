// The bill modules' menu screen: an icon grid of the child menus of the entry
// that opened it; it adds nothing to the grid.
#pragma once

#include "KivSDK/menu/MenuSquareBaseVC.h"

namespace kiv {

class BillMainVC : public MenuSquareBaseVC {
 public:
  const char* className() const override { return "BillMainVC"; }
};

}  // namespace kiv
