/*
 * Dresses a custom button as a clipped picture that fills its frame, and passes its touches on.
 * The button is its own touch target, and the index it reports is the tag it holds when the touch
 * ends. The grid that places the buttons must therefore renew the tag whenever it uses one again.
 */
#include "KivSDK/Photo/ZeltThumbView.h"

#include "KivSDK/Photo/PhotoVC/ZeltThumbsViewController.h"
#include "platform/ui/image_view.h"

namespace kiv {

ZeltThumbView::ZeltThumbView() : ZeltThumbView(phone::Rect{}) {}

ZeltThumbView::ZeltThumbView(const phone::Rect& frame) : phone::Button(phone::ButtonType::Custom, frame) {
  setClipsToBounds(true);
  if (imageView()) {
    imageView()->setContentMode(phone::ContentMode::ScaleAspectFill);
    imageView()->setClipsToBounds(true);
  }
  addTarget(this, &ZeltThumbView::didTouch, phone::ControlEvents::TouchUpInside);
}

void ZeltThumbView::setThumbImage(std::shared_ptr<phone::Image> image) { setImage(std::move(image), phone::ControlState::Normal); }

void ZeltThumbView::setHasBorder(bool hasBorder) {
  hasBorder_ = hasBorder;
  if (hasBorder) {
    layer().setBorderColor(phone::Color::white(0.85));
    layer().setBorderWidth(1);
  } else {
    layer().setBorderColor(phone::Color());
    layer().setBorderWidth(0);
  }
}

void ZeltThumbView::layoutSubviews() {
  phone::Button::layoutSubviews();
  // The image fills the whole button, not its natural size.
  if (imageView()) imageView()->setFrame(bounds());
}

void ZeltThumbView::didTouch(phone::Button&) {
  // The controller is held weakly, so a touch after it has gone does nothing.
  if (auto* c = controller_.get()) c->didSelectThumbAtIndex(tag());
}

}  // namespace kiv
