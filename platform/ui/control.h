// Controls: target-action with the platform's event set, and the enabled,
// selected and highlighted states. A touch that begins in a control is tracked
// by it: touch down; drag inside or outside (with enter and exit on the
// crossing, the inside area reaching 70 points past the bounds); up inside or
// outside; or cancel.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/view.h"

namespace phone {

enum class ControlState : uint32_t { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
constexpr ControlState operator|(ControlState a, ControlState b) { return ControlState(uint32_t(a) | uint32_t(b)); }
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A list of (events, action) entries; controls, bar items and recognisers use it.
class ActionList {
 public:
  struct Entry {
    ControlEvents events;
    Action action;
    const void* target;           // for removeTarget; may be null
    std::string upChainName;      // sent up the responder chain when not empty
  };
  void add(ControlEvents events, Action action, const void* target = nullptr);
  void addUpChain(ControlEvents events, const std::string& name);
  void removeTarget(const void* target, ControlEvents events);
  void clear() { entries_.clear(); }
  bool has(ControlEvents events) const;
  size_t count() const { return entries_.size(); }
  // Runs the entries for any of `events`; up-chain entries start at `chainStart`.
  void send(ControlEvents events, Trackable* sender, const Event* event, Responder* chainStart) const;

 private:
  std::vector<Entry> entries_;
};

class Control : public View {
 public:
  using View::View;
  const char* className() const override { return "Control"; }

  // Target-action. `target` may be any Trackable (typically `this` of a
  // screen); the member gets the sender (the control, cast to its parameter's
  // class) and the event.
  template <class T, class M>
  void addTarget(T* target, M member, ControlEvents events) {
    actions_.add(events, bindAction(target, member), target);
  }
  // A plain function of (sender, event).
  void addAction(Action action, ControlEvents events) { actions_.add(events, std::move(action)); }
  void addAction(std::function<void()> fn, ControlEvents events) {
    actions_.add(events, [fn = std::move(fn)](Trackable*, const Event*) { fn(); });
  }
  // The named operation of the first responder up the chain that knows it
  // (the platform's nil target).
  void addUpChainAction(const std::string& name, ControlEvents events) { actions_.addUpChain(events, name); }
  void removeTarget(const void* target, ControlEvents events = ControlEvents::AllEvents) {
    actions_.removeTarget(target, events);
  }
  void removeAllActions() { actions_.clear(); }
  bool hasActions(ControlEvents events) const { return actions_.has(events); }
  // Sends the events to their targets (what a touch or a value change does).
  void sendActionsForControlEvents(ControlEvents events, const Event* event = nullptr);
  // Every event this control has sent, in order (tests read sequences).
  const std::vector<ControlEvents>& sentEvents() const { return sent_; }
  void clearSentEvents() { sent_.clear(); }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  ControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

  // Tracking hooks for subclasses (location in own coordinates).
  virtual bool beginTracking(Point p, const Event& event) { return true; }
  virtual bool continueTracking(Point p, const Event& event) { return true; }
  virtual void endTracking(Point p, const Event& event) {}
  virtual void cancelTracking(const Event* event) {}

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 protected:
  // What counts as inside while tracking.
  virtual bool isInsideForTracking(Point p) const;
  ActionList& actionList() { return actions_; }

 private:
  ActionList actions_;
  std::vector<ControlEvents> sent_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  bool tracking_ = false, touchInside_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace phone
