/*
 * Passes touches up the responder chain, moves the first-responder status from one responder to
 * another, and finds and runs operations by name. The window keeps the single record of who is
 * first responder, so asking for, gaining and giving up the status all go through
 * responderWindow(). The rest turns touch positions into a view's coordinates and maps control
 * events to their names and back through one shared table.
 */
#include "platform/ui/responder.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace phone {

namespace {
// A static inside a function is built on first use, so logging works even while other files'
// globals are still being constructed.
std::function<void(const std::string&)>& logHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}
}  // namespace

void uiLog(const std::string& message) {
  if (logHandler()) logHandler()(message);
  else std::fprintf(stderr, "[phone ui] %s\n", message.c_str());
}
void setUiLogHandler(std::function<void(const std::string&)> handler) { logHandler() = std::move(handler); }

Responder::~Responder() = default;

void Responder::touchesBegan(const std::vector<Touch>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const std::vector<Touch>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const std::vector<Touch>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const std::vector<Touch>& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}

bool Responder::isFirstResponder() const {
  Window* w = responderWindow();
  return w && w->firstResponder_.get() == this;
}

// The current holder has to let go first, and its refusal ends the attempt with nothing changed.
// Between its resignation and the assignment below, the window has no first responder.
bool Responder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  Window* w = responderWindow();
  if (!w) return false;
  if (Responder* current = w->firstResponder_.get()) {
    if (!current->resignFirstResponder()) return false;
  }
  w->firstResponder_ = WeakRef<Responder>(this);
  didBecomeFirstResponder();
  return true;
}

// True also when this responder does not hold the status, since there is nothing to give up. The
// window's reference is cleared before the hook runs, so isFirstResponder() is already false
// inside it.
bool Responder::resignFirstResponder() {
  Window* w = responderWindow();
  if (!w || w->firstResponder_.get() != this) return true;
  if (!canResignFirstResponder()) return false;
  w->firstResponder_.reset();
  didResignFirstResponder();
  return true;
}

void Responder::registerAction(const std::string& name, Action action) { actions_[name] = std::move(action); }
bool Responder::respondsToAction(const std::string& name) const { return actions_.count(name) > 0; }

bool Responder::performAction(const std::string& name, Trackable* sender, const Event* event) {
  auto it = actions_.find(name);
  if (it == actions_.end()) return false;
  Action a = it->second;  // the action may replace itself
  a(sender, event);
  return true;
}

// The search starts with this responder itself, so its own operation wins over one of the same
// name further up.
Responder* Responder::targetForAction(const std::string& name) {
  for (Responder* r = this; r; r = r->nextResponder())
    if (r->respondsToAction(name)) return r;
  return nullptr;
}

std::vector<std::string> Responder::actionNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : actions_) out.push_back(k);
  return out;
}

// ----- events -----

Point Touch::locationIn(const View* v) const {
  // With no view given, the window's coordinates are the answer.
  if (!v) return locationInWindow;
  return v->convertPointFrom(locationInWindow, nullptr);
}
Point Touch::previousLocationIn(const View* v) const {
  if (!v) return previousLocationInWindow;
  return v->convertPointFrom(previousLocationInWindow, nullptr);
}

namespace {
struct EventName {
  ControlEvents e;
  const char* name;
};
const EventName kEventNames[] = {
    {ControlEvents::TouchDown, "TouchDown"},
    {ControlEvents::TouchDownRepeat, "TouchDownRepeat"},
    {ControlEvents::TouchDragInside, "TouchDragInside"},
    {ControlEvents::TouchDragOutside, "TouchDragOutside"},
    {ControlEvents::TouchDragEnter, "TouchDragEnter"},
    {ControlEvents::TouchDragExit, "TouchDragExit"},
    {ControlEvents::TouchUpInside, "TouchUpInside"},
    {ControlEvents::TouchUpOutside, "TouchUpOutside"},
    {ControlEvents::TouchCancel, "TouchCancel"},
    {ControlEvents::ValueChanged, "ValueChanged"},
    {ControlEvents::EditingDidBegin, "EditingDidBegin"},
    {ControlEvents::EditingChanged, "EditingChanged"},
    {ControlEvents::EditingDidEnd, "EditingDidEnd"},
    {ControlEvents::EditingDidEndOnExit, "EditingDidEndOnExit"},
    {ControlEvents::AllTouchEvents, "AllTouchEvents"},
    {ControlEvents::AllEditingEvents, "AllEditingEvents"},
    {ControlEvents::AllEvents, "AllEvents"},
};
}  // namespace

// Compares whole values, not single bits: a combination that has no row of its own in the table
// gives "?".
const char* controlEventName(ControlEvents single) {
  for (auto& n : kEventNames)
    if (n.e == single) return n.name;
  return "?";
}

// Case is ignored, so "touchupinside" finds TouchUpInside. On failure `out` keeps its old value.
bool parseControlEvent(const char* name, ControlEvents* out) {
  for (auto& n : kEventNames) {
    if (strcasecmp(n.name, name) == 0) {
      *out = n.e;
      return true;
    }
  }
  return false;
}

}  // namespace phone
