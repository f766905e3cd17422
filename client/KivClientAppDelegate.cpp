/*
 * Runs the application from its launch to its end. The launch prepares crash handling, the
 * database and the traffic saver before it starts the two timers, and the first activation puts
 * the splash into the window. A hand-over URL is parsed into a name and a password that become the
 * global user, provided nobody is signed in and the splash has not decided yet. A version notice
 * leaves its data in userInfo_, where the alert's button callback finds the link to open. Flags
 * keep the launch steps and the first activation from running twice.
 */
#include "client/KivClientAppDelegate.h"

#include <cstdio>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/system/TrafficBO.h"
#include "client/workorder/WorkOrderClasses.h"
#include "KivSDK/user/RootVC.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

// ----- CommonServices -----

namespace {
// One saver is shared by every CommonServices object. As a function-local static it is built on
// first use, so it can be installed before any such object exists.
CommonServices::TrafficSaver& trafficSaver() {
  static CommonServices::TrafficSaver saver;
  return saver;
}
}  // namespace

void CommonServices::setTrafficSaver(TrafficSaver saver) { trafficSaver() = std::move(saver); }
bool CommonServices::hasTrafficSaver() { return bool(trafficSaver()); }

CommonServices::~CommonServices() { stopServices(); }

void CommonServices::startServices() {
  // A second start replaces the timers; without this call the old pair would go on ticking beside
  // the new one.
  stopServices();
  auto& loop = phone::RunLoop::main();
  // The timers hold a bare this, so they must be invalidated before the object goes; the
  // destructor does it through stopServices().
  trafficTimer_ = loop.scheduleTimer(kTrafficInterval, true, [this](phone::Timer&) { timerFired(); });
  trafficTimer_->fire();
  logTimer_ = loop.scheduleTimer(kLogCleanUpDelay, false, [this](phone::Timer&) { removeLogFiles(); });
}

void CommonServices::stopServices() {
  // Each pointer is tested and then reset, so stopping twice, or without a start, does nothing.
  // The end of the run relies on this: willTerminate() and both destructors may all get here.
  if (trafficTimer_) trafficTimer_->invalidate();
  if (logTimer_) logTimer_->invalidate();
  trafficTimer_.reset();
  logTimer_.reset();
}

void CommonServices::timerFired() {
  const TrafficSaver& save = trafficSaver();
  if (!save) return;  // nothing could keep them: the counters go on counting
  // Both counters are read before the reset; read after it, they would give 0 and the bytes of
  // this tick would be lost.
  long long up = Global::upTrafficdata();
  long long down = Global::downTrafficdata();
  // The counters start again before the saves, so that a save that fails can
  // put its bytes back for the next tick.
  Global::resetTraffic();
  // A direction without traffic writes no record: 0 bytes up and 500 down give a single save, of
  // type "1".
  if (up >= 1) save(up, "0");
  if (down >= 1) save(down, "1");
}

void CommonServices::removeLogFiles() {
  auto days = phone::UserDefaults::standard().stringForKey("logSaveDays");
  std::string text = days && !CommonUtil::isEmpty(*days) ? *days : "7";
  // Leading spaces are skipped and digits are read up to the first other character: " 12abc" gives
  // 12, "abc" gives 0 and so 7. No further digit is taken once the value has reached 100000, so it
  // ends at 999999 at most and cannot overflow an int.
  int value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000) value = value * 10 + (text[i++] - '0');
  // A value that is no number of days (0, garbage) would delete every log:
  // it counts as unset.
  if (value < 1) value = 7;
  LogUtil::removeOutTimeLogFile(value);
}

// ----- the URL hand-over -----

