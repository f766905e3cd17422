/*
 * Records each local notification, then delivers it from the main run loop, immediately or at its
 * fire date, by setting the badge and calling the handler.
 */
#include "platform/foundation/local_notification.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/run_loop.h"

namespace phone {

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::scheduleLocalNotification(const LocalNotification& notification) {
  scheduled_.push_back(notification);
  std::weak_ptr<int> token = pending_;
  auto deliver = [this, token, notification] {
    if (token.expired()) return;
    badge_ = notification.applicationIconBadgeNumber;
    // The handler of the moment of delivery, as the application has it then.
    if (handler_) {
      // The copy keeps the callable alive if the handler calls setHandler() or reset() while it
      // runs.
      Handler handler = handler_;
      handler(notification);
    }
  };
  RunLoop& loop = RunLoop::main();
  if (!notification.fireDate) {
    loop.post(std::move(deliver));
    return;
  }
  // A fire date 3 seconds past gives -3, which is raised to 0.0 below.
  Seconds delay = std::chrono::duration<double>(*notification.fireDate - now()).count();
  loop.performAfter(std::max(0.0, delay), std::move(deliver), this);
}

void NotificationCenter::reset() {
  RunLoop::main().cancelPerforms(this);
  // Posted deliveries were given no owner to cancel by; replacing the token expires theirs, so
  // they return before touching the badge.
  pending_ = std::make_shared<int>(0);
  handler_ = nullptr;
  scheduled_.clear();
  badge_ = 0;
}

}  // namespace phone
