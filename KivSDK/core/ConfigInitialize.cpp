/*
 * Fills the process-wide settings at launch, opens and upgrades the database, and keeps the
 * application's own row of the version table. Settings arrive in two layers: the packaged XML is
 * read first, sending some values to Global and others to the user defaults, and the defaults are
 * then read into Global, so a stored server address beats the packaged one. The database manager
 * is handed on through Global as well. The store update checker is set up once, by the first call
 * that asks for it.
 */
#include "KivSDK/core/ConfigInitialize.h"

#include <functional>
#include <utility>
#include <vector>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/VersionItemModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/store_update_checker.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace {
// Nothing and an empty text give the fallback. Reading stops at the first character that is no
// digit, so "12pt" gives 12, while "big" or a number too large for an int throws and gives 0, not
// the fallback.
int intOr(const std::optional<std::string>& text, int fallback) {
  if (!text || text->empty()) return fallback;
  try {
    return std::stoi(*text);
  } catch (...) {
    return 0;  // a text that is no number reads as 0, as a plain integer reading does
  }
}

// Nothing clears the key, so an element dropped from the XML also drops the value an earlier
// launch stored.
void setDefault(const std::string& key, const std::optional<std::string>& value) {
  auto& defaults = phone::UserDefaults::standard();
  if (value) defaults.setString(key, *value);
  else defaults.remove(key);
}
}  // namespace

void ConfigInitialize::initGlobalData(int version) {
  Global::setSoftVersion(version);
  // Has to come before the reads below: the XML sets "isAppStore", which is read further down, and
  // a server address that a stored "serviceIP" then replaces.
  if (auto path = phone::Bundle::main().pathForResource("sys_parameter", "xml")) readXMLWithPath(path->string());

  auto& defaults = phone::UserDefaults::standard();
  if (auto ip = defaults.stringForKey("serviceIP")) Global::setServiceIP(*ip);

  auto writeLog = defaults.stringForKey("isWriteLog");
  // An absent key leaves logging on; a stored text other than "Y", even an empty one, turns it
  // off.
  Global::setIsWriteLog(!writeLog || *writeLog == "Y");
  Global::setDebugLevel(intOr(defaults.stringForKey("logLevel"), 1));
  auto language = defaults.stringForKey("localizedLanguage");
  Global::setLocalizedKey(language && !language->empty() ? *language : "Chinese");

  Global::setForceLoadViewDate(phone::now());
  Global::setIsOnlineModel("Y");
  // A stored text that is no number gives 0 here, which Global::fontSize() reads as 14 again.
  Global::setFontSize(intOr(defaults.stringForKey("fontSize"), 14));

  auto appStore = defaults.stringForKey("isAppStore");
  auto autoUpgrade = defaults.stringForKey("autoUpgrade");
  // An absent or empty value lets the check go ahead, while "N" leaves the method here, so a step
  // added below would be skipped too.
  if (autoUpgrade && !autoUpgrade->empty() && *autoUpgrade != "Y") return;
  if (appStore && *appStore == "Y") {
    configureStoreUpdateChecker();
    phone::StoreUpdateChecker::shared().checkForNewVersion();
  }
}

