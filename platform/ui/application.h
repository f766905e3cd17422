// The application object: its life-cycle events and delegate, its windows,
// and the platform services that have no device here, which record what was
// asked (opened URLs, scheduled notifications, the badge, registrations).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/local_notification.h"
#include "platform/ui/responder.h"

namespace phone {

class Window;
class Application;

enum class ApplicationState { NotRunning, Inactive, Active, Background };

// The notification type is the foundation's (one definition for the program).

using LaunchOptions = std::map<std::string, std::string>;

class ApplicationDelegate : public virtual Trackable {
 public:
  virtual bool didFinishLaunching(Application& app, const LaunchOptions& options) { return true; }
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void didBecomeActive(Application& app) {}
  virtual void willTerminate(Application& app) {}
  virtual void didReceiveMemoryWarning(Application& app) {}
  virtual bool openURL(Application& app, const std::string& url, const std::string& sourceApplication) {
    return false;
  }
  virtual void didReceiveLocalNotification(Application& app, const LocalNotification& n) {}
  virtual void didRegisterForRemoteNotifications(Application& app, const std::string& deviceToken) {}
  virtual void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) {}
  virtual void didReceiveRemoteNotification(Application& app, const std::map<std::string, std::string>& info) {}
  // The window the application shows (the delegate's).
  virtual Window* window() { return nullptr; }
};

// The status bar's look (the stand-in keeps it; the presenter draws one look).
enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque, LightContent };

class Application : public Responder {
 public:
  static Application& shared();
  // Back to a fresh object between tests (delegate, records, state).
  static void resetForTesting();

  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
  ApplicationDelegate* delegate() const { return delegate_.get(); }
  ApplicationState state() const { return state_; }

  // ----- life cycle, as the platform delivers it -----
  // didFinishLaunching, then didBecomeActive.
  bool launch(const LaunchOptions& options = {});
  void resignActive();       // willResignActive
  void enterBackground();    // (willResignActive), didEnterBackground
  void enterForeground();    // willEnterForeground, didBecomeActive
  void becomeActive();       // didBecomeActive
  void terminate();          // willTerminate
  void memoryWarning();      // the delegate, then every controller in the key window
  // Another application hands over a URL; answers the delegate's answer.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "");
  void deliverLocalNotification(const LocalNotification& n);

  // ----- windows -----
  Window* keyWindow() const;
  const std::vector<Window*>& windows() const { return windows_; }

  // ----- services that record what was asked -----
  // Opening a URL ("tel://...", "prefs:root=WIFI", "itms-apps://..."): recorded,
  // then the handler (the presenter's nearest honest thing) when installed.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void setOpenURLHandler(std::function<bool(const std::string&)> h) { openURLHandler_ = std::move(h); }
  void scheduleLocalNotification(const LocalNotification& n) { scheduled_.push_back(n); }
  void presentLocalNotificationNow(const LocalNotification& n) { presentedNow_.push_back(n); }
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return scheduled_; }
  const std::vector<LocalNotification>& presentedLocalNotifications() const { return presentedNow_; }
  void cancelAllLocalNotifications() { scheduled_.clear(); }
  void registerForRemoteNotifications(uint32_t types) { remoteTypes_ = types; ++remoteRegistrations_; }
  int remoteRegistrations() const { return remoteRegistrations_; }
  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }
  bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
  void setNetworkActivityIndicatorVisible(bool v) { networkIndicator_ = v; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusBarStyle_ = s; }
  // Ignores touches while set (nested).
  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() { if (ignoring_ > 0) --ignoring_; }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

  // Sends a named action to the first responder that knows it, starting at
  // `from` (or the key window's first responder).
  bool sendAction(const std::string& name, Trackable* sender, Responder* from = nullptr);

 private:
  friend class Window;
  Application() = default;
  void addWindow(Window* w);
  void removeWindow(Window* w);
  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::NotRunning;
  std::vector<Window*> windows_;
  Window* key_ = nullptr;
  std::vector<std::string> openedURLs_;
  std::function<bool(const std::string&)> openURLHandler_;
  std::vector<LocalNotification> scheduled_, presentedNow_;
  uint32_t remoteTypes_ = 0;
  int remoteRegistrations_ = 0, badge_ = 0, ignoring_ = 0;
  bool networkIndicator_ = false, idleTimerDisabled_ = false, statusBarHidden_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
};

}  // namespace phone
