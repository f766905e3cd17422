/*
 * Turns touches into highlight changes and control events, and delivers those events to registered
 * actions. Each touch handler updates the tracking flags, calls a subclass hook and passes the
 * resulting event to sendActionsForControlEvents(), which logs it and hands it to the ActionList.
 * The list runs matching entries directly or looks for a responder up the chain. State setters are
 * virtual, and the handlers call setHighlighted() so that subclasses can update what they show.
 */
#include "platform/ui/control.h"

#include "platform/ui/application.h"

namespace phone {

void ActionList::add(ControlEvents events, Action action, const void* target) {
  entries_.push_back({events, std::move(action), target, ""});
}
void ActionList::addUpChain(ControlEvents events, const std::string& name) {
  entries_.push_back({events, nullptr, nullptr, name});
}
// A null target matches every entry; up-chain entries store a null target, so only a null argument
// removes them.
void ActionList::removeTarget(const void* target, ControlEvents events) {
  std::vector<Entry> kept;
  for (auto& e : entries_) {
    if ((target == nullptr || e.target == target) && any(e.events & events)) {
      // Only the named events are taken away. An entry for bits 3 that loses bit 1 stays for bit
      // 2, and it is dropped once no bits are left.
      e.events = ControlEvents(uint32_t(e.events) & ~uint32_t(events));
      if (!any(e.events)) continue;
    }
    kept.push_back(e);
  }
  entries_ = std::move(kept);
}
bool ActionList::has(ControlEvents events) const {
  for (auto& e : entries_)
    if (any(e.events & events)) return true;
  return false;
}
void ActionList::send(ControlEvents events, Trackable* sender, const Event* event, Responder* chainStart) const {
  // A copy: an action may add or remove actions, or drop the control.
  std::vector<Entry> entries = entries_;
  for (auto& e : entries) {
    // An entry runs once per send, even when several of its events match.
    if (!any(e.events & events)) continue;
    if (!e.upChainName.empty()) {
      // The responder chain is asked first and the shared application is the last resort.
      Responder* target = chainStart ? chainStart->targetForAction(e.upChainName) : nullptr;
      if (!target) target = Application::shared().respondsToAction(e.upChainName) ? &Application::shared() : nullptr;
      if (target) target->performAction(e.upChainName, sender, event);
      else uiLog("no responder answers \"" + e.upChainName + "\"");
    } else if (e.action) {
      e.action(sender, event);
    }
  }
}

void Control::sendActionsForControlEvents(ControlEvents events, const Event* event) {
  // Holds the control for the whole call, because an action may drop it.
  auto keep = self();
  // Logs one entry per event, lowest bit first, so a mask of 5 is stored as 1 and 4. The loop ends
  // when the shift pushes the bit out of 32 and leaves zero. Logging comes before delivery, so
  // events sent by an action appear after the one that caused them.
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if (uint32_t(events) & bit) sent_.push_back(ControlEvents(bit));
  }
  actions_.send(events, this, event, this);
}

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Written to the field directly, so an override of setHighlighted() doesn't see this change; a
  // subclass that depends on it must react in setEnabled().
  if (!e) highlighted_ = false;
  setNeedsDisplay();
}
void Control::setSelected(bool s) {
  selected_ = s;
  setNeedsDisplay();
}
void Control::setHighlighted(bool h) {
  highlighted_ = h;
  setNeedsDisplay();
}

// The flags combine: disabled and selected give 2 + 4 = 6, and no flags give Normal.
ControlState Control::state() const {
  uint32_t s = 0;
  if (highlighted_) s |= uint32_t(ControlState::Highlighted);
  if (!enabled_) s |= uint32_t(ControlState::Disabled);
  if (selected_) s |= uint32_t(ControlState::Selected);
  return ControlState(s);
}

// Negative insets grow the area: bounds of 100 by 40 at the origin accept x from -70 to 170 and y
// from -70 to 110.
bool Control::isInsideForTracking(Point p) const { return bounds().insetBy(-70, -70).contains(p); }

void Control::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = self();
  Point p = touches[0].locationIn(this);
  // A false result only stops continueTracking(); the highlight and the events carry on for this
  // touch.
  tracking_ = beginTracking(p, event);
  touchInside_ = true;
  setHighlighted(true);
  if (touches[0].tapCount > 1) sendActionsForControlEvents(ControlEvents::TouchDownRepeat, &event);
  else sendActionsForControlEvents(ControlEvents::TouchDown, &event);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = self();
  Point p = touches[0].locationIn(this);
  bool inside = isInsideForTracking(p);
  // Once the hook returns false, it isn't called again until a new touch begins.
  if (tracking_) tracking_ = continueTracking(p, event);
  setHighlighted(inside);
  // The crossing event goes out before the plain drag event, so a move that leaves sends
  // TouchDragExit and then TouchDragOutside.
  if (inside != touchInside_) {
    touchInside_ = inside;
    sendActionsForControlEvents(inside ? ControlEvents::TouchDragEnter : ControlEvents::TouchDragExit, &event);
  }
  sendActionsForControlEvents(inside ? ControlEvents::TouchDragInside : ControlEvents::TouchDragOutside, &event);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (!enabled_ || touches.empty()) return;
  auto keep = self();
  Point p = touches[0].locationIn(this);
  bool inside = isInsideForTracking(p);
  // Cleared before the hook and the actions, so isTracking() is already false there, while
  // touchInside_ keeps its last value until they are done.
  tracking_ = false;
  setHighlighted(false);
  // Subclasses act on the end first (a switch flips, a segment is chosen), so
  // the value-changed event they send comes before touch-up-inside.
  endTracking(p, event);
  sendActionsForControlEvents(inside ? ControlEvents::TouchUpInside : ControlEvents::TouchUpOutside, &event);
  touchInside_ = false;
}

// Has no enabled check at the top, so a control disabled in mid-touch still drops its tracking
// state and gets the hook; only the event is withheld.
void Control::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  auto keep = self();
  // Must be read before the lines below clear both flags.
  bool wasTracking = tracking_ || highlighted_;
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  cancelTracking(&event);
  if (wasTracking && enabled_) sendActionsForControlEvents(ControlEvents::TouchCancel, &event);
}

bool Control::setLayoutProperty(const std::string& key, const std::string& value) {
  // Goes through the virtual setters, so a subclass such as Button refreshes its looks when a
  // layout sets the state.
  if (key == "enabled") return applyParsed(value, parseBool, [&](bool b) { setEnabled(b); });
  if (key == "selected") return applyParsed(value, parseBool, [&](bool b) { setSelected(b); });
  if (key == "contentHorizontalAlignment") {
    if (value == "left") setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    else if (value == "right") setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    else if (value == "center") setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    else if (value == "fill") setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
    else return false;
    return true;
  }
  if (key == "contentVerticalAlignment") {
    if (value == "top") setContentVerticalAlignment(ContentVerticalAlignment::Top);
    else if (value == "bottom") setContentVerticalAlignment(ContentVerticalAlignment::Bottom);
    else if (value == "center") setContentVerticalAlignment(ContentVerticalAlignment::Center);
    else if (value == "fill") setContentVerticalAlignment(ContentVerticalAlignment::Fill);
    else return false;
    return true;
  }
  return View::setLayoutProperty(key, value);
}

std::string Control::describe() const {
  std::string s = View::describe();
  if (!enabled_) s += " disabled";
  if (selected_) s += " selected";
  if (highlighted_) s += " highlighted";
  return s;
}

}  // namespace phone
