// The "更多" tab of the tab home screen: a grid of the top-level entries
// that have no tab of their own.
#pragma once

#include <string>
#include <vector>

#include "KivSDK/menu/MenuSquareBaseVC.h"

namespace kiv {

class MoreTabItemVC : public MenuSquareBaseVC {
 public:
  const char* className() const override { return "MoreTabItemVC"; }

  // A list of menu names (texts): the grid shows the signed-in user's shown
  // top-level entries less every entry with one of those names.
  void initData(const ScreenInput& input) override;
  static bool isExistItem(const std::string& text, const std::vector<std::string>& list);
};

}  // namespace kiv