void ConfigInitialize::readXMLWithPath(const std::string& path) {
  xml::Document doc = xml::Document::parseFile(path);
  xmlNodePtr parameters = doc.lastNode("/parameters");
  // Without a "parameters" root, Global and the user defaults keep what they had.
  if (!parameters) return;
  using Sink = std::function<void(const std::optional<std::string>&)>;
  // An absent element reaches its sink as nothing, which unsets the value. The element
  // "indexModel" is stored under the key "IndexModel", with a capital, and "ipaDownloadUrl" ends
  // in the user defaults too, by way of Global.
  const std::vector<std::pair<const char*, Sink>> table = {
      {"sysServiceIP", [](auto& v) { Global::setServiceIP(v); }},
      {"autoLogin", [](auto& v) { Global::setAutoLogin(v); }},
      {"onlyOnline", [](auto& v) { setDefault("onlyOnline", v); }},
      {"wsdlUri", [](auto& v) { Global::setWsdlUri(v); }},
      {"downloadUri", [](auto& v) { Global::setDownloadUri(v); }},
      {"uploadUri", [](auto& v) { Global::setUploadUri(v); }},
      {"authorKey", [](auto& v) { Global::setAuthorKey(v); }},
      {"isPopErrorRep", [](auto& v) { Global::setIsPopErrorRep(v); }},
      {"isShowPush", [](auto& v) { Global::setIsShowPush(v); }},
      {"ipaDownloadUrl", [](auto& v) { Global::setIpaDownloadUrl(v); }},
      {"isAppStore", [](auto& v) { setDefault("isAppStore", v); }},
      {"indexModel", [](auto& v) { setDefault("IndexModel", v); }},
  };
  // The values it sets are written to the file once, at the end.
  phone::UserDefaults::Batch batch(phone::UserDefaults::standard());
  for (const auto& [element, sink] : table) sink(xml::childText(parameters, element));
  phone::UserDefaults::standard().synchronize();
}

void ConfigInitialize::initDatabase(int version) {
  std::shared_ptr<SqlDataManager> manager = SqlDataManager::create();
  if (manager && manager->checkVersion(version)) {
    if (auto path = phone::Bundle::main().pathForResource("sys_database", "xml")) {
      auto statements = manager->readXMLWithPath(path->string(), version);
      if (!statements.empty()) manager->upgradeTo(version, statements);
    }
  }
  // Runs for a null manager as well, replacing an earlier one, so users of Global::DB() must check
  // for null.
  Global::setDB(manager);
}

void ConfigInitialize::updateVersion(int version) {
  std::string id = phone::Bundle::main().identifier();
  VersionBO versions;
  auto row = std::dynamic_pointer_cast<VersionModel>(versions.getData(id));
  if (row) {
    // The recorded version only rises: with "3" stored, 5 writes "5" and 2 writes nothing. An
    // empty or non-numeric text counts as 0, so a positive version replaces it.
    if (intOr(row->version, 0) < version) {
      row->version = std::to_string(version);
      versions.update(*row);
    }
    return;
  }
  VersionModel own;
  // The bundle identifier fills both ids; the lookup above uses the same text to find the row on
  // the next launch.
  own.recordId = id;
  own.itemId = id;
  own.version = std::to_string(version);
  own.userId = std::string("01");
  versions.add(own);
}

void ConfigInitialize::configureStoreUpdateChecker() {
  auto& checker = phone::StoreUpdateChecker::shared();
  // Later calls change nothing, so the texts below stay as the first call looked them up.
  if (checker.configured()) return;
  auto& s = checker.settings();
  const auto& bundle = phone::Bundle::main();
  s.observedNotifications = {"applicationDidFinishLaunching", "applicationWillEnterForeground",
                             "deviceOrientationDidChange"};
  s.appStoreLanguage = phone::Bundle::localeIdentifier();
  s.appStoreCountry = phone::Bundle::localeCountryCode();
  s.applicationVersion = bundle.shortVersion().empty() ? bundle.bundleVersion() : bundle.shortVersion();
  s.applicationBundleID = bundle.identifier();
  s.onlyPromptIfMainWindowIsAvailable = true;
  s.checkAtLaunch = true;
  s.showOnFirstLaunch = false;
  s.groupNotesByVersion = false;
  s.checkPeriodDays = 0;
  s.remindPeriodDays = 1;
  s.texts.releaseNotesTitle = Global::lang("New in this version");
  s.texts.updateAvailableTitle = Global::lang("New version available");
  s.texts.versionLabelFormat = Global::lang("Version %@");
  s.texts.okButton = Global::lang("OK");
  s.texts.ignoreButton = Global::lang("Ignore");
  s.texts.remindButton = Global::lang("Remind Me Later");
  s.texts.updateButton = Global::lang("Download");
  checker.markConfigured();
}

}  // namespace kiv
