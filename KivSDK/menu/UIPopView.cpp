/*
 * Builds a centred panel inside a screen-sized dimming control and fills it with one icon square
 * per item at each show. What goes into the parent's view is viewControl_, with mainView_ inside
 * it, and not this object, which only serves as the target of the taps. A square's tag carries its
 * index in items_ from show() to btnPressed(), so the items and the parent have to be set before
 * show().
 */
#include "KivSDK/menu/UIPopView.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace kiv {

UIPopView::UIPopView(const phone::Rect& frame, phone::Size size) : phone::View(frame), mainPopSize_(size) {
  viewControl_ = std::make_shared<phone::Control>(phone::Rect{phone::Point{0, 0}, phone::Screen::main().bounds().size});
  viewControl_->setBackgroundColor(phone::Color::black().withAlpha(0.1));
  viewControl_->addTarget(this, &UIPopView::controlPressed, phone::ControlEvents::TouchUpInside);
  // Centred in frame, not in the screen: a frame 320 wide and a panel 200 wide give x = 60.
  mainView_ = std::make_shared<phone::View>(phone::Rect{(frame.width() - size.width) / 2,
                                                        (frame.height() - size.height) / 2, size.width, size.height});
  mainView_->setBackgroundColor(phone::Color::black());
  mainView_->layer().setCornerRadius(5);
  mainView_->layer().setBorderColor(phone::Color::gray());
  mainView_->layer().setBorderWidth(1.5);
  mainView_->setClipsToBounds(true);
  viewControl_->addSubview(mainView_);
}

void UIPopView::setParentVC(phone::ViewController* parent) { parentVC_ = phone::WeakRef<phone::ViewController>(parent); }

void UIPopView::show() {
  phone::ViewController* parent = parentVC_.get();
  if (!parent) return;
  viewControl_->setAlpha(0);
  parent->view()->addSubview(viewControl_);
  // Every show lays the squares out again, over those of the last one.
  for (size_t a = 0; a < items_.size(); ++a) {
    const int i = int(a);
    // Cells repeat every 80 by 103 points from a margin of 15; with two columns, item 3 falls in
    // column 1, row 1, at (95, 118).
    auto square = std::make_shared<UISquareItem>((i % maxCoumn_) * 80 + 15, (i / maxCoumn_) * 103 + 15, 50, 73);
    square->setImageName(items_[a].iconName);
    square->setTitle(items_[a].itemName);
    square->setTitleSize(12);
    square->setTag(i);
    square->addTarget(this, &UIPopView::btnPressed, phone::ControlEvents::TouchUpInside);
    mainView_->addSubview(square);
  }
  auto control = viewControl_;
  phone::Animator::animate(0.3, [control] { control->setAlpha(1); });
}

void UIPopView::hide() {
  auto control = viewControl_;
  // Removal waits for the end of the fade, and the captured pointer keeps the control alive until
  // then.
  phone::Animator::animate(0.2, [control] { control->setAlpha(0); },
                           [control](bool) { control->removeFromSuperview(); });
}

void UIPopView::btnPressed(UISquareItem& square) {
  const int index = square.tag();
  // setItems() can shorten the list while squares with older tags are still showing.
  if (index < 0 || index >= int(items_.size())) return;
  phone::ViewController* parent = parentVC_.get();
  if (!parent) return;
  const UISquareItemData& item = items_[size_t(index)];
  auto screen = createScreen(item.linkUri);
  if (!screen) return;
  // Other kinds of screen keep the title they set themselves.
  if (dynamic_cast<MenuSquareBaseVC*>(screen.get())) screen->setTitle(item.itemName);
  phone::NavigationController* nav = parent->navigationController();
  if (!nav) {
    LogUtil::error("no navigation controller to open \"" + item.itemName + "\" on", className());
    return;
  }
  nav->pushViewController(screen, true);
}

}  // namespace kiv
