// The users who have signed in on this device (KIV_CL_USER). The password
// column holds only a check value; the passwords that must be given back
// live in the secure credential store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

class UserDAO : public BaseDAO {
 public:
  UserDAO() : BaseDAO("KIV_CL_USER", "userId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The first row of that login name, or nothing.
  std::shared_ptr<UserModel> getUserByLoginName(const std::string& loginName);
  // Sets the check value in every row of that login name.
  bool updatePassword(const std::string& checkValue, const std::string& loginName);
};

class UserBO : public TableBO<UserDAO> {
 public:
  std::shared_ptr<UserModel> getUserByLoginName(const std::string& loginName);
  // Stores the password's check value in the table and the password in the
  // login name's credential-store item.
  bool updatePassword(const std::string& password, const std::string& loginName);
  std::optional<std::vector<std::shared_ptr<UserModel>>> getAllUsers();
  // Deletes the row and the credential-store item of its login name.
  bool deleteData(const std::string& userId) override;

  // The credential-store items: a user's last password, and the login
  // form's remembered password.
  static std::string passwordItem(const std::string& loginName) { return "user-password:" + loginName; }
  static constexpr const char* kRememberedPasswordItem = "remembered-password";
  // The last password of a login name, when the store has it.
  static std::optional<std::string> storedPassword(const std::string& loginName);
};

}  // namespace kiv
