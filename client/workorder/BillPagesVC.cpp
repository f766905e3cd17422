/*
 * Builds one page or a tab strip over side-by-side pages, and keeps strip, scroll position and
 * page control in step. A tab touch loads data if the page is not the last one built, then
 * scrolls; scrolling reports back and updates the page control, and a drag moves the strip too.
 * totalPage_ must be set before initContentView, which reads it to choose the layout. Subclasses
 * fill the pages through getContentView during the build.
 */
#include "client/workorder/BillPagesVC.h"

#include <cmath>

namespace kiv {

BillPagesVC::BillPagesVC() = default;

void BillPagesVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  // initContentView takes its width and height from this frame.
  view()->setFrame({0, 0, 320, 416});
}

std::shared_ptr<phone::Label> BillPagesVC::labelFor(SlidingTabsControl&, unsigned index) {
  auto label = std::make_shared<phone::Label>();
  label->setText("Tab " + std::to_string(index + 1));
  return label;
}

void BillPagesVC::initContentView(unsigned startPage) {
  phone::View* v = view();
  double width = v->frame().width(), height = v->frame().height();
  // A rebuild replaces the paged view and the indicator of the last build.
  if (contentSuperView_) contentSuperView_->removeFromSuperview();
  if (pageControl_) pageControl_->removeFromSuperview();

  if (totalPage_ < 2) {
    contentSuperView_ = std::make_shared<phone::ScrollView>(phone::Rect{0, 0, width, height});
    contentSuperView_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
    contentSuperView_->setBackgroundColor(phone::Color::white());
    getContentView(*contentSuperView_, 0);
    v->addSubview(contentSuperView_);
  } else {
    // Building from page 0 makes a new strip; a rebuild for a later page keeps the strip the user
    // has just touched.
    if (startPage == 0) {
      if (tabs_) tabs_->removeFromSuperview();
      tabs_ = std::make_shared<SlidingTabsControl>(unsigned(totalPage_), this);
      v->addSubview(tabs_);
    }
    contentSuperView_ = std::make_shared<phone::ScrollView>(phone::Rect{0, 40, width, height - 40});
    contentSuperView_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
    for (int i = 0; i < totalPage_; ++i) {
      // Pages lie 320 points apart: page 2 starts at x = 640. The 40 points of the strip are taken
      // off the height.
      auto page = std::make_shared<phone::View>(phone::Rect{320.0 * i, 0, 320, height - 40});
      page->setAutoresizingMask(phone::Autoresizing::FlexibleHeight);
      page->setBackgroundColor(phone::Color::white());
      getContentView(*page, i);
      contentSuperView_->addSubview(page);
    }
    v->addSubview(contentSuperView_);
    phone::Rect b = contentSuperView_->bounds();
    // The content is as wide as all pages together, 3 * 320 = 960 for three, so that paging can
    // reach the last one.
    contentSuperView_->setContentSize({b.width() * totalPage_, b.height()});
  }
  contentSuperView_->setPagingEnabled(true);
  contentSuperView_->setShowsHorizontalScrollIndicator(false);
  contentSuperView_->setDelegate(this);
  contentSuperView_->setBackgroundColor(phone::Color::white());
  contentSuperView_->setTag(100);

  pageControl_ = std::make_shared<BasePageControl>();
  pageControl_->setNumberOfPages(totalPage_);
  pageControl_->setCurrentPage(int(startPage));
  pageControl_->addTarget(this, &BillPagesVC::pageControlClicked, phone::ControlEvents::ValueChanged);
  pageControl_->setDefersCurrentPageDisplay(true);
  pageControl_->setType(0);

  if (totalPage_ >= 2) {
    // Must come before the call below: with the index already equal, touchUpInsideTabIndex scrolls
    // without calling initloadData, whose overrides call initContentView and would start the build
    // again without end.
    viewHisIndex_ = startPage;
    touchUpInsideTabIndex(startPage);
  }
  v->addSubview(pageControl_);
}

void BillPagesVC::touchUpInsideTabIndex(unsigned index) {
  // The load may rebuild the pages, so the page control and the scroll view are used after it,
  // when they are the new ones.
  if (index != viewHisIndex_) initloadData(index);
  if (pageControl_) pageControl_->setCurrentPage(int(index));
  if (contentSuperView_) {
    phone::Point offset = contentSuperView_->contentOffset();
    contentSuperView_->setContentOffset({index * contentSuperView_->bounds().width(), offset.y}, true);
  }
}

// The control has already changed its page when it reports, so this has just to scroll there,
// keeping the vertical offset.
void BillPagesVC::pageControlClicked(BasePageControl& control) {
  if (!contentSuperView_) return;
  phone::Point offset = contentSuperView_->contentOffset();
  contentSuperView_->setContentOffset({control.currentPage() * contentSuperView_->bounds().width(), offset.y}, true);
}

void BillPagesVC::scrollViewDidScroll(phone::ScrollView& view) {
  // Reports from a scroll view other than the current paged one, such as one replaced by a
  // rebuild, must not change the page.
  if (!pageControl_ || &view != contentSuperView_.get()) return;
  double width = view.bounds().width();
  if (width <= 0) return;
  // The page changes at the halfway point: at width 320, offset 150 gives 0 and offset 170 gives
  // 1.
  int page = int(std::round(view.contentOffset().x / width));
  if (page != pageControl_->currentPage()) {
    pageControl_->setCurrentPage(page);
    // Scrolling started by a tab touch or the page control is not a drag, so it does not move the
    // strip; the deferred redraw then waits for the end of the animation.
    if (view.isDragging()) {
      pageControl_->updateCurrentPageDisplay();
      if (tabs_) tabs_->moveToAction(page);
    }
  }
}

void BillPagesVC::scrollViewDidEndScrollingAnimation(phone::ScrollView&) {
  if (pageControl_) pageControl_->updateCurrentPageDisplay();
}

}  // namespace kiv
