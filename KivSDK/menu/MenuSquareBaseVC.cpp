/*
 * Turns menu entries into grid squares and squares into screens. initData fetches the children of
 * the given entry, drops those that cannot be opened, and builds squareItems_ from the rest, so
 * one index serves both lists. btnPressed uses the tapped square's tag as that index, creates the
 * screen and hands it the entry, which lets a nested grid load its own children the same way. The
 * static helpers also serve the launcher.
 */
#include "KivSDK/menu/MenuSquareBaseVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/BaseTabBarVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

std::vector<std::shared_ptr<MenuModel>> MenuSquareBaseVC::userMenus(const std::string& parentId) {
  auto user = Global::user();
  if (!user) return {};
  MenuBO bo;
  auto menus = bo.getMenuByParentId(parentId, user->userId);
  // A database that cannot be opened gives nullopt, which becomes an empty list here; callers
  // cannot tell it from a user without entries.
  return menus ? std::move(*menus) : std::vector<std::shared_ptr<MenuModel>>{};
}

std::vector<std::shared_ptr<MenuModel>> MenuSquareBaseVC::openableMenus(
    const std::vector<std::shared_ptr<MenuModel>>& menus, const char* who) {
  std::vector<std::shared_ptr<MenuModel>> openable;
  for (const auto& menu : menus) {
    if (!menu) continue;
    const std::string link = menu->linkUri.value_or("");
    if (ScreenRegistry::isRegistered(link)) {
      openable.push_back(menu);
    } else {
      LogUtil::error("menu entry \"" + menu->menuName.value_or("") + "\" (" + menu->menuId.value_or("") +
                         ") names no registered screen \"" + link + "\"; left out",
                     who);
    }
  }
  return openable;
}

std::shared_ptr<phone::ViewController> MenuSquareBaseVC::createMenuScreen(const std::string& linkUri,
                                                                         const std::shared_ptr<MenuModel>& entry) {
  auto screen = createScreen(linkUri);
  // A BaseTabBarVC derives from the platform's tab bar controller and not from BaseVC, so it needs
  // its own cast. For a null screen both casts yield null and null is returned.
  if (auto* base = dynamic_cast<BaseVC*>(screen.get())) {
    base->initData(ScreenInput(entry));
  } else if (auto* tabs = dynamic_cast<BaseTabBarVC*>(screen.get())) {
    tabs->initData(ScreenInput(entry));
  }
  return screen;
}

void MenuSquareBaseVC::initData(const ScreenInput& input) {
  currentMenu_ = input.record<MenuModel>();
  // No entry, or an entry without a menuId, gives "", which selects the top level.
  const std::string parentId = currentMenu_ ? currentMenu_->menuId.value_or("") : "";
  menuArray_ = openableMenus(userMenus(parentId), className());
  // The squares stay in step with menuArray, square i for entry i.
  squareItems_.clear();
  transformSquareItemData(menuArray_);
}

// Appends without clearing, so callers empty squareItems_ first. The entries must not be null;
// openableMenus has already dropped such ones.
void MenuSquareBaseVC::transformSquareItemData(const std::vector<std::shared_ptr<MenuModel>>& menus) {
  for (const auto& menu : menus) {
    UISquareItemData data;
    data.itemName = menu->menuName.value_or("");
    data.iconName = menu->iconName.value_or("");
    data.linkUri = menu->linkUri.value_or("");
    squareItems_.push_back(std::move(data));
  }
}

void MenuSquareBaseVC::createRightBarItemView() {
  // rightButton_ is dereferenced below without a null test, so this call has to come first.
  createstaStandardRightBarItemView();
  rightButton_->setTitle(Global::lang("logout"), phone::ControlState::Normal);
  // Made once and dressed again after each display change: one target only.
  BaseVC* self = this;
  rightButton_->removeTarget(self);
  rightButton_->addTarget(self, &BaseVC::logoutPressed, phone::ControlEvents::TouchUpInside);
}

void MenuSquareBaseVC::viewWillAppear(bool animated) {
  setViewBackground();
  SquareBaseVC::viewWillAppear(animated);
}

void MenuSquareBaseVC::btnPressed(UISquareItem& square) {
  const int index = square.tag();
  if (index < 0 || index >= int(squareItems_.size())) return;
  const UISquareItemData& data = squareItems_[size_t(index)];
  std::shared_ptr<MenuModel> entry = size_t(index) < menuArray_.size() ? menuArray_[size_t(index)] : nullptr;
  // A link that yields no screen gives null, which pushScreen ignores.
  pushScreen(createMenuScreen(data.linkUri, entry), data.itemName);
}

}  // namespace kiv
