/*
 * Builds a paged grid of menu squares and slides it in and out of the key window. Construction
 * makes the scroll view and the page control once; layoutItems then fills them for the item list
 * at hand and picks full or half height by the number of squares. While the grid is up, dim_ holds
 * the dimming view and doubles as the shown flag that show and dismiss test. Scrolling moves the
 * page dots, and the page dots move the scroll view. A tap on a square goes through its Route to
 * the target, not through the grid.
 */
#include "client/workorder/UIMenuBar.h"

#include <cmath>

#include "KivSDK/log/LogUtil.h"
#include "platform/ui/animation.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace kiv {

namespace {
constexpr int kPerPage = 6;
// Rounds up: 6 items give 11 / 6 = 1 page, 7 give 12 / 6 = 2, and none give 0.
int pagesFor(size_t items) { return int((items + kPerPage - 1) / kPerPage); }
}  // namespace

// ----- UIMenuBarItem -----

UIMenuBarItem::UIMenuBarItem(const std::string& title, phone::WeakRef<phone::Responder> target,
                             std::shared_ptr<phone::Image> image, const std::string& action)
    : title_(title), image_(std::move(image)), route_(std::make_shared<Route>(Route{std::move(target), action})) {
  // A square whose image is missing shows the default icon, as the home grid does.
  if (!image_) image_ = phone::Image::named(kDefaultImage);
  containView_ = std::make_shared<phone::Control>(phone::Rect{});
  containView_->setBackgroundColor(phone::Color::clear());
  phone::Control* square = containView_.get();
  // The handler holds the Route itself, so a later setAction changes what an existing square does.
  // The square is captured as a plain pointer because it owns this handler; a shared one would
  // keep it alive through itself.
  containView_->addAction(
      [route = route_, square](phone::Trackable*, const phone::Event* event) {
        phone::Responder* t = route->target.get();
        if (!t) return;
        if (!t->performAction(route->action, square, event))
          LogUtil::error("the menu entry names no operation \"" + route->action + "\" of its screen",
                         "UIMenuBarItem");
      },
      phone::ControlEvents::TouchUpInside);
  containView_->addAction([square] { square->setBackgroundColor(phone::Color{1.0, 0.5, 0, 0.8}); },
                          phone::ControlEvents::TouchDown);
  // Covers each way a press can end here, lifted inside, lifted outside or cancelled, so the
  // orange of TouchDown does not stay on.
  containView_->addAction([square] { square->setBackgroundColor(phone::Color::clear()); },
                          phone::ControlEvents::TouchUpInside | phone::ControlEvents::TouchUpOutside |
                              phone::ControlEvents::TouchCancel);
  imageView_ = std::make_shared<phone::ImageView>(image_);
  titleLabel_ = std::make_shared<phone::Label>();
  titleLabel_->setTextAlignment(phone::TextAlignment::Center);
  titleLabel_->setBackgroundColor(phone::Color::clear());
  titleLabel_->setTextColor(phone::Color::white());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setLineBreakMode(phone::LineBreakMode::TruncateTail);
  titleLabel_->setFont(phone::Font::system(13));
  titleLabel_->setText(title_);
  containView_->addSubview(imageView_);
  containView_->addSubview(titleLabel_);
  // Three squares across with 40 points left over for gaps: a screen 320 wide gives (320 - 40) / 3
  // = 93.3.
  sizeValue_ = (phone::Screen::main().bounds().width() - 40) / 3;
  layout();
}

void UIMenuBarItem::layout() {
  double side = sizeValue_;
  containView_->setFrame({0, 0, side, side});
  phone::Size natural = image_ ? image_->size() : phone::Size{0, 0};
  // An image taller than the room above the title (the home grid's larger
  // default icon) is scaled down to it.
  double room = side - 25 - 10;
  // With a side of 93.3 the room is 58.3, so an image 116.6 high is drawn at half size in both
  // directions. The test for a height above 0 keeps the division sound even when the room is
  // negative.
  if (natural.height > room && natural.height > 0)
    natural = {natural.width * room / natural.height, room};
  // The image is centred 10 points above the middle of the square. At the full room of 58.3 it
  // runs from 7.5 to 65.8 and so ends above the title, which starts at 68.3.
  imageView_->setFrame({(side - natural.width) / 2, side / 2 - 10 - natural.height / 2, natural.width, natural.height});
  titleLabel_->setFrame({2, side - 25, side - 4, 25});
}

