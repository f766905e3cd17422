/*
 * Loads the children of a menu entry and dresses the tab bar and the navigation bar. initData only
 * fills menuArray_; the visible part comes later, when viewDidLoad places the skin's image and
 * viewWillAppear calls the two button hooks. The button helpers create a button once and merely
 * reskin it on later calls.
 */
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
  // Without a MenuModel record menuArray_ keeps what it held.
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
    // Index 0 puts the image beneath the bar's other subviews, so it does not cover them.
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
    // The handler captures a bare this, so the weak reference is tested first: a tap after the
    // screen is gone does nothing.
    phone::WeakRef<phone::Trackable> me(static_cast<phone::Trackable*>(this));
    leftButton_ = SkinnedBarButtons::makeBackButton(*navigationItem(), [this, me](phone::Button& b) {
      if (me) backPressed(b);
    });
  }
  SkinnedBarButtons::skinBackButton(*leftButton_);
}

void BaseTabBarVC::createstaStandardRightBarItemView() {
  if (!rightButton_) rightButton_ = SkinnedBarButtons::makeRightButton(*navigationItem());
  SkinnedBarButtons::skinRightButton(*rightButton_);
}

void BaseTabBarVC::backPressed(phone::Button&) {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace kiv
