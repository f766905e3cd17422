// Signing in (online against the back office, offline against the local
// user table), the version check, the new-version notification, logout and
// the clearing of stored accounts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

// The sign-in reply: the user, the user's menus and the software versions.
class LoginParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::shared_ptr<UserModel> user;
  std::optional<std::vector<std::shared_ptr<MenuModel>>> menuArray;
  std::optional<std::map<std::string, SoftwareVersion>> versionDic;
};

// Failure codes the sign-in reports itself.
constexpr const char* kLoginNetworkError = "networkError";
constexpr const char* kLoginNSError = "NSError";
constexpr const char* kLoginSoapFault = "SoapFault";
constexpr const char* kLoginVersionFault = "VersionFault";
constexpr const char* kLoginCheckFailt = "checkFailt";

class LoginBO : public BaseBO, public SoapTarget, public std::enable_shared_from_this<LoginBO> {
 public:
  static constexpr const char* kInterfaceCode = "iphone_login";
  // The version-list keys tried after the bundle identifier.
  static constexpr const char* kMakerProductIdentifier = "com.lorvane.kiv";
  static constexpr const char* kMakerIdentifier = "com.lorvane";

  LoginBO();

  void login(const std::string& loginName, const std::string& password, const std::optional<std::string>& imsi,
             const std::string& phoneNum);
  void invokeLoginHandler(const SoapResult& reply);
  void loginWithoutNetwork(const std::string& loginName, const std::string& password);
  void checkVersionByLogin(const std::string& loginName, const std::string& password,
                           const std::optional<std::string>& imsi, const std::string& phoneNum);
  void checkVersionHandler(const SoapResult& reply);
  bool isForceToUpdate(const std::optional<SoftwareVersion>& version) const;
  void setUpdateNotification(const std::optional<SoftwareVersion>& version) const;
  void logout();
  void deleteAccount(const UserModel& user);
  void deleteAllAccount();

  // The device identifier the callers send as "imsi": the per-device one on
  // platforms up to 7.0, else the vendor identifier.
  static std::optional<std::string> deviceIdentifier();
  // The leading decimal number of a text; 0 when there is none.
  static long long integerValue(const std::string& text);

 private:
  Value::Map requestMap(const std::string& loginName, const std::string& password,
                        const std::optional<std::string>& imsi, const std::string& phoneNum) const;
  bool reportTransportFailure(const SoapResult& reply);
  void fail(const std::string& code, const std::string& langKey);
  std::optional<SoftwareVersion> chooseVersion(const LoginParser& parser, bool tryMaker) const;
};

}  // namespace kiv
