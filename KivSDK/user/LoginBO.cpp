/*
 * Signs users in and out and compares the installed version with the one the back office reports.
 * An online request goes out through WsCaller, its reply reaches the handler registered under the
 * action name, and LoginParser turns the text into user, menus and versions. The offline path
 * checks the password against the locally stored user instead. Both paths set the user and the
 * online mode in Global and answer the caller through callbackSuccessed or callbackFault. An
 * online sign-in stores the user locally, which is what the offline path looks up.
 */
#include "KivSDK/user/LoginBO.h"

#include <cctype>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/Utility/Network/CheckNetwork.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/CallbackModel.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserBO.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/local_notification.h"
#include "platform/foundation/password_check.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace {
// The constructor registers the handlers under these names and the requests pass the same names,
// so both sides must stay in step.
constexpr const char* kLoginAction = "invokeLoginHandler";
constexpr const char* kCheckAction = "checkVersionHandler";

std::optional<std::string> text(xmlNodePtr node, const char* name) { return xml::childText(node, name); }

// Version texts compared part by part as numbers ("7.0.1" is later than "7.0").
bool laterThan(const std::string& a, const std::string& b) {
  // Each pass reads one number from both texts and then skips one separator. A text that has run
  // out supplies 0, so "7.0" and "7.0.0" are equal, and "7.10" is later than "7.9" because 10 > 9.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    long x = 0, y = 0;
    while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) x = x * 10 + (a[i++] - '0');
    while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]))) y = y * 10 + (b[j++] - '0');
    if (x != y) return x > y;
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
  return false;
}
}  // namespace

// Without a body, menuArray and versionDic stay unset; with one they are set even when their lists
// are empty, so callers can tell the two cases apart. The user has to be read before the menus,
// which carry its id.
void LoginParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  if (!body) return;
  if (xmlNodePtr u = xml::lastChild(body, "user")) {
    user = std::make_shared<UserModel>();
    struct Field {
      const char* name;
      std::string UserModel::*member;
    };
    // Maps element names to UserModel members; an element missing from the reply leaves its member
    // at the default.
    static const Field fields[] = {
        {"userId", &UserModel::userId},         {"userName", &UserModel::userName},
        {"loginName", &UserModel::loginName},   {"postId", &UserModel::postId},
        {"unitId", &UserModel::unitId},         {"unitName", &UserModel::unitName},
        {"nativeNetId", &UserModel::nativeNetId}, {"mobilePhone", &UserModel::mobilePhone},
        {"userRDN", &UserModel::userRDN},       {"version", &UserModel::version},
        {"versionDesc", &UserModel::versionDesc}, {"compatibleVersion", &UserModel::compatibleVersion},
    };
    for (const auto& f : fields)
      if (auto v = text(u, f.name)) (*user).*(f.member) = *v;
  } else {
    // A reply without a user is taken as a refusal, and its code and text replace those in the
    // fault that invokeLoginHandler passes on.
    if (auto code = text(body, "failtCode")) fault()->faultCode = code;
    if (auto desc = text(body, "failtDesc")) fault()->faultDesc = desc;
  }

  menuArray.emplace();
  std::vector<xmlNodePtr> items;
  for (xmlNodePtr list : xml::children(body, "menuList"))
    for (xmlNodePtr item : xml::children(list, "menuItem")) items.push_back(item);
  LogUtil::info("menuNode Name:" + std::to_string(items.size()) + "," + (items.empty() ? "" : xml::localName(items.back())));
  for (xmlNodePtr item : items) {
    auto m = std::make_shared<MenuModel>();
    m->menuId = text(item, "menuId");
    m->menuCode = text(item, "menuCode");
    m->menuName = text(item, "menuName");
    m->parentId = text(item, "parentId");
    m->sortOrder = text(item, "sortOrder");
    m->treeCode = text(item, "treeCode");
    m->isLeaf = text(item, "isLeaf");
    m->linkUri = text(item, "linkUri");
    m->parameter = text(item, "parameter");
    m->onlineMode = text(item, "onlineMode");
    m->isShow = text(item, "isShow");
    m->linkOut = text(item, "linkOut");
    m->linkTarget = text(item, "linkTarget");
    m->iconName = text(item, "iconName");
    if (user) m->userId = user->userId;
    menuArray->push_back(std::move(m));
  }

  versionDic.emplace();
  // When two entries share a code, the later one replaces the earlier.
  for (xmlNodePtr list : xml::children(body, "versionList"))
    for (xmlNodePtr item : xml::children(list, "versionItem")) {
      auto code = text(item, "softwareCode");
      if (!code) continue;  // an entry without a code cannot be looked up
      SoftwareVersion v;
      v.softwareCode = *code;
      v.versionDesc = text(item, "versionDesc").value_or("");
      v.compatibleVersion = text(item, "compatibleVersion").value_or("");
      v.version = text(item, "version").value_or("");
      (*versionDic)[*code] = v;
    }
}

