#include "client/workorder/BaseDetailVC.h"

namespace kiv {

BaseDetailVC::BaseDetailVC() { totalPage_ = 1; }

void BaseDetailVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle("菜单");
  rightButton_->removeTarget(this);
  rightButton_->addTarget(this, &BaseDetailVC::popMenuAction, phone::ControlEvents::TouchUpInside);
}

void BaseDetailVC::popMenuAction(phone::Button&) {}

std::optional<std::string> BaseDetailVC::billStatusNameForKey(const std::string& key) {
  if (billStatusDic_.empty()) {
    billStatusDic_ = {{"ACCEPT", "待接单"}, {"REVERT", "待申请销障"}, {"BILLDEAL", "工单处理中"},
                      {"DEFINE", "待定性"}, {"VERIFY", "待证实"},     {"HANGUP", "挂起"}};
  }
  auto it = billStatusDic_.find(key);
  if (it == billStatusDic_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kiv
