/*
 * Sets up a one-page form whose right bar button has an empty title and calls rightBtnPress.
 */
#include "client/workorder/BaseRevertVC.h"

namespace kiv {

BaseRevertVC::BaseRevertVC() { totalPage_ = 1; }

void BaseRevertVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle("");
  rightButton_->removeTarget(this);
  rightButton_->addTarget(this, &BaseRevertVC::rightBtnPress, phone::ControlEvents::TouchUpInside);
}

}  // namespace kiv
