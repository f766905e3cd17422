/*
 * Maps rows of the menu table to MenuModel objects and back, and wraps the queries in database
 * sessions. MenuDAO holds the SQL and expects an open database; MenuBO opens it, calls the DAO and
 * closes it again. Reads filter on both the user and isShow='1', so a hidden entry is neither
 * listed nor found by its code.
 */
#include "KivSDK/menu/MenuModel.h"

#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {
void logClosedDatabase() { LogUtil::error("can not open the database!", "sql error:"); }
}  // namespace

// The keys are the same fifteen names that loadModel reads as columns; a new field has to be added
// in both places.
std::optional<Dictionary> MenuModel::dictionary() const {
  return Dictionary{{"menuId", stringFormat(menuId)},         {"menuCode", stringFormat(menuCode)},
                    {"menuName", stringFormat(menuName)},     {"parentId", stringFormat(parentId)},
                    {"sortOrder", stringFormat(sortOrder)},   {"treeCode", stringFormat(treeCode)},
                    {"isLeaf", stringFormat(isLeaf)},         {"linkUri", stringFormat(linkUri)},
                    {"parameter", stringFormat(parameter)},   {"onlineMode", stringFormat(onlineMode)},
                    {"isShow", stringFormat(isShow)},         {"linkOut", stringFormat(linkOut)},
                    {"linkTarget", stringFormat(linkTarget)}, {"userId", stringFormat(userId)},
                    {"iconName", stringFormat(iconName)}};
}

std::shared_ptr<BaseModel> MenuDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<MenuModel>();
  m->menuId = column(row, "menuId");
  m->menuCode = column(row, "menuCode");
  m->menuName = column(row, "menuName");
  m->parentId = column(row, "parentId");
  m->sortOrder = column(row, "sortOrder");
  m->treeCode = column(row, "treeCode");
  m->isLeaf = column(row, "isLeaf");
  m->linkUri = column(row, "linkUri");
  m->parameter = column(row, "parameter");
  m->onlineMode = column(row, "onlineMode");
  m->isShow = column(row, "isShow");
  m->linkOut = column(row, "linkOut");
  m->linkTarget = column(row, "linkTarget");
  m->userId = column(row, "userId");
  m->iconName = column(row, "iconName");
  return m;
}

std::vector<std::shared_ptr<MenuModel>> MenuDAO::getMenuWithParentId(const std::string& parentId,
                                                                     const std::string& userId) {
  // The cast puts "2" before "10", which plain text order would reverse. Equal numbers fall back
  // to text, so "01" comes before "1".
  auto records = queryModels(
      "SELECT * FROM KIV_CL_MENU WHERE userId=? AND parentId=? AND isShow='1' "
      "ORDER BY CAST(sortOrder AS INTEGER), sortOrder",
      {userId, parentId});
  // A null result means the query failed and is logged; a query that merely finds no rows is not
  // an error.
  if (!records && dbm_) LogUtil::error(dbm_->lastErrorMessage(), "sql error:");
  return as<MenuModel>(records);
}

std::shared_ptr<MenuModel> MenuDAO::getMenuWithCode(const std::string& menuCode, const std::string& userId) {
  auto records = queryModels("SELECT * FROM KIV_CL_MENU WHERE userId=? AND menuCode=? AND isShow='1'", {userId, menuCode});
  if (!records && dbm_) LogUtil::error(dbm_->lastErrorMessage(), "sql error:");
  auto list = as<MenuModel>(records);
  // The query has no ORDER BY, so with several shown entries of one code the database decides
  // which comes first.
  return list.empty() ? nullptr : list.front();
}

bool MenuDAO::deleteUserMenu(const std::string& userId) {
  return dbm_ && dbm_->execute("DELETE FROM KIV_CL_MENU WHERE userId=?", {userId});
}

bool MenuBO::saveMenu(const std::vector<std::shared_ptr<MenuModel>>& menus, const std::string& userId) {
  if (!dao_->open()) return false;
  // The deletion runs only once the transaction has begun. An empty list skips the loop, and the
  // commit then leaves the user with no entries.
  bool ok = dao_->beginTransaction() && dao_->deleteUserMenu(userId);
  for (const auto& m : menus) {
    // The first failed write stops the loop, so no later entry is added. The pointers are
    // dereferenced untested and must not be null.
    if (!ok) break;
    ok = dao_->add(*m);
  }
  ok = ok && dao_->commit();
  // A failed begin, deletion, add or commit comes through here, and the database is closed on
  // success and failure alike.
  if (!ok) dao_->rollback();
  dao_->close();
  return ok;
}

std::optional<std::vector<std::shared_ptr<MenuModel>>> MenuBO::getMenuByParentId(
    const std::optional<std::string>& parentId, const std::string& userId) {
  if (!dao_->open()) {
    // The caller gets nullopt here, which differs from the empty list of a user without entries
    // under this parent.
    logClosedDatabase();
    return std::nullopt;
  }
  auto list = dao_->getMenuWithParentId(parentId.value_or(""), userId);
  dao_->close();
  return list;
}

std::shared_ptr<MenuModel> MenuBO::getMenu(const std::string& menuCode, const std::string& userId) {
  if (!dao_->open()) {
    logClosedDatabase();
    return nullptr;
  }
  auto m = dao_->getMenuWithCode(menuCode, userId);
  dao_->close();
  return m;
}

bool MenuBO::deleteUserMenu(const std::string& userId) {
  return withOpen(*dao_, [&] { return dao_->deleteUserMenu(userId); }, false);
}
}  // namespace kiv
