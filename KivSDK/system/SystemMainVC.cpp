/*
 * Opens the screen behind a tapped square, using the square's tag as the index into squareItems_.
 * An index out of range or a link that yields no screen ends the tap quietly.
 */
#include "KivSDK/system/SystemMainVC.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

void SystemMainVC::viewDidLoad() {
  // The root of a tab: no back button.
  if (tabBarController()) setHiddenNavBtn(true);
  MenuSquareBaseVC::viewDidLoad();
}

void SystemMainVC::btnPressed(UISquareItem& square) {
  const int index = square.tag();
  if (index < 0 || index >= int(squareItems_.size())) return;
  const UISquareItemData data = squareItems_[size_t(index)];
  auto screen = createScreen(data.linkUri);
  if (!screen) return;
  screen->setTitle(data.itemName);
  // A BaseVC does its own push and is told which screen it comes from; others go straight onto the
  // navigation stack.
  if (auto* base = dynamic_cast<BaseVC*>(screen.get())) {
    base->pushViewControllerFromSuperVC(*this, true);
  } else if (auto* nav = navigationController()) {
    nav->pushViewController(screen, true);
  } else {
    LogUtil::error("no navigation controller to open \"" + data.itemName + "\" on", className());
  }
}

void SystemMainVC::backPressed(phone::Button& sender) {
  // A menu without an id counts as the top one and is dismissed; otherwise the base class handles
  // going back.
  if (currentMenu_ && currentMenu_->menuId.value_or("").empty()) {
    dismissViewController(true);
    return;
  }
  MenuSquareBaseVC::backPressed(sender);
}

}  // namespace kiv
