// The signed-in user's password change at the back office
// ("iphone_changePassword"). On success the local check value of the offline
// sign-in and the remembered password become the new password.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/ResponseParser.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_field.h"

namespace kiv {

class PasswordParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::optional<std::string> state;    // "1": changed
  std::optional<std::string> message;
};

class SystemPasswordVC : public BaseVC, public phone::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceCode = "iphone_changePassword";
  SystemPasswordVC();
  ~SystemPasswordVC() override;
  const char* className() const override { return "SystemPasswordVC"; }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void textFieldDoneEditing(phone::TextField& field);
  void modifyPwd(phone::Button& sender);
  void invokeServerHandler(const SoapResult& reply);
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override;

  phone::TextField* oldField() const { return old_pwd_.get(); }
  phone::TextField* newField() const { return new_pwd_.get(); }
  phone::TextField* confirmField() const { return confirm_pwd_.get(); }
  phone::Button* modifyBtn() const { return modifyBtn_.get(); }
  phone::ActivityIndicatorView* spinner() const { return spinner_.get(); }
  bool isBusy() const { return pending_ != nullptr; }

 private:
  class Relay;
  void connectLayout();
  void finished(bool changed, const std::string& message);
  std::shared_ptr<phone::TextField> old_pwd_, new_pwd_, confirm_pwd_;
  std::shared_ptr<phone::Button> modifyBtn_;
  std::shared_ptr<phone::ActivityIndicatorView> spinner_;
  // The request waiting for its outcome; a later delivery of the same
  // request (the empty one after a fault) is not answered again.
  std::shared_ptr<Relay> pending_;
  std::string sentPassword_, sentLoginName_;
};

}  // namespace kiv
