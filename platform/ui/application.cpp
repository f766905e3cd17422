/*
 * Holds the state of the one application object and passes system events on to its delegate. The
 * lifecycle methods move between the states and guard their order, so a repeated or misplaced
 * resign or foreground call is ignored. The delegate is optional, and each event checks for it.
 * Memory warnings go on through the key window's controllers, and named actions through the
 * responder chain.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <functional>

#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace phone {

// Allocated and not deleted, so the reference stays valid even while static objects are destroyed
// at exit.
Application& Application::shared() {
  static Application* app = new Application();
  return *app;
}

// Leaves the registered windows in place.
void Application::resetForTesting() {
  Application& a = shared();
  a.delegate_.reset();
  a.state_ = ApplicationState::NotRunning;
  a.openedURLs_.clear();
  a.openURLHandler_ = nullptr;
  a.scheduled_.clear();
  a.presentedNow_.clear();
  a.remoteTypes_ = 0;
  a.remoteRegistrations_ = 0;
  a.badge_ = 0;
  a.ignoring_ = 0;
  a.networkIndicator_ = a.idleTimerDisabled_ = a.statusBarHidden_ = false;
}

void Application::addWindow(Window* w) { windows_.push_back(w); }
void Application::removeWindow(Window* w) { windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end()); }
Window* Application::keyWindow() const { return Window::keyWindow(); }

// The application becomes active even if the delegate answers false; that answer is just returned.
// Without a delegate the result is true.
bool Application::launch(const LaunchOptions& options) {
  state_ = ApplicationState::Inactive;
  bool ok = true;
  if (auto* d = delegate_.get()) ok = d->didFinishLaunching(*this, options);
  becomeActive();
  return ok;
}

void Application::resignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (auto* d = delegate_.get()) d->willResignActive(*this);
}

// Resigning first gives the delegate willResignActive before didEnterBackground; an application
// that is already inactive gets the second alone.
void Application::enterBackground() {
  resignActive();
  state_ = ApplicationState::Background;
  if (auto* d = delegate_.get()) d->didEnterBackground(*this);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (auto* d = delegate_.get()) d->willEnterForeground(*this);
  becomeActive();
}

void Application::becomeActive() {
  state_ = ApplicationState::Active;
  if (auto* d = delegate_.get()) d->didBecomeActive(*this);
}

void Application::terminate() {
  // Called before the state changes, so the delegate still sees the old state.
  if (auto* d = delegate_.get()) d->willTerminate(*this);
  state_ = ApplicationState::NotRunning;
}

void Application::memoryWarning() {
  if (auto* d = delegate_.get()) d->didReceiveMemoryWarning(*this);
  Window* w = keyWindow();
  if (!w) return;
  // Visits a controller before its children; a null one ends the recursion.
  std::function<void(ViewController*)> visit = [&](ViewController* c) {
    if (!c) return;
    c->didReceiveMemoryWarning();
    for (auto& ch : c->childViewControllers()) visit(ch.get());
    // Presented controllers are followed only from a controller without a parent, so one that a
    // child also reports is not warned twice.
    visit(c->presentedViewController() && c->parentViewController() == nullptr ? c->presentedViewController() : nullptr);
  };
  visit(w->rootViewController());
}

bool Application::handleOpenURL(const std::string& url, const std::string& source) {
  if (auto* d = delegate_.get()) return d->openURL(*this, url, source);
  return false;
}

void Application::deliverLocalNotification(const LocalNotification& n) {
  if (auto* d = delegate_.get()) d->didReceiveLocalNotification(*this, n);
}

// The URL is recorded whatever the outcome. A handler's answer wins; otherwise the result is just
// whether the URL has a colon.
bool Application::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  if (openURLHandler_) return openURLHandler_(url);
  return canOpenURL(url);
}

bool Application::canOpenURL(const std::string& url) const { return url.find(':') != std::string::npos; }

// Looks for a target from the given responder, or else from the key window's first responder, and
// tries the application itself last. False means that nobody took the action or that its performer
// declined.
bool Application::sendAction(const std::string& name, Trackable* sender, Responder* from) {
  if (!from) {
    if (Window* w = keyWindow()) from = w->firstResponder();
  }
  Responder* target = from ? from->targetForAction(name) : nullptr;
  if (!target && respondsToAction(name)) target = this;
  if (!target) return false;
  return target->performAction(name, sender, nullptr);
}

}  // namespace phone
