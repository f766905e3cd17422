/*
 * Builds the bar as one large button that holds a handle picture and a content view for the menu
 * buttons. Added buttons are only stored at first; the next layout pass attaches them to the
 * content view and places them in a grid. A press on the large button goes to the delegate, while
 * menu buttons keep whatever targets their maker gave them.
 */
#include "client/workorder/PellBarView.h"

#include <cmath>

#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace kiv {

// ----- UIDealMenuItem -----

UIDealMenuItem::UIDealMenuItem() : UIDealMenuItem(phone::Rect{}) {}

UIDealMenuItem::UIDealMenuItem(const phone::Rect& frame) : phone::Button(phone::ButtonType::Custom, frame) {
  icon_ = std::make_shared<phone::ImageView>(phone::Rect{});
  // With touches off, a tap on the picture reaches the button underneath.
  icon_->setUserInteractionEnabled(false);
  name_ = std::make_shared<phone::Label>(phone::Rect{});
  name_->setBackgroundColor(phone::Color::clear());
  name_->setTextAlignment(phone::TextAlignment::Center);
  name_->setFont(phone::Font::named("Helvetica", 10));
  name_->setTextColor(phone::Color::white());
  addSubview(icon_);
  addSubview(name_);
}

void UIDealMenuItem::setImageName(const std::string& name) {
  auto image = name.empty() ? nullptr : phone::Image::named(name);
  if (!image) image = phone::Image::named("sys_icon_default");
  icon_->setImage(image);
}

void UIDealMenuItem::setTitle(const std::string& title) { name_->setText(title); }

void UIDealMenuItem::setTitleColor(const phone::Color& color) { name_->setTextColor(color); }

void UIDealMenuItem::setTitleSize(int points) { name_->setFont(phone::Font::system(points)); }

// The icon spans y 0 to 26 and the title 24 to 40, so they overlap by 2 points and together fill
// the 40-point height of a grid cell.
void UIDealMenuItem::layoutSubviews() {
  phone::Button::layoutSubviews();
  double w = bounds().width();
  icon_->setFrame({w / 2 - 13, 0, 26, 26});
  name_->setFrame({0, 24, w, 16});
  // Button layout re-adds its own parts; keep icon and title on top.
  bringSubviewToFront(icon_.get());
  bringSubviewToFront(name_.get());
}

// ----- PellBarView -----

PellBarView::PellBarView(const phone::Rect& frame) : phone::View(frame) {
  double w = frame.width(), h = frame.height();
  mainButton_ = phone::Button::make(phone::ButtonType::Custom, frame);
  mainButton_->addTarget(this, &PellBarView::onMainButton, phone::ControlEvents::TouchUpInside);
  auto handle = std::make_shared<phone::ImageView>(phone::Rect{0, 0, w, 48});
  handle->setImage(phone::Image::named("swipeBar_top_bg"));
  handle->setUserInteractionEnabled(false);
  mainButton_->addSubview(handle);
  // A frame lower than the 48-point handle gives a content view of height zero, not a negative
  // one.
  viewContent_ = std::make_shared<phone::View>(phone::Rect{0, 48, w, std::max(0.0, h - 48)});
  viewContent_->setBackgroundColor(phone::Color::rgb255(113, 160, 203));
  viewContent_->setOpaque(true);
  mainButton_->addSubview(viewContent_);
}

void PellBarView::addMenuArray(const std::vector<std::shared_ptr<phone::Button>>& buttons) {
  menuArray_.insert(menuArray_.end(), buttons.begin(), buttons.end());
  setNeedsLayout();
}

void PellBarView::onMainButton(phone::Button&) {
  if (delegate_) delegate_->mainButtonWasPressed(*this);
}

void PellBarView::layoutSubviews() {
  phone::View::layoutSubviews();
  if (int(menuArray_.size()) < coumn_) coumn_ = int(menuArray_.size());
  mainButton_->setFrame(frame());
  if (mainButton_->superview() != this) addSubview(mainButton_);
  // Without columns the divisions below would divide by zero.
  if (coumn_ <= 0) return;
  // Half the space left beside a 60-point button: a width of 320 with 4 columns gives (80 - 60) /
  // 2 = 10.
  double m = std::trunc(((bounds().width() / coumn_) - 60) / 2);
  for (size_t i = 0; i < menuArray_.size(); ++i) {
    auto& button = menuArray_[i];
    button->layer().setCornerRadius(5);
    button->layer().setMasksToBounds(true);
    // Layout runs many times, so a button is attached only when it is not yet in the content view.
    if (button->superview() != viewContent_.get()) viewContent_->addSubview(button);
    button->setBackgroundImage(phone::Image::named("bill_deal_menu_bg"), phone::ControlState::Highlighted);
    // With 4 columns and m = 10, button 5 lands in row 1, column 1, at x = 90 and y = 45.
    int row = int(i) / coumn_, column = int(i) % coumn_;
    button->setFrame({column * (60 + 2 * m) + m, row * 40.0 + 5, 60, 40});
  }
}

}  // namespace kiv
