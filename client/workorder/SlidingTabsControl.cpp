/*
 * Draws a strip of equal tabs and reports touches on them by index. The constructor asks the
 * delegate for each tab's label and count and lays a button over it; a tab's index is its place in
 * both the label and button lists. A finished tap slides the marker and then tells the delegate,
 * while moveToAction slides the marker alone. The tab geometry assumes a strip 320 points wide and
 * 40 high.
 */
#include "client/workorder/SlidingTabsControl.h"

#include <cmath>

#include "platform/graphics/graphics_context.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace kiv {

// ----- SlidingTabsTab -----

SlidingTabsTab::SlidingTabsTab(const phone::Rect& frame) : phone::View(frame) {
  setBackgroundColor(phone::Color::clear());
  setUserInteractionEnabled(false);
}

// The body runs from x = 5 to w - 5; the outer 5 points on each side belong only to the curved top
// corners.
void SlidingTabsTab::drawRect(phone::GraphicsContext& c, const phone::Rect&) {
  double w = bounds().width(), h = bounds().height();
  c.saveGState();
  c.setShadow({0, 0}, 5);
  c.setFillColor(phone::Color::rgb255(11, 140, 221));
  c.beginPath();
  c.moveTo(0, 0);
  c.addArcToPoint(5, 0, 5, 5, 5);
  c.addLineTo(5, h);
  c.addLineTo(w - 5, h);
  c.addLineTo(w - 5, 5);
  c.addArcToPoint(w - 5, 0, w, 0, 5);
  c.addLineTo(0, 0);
  c.closePath();
  c.fillPath();
  c.restoreGState();
}

// ----- SlidingTabsControl -----

SlidingTabsControl::SlidingTabsControl(const phone::Rect& frame) : phone::View(frame) {
  setBackgroundColor(phone::Color::rgb255(0, 0, 255));
}

SlidingTabsControl::SlidingTabsControl(unsigned count, phone::WeakRef<SlidingTabsControlDelegate> delegate)
    : phone::View(phone::Rect{0, 0, 320, 40}), delegate_(std::move(delegate)), count_(count) {
  setBackgroundColor(phone::Color::darkGray());
  double w = tabWidth();
  // The marker is 5 points wider than a tab on each side. With 4 tabs it is 90 wide at x = -5, so
  // its body covers exactly 0 to 80.
  tab_ = std::make_shared<SlidingTabsTab>(phone::Rect{-5, 0, w + 10, 40});
  addSubview(tab_);
  for (unsigned i = 0; i < count; ++i) {
    double x = i * w;
    std::shared_ptr<phone::Label> label;
    // The delegate is called while the strip is still being built: at index i, labels() and
    // buttons() hold only the tabs before i.
    if (delegate_) label = delegate_->labelFor(*this, i);
    // An empty label stands in for a missing one, so the label and button lists keep the same
    // indexes.
    if (!label) label = std::make_shared<phone::Label>();
    label->setBackgroundColor(phone::Color::clear());
    label->setTextColor(phone::Color::white());
    label->setTextAlignment(phone::TextAlignment::Center);
    label->setShadowColor(phone::Color::black().withAlpha(0.35));
    label->setShadowOffset({0, -1});
    // Rounding down puts the label on a whole point: with 3 tabs the second starts at 106, its
    // button at 106.67.
    label->setFrame({std::floor(x), 0, w, 40});
    int number = delegate_ ? delegate_->numberFor(*this, i) : 0;
    if (number >= 1) {
      auto badge = std::make_shared<phone::Label>(phone::Rect{w - 22, 0, 20, 20});
      badge->setFont(phone::Font::system(9));
      badge->setTextAlignment(phone::TextAlignment::Center);
      badge->setTextColor(phone::Color::white());
      badge->setText(std::to_string(number));
      badge->setBackgroundColor(phone::Color::patternImage(phone::Image::named("menu_paopao")));
      label->addSubview(badge);
    }
    addSubview(label);
    labels_.push_back(label);

    // Added after the label, the button lies on top and takes the touches.
    auto button = phone::Button::make(phone::ButtonType::Custom, {x, 0, w, 40});
    button->addTarget(this, &SlidingTabsControl::touchDownAction, phone::ControlEvents::TouchDown);
    button->addTarget(this, &SlidingTabsControl::touchUpInsideAction, phone::ControlEvents::TouchUpInside);
    button->addTarget(this, &SlidingTabsControl::otherTouchesAction,
                      phone::ControlEvents::TouchUpOutside | phone::ControlEvents::TouchDragInside |
                          phone::ControlEvents::TouchDragOutside);
    addSubview(button);
    buttons_.push_back(button);
  }
}

// Gives -1 for a button that is not one of the strip's own, which the touch handlers then ignore.
int SlidingTabsControl::positionOf(const phone::Button& button) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].get() == &button) return int(i);
  return -1;
}

void SlidingTabsControl::moveMarker(double x) {
  // A bare strip has no marker to move.
  if (!tab_) return;
  phone::Rect f = tab_->frame();
  f.origin.x = x;
  phone::Animator::animate(0.1, [&] { tab_->setFrame(f); });
}

// Page 1.5 of 4 tabs puts the marker at 1.5 * 80 - 5 = 115, halfway between the second and third
// tabs.
void SlidingTabsControl::moveToAction(double page) { moveMarker(page * tabWidth() - 5); }

void SlidingTabsControl::touchUpInsideAction(phone::Button& button) {
  int i = positionOf(button);
  if (i < 0) return;
  moveMarker(i * tabWidth() - 5);
  if (delegate_) delegate_->touchUpInsideTabIndex(unsigned(i));
}

void SlidingTabsControl::touchDownAction(phone::Button& button) {
  int i = positionOf(button);
  if (i >= 0 && delegate_) delegate_->touchDownAtTabIndex(unsigned(i));
}

void SlidingTabsControl::drawRect(phone::GraphicsContext& c, const phone::Rect&) {
  phone::Rect b = bounds();
  c.saveGState();
  c.addRect(b);
  c.clip();
  c.drawLinearGradient({{0, phone::Color::rgb255(45, 190, 249)}, {1, phone::Color::rgb255(0, 131, 189)}},
                       {0, 0}, {0, b.height()});
  c.restoreGState();
  if (count_ > 0) {
    c.setStrokeColor(phone::Color::rgb255(105, 186, 206));
    c.setLineWidth(1);
    for (unsigned i = 0; i < count_; ++i) {
      // Lines mark the left edge of each tab: 0, 80, 160 and 240 for 4 tabs, with none at the
      // right end.
      double x = i * 320.0 / count_;
      c.beginPath();
      c.moveTo(x, 0);
      c.addLineTo(x, 40);
      c.strokePath();
    }
  }
  // The saved state keeps the shadow to this top line alone.
  c.saveGState();
  c.setShadow({0, 0}, 5);
  c.setStrokeColor(phone::Color::rgb255(85, 85, 85));
  c.setLineWidth(1);
  c.beginPath();
  c.moveTo(0, 0);
  c.addLineTo(b.width(), 0);
  c.strokePath();
  c.restoreGState();
}

}  // namespace kiv
