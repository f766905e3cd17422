/*
 * Keeps a set of check buttons exclusive by listening to each as its delegate and copying the
 * label text and value of the chosen one.
 */
#include "KivSDK/skin/UIRadioGroup.h"

namespace kiv {

void UIRadioGroup::add(std::shared_ptr<UICheckButton> button) {
  if (!button) return;
  button->setDelegate(phone::WeakRef<UICheckButtonDelegate>(static_cast<UICheckButtonDelegate*>(this)));
  if (button->checked()) take(*button);
  children_.push_back(std::move(button));
}

void UIRadioGroup::checkButtonClicked(UICheckButton& button) {
  // The clicked button is skipped by address, so it is not briefly unchecked.
  for (const auto& child : children_)
    if (child.get() != &button) child->setCheckedState(false);
  button.setCheckedState(true);
  take(button);
}

void UIRadioGroup::take(UICheckButton& button) {
  text_ = button.label() ? button.label()->text() : std::string();
  value_ = button.value();
}

}  // namespace kiv
