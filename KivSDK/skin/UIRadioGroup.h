// Makes a set of check buttons exclusive: the group becomes each button's
// delegate, and a tap on any of them leaves exactly that one checked. The
// group keeps the label text and the value of the chosen button.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/skin/UICheckButton.h"

namespace kiv {

class UIRadioGroup : public UICheckButtonDelegate {
 public:
  UIRadioGroup() = default;

  // Joins the button: the group becomes its delegate; a button checked at
  // this moment sets the group's text and value.
  void add(std::shared_ptr<UICheckButton> button);
  // Unchecks every other button, checks this one, and takes its text and value.
  void checkButtonClicked(UICheckButton& button) override;

  const std::vector<std::shared_ptr<UICheckButton>>& children() const { return children_; }
  // The chosen button's label text and value (empty until one is known).
  const std::string& text() const { return text_; }
  const std::any& value() const { return value_; }

 private:
  void take(UICheckButton& button);
  std::vector<std::shared_ptr<UICheckButton>> children_;
  std::string text_;
  std::any value_;
};

}  // namespace kiv
