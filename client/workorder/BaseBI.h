// The base of a bill module's action object: a dark mask over the acting
// screen and a white card with a title bar, the module's own form and the
// buttons "确定" and "取消". The subclass fills the form, checks it and sends
// the action on "确定"; once the user dismisses the result message, the
// screen hears resultCallback() with the code of the action.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"

namespace kiv {

class BIDelegate : public virtual phone::Trackable {
 public:
  virtual void resultCallback(const std::optional<std::string>& code) = 0;
};

class BaseBI : public phone::AlertViewDelegate {
 public:
  BaseBI() = default;
  virtual ~BaseBI();

  void setOperView(phone::View* view) { operView_ = view; }
  phone::View* operView() const { return operView_.get(); }
  void setCurrentCode(std::optional<std::string> code) { currentCode_ = std::move(code); }
  const std::optional<std::string>& currentCode() const { return currentCode_; }
  void setBiDelegate(phone::WeakRef<BIDelegate> d) { biDelegate_ = std::move(d); }
  BIDelegate* biDelegate() const { return biDelegate_.get(); }

  // New mask and container over operView (replacing those of a last showing).
  void initSuperView();
  void showPopWithTitle(const std::string& title, std::shared_ptr<phone::View> contentView);

  // ----- hooks -----
  virtual void confirmPressed(phone::Button* sender) {}
  // Takes the pop-up down and clears the current code.
  virtual void closePressed(phone::Button* sender);
  virtual void textFieldDoneEditing(phone::TextField& field);

  void finishCallback();
  void alertViewDidDismiss(phone::AlertView& alert, int index) override;

  phone::View* maskView() const { return mask_.get(); }
  phone::View* containerView() const { return container_.get(); }
  phone::View* card() const { return card_.get(); }
  phone::Button* confirmButton() const { return confirm_.get(); }
  phone::Button* closeButton() const { return close_.get(); }

 protected:
  phone::WeakRef<phone::View> operView_;
  std::optional<std::string> currentCode_;
  phone::WeakRef<BIDelegate> biDelegate_;
  std::shared_ptr<phone::View> mask_, container_, card_;
  std::shared_ptr<phone::Button> confirm_, close_;
};

}  // namespace kiv
