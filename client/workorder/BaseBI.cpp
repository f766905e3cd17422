#include "client/workorder/BaseBI.h"

#include "KivSDK/core/Global.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace kiv {

BaseBI::~BaseBI() {
  if (mask_) mask_->removeFromSuperview();
  if (container_) container_->removeFromSuperview();
}

void BaseBI::initSuperView() {
  phone::View* over = operView_.get();
  if (!over) return;
  if (mask_) mask_->removeFromSuperview();
  if (container_) container_->removeFromSuperview();
  phone::Rect area{0, 0, over->frame().width(), over->frame().height()};
  mask_ = std::make_shared<phone::View>(area);
  mask_->setBackgroundColor(phone::Color::black());
  mask_->setAlpha(0.7);
  container_ = std::make_shared<phone::View>(area);
  container_->setBackgroundColor(phone::Color::clear());
  over->addSubview(mask_);
  over->addSubview(container_);
}

void BaseBI::showPopWithTitle(const std::string& title, std::shared_ptr<phone::View> content) {
  initSuperView();
  if (!container_ || !content) return;
  double w = content->frame().width(), h = content->frame().height();
  double sw = container_->frame().width(), sh = container_->frame().height();
  double cw = w + 20, ch = h + 100;
  card_ = std::make_shared<phone::View>(phone::Rect{(sw - cw) / 2, (sh - ch) / 2, cw, ch});
  card_->setBackgroundColor(phone::Color::white());
  card_->layer().setCornerRadius(4);
  card_->layer().setMasksToBounds(true);

  auto bar = std::make_shared<phone::View>(phone::Rect{0, 0, cw, 34});
  bar->setBackgroundColor(phone::Color::patternImage(phone::Image::named("pop_header_bg")));
  bar->layer().setCornerRadius(4);
  bar->layer().setMasksToBounds(true);
  auto titleLabel = std::make_shared<phone::Label>(phone::Rect{30, 5, cw - 60, 25});
  titleLabel->setText(title);
  titleLabel->setFont(phone::Font::boldSystem(15));
  titleLabel->setTextColor(phone::Color::white());
  titleLabel->setTextAlignment(phone::TextAlignment::Center);
  titleLabel->setBackgroundColor(phone::Color::clear());

  auto holder = std::make_shared<phone::View>(phone::Rect{0, 32, cw, h});
  holder->setBackgroundColor(phone::Color::white());
  phone::Rect cf = content->frame();
  cf.origin = {0, 0};
  content->setFrame(cf);

  auto makeButton = [&](const std::string& text, double x) {
    auto b = phone::Button::make(phone::ButtonType::Custom, {x, ch - 42, 80, 30});
    b->setBackgroundImage(phone::Image::named("common_bill_btn_bg"), phone::ControlState::Normal);
    b->setBackgroundImage(phone::Image::named("common_bill_btn_bg_pressed"), phone::ControlState::Highlighted);
    b->setTitleColor(phone::Color::white());
    b->titleLabel()->setFont(phone::Font::system(Global::fontSize()));
    b->setTitle(text);
    return b;
  };
  confirm_ = makeButton("确定", 30);
  confirm_->addAction([this](phone::Trackable* sender, const phone::Event*) {
    confirmPressed(dynamic_cast<phone::Button*>(sender));
  }, phone::ControlEvents::TouchUpInside);
  close_ = makeButton("取消", cw - 110);
  close_->addAction([this](phone::Trackable* sender, const phone::Event*) {
    closePressed(dynamic_cast<phone::Button*>(sender));
  }, phone::ControlEvents::TouchUpInside);

  bar->addSubview(titleLabel);
  card_->addSubview(bar);
  holder->addSubview(content);
  card_->addSubview(holder);
  card_->addSubview(confirm_);
  card_->addSubview(close_);
  container_->addSubview(card_);
}

void BaseBI::closePressed(phone::Button*) {
  if (mask_) mask_->removeFromSuperview();
  if (container_) {
    for (auto& v : std::vector<std::shared_ptr<phone::View>>(container_->subviews())) v->removeFromSuperview();
    container_->removeFromSuperview();
  }
  // The buttons' actions may be running: let them go after this event.
  card_.reset();
  currentCode_.reset();
}

void BaseBI::textFieldDoneEditing(phone::TextField& field) { field.resignFirstResponder(); }

void BaseBI::finishCallback() {
  if (auto* d = biDelegate_.get()) d->resultCallback(currentCode_);
}

void BaseBI::alertViewDidDismiss(phone::AlertView&, int) {
  // The pop-up closes first: the screen that hears the result may let this
  // action object go (a detail that pops itself), so nothing of it is used
  // after the call.
  std::optional<std::string> code = currentCode_;
  phone::WeakRef<BIDelegate> delegate = biDelegate_;
  closePressed(nullptr);
  if (auto* d = delegate.get()) d->resultCallback(code);
}

}  // namespace kiv
