/*
 * Sets up a form of one page whose right bar button runs saveBtnPress().
 */
#include "client/workorder/ComFormVC.h"

namespace kiv {

ComFormVC::ComFormVC() { totalPage_ = 1; }

void ComFormVC::viewDidLoad() {
  BillPagesVC::viewDidLoad();
  // A repeated load must not lay the page out twice.
  if (!laidOut_) {
    laidOut_ = true;
    totalPage_ = 1;
    initContentView(0);
  }
}

void ComFormVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle("确定");
  // Clears this form's earlier targets before adding its own.
  rightButton_->removeTarget(this);
  rightButton_->addTarget(this, &ComFormVC::saveButtonTapped, phone::ControlEvents::TouchUpInside);
}

}  // namespace kiv
