// The responder: touches travel up the chain of responders (view, its
// controller, the superview, ... the window, the application); a responder
// may hold the first-responder status (text input); and it keeps a table of
// operations named by text, through which layouts and "send up the chain"
// actions reach it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/trackable.h"

namespace phone {

class Responder : public virtual Trackable {
 public:
  Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder() override;

  virtual Responder* nextResponder() const { return nullptr; }

  // Touches. The defaults pass them on to the next responder.
  virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

  // First responder (the keyboard's owner). Only views in a window can hold it.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

  // Named operations ("loginAction:", "backPressed:"). Registering a name
  // again replaces it.
  void registerAction(const std::string& name, Action action);
  template <class T, class M>
  void registerAction(const std::string& name, T* self, M member) {
    registerAction(name, bindAction(self, member));
  }
  bool respondsToAction(const std::string& name) const;
  // Runs the named operation; false (and nothing runs) when it is unknown.
  bool performAction(const std::string& name, Trackable* sender, const Event* event);
  // The first responder from this one up the chain that knows the name.
  Responder* targetForAction(const std::string& name);
  std::vector<std::string> actionNames() const;

 protected:
  // Called when first-responder status is gained or lost.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  // The window that keeps the first responder (views answer theirs).
  virtual class Window* responderWindow() const { return nullptr; }

 private:
  friend class Window;
  std::map<std::string, Action> actions_;
};

// Diagnostics of the stand-in (unknown names, ignored presentations): to
// standard error, or to the handler a test installs.
void uiLog(const std::string& message);
void setUiLogHandler(std::function<void(const std::string&)> handler);

}  // namespace phone