LoginBO::LoginBO() {
  registerOperation(kLoginAction, [this](const SoapResult& r) { invokeLoginHandler(r); });
  registerOperation(kCheckAction, [this](const SoapResult& r) { checkVersionHandler(r); });
}

// Reading stops at the first character that is not a digit: " -12abc" gives -12, and "3.2" gives
// 3, so only the part before the first dot counts in the version checks.
long long LoginBO::integerValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  long long v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < (1LL << 60))
    v = v * 10 + (text[i++] - '0');
  return negative ? -v : v;
}

std::optional<std::string> LoginBO::deviceIdentifier() {
  // 7.0 itself is not later than "7.0" and still uses uniqueIdentifier; 7.0.1 is the kind of
  // version that switches to identifierForVendor.
  if (!laterThan(phone::systemVersion(), "7.0")) return phone::uniqueIdentifier();
  return phone::identifierForVendor();
}

Value::Map LoginBO::requestMap(const std::string& loginName, const std::string& password,
                               const std::optional<std::string>& imsi, const std::string& phoneNum) const {
  Value::Map data;
  setItem(data, loginName, "loginName");
  setItem(data, password, "password");
  setItem(data, loginName, "Operator");
  setItem(data, imsi, "imsi");
  setItem(data, phoneNum, "phoneNum");
  setItem(data, std::string("IPHONE"), "clientType");
  setItem(data, std::to_string(Global::version()), "version");
  // The time of the last sign-in comes from the local user record, so a login name not yet stored
  // on this device has none to send.
  auto stored = UserBO().getUserByLoginName(loginName);
  setItem(data, stored ? std::optional<std::string>(stored->lastLoginTime) : std::nullopt, "lastLoginTime");
  return data;
}

void LoginBO::fail(const std::string& code, const std::string& langKey) {
  callbackFault(std::make_shared<ResponseFaultModel>(code, Global::lang(langKey)));
}

void LoginBO::login(const std::string& loginName, const std::string& password, const std::optional<std::string>& imsi,
                    const std::string& phoneNum) {
  // Checked before anything is sent, so the caller gets the network failure at once from within
  // this call.
  if (!CheckNetwork::isExistenceNetwork()) {
    fail(kLoginNetworkError, "netWorkCanNotCheck");
    return;
  }
  Value::Map data = requestMap(loginName, password, imsi, phoneNum);
  // shared_from_this() requires the LoginBO to be owned by a std::shared_ptr; an instance on the
  // stack cannot send requests.
  WsCaller::service()->invokeServer(shared_from_this(), kLoginAction, kInterfaceCode, data);
}

