// The grid screen of the photo browser: the thumbnails of its data source in
// a scrolling grid; a tap on one opens the paging viewer on that photo.
#pragma once

#include <memory>

#include "KivSDK/Photo/ZeltPhotoBrowserDataSource.h"
#include "KivSDK/Photo/ZeltThumbsView.h"
#include "KivSDK/core/BaseVC.h"

namespace kiv {

class ZeltThumbsViewController : public BaseVC, public ZeltThumbsViewDataSource {
 public:
  ZeltThumbsViewController();
  const char* className() const override { return "ZeltThumbsViewController"; }

  // Not owned (the subclass that sets it owns it); the viewer shares it.
  std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource() const { return dataSource_.lock(); }
  // Stores the source and reloads.
  void setDataSource(std::shared_ptr<ZeltPhotoBrowserDataSource> source);
  // willLoadThumbs, the grid's reload, didLoadThumbs.
  void reloadThumbs();
  virtual void willLoadThumbs() {}
  virtual void didLoadThumbs() {}
  // Opens the viewer on that photo.
  virtual void didSelectThumbAtIndex(int index);

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<ZeltThumbsView>& scrollView() const { return scrollView_; }

  // ZeltThumbsViewDataSource
  int thumbsViewNumberOfThumbs(ZeltThumbsView& view) override;
  std::shared_ptr<ZeltThumbView> thumbsViewThumbForIndex(ZeltThumbsView& view, int index) override;

 protected:
  void applySourceOptions();
  std::weak_ptr<ZeltPhotoBrowserDataSource> dataSource_;
  std::shared_ptr<ZeltThumbsView> scrollView_;
  bool viewDidAppearOnce_ = false;
  bool navbarWasTranslucent_ = true;
};

}  // namespace kiv