namespace {
// The text of a part between its first "=" and the next one (or its end);
// nothing when the part has no "=".
std::optional<std::string> valueOf(const std::string& part) {
  // "a=b=c" gives "b". "a=" gives an empty text, which still counts as a value, unlike a part
  // without "=".
  size_t eq = part.find('=');
  if (eq == std::string::npos) return std::nullopt;
  size_t start = eq + 1;
  size_t end = part.find('=', start);
  return part.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

// Only the position of a part counts: the first is the login name, the second the password, and
// what stands left of "=" is not looked at. "kivClientApp:x=ann&y=k1" gives "ann" and "k1". On
// every early return the two values stay unset, so complete() is false.
HandOver parseHandOverURL(const std::string& url) {
  HandOver out;
  static const std::string prefix = std::string(KivClientAppDelegate::kURLScheme) + ":";
  size_t colon = url.find(':');
  // The whole text before the first colon must equal the scheme, upper and lower case included; a
  // longer or shorter scheme is refused.
  if (colon == std::string::npos || url.compare(0, colon, KivClientAppDelegate::kURLScheme) != 0) return out;
  out.schemeMatches = true;
  // The full text as it came (no percent-decoding), without the scheme.
  if (url.size() <= prefix.size()) return out;
  std::string rest = url.substr(prefix.size());
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    size_t amp = rest.find('&', from);
    parts.push_back(rest.substr(from, amp == std::string::npos ? std::string::npos : amp - from));
    // A third part is enough to know that the form is wrong, so the splitting stops there. A
    // trailing "&" also makes a third, empty part and so an incomplete hand-over.
    if (amp == std::string::npos || parts.size() > 2) break;
    from = amp + 1;
  }
  if (parts.size() != 2) return out;
  auto name = valueOf(parts[0]);
  auto password = valueOf(parts[1]);
  // A part without "=" makes the whole hand-over unreadable.
  if (!name || !password) return out;
  out.loginName = std::move(name);
  out.password = std::move(password);
  return out;
}

// ----- KivClientAppDelegate -----

KivClientAppDelegate::KivClientAppDelegate() = default;

KivClientAppDelegate::~KivClientAppDelegate() {
  if (comService_) comService_->stopServices();
}

bool KivClientAppDelegate::didFinishLaunching(phone::Application& app, const phone::LaunchOptions&) {
  // A repeated call must not install the handlers again: savedHandler_ would then hold the run's
  // own handler instead of the earlier one.
  if (launched_) return true;
  launched_ = true;
  // The earlier handler has to be read before the default one replaces it; willTerminate() puts it
  // back.
  savedHandler_ = UncaughtExceptionHandler::getHandler();
  UncaughtExceptionHandler::setDefaultHandler();
  // Where the passwords go without a Secret Service is said in the log.
  phone::CredentialStore::setNoticeHandler([](const std::string& text) { LogUtil::warning(text, "CredentialStore"); });
  {
    // The database must be ready before the services start, because startServices() fires the
    // first traffic tick at once and that tick may already save.
    ConfigInitialize config;
    config.initGlobalData(kInternalVersion);
    config.initDatabase(kInternalVersion);
    config.updateVersion(kInternalVersion);
  }
  registerWorkOrderClasses();
  // The traffic totals are kept in the database, unless a saver of its own
  // was given (tests).
  if (!CommonServices::hasTrafficSaver()) CommonServices::setTrafficSaver(&TrafficBO::saveTrafficOfTick);
  comService_ = std::make_unique<CommonServices>();
  comService_->startServices();
  // New-version notices reach the application here, delivered on the run loop.
  phone::WeakRef<KivClientAppDelegate> me(this);
  // The notification centre may outlive this object, so the handler holds a weak reference and
  // drops a notice that comes after the delegate is gone.
  phone::NotificationCenter::shared().setHandler([me](const phone::LocalNotification& n) {
    if (me.get()) phone::Application::shared().deliverLocalNotification(n);
  });
  if (launchNotification_) handlerNotification(launchNotification_);
  app.registerForRemoteNotifications(7);
  return true;
}

void KivClientAppDelegate::didBecomeActive(phone::Application&) {
  // Later activations, such as a return from the background, keep the root that is already shown.
  // A window given through useWindow() before the first activation is used as it is.
  if (activated_) return;
  activated_ = true;
  viewController_ = std::make_shared<RootVC>();
  if (!window_) window_ = std::make_shared<phone::Window>(phone::Screen::main().bounds());
  window_->setBackgroundColor(phone::Color::white());
  window_->setRootViewController(viewController_);
  window_->makeKeyAndVisible();
}

void KivClientAppDelegate::willTerminate(phone::Application&) {
  if (comService_) comService_->stopServices();
  phone::NotificationCenter::shared().setHandler(nullptr);
  LogUtil::info("the run ends", "KivClientAppDelegate");
  std::fflush(stdout);
  std::fflush(stderr);
  // Restored last, so an exception in the steps above still reaches the handler set at launch.
  phone::setUncaughtExceptionHandler(savedHandler_);
}

bool KivClientAppDelegate::openURL(phone::Application&, const std::string& url, const std::string&) {
  HandOver handOver = parseHandOverURL(url);
  // False is returned for a foreign scheme alone. A URL of this scheme counts as handled even when
  // its content is ignored.
  if (!handOver.schemeMatches) return false;
  if (!handOver.complete()) {
    LogUtil::info("a hand-over URL of an unexpected form was ignored", "openURL");
    return true;
  }
  auto current = Global::user();
  // A user set by an earlier hand-over does not count as signed in, so a second URL may replace it
  // while the splash still waits. Any other global user differs from handedOver_ and blocks the
  // hand-over.
  bool signedIn = current && current != handedOver_.lock();
  // Before the first activation there is no splash yet, so a URL that started the application is
  // never too late.
  bool tooLate = viewController_ && viewController_->hasDecided();
  if (signedIn || tooLate) {
    // Neither the signed-in user nor a decision already taken is replaced.
    LogUtil::info(signedIn ? "a hand-over arrived while a user is signed in; ignored"
                           : "a hand-over arrived after the splash decided; ignored",
                  "openURL");
    return true;
  }
  auto user = std::make_shared<UserModel>();
  // complete() was checked above, so both optionals hold a value here.
  user->loginName = std::move(*handOver.loginName);
  user->password = std::move(*handOver.password);
  handedOver_ = user;
  Global::setUser(user);
  Global::setOuterLogin(true);
  return true;
}

void KivClientAppDelegate::didReceiveLocalNotification(phone::Application& app, const phone::LocalNotification& n) {
  if (app.state() != phone::ApplicationState::Active) return;
  handlerNotification(n);
}

void KivClientAppDelegate::handlerNotification(const std::optional<phone::LocalNotification>& n) {
  if (!n) return;
  // Stored before the type is checked, so notificationInfo() also shows a notice that raises no
  // alert.
  userInfo_ = n->userInfo;
  auto type = n->userInfo.find("noticeType");
  if (type == n->userInfo.end() || type->second != "version") return;
  UIMessageShow::showMsgConfirmStr(phone::WeakRef<phone::AlertViewDelegate>(this), n->alertAction, n->alertBody,
                                   kVersionAlertTag, "升级");
}

void KivClientAppDelegate::alertViewClickedButtonAtIndex(phone::AlertView&, int index) {
  if (index != 1 || !userInfo_) return;
  auto link = userInfo_->find("itms-apps");
  // The link is copied out before the reset, since the iterator points into the map that the reset
  // destroys. With userInfo_ gone, a second click opens nothing.
  std::string url = link == userInfo_->end() ? "" : link->second;
  userInfo_.reset();
  if (!url.empty()) phone::Application::shared().openURL(url);
}

void KivClientAppDelegate::didRegisterForRemoteNotifications(phone::Application&, const std::string& deviceToken) {
  std::printf("My token is: %s\n", deviceToken.c_str());
}

void KivClientAppDelegate::didFailToRegisterForRemoteNotifications(phone::Application&, const std::string& error) {
  std::printf("Failed to get token, error: %s\n", error.c_str());
}

}  // namespace kiv
