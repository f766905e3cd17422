// The full-screen paging viewer of the photo browser: one page per photo,
// swiped through, zoomed, deleted and exported through the data source. The
// bars (navigation bar, toolbar and, unless it was hidden already, the
// status bar) fade out five seconds after they were last shown or used, and
// a tap brings them back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Photo/ZeltPhotoBrowserDataSource.h"
#include "KivSDK/core/BaseVC.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/scroll_view.h"

namespace kiv {

class ZeltPhotoView;

class ZeltPhotoScrollViewController : public BaseVC,
                                      public phone::ScrollViewDelegate,
                                      public phone::ActionSheetDelegate {
 public:
  // Keeps the source alive as long as the viewer exists.
  ZeltPhotoScrollViewController(std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource, unsigned startWithIndex);
  static std::shared_ptr<ZeltPhotoScrollViewController> initWithDataSource(
      std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource, unsigned startWithIndex);
  ~ZeltPhotoScrollViewController() override;
  const char* className() const override { return "ZeltPhotoScrollViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Pages for the index and its neighbours; the pages two away go.
  void setCurrentIndex(int index);
  void loadPhoto(int index);
  void unloadPhoto(int index);
  void scrollToIndex(int index);
  void setScrollViewContentSize();
  phone::Rect frameForPagingScrollView() const;
  phone::Rect frameForPageAtIndex(int index) const;
  void setTitleWithCurrentPhotoIndex();
  void toggleNavButtons();

  void nextPhoto();
  void previousPhoto();
  void trashPhoto();
  void deleteCurrentPhoto();
  void exportPhoto();

  void toggleChromeDisplay();
  void toggleChrome(bool hide);
  void hideChrome();
  void showChrome();
  void startChromeDisplayTimer();
  void cancelChromeDisplayTimer();

  phone::StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(phone::StatusBarStyle s) { statusBarStyle_ = s; }
  bool statusbarHidden() const { return statusbarHidden_; }
  void setStatusbarHidden(bool h) { statusbarHidden_ = h; }

  // ----- reading (tests) -----
  int currentIndex() const { return currentIndex_; }
  int photoCount() const { return photoCount_; }
  unsigned startWithIndex() const { return startWithIndex_; }
  bool isChromeHidden() const { return isChromeHidden_; }
  bool hasChromeTimer() const { return chromeHideTimer_ && chromeHideTimer_->isValid(); }
  // The pages built now, by index (null where none is).
  const std::vector<std::shared_ptr<ZeltPhotoView>>& photoViews() const { return photoViews_; }
  std::vector<int> builtPages() const;
  const std::shared_ptr<phone::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<phone::Toolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<phone::BarButtonItem>& nextButton() const { return nextButton_; }
  const std::shared_ptr<phone::BarButtonItem>& previousButton() const { return previousButton_; }
  const std::shared_ptr<phone::BarButtonItem>& trashButton() const { return trashButton_; }
  const std::shared_ptr<phone::BarButtonItem>& actionButton() const { return actionButton_; }

  // The title for an index and a count, from the "%1$i of %2$i" text:
  // the numbers go into their places; the text is never used as a format.
  static std::string titleText(int number, int count);

  // ScrollViewDelegate
  void scrollViewDidScroll(phone::ScrollView& view) override;
  void scrollViewWillBeginDragging(phone::ScrollView& view) override;
  // ActionSheetDelegate
  void actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) override;

 private:
  void setBarsAlpha(double alpha);
  std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource_;
  std::shared_ptr<phone::ScrollView> scrollView_;
  std::shared_ptr<phone::Toolbar> toolbar_;
  std::shared_ptr<phone::BarButtonItem> nextButton_, previousButton_, trashButton_, actionButton_;
  std::vector<std::shared_ptr<ZeltPhotoView>> photoViews_;
  unsigned startWithIndex_ = 0;
  int currentIndex_ = 0;
  int photoCount_ = 0;
  phone::StatusBarStyle statusBarStyle_ = phone::StatusBarStyle::Default;
  bool statusbarHidden_ = false;
  bool isChromeHidden_ = false;
  bool viewDidAppearOnce_ = false;
  bool navbarWasTranslucent_ = true;
  std::shared_ptr<phone::Timer> chromeHideTimer_;
  std::shared_ptr<phone::ActionSheet> deleteSheet_;
};

}  // namespace kiv