// Sends the same data to the same interface as login, but under the check action, so the reply
// goes to checkVersionHandler and does not sign anyone in. It makes no network check of its own.
void LoginBO::checkVersionByLogin(const std::string& loginName, const std::string& password,
                                  const std::optional<std::string>& imsi, const std::string& phoneNum) {
  Value::Map data = requestMap(loginName, password, imsi, phoneNum);
  WsCaller::service()->invokeServer(shared_from_this(), kCheckAction, kInterfaceCode, data);
}

// Returns true once it has answered the caller, and the handler must then stop or the caller would
// be answered twice. The details go to the log; the caller gets only the failure code and a
// localized text.
bool LoginBO::reportTransportFailure(const SoapResult& reply) {
  if (auto error = errorOf(reply)) {
    LogUtil::error(error->description(), "NSError");
    fail(kLoginNSError, "netWorkCanNotCheck");
    return true;
  }
  if (auto fault = faultOf(reply)) {
    LogUtil::error(fault->description().value_or(""), "SoapFault");
    fail(kLoginSoapFault, "loginFailed");
    return true;
  }
  return false;
}

// The first matching key wins, from the most specific to the most general: the bundle identifier,
// the product key, then the maker key if tryMaker is set. Without a match the version fields of
// the user are used, so the result holds a value even if its fields are empty. versionDic must be
// set, which both handlers check beforehand.
std::optional<SoftwareVersion> LoginBO::chooseVersion(const LoginParser& parser, bool tryMaker) const {
  const auto& dic = *parser.versionDic;
  std::vector<std::string> keys = {phone::Bundle::main().identifier(), kMakerProductIdentifier};
  if (tryMaker) keys.push_back(kMakerIdentifier);
  for (const auto& key : keys) {
    auto it = dic.find(key);
    if (it != dic.end()) return it->second;
  }
  SoftwareVersion fromUser;
  if (parser.user) {
    fromUser.version = parser.user->version;
    fromUser.compatibleVersion = parser.user->compatibleVersion;
    fromUser.versionDesc = parser.user->versionDesc;
  }
  return fromUser;
}

void LoginBO::invokeLoginHandler(const SoapResult& reply) {
  if (reportTransportFailure(reply)) return;
  const std::string* text = replyText(reply);
  auto parser = ResponseParser::parse<LoginParser>(text ? std::optional<std::string>(*text) : std::nullopt);
  if (!parser || !parser->user) {
    // A refusal with code "0" also clears the accounts stored on this device; other codes leave
    // them alone.
    if (parser && parser->fault()->faultCode.value_or("") == "0") deleteAllAccount();
    // The fault is null when the reply could not be parsed, so receivers must allow for that.
    callbackFault(parser ? parser->fault() : nullptr);
    return;
  }
  auto user = parser->user;
  LogUtil::debug("", "联线登陆成功！");
  if (parser->menuArray) MenuBO().saveMenu(*parser->menuArray, user->userId);
  UserBO users;
  // Looked up by login name, so a repeated sign-in updates the stored record instead of adding a
  // second one.
  if (users.getUserByLoginName(user->loginName)) users.update(*user);
  else users.add(*user);
  auto& defaults = phone::UserDefaults::standard();
  defaults.setString("LoginState", "Y");
  Global::setUser(user);
  Global::setIsOnlineModel("Y");

  auto appStore = defaults.stringForKey("isAppStore");
  auto autoUpgrade = defaults.stringForKey("autoUpgrade");
  // The check runs only if isAppStore is exactly "N"; a missing value skips it. A missing
  // autoUpgrade counts as "Y".
  if (parser->versionDic && appStore && *appStore == "N" && (!autoUpgrade || *autoUpgrade == "Y")) {
    auto entry = chooseVersion(*parser, true);
    setUpdateNotification(entry);
    // A forced update ends in the fault callback instead of the success callback, after the
    // notification has been scheduled.
    if (isForceToUpdate(entry)) {
      LogUtil::error(text ? *text : "", "compatibleVersion is too lower!");
      fail(kLoginVersionFault, "Version is too low");
      return;
    }
  }
  callbackSuccessed(std::static_pointer_cast<ResponseParser>(parser));
}

