/*
 * Builds alert boxes of one or two buttons. The public methods differ only in the captions, tag
 * and delegate they pass to one helper, which creates, tags and shows the alert.
 */
#include "KivSDK/core/UIMessageShow.h"

namespace kiv {

namespace {
std::shared_ptr<phone::AlertView> show(phone::WeakRef<phone::AlertViewDelegate> delegate, const std::string& title,
                                       const std::string& message, int tag, const std::string& cancel,
                                       std::vector<std::string> others) {
  auto alert = std::make_shared<phone::AlertView>(title, message, std::move(delegate), cancel, std::move(others));
  // The tag is set before the box appears, so a delegate called for it can already read the tag.
  alert->setTag(tag);
  alert->show();
  return alert;
}
}  // namespace

// With a null delegate the button press is reported to nobody, so this suits notices that need no
// follow-up.
std::shared_ptr<phone::AlertView> UIMessageShow::showMsgWithTitle(const std::string& title,
                                                                  const std::string& message) {
  return show(nullptr, title, message, 0, "确定", {});
}

std::shared_ptr<phone::AlertView> UIMessageShow::showMsgConfirm(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                                const std::string& title,
                                                                const std::string& message, int tag) {
  return show(std::move(delegate), title, message, tag, "确定", {});
}

std::shared_ptr<phone::AlertView> UIMessageShow::showMsgConfirmStr(
    phone::WeakRef<phone::AlertViewDelegate> delegate, const std::string& title, const std::string& message, int tag,
    const std::string& confirmStr) {
  return show(std::move(delegate), title, message, tag, "取消", {confirmStr});
}

// The cancel text comes before the confirm text; swapping them would still compile but exchange
// the meaning of indexes 0 and 1.
std::shared_ptr<phone::AlertView> UIMessageShow::showMsgConfirmStr(
    phone::WeakRef<phone::AlertViewDelegate> delegate, const std::string& title, const std::string& message, int tag,
    const std::string& cancelStr, const std::string& confirmStr) {
  return show(std::move(delegate), title, message, tag, cancelStr, {confirmStr});
}

// Unlike in showMsgConfirm(), where 确定 is index 0, it is index 1 here, so a delegate must not
// treat the two boxes alike.
std::shared_ptr<phone::AlertView> UIMessageShow::showMsg(phone::WeakRef<phone::AlertViewDelegate> delegate,
                                                         const std::string& title, const std::string& message,
                                                         int tag) {
  return show(std::move(delegate), title, message, tag, "取消", {"确定"});
}

}  // namespace kiv
