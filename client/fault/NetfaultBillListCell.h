// A row of the network-fault task list: the bill's serial number, the time
// left to (or past) its deadline, a strip of status icons and the title. Its
// left button shows whether the task is accepted and does not turn.
#pragma once

#include <memory>

#include "client/workorder/TierNestedTableViewController.h"
#include "platform/ui/label.h"

namespace kiv {

class NetfaultBillListCell : public TierGroupCell {
 public:
  NetfaultBillListCell(phone::TableViewCellStyle style = phone::TableViewCellStyle::Default,
                       const std::string& reuseIdentifier = "NetfaultBillListCell");
  const char* className() const override { return "NetfaultBillListCell"; }

  // The left button keeps its look whatever the row's state.
  void rotateExpandBtnToExpanded() override {}
  void rotateExpandBtnToCollapsed() override {}

  phone::Label* mainSnLabel() const { return mainSnLabel_.get(); }
  phone::Label* dealLineTimeLabel() const { return dealLineTimeLabel_.get(); }
  phone::View* imgView() const { return imgView_.get(); }
  phone::Label* titleLable() const { return titleLable_.get(); }

 private:
  std::shared_ptr<phone::Label> mainSnLabel_, dealLineTimeLabel_, titleLable_;
  std::shared_ptr<phone::View> imgView_;
};

}  // namespace kiv
