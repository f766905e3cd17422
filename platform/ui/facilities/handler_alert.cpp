/*
 * Builds an alert whose buttons carry handlers: the constructor adds the cancel button before the
 * others so that it takes the first index, and the static show() returns shared ownership of an
 * alert already put up.
 */
#include "platform/ui/facilities/handler_alert.h"

namespace phone {

HandlerAlert::HandlerAlert(const std::string& title, const std::string& message, std::optional<AlertItem> cancelItem,
                           std::vector<AlertItem> otherItems) {
  setTitle(title);
  setMessage(message);
  if (cancelItem) setCancelButtonIndex(addButton(cancelItem->title, std::move(cancelItem->handler)));
  for (auto& item : otherItems) addButton(item.title, std::move(item.handler));
}

std::shared_ptr<HandlerAlert> HandlerAlert::show(const std::string& title, const std::string& message,
                                                 std::optional<AlertItem> cancelItem, std::vector<AlertItem> otherItems) {
  auto alert = std::make_shared<HandlerAlert>(title, message, std::move(cancelItem), std::move(otherItems));
  // The qualified name picks the base class's own show, not the static factory defined here.
  alert->AlertView::show();
  return alert;
}

}  // namespace phone
