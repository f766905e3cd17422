// The base of every bill detail: the paging layout, the "菜单" right button
// that opens the action menus, and the bill status names.
#pragma once

#include <optional>

#include "client/workorder/BillPagesVC.h"

namespace kiv {

class BaseDetailVC : public BillPagesVC {
 public:
  BaseDetailVC();
  const char* className() const override { return "BaseDetailVC"; }

  void createRightBarItemView() override;
  // The right button: opens the menu grid of the detail's actions.
  virtual void popMenuAction(phone::Button& sender);

  // The name of a bill status code, or nothing.
  std::optional<std::string> billStatusNameForKey(const std::string& key);

 protected:
  std::map<std::string, std::string> billStatusDic_;
};

}  // namespace kiv
