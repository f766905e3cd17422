// A button that shows a checked or unchecked box in the current skin's
// images. A tap does not toggle it: its owner adds a target for the tap and
// calls setChecked() with the opposite of isChecked().
#pragma once

#include "platform/ui/button.h"

namespace kiv {

class UICheckBox : public phone::Button {
 public:
  // Unchecked, showing the skin's "checkBoxUnCheckedImage".
  explicit UICheckBox(const phone::Rect& frame = {});
  const char* className() const override { return "UICheckBox"; }

  // Sets the flag and shows the skin's checked or unchecked image.
  void setChecked(bool checked);
  bool isChecked() const { return isChecked_; }
  // The flag alone; the image stays as it is.
  void setIsChecked(bool checked) { isChecked_ = checked; }

 private:
  bool isChecked_ = false;
};

}  // namespace kiv
