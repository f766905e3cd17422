/*
 * Lays out squareItems_ as pages of icon squares in a horizontally paged scroll view with dots
 * below. viewDidLoad creates the scroll view and the dots; updateOtherView then discards the old
 * squares and places new ones, tagging each with its index so that the press handlers can find its
 * data. Scrolling and the dots drive each other: a dot press scrolls the grid, and scrolling sets
 * the current page. The dots defer their display, so code here asks for the redraw explicitly.
 */
#include "KivSDK/menu/SquareBaseVC.h"

#include <cstdlib>
#include <cmath>

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/font.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

// ----- UISquareItem -----

UISquareItem::UISquareItem(double x, double y, double w, double h)
    : phone::Button(phone::ButtonType::Custom, phone::Rect{x, y, w, h}) {
  setBackgroundColor(phone::Color::clear());
  // The heights fit together: a 90 by 110 square gets a 78 by 78 icon ending at y 82, exactly
  // where the label begins.
  icon_ = std::make_shared<phone::ImageView>(phone::Rect{6, 4, w - 12, h - 32});
  icon_->setUserInteractionEnabled(false);
  addSubview(icon_);
  name_ = std::make_shared<phone::Label>(phone::Rect{0, h - 28, w, 20});
  name_->setBackgroundColor(phone::Color::clear());
  name_->setTextAlignment(phone::TextAlignment::Center);
  name_->setTextColor(phone::Color::white());
  name_->setFont(phone::Font::named("Helvetica", 12));
  name_->setUserInteractionEnabled(false);
  addSubview(name_);
}

void UISquareItem::setImageName(const std::string& name) {
  auto image = phone::Image::named(name);
  // An icon name without an image falls back to the default icon.
  if (!image) image = phone::Image::named(kDefaultIcon);
  icon_->setImage(std::move(image));
}

void UISquareItem::setTitle(const std::string& text) { name_->setText(text); }

void UISquareItem::setTitleColor(const phone::Color& color) { name_->setTextColor(color); }

void UISquareItem::setTitleSize(int points) { name_->setFont(phone::Font::boldSystem(points)); }

// ----- SquareBaseVC -----

SquareBaseVC::SquareBaseVC() = default;

bool SquareBaseVC::insideTabBar() const {
  phone::TabBarController* tabs = tabBarController();
  return tabs && tabs->tabBarItem()->isEnabled();
}

phone::Color SquareBaseVC::textColor(double brightness) {
  // White reads on a dark background; the shipped skins are light, so their
  // own text colour is used where they give one, the dots a little paler.
  if (auto skin = SkinEngine::sharedSkinEngine()->getFontColor()) {
    // With a skin colour, brightness only picks an opacity: 1 keeps the colour as it is, 0.9 gives
    // 0.9 of its alpha, and 0.7 gives 0.45.
    return brightness >= 1 ? *skin : skin->withAlpha(skin->a * (brightness >= 0.9 ? 0.9 : 0.45));
  }
  return phone::Color::white(brightness);
}

int SquareBaseVC::columnCount() {
  auto stored = phone::UserDefaults::standard().stringForKey("SquareItemCoumn");
  if (!stored) return 3;
  // The leading whole number of the text, as the settings store it ("4").
  char* end = nullptr;
  // Text without a leading number gives 0, and a number too large for long gives the type's limit;
  // both end up at three columns.
  long value = std::strtol(stored->c_str(), &end, 10);
  // A count below one would divide the width by nothing, and one in the
  // hundreds leaves no room for a square; the settings store neither, so
  // the grid keeps its usual three columns.
  if (value < 1 || value > 100) return 3;
  return int(value);
}

void SquareBaseVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  bool tab = insideTabBar();

  scrollView_ = std::make_shared<phone::ScrollView>(phone::Rect{0, 0, v->frame().width(), v->frame().height()});
  scrollView_->setAutoresizingMask(phone::Autoresizing::FlexibleWidth | phone::Autoresizing::FlexibleHeight);
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDelegate(this);
  v->addSubview(scrollView_);

  // The dots keep their distance from the bottom edge when the view is sized
  // to the room its containers leave.
  pageControl_ = std::make_shared<phone::PageDotControl>(phone::Rect{0, 0, v->frame().width(), 20});
  // In a view 460 high the dots are centred at y 396, or at 357 inside a tab bar.
  pageControl_->setCenter({v->frame().width() / 2, v->frame().height() - 54 - (tab ? 49 : 10)});
  pageControl_->setAutoresizingMask(phone::Autoresizing::FlexibleTopMargin | phone::Autoresizing::FlexibleWidth);
  pageControl_->setCurrentPage(0);
  pageControl_->addTarget(this, &SquareBaseVC::pageControlClicked, phone::ControlEvents::ValueChanged);
  // The dots wait for updateCurrentPageDisplay, so a pressed dot does not change before the scroll
  // has caught up.
  pageControl_->setDefersCurrentPageDisplay(true);
  pageControl_->setCurrentDotColor(textColor(0.9));
  pageControl_->setDotColor(textColor(0.7));
  pageControl_->setDotSize(5);
  pageControl_->setDotSpacing(5);
  v->addSubview(pageControl_);
}

