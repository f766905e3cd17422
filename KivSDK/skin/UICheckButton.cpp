/*
 * Builds an image and a label side by side and flips the state on a tap. setStyle chooses the two
 * image keys, and showImage asks the shared skin engine for the one that fits the state. A tap
 * runs clicked(), which changes state and image before it tells the delegate.
 */
#include "KivSDK/skin/UICheckButton.h"

#include "KivSDK/skin/SkinEngine.h"

namespace kiv {

UICheckButton::UICheckButton(const phone::Rect& frame) : phone::Control(frame) {
  double w = frame.width(), h = frame.height();
  icon_ = std::make_shared<phone::ImageView>(phone::Rect(8, 0, h, h));
  addSubview(icon_);
  // Comes after icon_ is made, because showImage does nothing without an icon.
  setStyle(0);
  label_ = std::make_shared<phone::Label>();
  label_->setFrame(phone::Rect(h + 16, 0, w - h - 16, h));
  label_->setBackgroundColor(phone::Color::clear());
  label_->setTextColor(phone::Color::black());
  label_->setTextAlignment(phone::TextAlignment::Left);
  label_->setFont(phone::Font::named("Arial", 16));
  addSubview(label_);
  // The button holds this action itself, so it captures a weak reference, which would neither keep
  // the button alive nor dangle.
  phone::WeakRef<UICheckButton> ref(this);
  addAction([ref] {
    if (auto* b = ref.get()) b->clicked();
  }, phone::ControlEvents::TouchUpInside);
}

void UICheckButton::setStyle(int style) {
  if (style == 2) {
    checkname_ = "radioCheckedImage";
    uncheckname_ = "radioUnCheckedImage";
  } else if (style == 0 || style == 1) {
    checkname_ = "checkBoxCheckedImage";
    uncheckname_ = "checkBoxUnCheckedImage";
  }
  style_ = style;
  showImage();
}

void UICheckButton::setCheckedState(bool checked) {
  checked_ = checked;
  showImage();
}

void UICheckButton::showImage() {
  if (icon_) icon_->setImage(SkinEngine::sharedSkinEngine()->imageWithKey(checked_ ? checkname_ : uncheckname_));
}

void UICheckButton::clicked() {
  // Keeps the button alive until the end, even if the delegate releases it.
  auto keep = self();
  setCheckedState(!checked_);
  if (auto* d = delegate_.get()) d->checkButtonClicked(*this);
}

void UICheckButton::setLabel(std::shared_ptr<phone::Label> label) {
  if (label_ == label) return;
  if (label_) label_->removeFromSuperview();
  label_ = std::move(label);
  if (label_) addSubview(label_);
}

// The new view keeps its own picture until showImage runs again.
void UICheckButton::setIcon(std::shared_ptr<phone::ImageView> icon) {
  if (icon_ == icon) return;
  if (icon_) icon_->removeFromSuperview();
  icon_ = std::move(icon);
  if (icon_) addSubview(icon_);
}

}  // namespace kiv
