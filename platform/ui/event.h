// Touches, events and the control event set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/geometry.h"

namespace phone {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Point locationInWindow;
  Point previousLocationInWindow;
  Point startLocationInWindow;
  View* view = nullptr;      // the view the touch began in (hit-tested)
  Window* window = nullptr;
  int tapCount = 1;
  double timestamp = 0;      // run-loop time
  // The location in the coordinates of `v` (of the window when v is null).
  Point locationIn(const View* v) const;
  Point previousLocationIn(const View* v) const;
};

enum class EventType { Touches, Motion, RemoteControl };

struct Event {
  EventType type = EventType::Touches;
  double timestamp = 0;
  std::vector<Touch> touches;
  const Touch* touch() const { return touches.empty() ? nullptr : &touches.front(); }
};

// The control events; a bit set.
enum class ControlEvents : uint32_t {
  None = 0,
  TouchDown = 1u << 0,
  TouchDownRepeat = 1u << 1,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchDragEnter = 1u << 4,
  TouchDragExit = 1u << 5,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  EditingDidBegin = 1u << 16,
  EditingChanged = 1u << 17,
  EditingDidEnd = 1u << 18,
  EditingDidEndOnExit = 1u << 19,
  AllTouchEvents = 0x00000FFFu,
  AllEditingEvents = 0x000F0000u,
  AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) {
  return ControlEvents(uint32_t(a) | uint32_t(b));
}
constexpr ControlEvents operator&(ControlEvents a, ControlEvents b) {
  return ControlEvents(uint32_t(a) & uint32_t(b));
}
constexpr bool any(ControlEvents e) { return uint32_t(e) != 0; }
// "TouchUpInside", ... for one event; names joined by "|" for a set.
const char* controlEventName(ControlEvents single);
// Reads "touchUpInside" (either case of the first letter), "valueChanged", ...
bool parseControlEvent(const char* name, ControlEvents* out);

}  // namespace phone
