// The message and confirmation boxes that every screen shows. Each shows an
// alert at once and returns without waiting; a delegate learns the pressed
// button's index through the alert delegate and tells its boxes apart by tag.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/alert.h"

namespace kiv {

class UIMessageShow {
 public:
  // One button: 0 "确定"; no delegate.
  static std::shared_ptr<phone::AlertView> showMsgWithTitle(const std::string& title, const std::string& message);
  // One button: 0 "确定", to the delegate.
  static std::shared_ptr<phone::AlertView> showMsgConfirm(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                          const std::string& title, const std::string& message,
                                                          int tag);
  // Two buttons: 0 "取消", 1 the confirm text, to the delegate.
  static std::shared_ptr<phone::AlertView> showMsgConfirmStr(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                             const std::string& title, const std::string& message,
                                                             int tag, const std::string& confirmStr);
  // Two buttons: 0 the cancel text, 1 the confirm text, to the delegate (a
  // screen whose box names both buttons by string-table keys).
  static std::shared_ptr<phone::AlertView> showMsgConfirmStr(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                             const std::string& title, const std::string& message,
                                                             int tag, const std::string& cancelStr,
                                                             const std::string& confirmStr);
  // Two buttons: 0 "取消", 1 "确定", to the delegate.
  static std::shared_ptr<phone::AlertView> showMsg(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                   const std::string& title, const std::string& message, int tag);
};

}  // namespace kiv
