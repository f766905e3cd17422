/*
 * Decides what a tap or a long press on a home square does. A square's tag indexes squareItems_
 * and menuArray_ alike; item type 1 leads to the shared pop-up, and other taps build a screen from
 * the square's link and push it.
 */
#include "KivSDK/menu/KivMainVC.h"

#include "KivSDK/core/Global.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

void KivMainVC::viewDidLoad() {
  MenuSquareBaseVC::viewDidLoad();
  navigationItem()->setTitle(Global::lang("appName"));
  setHiddenNavBtn(true);
}

void KivMainVC::btnPressed(UISquareItem& square) {
  const int index = square.tag();
  if (index < 0 || index >= int(squareItems_.size())) return;
  const UISquareItemData& data = squareItems_[size_t(index)];
  if (data.itemType == 1) {
    showPopView();
    return;
  }
  // An index with no matching entry gives null, and the screen then opens without a menu record.
  std::shared_ptr<MenuModel> entry = size_t(index) < menuArray_.size() ? menuArray_[size_t(index)] : nullptr;
  // Both kinds of menu screen are handed the entry of the tapped square.
  auto screen = createMenuScreen(data.linkUri, entry);
  pushScreen(screen, data.itemName);
}

void KivMainVC::btnLongPressed(phone::GestureRecognizer& gesture) {
  if (gesture.state() != phone::GestureState::Began) return;
  phone::View* square = gesture.view();
  if (!square) return;
  const int index = square->tag();
  if (index < 0 || index >= int(squareItems_.size())) return;
  if (squareItems_[size_t(index)].itemType == 1) showPopView();
}

void KivMainVC::showPopView() {
  // The panel is built at the first call, with the view's bounds of that moment, and reused
  // afterwards.
  if (!popView_) {
    popView_ = std::make_shared<UIPopView>(view()->bounds(), phone::Size{80, 80});
    popView_->setMaxCoumn(1);
    popView_->setParentVC(this);
    UISquareItemData add;
    add.itemName = "添加";
    add.linkUri = "IndexModelSelectVC";
    popView_->setItems({add, add});
  }
  popView_->show();
}

}  // namespace kiv