void SquareBaseVC::updateOtherView() {
  if (!scrollView_) return;
  // Loops over a copy, because removing a view changes the scroll view's own list.
  for (auto sub : std::vector<std::shared_ptr<phone::View>>(scrollView_->subviews())) sub->removeFromSuperview();

  const int col = columnCount();
  const int perPage = col * col;
  const int n = int(squareItems_.size());
  // Rounds up: with three columns a page holds 9 squares, so 10 items need (10 + 8) / 9 = 2 pages
  // and 0 items need none.
  const int pages = (n + perPage - 1) / perPage;
  const double pageWidth = scrollView_->frame().width();
  scrollView_->setContentSize({pages * pageWidth, scrollView_->frame().height()});
  pageControl_->setNumberOfPages(pages);
  // Fewer pages than before (more columns): a grid scrolled past its new
  // last page would show nothing, so it comes back to that page.
  if (phone::Point offset = scrollView_->contentOffset(); offset.x > scrollView_->maximumContentOffset().x) {
    offset.x = scrollView_->maximumContentOffset().x;
    scrollView_->setContentOffset(offset);
    // This move is not a drag, so scrollViewDidScroll would leave the dots undrawn.
    pageControl_->updateCurrentPageDisplay();
  }
  if (n == 0) return;

  const int W = int(std::trunc(view()->frame().width()));
  const bool tab = insideTabBar();
  // For a width of 320 and three columns, w = (320 - 36 - 12) / 3 = 90, h = 110, the row step is
  // 115 (112 in a tab bar) and the title size 12. Integer division drops the remainder, so the
  // squares never exceed the width.
  const int w = (W - 12 * col - 12) / col;
  const int h = w + 23 - col;
  const int rowStep = w + (tab ? 25 : 28) - col;
  const int titleSize = 15 - col;

  for (int i = 0; i < n; ++i) {
    const UISquareItemData& data = squareItems_[size_t(i)];
    // Squares fill a page row by row before the next page starts. With three columns, item 13 is
    // on page 1, row 1, column 1; at a page width of 320 and w = 90 that is x = 320 + 102 + 12 =
    // 434.
    const int p = i / perPage, r = (i % perPage) / col, c = i % col;
    const double x = std::trunc(p * pageWidth + c * (w + 12) + 12);
    const double y = std::trunc(double(r * rowStep + 17));
    auto square = std::make_shared<UISquareItem>(x, y, w, h);
    square->setImageName(data.iconName);
    square->setTitle(data.itemName);
    square->setTitleSize(titleSize);
    square->setTitleColor(textColor(1));
    // The tag is the index into squareItems_. After a change to that list the squares must be
    // rebuilt, or a tap would act on another item.
    square->setTag(i);
    if (data.itemType == 1) {
      auto press = std::make_shared<phone::LongPressGestureRecognizer>();
      press->setMinimumPressDuration(0.5);
      // Zero allowed movement keeps a finger that starts to scroll from counting as a long press.
      press->setAllowableMovement(0);
      press->addTarget(this, &SquareBaseVC::btnLongPressed);
      square->addGestureRecognizer(press);
    }
    square->addTarget(this, &SquareBaseVC::btnPressed, phone::ControlEvents::TouchUpInside);
    scrollView_->addSubview(square);
  }
}

void SquareBaseVC::pushScreen(const std::shared_ptr<phone::ViewController>& screen, const std::string& title) {
  if (!screen) return;
  phone::NavigationController* nav = navigationController();
  // Without a navigation controller there is nothing to push on, so the tap is logged and
  // otherwise ignored.
  if (!nav) {
    LogUtil::error("no navigation controller to open \"" + title + "\" on", className());
    return;
  }
  screen->setTitle(title);
  nav->pushViewController(screen, true);
}

void SquareBaseVC::btnPressed(UISquareItem& square) {
  const int index = square.tag();
  if (index < 0 || index >= int(squareItems_.size())) return;
  const UISquareItemData& data = squareItems_[size_t(index)];
  pushScreen(createScreen(data.linkUri), data.itemName);
}

void SquareBaseVC::pageControlClicked(phone::PageDotControl& control) {
  phone::Point offset = scrollView_->contentOffset();
  // Page 2 at a width of 320 scrolls to x 640. The move is animated, and the dots are redrawn when
  // it ends, in scrollViewDidEndScrollingAnimation.
  offset.x = control.currentPage() * scrollView_->frame().width();
  scrollView_->setContentOffset(offset, true);
}

void SquareBaseVC::scrollViewDidScroll(phone::ScrollView& sv) {
  if (!pageControl_) return;
  const double width = sv.frame().width();
  // A view not yet laid out has no width, and the division below would fail.
  if (width <= 0) return;
  // Rounds to the nearest page: at a width of 320, an offset of 150 is still page 0 and 170 is
  // already page 1.
  const int page = int(std::lround(sv.contentOffset().x / width));
  if (page != pageControl_->currentPage()) {
    pageControl_->setCurrentPage(page);
    // Only a finger's drag redraws the dots at once; an animated jump passing over several pages
    // would otherwise light each dot on its way.
    if (sv.isDragging()) pageControl_->updateCurrentPageDisplay();
  }
}

void SquareBaseVC::scrollViewDidEndScrollingAnimation(phone::ScrollView&) {
  if (pageControl_) pageControl_->updateCurrentPageDisplay();
}

}  // namespace kiv