void LoginBO::checkVersionHandler(const SoapResult& reply) {
  if (reportTransportFailure(reply)) return;
  const std::string* text = replyText(reply);
  auto parser = ResponseParser::parse<LoginParser>(text ? std::optional<std::string>(*text) : std::nullopt);
  if (parser && parser->versionDic) {
    auto appStore = phone::UserDefaults::standard().stringForKey("isAppStore");
    // Unlike in invokeLoginHandler, a missing or empty isAppStore counts as not being a store
    // build, so the notification can still be scheduled.
    bool storeBuild = appStore && !appStore->empty() && *appStore != "N";
    if (!storeBuild) setUpdateNotification(chooseVersion(*parser, false));
  }
  // Reports success even when nothing could be parsed; the parser is then null.
  callbackSuccessed(std::static_pointer_cast<ResponseParser>(parser));
}

bool LoginBO::isForceToUpdate(const std::optional<SoftwareVersion>& version) const {
  // The installed version may equal the lowest compatible one: with 12 installed, 12 passes and 13
  // forces the update.
  return version && integerValue(version->compatibleVersion) > Global::version();
}

void LoginBO::setUpdateNotification(const std::optional<SoftwareVersion>& version) const {
  // Only a higher number is announced; an equal or older version, or none, schedules nothing.
  if (!version || integerValue(version->version) <= Global::version()) return;
  phone::LocalNotification n;
  n.applicationIconBadgeNumber = 1;
  n.alertAction = Global::lang("New version available");
  n.alertBody = version->versionDesc;
  n.soundName = phone::kDefaultSoundName;
  n.userInfo = {{"noticeType", "version"}, {"itms-apps", Global::ipaDownloadUrl().value_or("")}};
  phone::NotificationCenter::shared().scheduleLocalNotification(n);
}

// Works only for a user already stored on this device. Unknown user and wrong password share one
// failure code and differ only in the text.
void LoginBO::loginWithoutNetwork(const std::string& loginName, const std::string& password) {
  UserBO users;
  auto user = users.getUserByLoginName(loginName);
  if (!user) {
    fail(kLoginCheckFailt, "sysLoginNoLocalAccount");
    return;
  }
  if (!phone::verifyPasswordCheck(password, user->password)) {
    fail(kLoginCheckFailt, "sysLoginPasswordError");
    return;
  }
  // Saved so that the next online request can send it as lastLoginTime.
  user->lastLoginTime = FormatUtil::dateToString(phone::now());
  users.update(*user);
  LogUtil::debug("", "离线登陆成功！");
  Global::setIsOnlineModel("N");
  Global::setUser(user);
  // Success here carries an empty ResponseFaultModel, not a LoginParser as after an online
  // sign-in, so receivers must not expect user or menus in it.
  callbackSuccessed(std::make_shared<ResponseFaultModel>());
}

void LoginBO::logout() {
  // Runs before the user is cleared, because the event is handed Global::user().
  CallbackBO().runEvent(kCallbackLogoutAccount, kCallbackAccountType, Global::user());
  LogUtil::debug("", "注销成功！");
  Global::setUser(nullptr);
  phone::UserDefaults::standard().setString("LoginState", "N");
}

void LoginBO::deleteAccount(const UserModel& user) {
  // The event gets its own copy of the user and runs while the menus are still stored. This method
  // itself deletes only the menus; other clearing is up to whatever handles the event.
  CallbackBO().runEvent(kCallbackClearAccount, kCallbackAccountType, std::make_shared<UserModel>(user));
  MenuBO().deleteUserMenu(user.userId);
}

void LoginBO::deleteAllAccount() {
  auto users = UserBO().getAllUsers();
  // If the users cannot be listed, nothing is cleared and the caller is not told.
  if (!users) return;
  for (const auto& u : *users) deleteAccount(*u);
}

}  // namespace kiv
