// The close-out of one service-opening bill, presented modally by the list.
// Its view comes from the layout "OpenReverView2": a remark field, the photo
// area with its button, the close-out button and a way back. The list fills
// the values that name the bill and the user; the view adds the remark (and
// eleven keys it always sends empty), asks for confirmation, sends the
// close-out, tells the result and closes itself whatever the outcome.
#pragma once

#include <memory>
#include <string>

#include "KivSDK/Utility/Value.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/bars.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace kiv {

class OpenReverView2 : public phone::ViewController, public phone::TextFieldDelegate, public CommonServiceTarget {
 public:
  static constexpr double kKeyboardHeight = 216;
  static constexpr const char* kBusyText = "系统处理中...";

  OpenReverView2();
  const char* className() const override { return "OpenReverView2"; }

  void viewDidLoad() override;
  void connectOutlet(const std::string& name, std::shared_ptr<phone::View> view) override;
  void connectOutlet(const std::string& name, std::shared_ptr<phone::BarButtonItem> item) override;

  // The request values; the list sets the bill's and the user's before it
  // presents the view.
  Value::Map& reverParams() { return reverParams_; }

  // The close-out button: a confirmation, then the request.
  void reverBill();
  // The answer of the request: the result, whose "确定" closes the view.
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;
  // The photo button: the photo area shows "sys_earth"; nothing is captured or sent.
  void takePhoto();
  // Closing without sending.
  void backView();
  void onBackButtonPressed();
  void closeDoneEdit(phone::TextField& sender);

  void textFieldDidBeginEditing(phone::TextField& field) override;
  void textFieldDidEndEditing(phone::TextField& field) override;
  // How far the view moves up so that a field at `fieldY` stays above the
  // keyboard in a view `viewHeight` high (0: it does not move).
  static int keyboardOffset(double fieldY, double viewHeight);

  void showMessageView(phone::View* view, const std::string& text);
  void removeMessageView();

  phone::TextField* remark() const { return remark_.get(); }
  phone::ImageView* imgView() const { return imgView_.get(); }
  phone::BarButtonItem* photoBtn() const { return photoBtn_.get(); }
  phone::BarButtonItem* revertBtn() const { return revertBtn_.get(); }
  phone::ActivityOverlay* messageView() const { return messageView_.get(); }

 private:
  void send();
  void close();
  Value::Map reverParams_;
  std::shared_ptr<phone::TextField> remark_;
  std::shared_ptr<phone::ImageView> imgView_;
  std::shared_ptr<phone::BarButtonItem> photoBtn_, revertBtn_;
  std::shared_ptr<phone::ActivityOverlay> messageView_;
  // Where the view stood before it moved clear of the keyboard.
  std::optional<double> restingY_;
  bool sending_ = false;
};

}  // namespace kiv