// ----- UIMenuBar -----

UIMenuBar::UIMenuBar()
    : UIMenuBar(phone::Rect{0, 0, phone::Screen::main().applicationFrame().width(),
                            phone::Screen::main().applicationFrame().height() / 2},
                {}) {}

UIMenuBar::UIMenuBar(const phone::Rect& frame, std::vector<std::shared_ptr<UIMenuBarItem>> items)
    : phone::View(frame), items_(std::move(items)) {
  // Must come before layoutItems, which uses the page control, the scroll view and the two sizes
  // made here.
  setUp();
  layoutItems();
}

UIMenuBar::~UIMenuBar() {
  // The dimming view is a child of the window, not of the grid, so it would stay over the screen
  // if it were not removed here. Its tap handler also points at this grid.
  if (dim_) dim_->removeFromSuperview();
}

void UIMenuBar::setUp() {
  // Taken once from the first frame. layoutItems sets the frame from these two sizes, so going
  // from few squares to many and back does not halve the height again and again.
  originalSize_ = frame().size;
  halfOriginalSize_ = {originalSize_.width, originalSize_.height / 2};
  setBackgroundColor(tint_);
  pages_ = pagesFor(items_.size());
  double w = frame().width(), h = frame().height();
  pageControl_ = std::make_shared<phone::PageControl>(phone::Rect{0, h - 20, w, 20});
  pageControl_->setBackgroundColor(phone::Color::clear());
  pageControl_->setNumberOfPages(pages_);
  pageControl_->setCurrentPage(0);
  pageControl_->addTarget(this, &UIMenuBar::pageTurn, phone::ControlEvents::ValueChanged);
  container_ = std::make_shared<phone::ScrollView>(phone::Rect{0, 0, w, h - 20});
  container_->setPagingEnabled(true);
  container_->setDelegate(this);
  addSubview(container_);
  addSubview(pageControl_);
}

void UIMenuBar::layoutItems() {
  // With no items the frame, the page count and the page views stay as they are.
  if (items_.empty()) return;
  pages_ = pagesFor(items_.size());
  pageControl_->setNumberOfPages(pages_);
  pageControl_->setCurrentPage(0);
  // Up to three squares fill one row and take the half height; from four on the grid takes its
  // full height and two rows.
  bool full = items_.size() > 3;
  phone::Rect f = frame();
  f.size = full ? originalSize_ : halfOriginalSize_;
  setFrame(f);
  double w = f.width(), h = f.height();
  pageControl_->setFrame({0, h - 20, w, 20});
  // A single page needs no dots, so the scroll view also takes the 20 points that the page control
  // would use.
  if (pages_ < 2) {
    pageControl_->setHidden(true);
    container_->setScrollEnabled(false);
    container_->setFrame({0, 0, w, h});
  } else {
    pageControl_->setHidden(false);
    container_->setScrollEnabled(true);
    container_->setFrame({0, 0, w, h - 20});
  }
  double cw = container_->frame().width(), ch = container_->frame().height();
  container_->setContentSize({pages_ * cw, ch});
  for (auto& page : pageViews_) page->removeFromSuperview();
  pageViews_.clear();
  // Three squares or fewer stand in one row as high as the grid, so the
  // half-height grid shows them whole.
  int rows = full ? 2 : 1;
  for (int p = 0; p < pages_; ++p) {
    auto page = std::make_shared<phone::View>(phone::Rect{p * cw, 0, cw, ch});
    for (int j = 0; j < kPerPage; ++j) {
      // Items run on from page to page: on page 1, j = 2 is index 8, shown in column 2 of row 0.
      size_t index = size_t(p * kPerPage + j);
      if (index >= items_.size()) break;
      int column = j % 3, row = j / 3;
      // Cells are cut to whole points and the square is centred in its cell. For w = 320 and a
      // side of 93.3 the cell is 106 wide and the margin 6, so column 2 starts at 212 + 6 = 218.
      double cellWidth = std::trunc(w / 3), rowHeight = std::trunc(ch / rows);
      double side = items_[index]->sizeValue();
      double x = column * cellWidth + std::trunc((cellWidth - side) / 2);
      double y = std::trunc((rowHeight - side) / 2) + row * rowHeight;
      items_[index]->containView()->setFrame({x, y, side, side});
      page->addSubview(items_[index]->containView());
    }
    container_->addSubview(page);
    pageViews_.push_back(page);
  }
}

