// Local notifications. One without a fire date is delivered at once: it is
// recorded and handed to the application's handler on the run loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.h"

namespace phone {

struct LocalNotification {
  int applicationIconBadgeNumber = 0;
  std::string alertAction;
  std::string alertBody;
  std::string soundName;  // kDefaultSoundName for the platform's sound
  std::map<std::string, std::string> userInfo;
  std::optional<Date> fireDate;
};

constexpr const char* kDefaultSoundName = "default";

class NotificationCenter {
 public:
  using Handler = std::function<void(const LocalNotification&)>;
  static NotificationCenter& shared();

  void scheduleLocalNotification(const LocalNotification& notification);
  // The application delegate's receiver.
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // Every notification scheduled, in order (tests read it).
  const std::vector<LocalNotification>& scheduled() const { return scheduled_; }
  // The badge number last set on the application icon.
  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }
  void reset();

 private:
  Handler handler_;
  std::vector<LocalNotification> scheduled_;
  int badge_ = 0;
  // Deliveries waiting on the run loop hold this weakly; reset() and the
  // center's end make them void.
  std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};

}  // namespace phone
