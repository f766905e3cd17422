// A check box or radio button with a label beside it: a tap flips its state,
// shows the current skin's image for the new state and tells its delegate.
//
//   style 0 or 1  check box   ("checkBoxCheckedImage" / "checkBoxUnCheckedImage")
//   style 2       radio button ("radioCheckedImage" / "radioUnCheckedImage")
#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class UICheckButton;

class UICheckButtonDelegate : public virtual phone::Trackable {
 public:
  virtual ~UICheckButtonDelegate() = default;
  // After the button flipped itself on a tap.
  virtual void checkButtonClicked(UICheckButton& button) = 0;
};

class UICheckButton : public phone::Control {
 public:
  // The image at (8, 0), h x h; the label at (h + 16, 0), w - h - 16 wide and
  // h high (clear, black, left-aligned, Arial 16); style 0, unchecked.
  explicit UICheckButton(const phone::Rect& frame = {});
  const char* className() const override { return "UICheckButton"; }

  // 2 radio, 0 and 1 check box; any other value keeps the image keys. The
  // image for the current state is shown again in every case.
  void setStyle(int style);
  int style() const { return style_; }

  // Sets the state and shows the skin image of its key.
  void setCheckedState(bool checked);
  // The state alone; the image stays as it is.
  void setChecked(bool checked) { checked_ = checked; }
  bool checked() const { return checked_; }
  bool isChecked() const { return checked_; }

  // What a tap does: flip the state, then tell the delegate.
  void clicked();

  const std::shared_ptr<phone::Label>& label() const { return label_; }
  void setLabel(std::shared_ptr<phone::Label> label);
  const std::shared_ptr<phone::ImageView>& icon() const { return icon_; }
  void setIcon(std::shared_ptr<phone::ImageView> icon);
  // The value the button stands for.
  const std::any& value() const { return value_; }
  void setValue(std::any value) { value_ = std::move(value); }
  // Not owned: a group that owns its buttons is their delegate.
  UICheckButtonDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(phone::WeakRef<UICheckButtonDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::string& checkname() const { return checkname_; }
  const std::string& uncheckname() const { return uncheckname_; }

 private:
  void showImage();
  std::shared_ptr<phone::Label> label_;
  std::shared_ptr<phone::ImageView> icon_;
  bool checked_ = false;
  std::any value_;
  phone::WeakRef<UICheckButtonDelegate> delegate_;
  int style_ = 0;
  std::string checkname_, uncheckname_;
};

}  // namespace kiv
