/*
 * Gives screens their common view setup, skinned bars and navigation. Each appearance compares the
 * time of the last skinning with Global::forceLoadViewDate() and, when that is out of date, runs
 * the setup steps, which take their images from SkinEngine. Bar buttons are built once and skinned
 * separately, so a repeated pass only changes their pictures. TableBaseVC adds a table fitted
 * between the bars with a row per entry of tableArray_, and UIAnimations presents a screen with a
 * layer transition. Logout goes through one handler shared by all screens, installed with
 * setLogoutHandler().
 */
#include "KivSDK/core/BaseVC.h"

#include <cmath>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/ui/animation.h"
#include "platform/ui/bars.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace kiv {

namespace {
// A function-local static is built on the first call, so a handler can be installed even during
// another file's static initialisation.
BaseVC::LogoutHandler& logoutHandler() {
  static BaseVC::LogoutHandler handler;
  return handler;
}
}  // namespace

// ----- BaseVC -----

BaseVC::BaseVC() = default;

// An empty layout name counts as none, which keeps the plain-view fallback of loadView()
// available.
BaseVC::BaseVC(const std::string& nibName) : phone::ViewController(nibName), isUsedNib_(!nibName.empty()) {}

BaseVC::~BaseVC() = default;

void BaseVC::loadView() {
  // The platform makes the view from the layout when one is named, else a
  // plain view of the main screen's bounds.
  phone::ViewController::loadView();
  // With a layout named, a view that failed to load is not replaced by a blank one.
  if (!isViewLoaded() && !isUsedNib_) {
    setView(std::make_shared<phone::View>(phone::Screen::main().bounds()));
  }
}

void BaseVC::viewDidLoad() {
  // From 7.0 on, content would otherwise extend beneath the bars; the table height worked out in
  // TableBaseVC::viewDidLoad() relies on the view starting below them.
  if (CommonUtil::systemVersion() >= 7.0) setEdgesForExtendedLayout(phone::RectEdge::None);
  phone::ViewController::viewDidLoad();
}

void BaseVC::viewWillAppear(bool animated) {
  phone::Date changed = Global::forceLoadViewDate();
  // The first appearance has no time yet and always sets up. Skinned at 10:00 with a forced date
  // of 10:05, the screen is done again and stamped with the present time, so later appearances
  // skip the work until the date moves on. Equal times count as out of date.
  if (!viewCreateTime_ || !(*viewCreateTime_ > changed)) {
    setViewBackground();
    setTabBarBackgroundImage();
    setNavigationBarBackgroundImage();
    createBackBtn();
    createRightBarItemView();
    updateOtherView();
    viewCreateTime_ = phone::now();
  }
  phone::ViewController::viewWillAppear(animated);
}

void BaseVC::setViewBackground() {
  phone::View* v = view();
  // Index 0 puts the image behind all other subviews, and the mask lets it follow the view's size.
  // Later passes find the view in place and only change its image.
  if (!backgroundView_) {
    backgroundView_ = std::make_shared<phone::ImageView>(phone::Rect{0, 0, v->frame().width(), v->frame().height()});
    backgroundView_->setAutoresizingMask(phone::Autoresizing::FlexibleWidth | phone::Autoresizing::FlexibleHeight);
    v->insertSubview(backgroundView_, 0);
  }
  backgroundView_->setImage(SkinEngine::sharedSkinEngine()->getBackgroundImage());
}

void BaseVC::setTabBarBackgroundImage() {
  phone::TabBarController* tabs = tabBarController();
  if (!tabs || !tabs->tabBar()) return;
  tabs->tabBar()->setBackgroundImage(SkinEngine::sharedSkinEngine()->getBottomImage());
}

void BaseVC::setNavigationBarBackgroundImage() {
  phone::NavigationController* nav = navigationController();
  if (!nav || !nav->navigationBar()) return;
  nav->navigationBar()->setBackgroundImage(SkinEngine::sharedSkinEngine()->getTopImage(), phone::BarMetrics::Default);
}

std::shared_ptr<phone::Button> SkinnedBarButtons::makeBackButton(phone::NavigationItem& item,
                                                                 std::function<void(phone::Button&)> onTap) {
  auto button = phone::Button::make(phone::ButtonType::Custom, {0, 0, 60, 32});
  button->setTitleEdgeInsets({0, 8, 0, 0});
  button->setImageEdgeInsets({0, 8, 0, 8});
  button->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Left);
  button->titleLabel()->setLineBreakMode(phone::LineBreakMode::TruncateTail);
  button->titleLabel()->setFont(phone::Font::system(14));
  button->setTitle(Global::lang("back"), phone::ControlState::Normal);
  button->addAction(
      [onTap = std::move(onTap)](phone::Trackable* sender, const phone::Event*) {
        if (auto* b = dynamic_cast<phone::Button*>(sender)) onTap(*b);
      },
      phone::ControlEvents::TouchUpInside);
  auto barItem = std::make_shared<phone::BarButtonItem>(std::static_pointer_cast<phone::View>(button));
  barItem->setWidth(60);
  item.setLeftBarButtonItem(barItem);
  return button;
}

void SkinnedBarButtons::skinBackButton(phone::Button& button) {
  auto skin = SkinEngine::sharedSkinEngine();
  button.setBackgroundImage(skin->imageWithKey("backBtnSelectedImage"), phone::ControlState::Highlighted);
  button.setBackgroundImage(skin->imageWithKey("backBtnUnSelectedImage"), phone::ControlState::Normal);
}

