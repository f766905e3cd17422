// The paging layout that the tabbed bill screens share (BaseDetailVC,
// BaseRevertVC, ComFormVC): one page filling the screen, or a 40-point tab
// strip over a horizontally paged view with one page per tab. Subclasses say
// how many pages there are, fill each page, label each tab (with an optional
// count badge), and load a page's data when its tab is touched, then call
// initContentView() with that page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "client/workorder/BasePageControl.h"
#include "client/workorder/SlidingTabsControl.h"
#include "platform/ui/scroll_view.h"

namespace kiv {

class BillPagesVC : public BaseVC, public SlidingTabsControlDelegate, public phone::ScrollViewDelegate {
 public:
  BillPagesVC();
  const char* className() const override { return "BillPagesVC"; }

  void viewDidLoad() override;

  // ----- hooks -----
  // Fills page `index` (the paged view itself when there is one page).
  virtual void getContentView(phone::View& page, int index) {}
  std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) override;
  int numberFor(SlidingTabsControl& strip, unsigned index) override { return 0; }
  // The user touched a tab other than the page last built: load its data,
  // then call initContentView() with it.
  virtual void initloadData(unsigned index) {}
  void touchDownAtTabIndex(unsigned index) override {}

  // ----- what the bill screens call -----
  // Builds (or rebuilds) the pages and shows page `startPage`.
  void initContentView(unsigned startPage);
  void setTotalPage(int pages) { totalPage_ = pages; }
  int totalPage() const { return totalPage_; }

  // ----- the widgets' reports -----
  void touchUpInsideTabIndex(unsigned index) override;
  void pageControlClicked(BasePageControl& control);
  void scrollViewDidScroll(phone::ScrollView& view) override;
  void scrollViewDidEndScrollingAnimation(phone::ScrollView& view) override;

  phone::ScrollView* contentSuperView() const { return contentSuperView_.get(); }
  SlidingTabsControl* tabs() const { return tabs_.get(); }
  BasePageControl* pageControl() const { return pageControl_.get(); }
  unsigned viewHisIndex() const { return viewHisIndex_; }

 protected:
  int totalPage_ = 1;
  unsigned viewHisIndex_ = 0;
  std::shared_ptr<phone::ScrollView> contentSuperView_;
  std::shared_ptr<SlidingTabsControl> tabs_;
  std::shared_ptr<BasePageControl> pageControl_;
};

}  // namespace kiv
