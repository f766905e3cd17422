// The icon grid of one menu entry's children (the top level when no entry is
// given): one square per shown child of the signed-in user, in sort order; a
// tap opens the screen the child names, handed that child. The right button
// logs out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/menu/SquareBaseVC.h"

namespace kiv {

class MenuSquareBaseVC : public SquareBaseVC {
 public:
  const char* className() const override { return "MenuSquareBaseVC"; }

  // A MenuModel record, or nothing for the top level; sent before the view
  // loads.
  void initData(const ScreenInput& input) override;
  // One square per entry (name, icon and link of the entry).
  void transformSquareItemData(const std::vector<std::shared_ptr<MenuModel>>& menus);

  void createRightBarItemView() override;
  void viewWillAppear(bool animated) override;
  void btnPressed(UISquareItem& square) override;

  const std::shared_ptr<MenuModel>& currentMenu() const { return currentMenu_; }
  const std::vector<std::shared_ptr<MenuModel>>& menuArray() const { return menuArray_; }

  // The signed-in user's shown entries below `parentId` ("" for the top
  // level), in sort order; empty without a user or a database.
  static std::vector<std::shared_ptr<MenuModel>> userMenus(const std::string& parentId);
  // The screen registered under `linkUri`, handed `entry` when it takes one
  // (a base screen or a tab bar screen); null (logged) for an unknown name.
  static std::shared_ptr<phone::ViewController> createMenuScreen(const std::string& linkUri,
                                                                 const std::shared_ptr<MenuModel>& entry);
  // The entries whose linkUri names a registered screen; each other one is
  // logged (under `who`) and left out, so no square or tab leads nowhere.
  static std::vector<std::shared_ptr<MenuModel>> openableMenus(const std::vector<std::shared_ptr<MenuModel>>& menus,
                                                               const char* who);

 protected:
  std::shared_ptr<MenuModel> currentMenu_;
  std::vector<std::shared_ptr<MenuModel>> menuArray_;
};

}  // namespace kiv
