// The row of the customer-fault list: the bill's code, the time left until
// its deadline, a strip of status icons and the fault's address, over the
// expandable row's sub-table. The expand button stays still when the row
// opens (the list makes it the call button).
#pragma once

#include <memory>

#include "client/workorder/TierNestedTableViewController.h"
#include "platform/ui/label.h"

namespace kiv {

class CusfaultBillListCell : public TierGroupCell {
 public:
  CusfaultBillListCell(phone::TableViewCellStyle style = phone::TableViewCellStyle::Default,
                       const std::string& reuseIdentifier = "CusfaultBillListCell");
  const char* className() const override { return "CusfaultBillListCell"; }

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