std::shared_ptr<phone::Button> SkinnedBarButtons::makeRightButton(phone::NavigationItem& item) {
  auto button = phone::Button::make(phone::ButtonType::Custom, {0, 0, 50, 32});
  button->setTitleEdgeInsets({0, 8, 0, 8});
  button->setImageEdgeInsets({0, 8, 0, 8});
  button->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Center);
  button->titleLabel()->setLineBreakMode(phone::LineBreakMode::TruncateTail);
  button->titleLabel()->setFont(phone::Font::system(14));
  auto barItem = std::make_shared<phone::BarButtonItem>(std::static_pointer_cast<phone::View>(button));
  barItem->setWidth(50);
  item.setRightBarButtonItem(barItem);
  return button;
}

void SkinnedBarButtons::skinRightButton(phone::Button& button) {
  auto skin = SkinEngine::sharedSkinEngine();
  button.setBackgroundImage(skin->imageWithKey("rightItemSelectedImage"), phone::ControlState::Highlighted);
  button.setBackgroundImage(skin->imageWithKey("rightItemUnSelectedImage"), phone::ControlState::Normal);
}

void BaseVC::createBackBtn() {
  // The flag stops both building and skinning, but does not remove a button made earlier, so it
  // must be set before the first appearance.
  if (hiddenNavBtn_) return;
  if (!leftButton_) {
    // The action holds a bare this, which is used only while the weak reference shows that the
    // controller still exists; a tap after that does nothing.
    phone::WeakRef<phone::Trackable> me(static_cast<phone::Trackable*>(this));
    leftButton_ = SkinnedBarButtons::makeBackButton(*navigationItem(), [this, me](phone::Button& b) {
      if (me) backPressed(b);
    });
  }
  SkinnedBarButtons::skinBackButton(*leftButton_);
}

// Unlike the back button, this one is made without a title or an action; both are left to the
// caller.
void BaseVC::createstaStandardRightBarItemView() {
  if (!rightButton_) rightButton_ = SkinnedBarButtons::makeRightButton(*navigationItem());
  SkinnedBarButtons::skinRightButton(*rightButton_);
}

void BaseVC::backPressed(phone::Button&) {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void BaseVC::logoutPressed(phone::Button&) {
  if (logoutHandler()) {
    logoutHandler()(*this);
  } else {
    LogUtil::error("logout pressed with no logout handler installed", className());
  }
}

void BaseVC::setLogoutHandler(LogoutHandler handler) { logoutHandler() = std::move(handler); }

void BaseVC::pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated) {
  // The stack is that of the presenting screen, since this one is not on a stack yet.
  phone::NavigationController* nav = superVC.navigationController();
  auto me = self();
  if (!nav || !me) {
    LogUtil::error("no navigation controller to push onto", className());
    return;
  }
  nav->pushViewController(me, animated);
}

// ----- TableBaseVC -----

TableBaseVC::TableBaseVC() : mTableViewStyle_(0) {}

TableBaseVC::TableBaseVC(int tableViewStyle) : TableBaseVC() { mTableViewStyle_ = tableViewStyle; }

void TableBaseVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  if (!baseTableView_) {
    // Worked out only when no table is set yet; an existing table keeps its frame. For a view 480
    // high with both bars showing, the table gets 480 - 49 - 64 = 367 from 7.0 on, and 480 - 49 -
    // 44 = 387 before.
    double height = std::trunc(v->frame().height());
    if (phone::TabBarController* tabs = tabBarController(); tabs && !tabs->isTabBarHidden()) height -= 49;
    if (navigationController()) height -= CommonUtil::systemVersion() >= 7.0 ? 64 : 44;
    baseTableView_ = std::make_shared<phone::TableView>(
        phone::Rect{0, 0, v->frame().width(), height},
        mTableViewStyle_ == 1 ? phone::TableViewStyle::Grouped : phone::TableViewStyle::Plain);
  }
  baseTableView_->setDelegate(this);
  baseTableView_->setDataSource(this);
  v->addSubview(baseTableView_);
  tableArray_.clear();
}

int TableBaseVC::numberOfRows(phone::TableView&, int) { return int(tableArray_.size()); }

// New cells carry the identifier that the dequeue asks for, which is what makes them reusable. No
// row content is filled in here.
std::shared_ptr<phone::TableViewCell> TableBaseVC::cellForRow(phone::TableView& table, phone::IndexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
  return cell;
}

// ----- UIAnimations -----

void UIAnimations::AnimationTtransFromVC(phone::ViewController& from, phone::ViewController& to,
                                         const std::string& type, const std::string& subType) {
  phone::LayerAnimation transition;
  transition.type = type;
  transition.subtype = subType;
  transition.duration = 0.5;
  transition.removedOnCompletion = true;
  // The transition runs on the layer of the superview, the container in which the views change.
  // Without a loaded view or a superview there is no animation, but the four appearance calls
  // below still run.
  if (from.isViewLoaded()) {
    if (phone::View* host = from.view()->superview()) host->layer().addAnimation("animation_", transition);
  }
  from.viewWillDisappear(true);
  to.viewWillAppear(true);
  from.viewDidDisappear(true);
  to.viewDidAppear(true);
}

void UIAnimations::presentWithPush(phone::ViewController& from, std::shared_ptr<phone::ViewController> to,
                                   std::function<void()> completion) {
  // With no target, nothing is presented and the completion is never called.
  if (!to) return;
  AnimationTtransFromVC(from, *to, "push", "fromRight");
  // Presented unanimated because the layer transition supplies the movement; the pointer is moved
  // away only here, after its last use above.
  from.presentViewController(std::move(to), false, std::move(completion));
}

}  // namespace kiv
