/*
 * Holds the settings, the signed-in user, the database manager and the traffic counts for the
 * whole run in one State object, which the static accessors read and write directly. Getters
 * return copies, or shared pointers to the same user and manager, so a change to a setting goes
 * through its setter. The download link is the exception: it lives in the user defaults, outlasts
 * both the process and reset(), and is combined with the server address when it is read.
 */
#include "KivSDK/core/Global.h"

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace {
// These initial values are what the getters work from until the launch configuration runs, and
// what reset() goes back to. The optional texts tell a value that was not given from an empty one.
struct State {
  int version = 0;
  std::shared_ptr<UserModel> user;
  std::shared_ptr<SqlDataManager> db;
  long long up = 0;
  long long down = 0;
  Global::Text serviceIP, wsdlUri, downloadUri, uploadUri, authorKey, autoLogin, isShowPush, isPopErrorRep;
  std::string isOnlineModel = "Y";
  bool isWriteLog = true;
  int debugLevel = 1;
  int fontSize = 0;
  std::string localizedKey = "Chinese";
  phone::Date forceLoadViewDate = phone::now();
  bool outerLogin = false;
};

// Built on first use, so a static initialiser in another source file can already call Global.
State& state() {
  static State s;
  return s;
}
}  // namespace

int Global::version() {
  if (state().version == 0) state().version = 1;
  return state().version;
}
void Global::setSoftVersion(int version) { state().version = version; }

std::shared_ptr<UserModel> Global::user() { return state().user; }
void Global::setUser(std::shared_ptr<UserModel> user) { state().user = std::move(user); }

// Null until a manager is set, and again after reset().
std::shared_ptr<SqlDataManager> Global::DB() { return state().db; }
void Global::setDB(std::shared_ptr<SqlDataManager> db) { state().db = std::move(db); }

long long Global::upTrafficdata() { return state().up; }
long long Global::downTrafficdata() { return state().down; }
void Global::addtoUpTraffic(long long bytes) { state().up += bytes; }
void Global::addtoDownTraffic(long long bytes) { state().down += bytes; }
// Clears both counts together, so a caller saving the totals has to read both first.
void Global::resetTraffic() { state().up = state().down = 0; }

Global::Text Global::serviceIP() { return state().serviceIP; }
void Global::setServiceIP(Text v) { state().serviceIP = std::move(v); }
Global::Text Global::wsdlUri() { return state().wsdlUri; }
void Global::setWsdlUri(Text v) { state().wsdlUri = std::move(v); }
Global::Text Global::downloadUri() { return state().downloadUri; }
void Global::setDownloadUri(Text v) { state().downloadUri = std::move(v); }
Global::Text Global::uploadUri() { return state().uploadUri; }
void Global::setUploadUri(Text v) { state().uploadUri = std::move(v); }

// No separator is added in these three: "host" and "/ws" give "host/ws", but "host" and "ws" give
// "hostws", so one of the parts must carry the slash.
std::string Global::getWsdlUrl() { return serviceIP().value_or("") + wsdlUri().value_or(""); }
std::string Global::getDownloadUrl() { return serviceIP().value_or("") + downloadUri().value_or(""); }
std::string Global::getUploadUrl() { return serviceIP().value_or("") + uploadUri().value_or(""); }

Global::Text Global::authorKey() { return state().authorKey; }
void Global::setAuthorKey(Text v) { state().authorKey = std::move(v); }
Global::Text Global::autoLogin() { return state().autoLogin; }
void Global::setAutoLogin(Text v) { state().autoLogin = std::move(v); }
Global::Text Global::isShowPush() { return state().isShowPush; }
void Global::setIsShowPush(Text v) { state().isShowPush = std::move(v); }
Global::Text Global::isPopErrorRep() { return state().isPopErrorRep; }
void Global::setIsPopErrorRep(Text v) { state().isPopErrorRep = std::move(v); }
std::string Global::isOnlineModel() { return state().isOnlineModel; }
void Global::setIsOnlineModel(const std::string& v) { state().isOnlineModel = v; }
bool Global::isWriteLog() { return state().isWriteLog; }
void Global::setIsWriteLog(bool v) { state().isWriteLog = v; }
int Global::debugLevel() { return state().debugLevel; }
void Global::setDebugLevel(int level) { state().debugLevel = level; }
// Maps 0 to 14 on each read and leaves the stored 0 alone, unlike version(), which writes its 1
// back.
int Global::fontSize() { return state().fontSize == 0 ? 14 : state().fontSize; }
void Global::setFontSize(int size) { state().fontSize = size; }
std::string Global::localizedKey() { return state().localizedKey; }
void Global::setLocalizedKey(const std::string& v) { state().localizedKey = v; }
phone::Date Global::forceLoadViewDate() { return state().forceLoadViewDate; }
void Global::setForceLoadViewDate(phone::Date d) { state().forceLoadViewDate = d; }
bool Global::isOuterLogin() { return state().outerLogin; }
void Global::setOuterLogin(bool v) { state().outerLogin = v; }

Global::Text Global::ipaDownloadUrl() {
  auto stored = phone::UserDefaults::standard().stringForKey("ipaDownloadUrl");
  if (!stored) return std::nullopt;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test; it is case-sensitive.
  if (stored->rfind("itms-services", 0) == 0) return stored;
  // Joined at reading time, so a server address set after the link was stored, as initGlobalData()
  // may do, still takes effect.
  return serviceIP().value_or("") + *stored;
}

void Global::setIpaDownloadUrl(Text value) {
  auto& defaults = phone::UserDefaults::standard();
  if (value) defaults.setString("ipaDownloadUrl", *value);
  else defaults.remove("ipaDownloadUrl");
  defaults.synchronize();
}

std::string Global::lang(const std::string& key) { return lang(key, "Localizable"); }

std::string Global::lang(const std::string& key, const std::string& table) {
  // The bundle alone picks the language; localizedKey() is not consulted here.
  return phone::Bundle::main().localizedString(key, "", table);
}

// Assigns over the one State object, so the user and manager are released here but live on while
// others hold them. forceLoadViewDate becomes the time of this call.
void Global::reset() { state() = State(); }

}  // namespace kiv
