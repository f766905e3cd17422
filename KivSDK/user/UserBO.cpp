/*
 * Keeps the signed-in users in a database table and their passwords in the credential store, with
 * the login name as the link between the two. UserBO opens the database, has UserDAO run the
 * statement and closes it again before returning, so a UserDAO query called directly needs the
 * database opened first. loadModel turns a table row into a UserModel.
 */
#include "KivSDK/user/UserBO.h"

#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/password_check.h"

namespace kiv {

namespace {
// A column absent from the row reads as empty, so a narrower result still loads.
std::string textColumn(const Row& row, const char* name) {
  auto it = row.find(name);
  return it == row.end() ? std::string() : it->second;
}
// The login name is bound to the ? mark, so a quote in it stays data.
constexpr const char* kByLoginName = "SELECT * FROM KIV_CL_USER WHERE loginName=?";
constexpr const char* kSetPassword = "UPDATE KIV_CL_USER SET password=? WHERE loginName=?";
}  // namespace

std::shared_ptr<BaseModel> UserDAO::loadModel(const Row& row) const {
  auto u = std::make_shared<UserModel>();
  u->userId = textColumn(row, "userId");
  u->userName = textColumn(row, "userName");
  u->loginName = textColumn(row, "loginName");
  u->password = textColumn(row, "password");
  u->postId = textColumn(row, "postId");
  u->unitId = textColumn(row, "unitId");
  u->unitName = textColumn(row, "unitName");
  u->nativeNetId = textColumn(row, "nativeNetId");
  u->lastLoginTime = textColumn(row, "lastLoginTime");
  u->lastLoginOutTime = textColumn(row, "lastLoginOutTime");
  u->mobilePhone = textColumn(row, "mobilePhone");
  u->userRDN = textColumn(row, "userRDN");
  return u;
}

std::shared_ptr<UserModel> UserDAO::getUserByLoginName(const std::string& loginName) {
  LogUtil::debug(std::string("sql:") + kByLoginName);
  auto list = as<UserModel>(queryModels(kByLoginName, {loginName}));
  if (error() && dbm_) LogUtil::error(dbm_->lastErrorMessage(), "sql error");
  return list.empty() ? nullptr : list.front();
}

bool UserDAO::updatePassword(const std::string& checkValue, const std::string& loginName) {
  LogUtil::debug(std::string("sql:") + kSetPassword);
  // Without a database manager this gives false and logs no error.
  bool ok = dbm_ && dbm_->execute(kSetPassword, {checkValue, loginName});
  if (!ok && dbm_) LogUtil::error(dbm_->lastErrorMessage(), "sql error");
  return ok;
}

// Null means either that the database did not open or that no user was found.
std::shared_ptr<UserModel> UserBO::getUserByLoginName(const std::string& loginName) {
  if (!dao_->open()) {
    LogUtil::error("can not open the database!", "sql error:");
    return nullptr;
  }
  auto user = dao_->getUserByLoginName(loginName);
  dao_->close();
  return user;
}

bool UserBO::updatePassword(const std::string& password, const std::string& loginName) {
  // A failed open returns before the credential store is touched, so the earlier password stays
  // there.
  if (!dao_->open()) return false;
  bool ok = dao_->updatePassword(phone::makePasswordCheck(password), loginName);
  dao_->close();
  phone::CredentialStore::shared().put(passwordItem(loginName), password);
  return ok;
}

std::optional<std::string> UserBO::storedPassword(const std::string& loginName) {
  return phone::CredentialStore::shared().get(passwordItem(loginName));
}

std::optional<std::vector<std::shared_ptr<UserModel>>> UserBO::getAllUsers() {
  if (!dao_->open()) return std::nullopt;
  auto all = dao_->getAllData();
  dao_->close();
  if (!all) return std::nullopt;
  return BaseDAO::as<UserModel>(all);
}

bool UserBO::deleteData(const std::string& userId) {
  if (!dao_->open()) return false;
  // Read before the delete: the credential item is keyed by login name, which the id alone cannot
  // give once the row is gone.
  auto user = std::dynamic_pointer_cast<UserModel>(dao_->getData(userId));
  bool ok = dao_->deleteAt(userId);
  dao_->close();
  // A failed delete keeps the password. For the login name "anna" the item removed is
  // "user-password:anna".
  if (ok && user) phone::CredentialStore::shared().remove(passwordItem(user->loginName));
  return ok;
}

}  // namespace kiv
