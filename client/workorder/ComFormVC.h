// The base of a form that sends one action: a single page and the confirm
// button "确定". The form is laid out as one page when its view loads, so it
// is complete before it is shown; its saveBtnPress checks the fields and
// sends the action with the form as target, whose reply arrives at callback().
#pragma once

#include "KivSDK/Utility/Value.h"
#include "client/workorder/BillPagesVC.h"
#include "client/workorder/CommonService.h"

namespace kiv {

class ComFormVC : public BillPagesVC, public CommonServiceTarget {
 public:
  ComFormVC();
  const char* className() const override { return "ComFormVC"; }

  void viewDidLoad() override;
  void createRightBarItemView() override;
  void saveButtonTapped(phone::Button& sender) { saveBtnPress(); }

  // ----- hooks -----
  virtual void saveBtnPress() {}
  // The reply of the form's one action.
  void callback(bool success, const Value::Map& dataMap) override {}

 private:
  bool laidOut_ = false;
};

}  // namespace kiv
