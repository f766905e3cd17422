/*
 * Shows the box image that the shared skin engine holds for the current state. The image is
 * fetched at construction and in setChecked(), so a reloaded skin appears only at the next call.
 */
#include "KivSDK/skin/UICheckBox.h"

#include "KivSDK/skin/SkinEngine.h"

namespace kiv {

namespace {
std::shared_ptr<phone::Image> boxImage(bool checked) {
  return SkinEngine::sharedSkinEngine()->imageWithKey(checked ? "checkBoxCheckedImage" : "checkBoxUnCheckedImage");
}
}  // namespace

UICheckBox::UICheckBox(const phone::Rect& frame) : phone::Button(phone::ButtonType::Custom, frame) {
  setImage(boxImage(false));
}

void UICheckBox::setChecked(bool checked) {
  setImage(boxImage(checked));
  isChecked_ = checked;
}

}  // namespace kiv
