// Feedback to the back office: a type, a remark, and the signed-in user's id
// and mobile number, sent with "iphone_feedback" through the blocking call.
// An accepted remark is thanked for and the screen closes; a refused or
// failed one says so and the screen stays with the remark for a retry.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/skin/UIRadioGroup.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace kiv {

class FeedbackParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::optional<std::string> state;    // "1": accepted
  std::optional<std::string> message;
};

class FeedbackBO {
 public:
  static constexpr const char* kInterfaceCode = "iphone_feedback";
  // True when the back office accepted the remark (blocks until the answer
  // or the transport's time-out).
  bool sendFeedback(const std::string& text, const std::string& type, const std::string& userId,
                    const std::string& tel);
  bool feedbackCallback(const SoapResult& answer);
};

class FeedBackVC : public BaseVC, public phone::AlertViewDelegate, public phone::TextFieldDelegate {
 public:
  const char* className() const override { return "FeedBackVC"; }
  void viewDidLoad() override;
  void setViewBackground() override {}

  void textFieldDoneEditing(phone::TextField& field);
  bool textFieldShouldReturn(phone::TextField& field) override;
  void submitPressed(phone::Button& sender);
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override;

  const std::shared_ptr<UIRadioGroup>& radioGroup() const { return radioGroup_; }
  void setRadioGroup(std::shared_ptr<UIRadioGroup> group) { radioGroup_ = std::move(group); }
  phone::TextField* textField() const { return textField_.get(); }
  phone::Button* submitBtn() const { return submitBtn_.get(); }
  phone::ActivityIndicatorView* spinner() const { return spinner_.get(); }
  // The chosen type's value ("0" until another is chosen).
  std::string chosenType() const;

 private:
  std::shared_ptr<UIRadioGroup> radioGroup_;
  std::shared_ptr<phone::TextField> textField_;
  std::shared_ptr<phone::Button> submitBtn_;
  std::shared_ptr<phone::ActivityIndicatorView> spinner_;
};

}  // namespace kiv
