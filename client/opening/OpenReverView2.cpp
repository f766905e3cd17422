#include "client/opening/OpenReverView2.h"

#include <cmath>

#include "client/opening/OpenBillRequests.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/image.h"

namespace kiv {

OpenReverView2::OpenReverView2() : phone::ViewController("OpenReverView2") {
  registerAction("reverBill:", [this](phone::Trackable*, const phone::Event*) { reverBill(); });
  registerAction("takePhoto:", [this](phone::Trackable*, const phone::Event*) { takePhoto(); });
  registerAction("backView:", [this](phone::Trackable*, const phone::Event*) { backView(); });
  registerAction("onBackButtonPressed:", [this](phone::Trackable*, const phone::Event*) { onBackButtonPressed(); });
  registerAction("closeDoneEdit:", [this](phone::Trackable* sender, const phone::Event*) {
    if (auto* field = dynamic_cast<phone::TextField*>(sender)) closeDoneEdit(*field);
  });
}

void OpenReverView2::viewDidLoad() {
  view()->setBackgroundColor(phone::Color::white(1));
  if (remark_) remark_->setDelegate(this);
}

void OpenReverView2::connectOutlet(const std::string& name, std::shared_ptr<phone::View> view) {
  phone::ViewController::connectOutlet(name, view);
  if (name == "remark") remark_ = std::dynamic_pointer_cast<phone::TextField>(view);
  if (name == "imgView") imgView_ = std::dynamic_pointer_cast<phone::ImageView>(view);
}

void OpenReverView2::connectOutlet(const std::string& name, std::shared_ptr<phone::BarButtonItem> item) {
  phone::ViewController::connectOutlet(name, item);
  if (name == "photoBtn") photoBtn_ = item;
  if (name == "revertBtn") revertBtn_ = item;
}

void OpenReverView2::reverBill() {
  if (sending_) return;
  if (remark_) remark_->resignFirstResponder();
  phone::WeakRef<phone::Trackable> self(this);
  phone::HandlerAlert::show("系统提示", "是否回单？", phone::AlertItem{"取消", {}},
                            {{"确定", [this, self] {
                                if (self.get()) send();
                              }}});
}

void OpenReverView2::send() {
  if (sending_) return;
  sending_ = true;
  showMessageView(view(), kBusyText);
  openbill::addRevertValues(reverParams_, remark_ ? remark_->text() : std::string());
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(reverParams_, openbill::kRevertCode);
}

void OpenReverView2::serviceFailed() {
  // The failure box is shown; the view stays with what was typed, for another try.
  sending_ = false;
  removeMessageView();
}

void OpenReverView2::callback(bool success, const Value::Map&) {
  sending_ = false;
  removeMessageView();
  phone::WeakRef<phone::Trackable> self(this);
  phone::HandlerAlert::show("系统提示", success ? "回单成功" : "回单失败", std::nullopt,
                            {{"确定", [this, self] {
                                if (self.get()) close();
                              }}});
}

void OpenReverView2::takePhoto() {
  if (imgView_) imgView_->setImage(phone::Image::named("sys_earth"));
}

void OpenReverView2::backView() { close(); }

void OpenReverView2::onBackButtonPressed() { close(); }

void OpenReverView2::close() {
  if (remark_) remark_->resignFirstResponder();
  dismissViewController(true);
}

void OpenReverView2::closeDoneEdit(phone::TextField& sender) { sender.resignFirstResponder(); }

int OpenReverView2::keyboardOffset(double fieldY, double viewHeight) {
  double offset = std::trunc((fieldY + 32) - (viewHeight - kKeyboardHeight));
  return offset >= 1 ? static_cast<int>(offset) : 0;
}

void OpenReverView2::textFieldDidBeginEditing(phone::TextField& field) {
  phone::View* v = view();
  phone::Rect frame = v->frame();
  int offset = keyboardOffset(field.frame().y(), frame.height());
  phone::AnimationOptions options;
  options.name = "ResizeForKeyboard";
  phone::Animator::animate(
      0.3,
      [&] {
        if (offset >= 1) {
          if (!restingY_) restingY_ = frame.y();
          v->setFrame({0, -double(offset), frame.width(), frame.height()});
        }
      },
      {}, options);
}

void OpenReverView2::textFieldDidEndEditing(phone::TextField&) {
  phone::View* v = view();
  phone::Rect frame = v->frame();
  // Back to where the view stood before the keyboard came.
  double y = restingY_.value_or(frame.y());
  restingY_.reset();
  v->setFrame({0, y, frame.width(), frame.height()});
}

void OpenReverView2::showMessageView(phone::View* over, const std::string& text) {
  removeMessageView();
  messageView_ = phone::ActivityOverlay::showBezel(over, text, 180);
}

void OpenReverView2::removeMessageView() {
  phone::RunLoop::main().cancelPerforms(this);
  if (messageView_) {
    messageView_->hide(true);
    messageView_.reset();
  }
}

}  // namespace kiv
