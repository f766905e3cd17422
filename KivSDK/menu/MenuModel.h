// The menus of each user (KIV_CL_MENU), which are also the user's rights: an
// action tied to a menu code is offered only when the signed-in user has a
// shown entry with that code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"

namespace kiv {

class MenuModel : public BaseModel {
 public:
  std::optional<std::string> menuId, menuCode, menuName, parentId, sortOrder, treeCode, isLeaf, linkUri, parameter,
      onlineMode, isShow, linkOut, linkTarget, userId, iconName;

  std::optional<Dictionary> dictionary() const override;
  std::optional<std::string> mid() const override { return menuId; }
};

class MenuDAO : public BaseDAO {
 public:
  MenuDAO() : BaseDAO("KIV_CL_MENU", "menuId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The user's shown entries under the parent ("" for the top level), by
  // sort order (numerically, then as text).
  std::vector<std::shared_ptr<MenuModel>> getMenuWithParentId(const std::string& parentId, const std::string& userId);
  // The user's first shown entry of the code, or nothing.
  std::shared_ptr<MenuModel> getMenuWithCode(const std::string& menuCode, const std::string& userId);
  bool deleteUserMenu(const std::string& userId);
};

class MenuBO : public TableBO<MenuDAO> {
 public:
  // Replaces the user's entries with the given ones in one transaction; the
  // old entries stay when any write fails.
  bool saveMenu(const std::vector<std::shared_ptr<MenuModel>>& menus, const std::string& userId);
  // Nothing when the database cannot be opened.
  std::optional<std::vector<std::shared_ptr<MenuModel>>> getMenuByParentId(const std::optional<std::string>& parentId,
                                                                           const std::string& userId);
  // The rights test.
  std::shared_ptr<MenuModel> getMenu(const std::string& menuCode, const std::string& userId);
  bool deleteUserMenu(const std::string& userId);
};

}  // namespace kiv
