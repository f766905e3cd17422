// The application delegate: the launch steps in their fixed order, the window
// with the splash on the first activation, the new-version notice, the
// credentials another application hands over through the "kivClientApp" URL
// scheme, and the end of the run. CommonServices runs the two background
// timers of the whole run (traffic totals, log clean-up).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/crash_hook.h"
#include "platform/foundation/local_notification.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace kiv {

class RootVC;
class UserModel;

// The target of the two background timers; holds nothing else.
class CommonServices {
 public:
  static constexpr double kTrafficInterval = 60;
  static constexpr double kLogCleanUpDelay = 20;

  // Saves one direction of the traffic totals: bytes and type ("0" sent, "1"
  // received). The traffic-totals business object installs it; until one is
  // installed the counters are left to grow, so nothing counted is lost.
  using TrafficSaver = std::function<void(long long bytes, const std::string& type)>;
  static void setTrafficSaver(TrafficSaver saver);
  static bool hasTrafficSaver();

  ~CommonServices();
  // The repeating 60-second traffic timer (fired once at once) and the
  // one-time 20-second log clean-up, on the main run loop.
  void startServices();
  // Saves the counters that are at least 1, then sets both to 0.
  void timerFired();
  // Deletes the log files older than "logSaveDays" (7 when unset or empty).
  void removeLogFiles();
  // Stops both timers (the end of the run).
  void stopServices();

  const std::shared_ptr<phone::Timer>& trafficTimer() const { return trafficTimer_; }
  const std::shared_ptr<phone::Timer>& logTimer() const { return logTimer_; }

 private:
  std::shared_ptr<phone::Timer> trafficTimer_, logTimer_;
};

// What a "kivClientApp" URL hands over: a login name and a password. Empty
// when the URL has another scheme (refused) or not the expected form
// (accepted and ignored).
struct HandOver {
  bool schemeMatches = false;
  std::optional<std::string> loginName, password;
  bool complete() const { return loginName && password; }
};
HandOver parseHandOverURL(const std::string& url);

class KivClientAppDelegate : public phone::ApplicationDelegate, public phone::AlertViewDelegate {
 public:
  // The application's internal version.
  static constexpr int kInternalVersion = 1;
  static constexpr const char* kURLScheme = "kivClientApp";
  static constexpr int kVersionAlertTag = 1;

  KivClientAppDelegate();
  ~KivClientAppDelegate() override;

  // Puts the first activation's root into this window instead of a new one
  // (a test's driver window).
  void useWindow(std::shared_ptr<phone::Window> window) { window_ = std::move(window); }
  // A local notification that started the process (shown by the launch).
  void setLaunchNotification(std::optional<phone::LocalNotification> n) { launchNotification_ = std::move(n); }

  // ----- the application's life cycle -----
  bool didFinishLaunching(phone::Application& app, const phone::LaunchOptions& options) override;
  void didBecomeActive(phone::Application& app) override;
  void willTerminate(phone::Application& app) override;
  bool openURL(phone::Application& app, const std::string& url, const std::string& sourceApplication) override;
  void didReceiveLocalNotification(phone::Application& app, const phone::LocalNotification& n) override;
  void didRegisterForRemoteNotifications(phone::Application& app, const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(phone::Application& app, const std::string& error) override;
  phone::Window* window() override { return window_.get(); }

  // The version alert of a notification (nothing for another notice type).
  void handlerNotification(const std::optional<phone::LocalNotification>& n);
  // "升级" (index 1) opens the download link of the notification shown last.
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override;

  const std::shared_ptr<RootVC>& viewController() const { return viewController_; }
  CommonServices* comService() const { return comService_.get(); }
  const std::optional<std::map<std::string, std::string>>& notificationInfo() const { return userInfo_; }
  bool firstActivationDone() const { return activated_; }

 private:
  phone::UncaughtExceptionHandler savedHandler_ = nullptr;
  bool launched_ = false;
  bool activated_ = false;
  std::shared_ptr<phone::Window> window_;
  std::shared_ptr<RootVC> viewController_;
  std::unique_ptr<CommonServices> comService_;
  std::optional<std::map<std::string, std::string>> userInfo_;
  std::optional<phone::LocalNotification> launchNotification_;
  // The user record of the last hand-over while it waits for the splash.
  std::weak_ptr<UserModel> handedOver_;
};

}  // namespace kiv
