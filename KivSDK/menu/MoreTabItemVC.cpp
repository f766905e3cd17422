/*
 * Builds a grid from the top-level entries whose names are not in the list it is handed; the
 * launcher passes the names of the entries it gave tabs.
 */
#include "KivSDK/menu/MoreTabItemVC.h"

#include <algorithm>

namespace kiv {

bool MoreTabItemVC::isExistItem(const std::string& text, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

void MoreTabItemVC::initData(const ScreenInput& input) {
  std::vector<std::string> names;
  // Input that is not a list leaves names empty, and then no entry is left out.
  if (const Value* value = input.value(); value && value->isList()) {
    for (const Value& name : value->list()) {
      if (name.isText()) names.push_back(name.text());
    }
  }
  currentMenu_.reset();
  menuArray_.clear();
  for (auto& menu : openableMenus(userMenus(""), className())) {
    if (!isExistItem(menu->menuName.value_or(""), names)) menuArray_.push_back(menu);
  }
  squareItems_.clear();
  transformSquareItemData(menuArray_);
}

}  // namespace kiv
