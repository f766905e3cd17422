// The base of every bill close-out form: the paging layout, laid out by the
// screen that opens it before it is pushed.
#pragma once

#include "client/workorder/BillPagesVC.h"

namespace kiv {

class BaseRevertVC : public BillPagesVC {
 public:
  BaseRevertVC();
  const char* className() const override { return "BaseRevertVC"; }
  void createRightBarItemView() override;
  void rightBtnPress(phone::Button& sender) {}
};

}  // namespace kiv
