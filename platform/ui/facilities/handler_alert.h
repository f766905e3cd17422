// The alert whose buttons carry handlers, made in one go from its items: the
// cancel item (index 0, when given) and the other items in order, each with
// an optional handler that runs when its button is pressed (after the
// delegate, if any, heard of the press; then the alert goes). It is an
// AlertView, so content views, the after-layout hook and subclasses (a dialog
// with a list and a field of its own) work as for any alert.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alert.h"

namespace phone {

struct AlertItem {
  std::string title;
  std::function<void()> handler;  // may be empty: the button only closes the alert
};

class HandlerAlert : public AlertView {
 public:
  HandlerAlert(const std::string& title, const std::string& message, std::optional<AlertItem> cancelItem,
               std::vector<AlertItem> otherItems = {});
  const char* className() const override { return "HandlerAlert"; }

  // Makes one and shows it in the key window.
  static std::shared_ptr<HandlerAlert> show(const std::string& title, const std::string& message,
                                            std::optional<AlertItem> cancelItem, std::vector<AlertItem> otherItems = {});
  using AlertView::show;
};

}  // namespace phone