void UIMenuBar::setItems(std::vector<std::shared_ptr<UIMenuBarItem>> items) {
  // The old squares leave their pages first, since an item held elsewhere keeps its view alive.
  // One that is also in the new list is placed again by layoutItems.
  for (auto& item : items_) item->containView()->removeFromSuperview();
  items_ = std::move(items);
  layoutItems();
}

void UIMenuBar::setTintColor(const phone::Color& c) {
  tint_ = c;
  setBackgroundColor(c);
}

void UIMenuBar::show() {
  phone::Window* window = phone::Window::keyWindow();
  // The superview test covers a grid still sliding out: dismiss has already cleared dim_, but the
  // grid is in the window until the animation ends. Shown again at that moment, it would be
  // removed by the pending completion.
  if (!window || isShown() || superview() == window) return;
  double ww = window->bounds().width(), wh = window->bounds().height(), bh = frame().height();
  dim_ = std::make_shared<phone::View>(window->bounds());
  dim_->setBackgroundColor(phone::Color{0.16, 0.17, 0.21, 0.6});
  // Covers just the part of the window above the grid, so a tap there dismisses it: with a window
  // 480 high and a grid of 230, the upper 250 points.
  auto above = std::make_shared<phone::Control>(phone::Rect{0, 0, ww, wh - bh});
  above->setBackgroundColor(phone::Color::clear());
  above->addAction([this] { dismiss(); }, phone::ControlEvents::TouchUpInside);
  dim_->addSubview(above);
  window->addSubview(dim_);
  // Starts right below the window's lower edge, and is added after the dimming view so that it
  // lies on top of it.
  setFrame({0, wh, ww, bh});
  window->addSubview(std::static_pointer_cast<phone::View>(self()));
  layer().setShadowColor(phone::Color::black());
  layer().setShadowOffset({0, -2});
  layer().setShadowRadius(5);
  layer().setShadowOpacity(0.8);
  phone::Animator::animate(0.3, [this, wh, bh, ww] { setFrame({0, wh - bh, ww, bh}); });
}

void UIMenuBar::dismiss() {
  phone::Window* window = phone::Window::keyWindow();
  if (!isShown()) return;
  // Without a key window the grid slides down by its own height instead.
  double wh = window ? window->bounds().height() : frame().y() + frame().height();
  // Both views are held until the animation ends, as removal from the window may drop their last
  // owner. Clearing dim_ at once makes isShown false, so a second tap during the slide does
  // nothing.
  auto keep = std::static_pointer_cast<phone::View>(self());
  auto dim = dim_;
  dim_.reset();
  phone::Rect down = frame();
  down.origin.y = wh;
  phone::Animator::animate(0.3, [this, down] { setFrame(down); },
                           [keep, dim](bool) {
                             if (dim) dim->removeFromSuperview();
                             keep->removeFromSuperview();
                           });
}

void UIMenuBar::scrollViewDidScroll(phone::ScrollView& view) {
  double width = view.frame().width();
  if (width <= 0) return;
  // Cuts off the fraction: at width 320 an offset of 500 is still page 1, and page 2 begins at
  // 640.
  pageControl_->setCurrentPage(int(view.contentOffset().x / width));
}

void UIMenuBar::pageTurn(phone::PageControl& control) {
  double x = control.currentPage() * container_->frame().width();
  phone::Animator::animate(0.1, [this, x] { container_->setContentOffset({x, 0}); });
}

}  // namespace kiv
