#include "KivSDK/menu/BaseTabBarVC.h"

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/ui/bars.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

void BaseTabBarVC::initData(const ScreenInput& input) {
  auto entry = input.record<MenuModel>();
  if (!entry) return;
  menuArray_ = MenuSquareBaseVC::userMenus(entry->menuId.value_or(""));
}

void BaseTabBarVC::viewDidLoad() {
  phone::TabBarController::viewDidLoad();
  auto bottom = SkinEngine::sharedSkinEngine()->getBottomImage();
  if (CommonUtil::systemVersion() > 4.9) {
    tabBar()->setBackgroundImage(bottom);
  } else {
    auto underlay = std::make_shared<phone::ImageView>(bottom);
    underlay->setFrame({0, 0, tabBar()->frame().width(), tabBar()->frame().height()});
    tabBar()->insertSubview(underlay, 0);
  }
}

void BaseTabBarVC::viewWillAppear(bool animated) {
  if (!(viewCreateTime_ && *viewCreateTime_ > Global::forceLoadViewDate())) {
    createBackBtn();
    createRightBarItemView();
  }
  phone::TabBarController::viewWillAppear(animated);
}

void BaseTabBarVC::createBackBtn() {
  if (hiddenNavBtn_) return;
  if (!leftButton_) {
    leftButton_ = phone::Button::make(phone::ButtonType::Custom, {0, 0, 60, 32});
    leftButton_->setTitleEdgeInsets({0, 8, 0, 0});
    leftButton_->setImageEdgeInsets({0, 8, 0, 8});
    leftButton_->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Left);
    leftButton_->titleLabel()->setLineBreakMode(phone::LineBreakMode::TruncateTail);
    leftButton_->titleLabel()->setFont(phone::Font::system(14));
    leftButton_->setTitle(Global::lang("back"), phone::ControlState::Normal);
    leftButton_->addTarget(this, &BaseTabBarVC::backPressed, phone::ControlEvents::TouchUpInside);
    auto item = std::make_shared<phone::BarButtonItem>(std::static_pointer_cast<phone::View>(leftButton_));
    item->setWidth(60);
    navigationItem()->setLeftBarButtonItem(item);
  }
  auto skin = SkinEngine::sharedSkinEngine();
  leftButton_->setBackgroundImage(skin->imageWithKey("backBtnSelectedImage"), phone::ControlState::Highlighted);
  leftButton_->setBackgroundImage(skin->imageWithKey("backBtnUnSelectedImage"), phone::ControlState::Normal);
}

void BaseTabBarVC::createstaStandardRightBarItemView() {
  if (!rightButton_) {
    rightButton_ = phone::Button::make(phone::ButtonType::Custom, {0, 0, 50, 32});
    rightButton_->setTitleEdgeInsets({0, 8, 0, 8});
    rightButton_->setImageEdgeInsets({0, 8, 0, 8});
    rightButton_->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Center);
    rightButton_->titleLabel()->setLineBreakMode(phone::LineBreakMode::TruncateTail);
    rightButton_->titleLabel()->setFont(phone::Font::system(14));
    auto item = std::make_shared<phone::BarButtonItem>(std::static_pointer_cast<phone::View>(rightButton_));
    item->setWidth(50);
    navigationItem()->setRightBarButtonItem(item);
  }
  auto skin = SkinEngine::sharedSkinEngine();
  rightButton_->setBackgroundImage(skin->imageWithKey("rightItemSelectedImage"), phone::ControlState::Highlighted);
  rightButton_->setBackgroundImage(skin->imageWithKey("rightItemUnSelectedImage"), phone::ControlState::Normal);
}

void BaseTabBarVC::backPressed(phone::Button&) {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace kiv
