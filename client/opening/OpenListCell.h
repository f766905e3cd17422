// A row of the service-opening list: the service number, the deadline, a
// strip of state icons, the installation address and the terminal. The row's
// left button (the expand button of the row base) does not turn: the list
// uses it as the call button, drawn with the icon of the bill's kind of work.
#pragma once

#include <memory>

#include "client/workorder/TierNestedTableViewController.h"
#include "platform/ui/label.h"

namespace kiv {

class OpenListCell : public TierGroupCell {
 public:
  OpenListCell();
  const char* className() const override { return "OpenListCell"; }

  // The call button keeps its look.
  void rotateExpandBtn(phone::Button& sender) override {}
  void rotateExpandBtnToExpanded() override {}
  void rotateExpandBtnToCollapsed() override {}

  phone::Label* mainSnLabel() const { return mainSnLabel_.get(); }
  phone::Label* dealLineTimeLabel() const { return dealLineTimeLabel_.get(); }
  phone::View* imgView() const { return imgView_.get(); }
  phone::Label* tipsName() const { return tipsName_.get(); }
  phone::Label* flagsName() const { return flagsName_.get(); }

 private:
  std::shared_ptr<phone::Label> mainSnLabel_, dealLineTimeLabel_, tipsName_, flagsName_;
  std::shared_ptr<phone::View> imgView_;
};

}  // namespace kiv
