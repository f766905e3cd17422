// The photo grid: a scroll view that lays out square thumbnail buttons for
// the rows in view (plus one) only, recycling the buttons that leave the view.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/trackable.h"

namespace kiv {

class ZeltThumbView;
class ZeltThumbsView;
class ZeltThumbsViewController;

// What the grid asks of its screen.
class ZeltThumbsViewDataSource : public virtual phone::Trackable {
 public:
  virtual int thumbsViewNumberOfThumbs(ZeltThumbsView& view) = 0;
  virtual std::shared_ptr<ZeltThumbView> thumbsViewThumbForIndex(ZeltThumbsView& view, int index) = 0;
};

class ZeltThumbsView : public phone::ScrollView {
 public:
  ZeltThumbsView();
  explicit ZeltThumbsView(const phone::Rect& frame);
  const char* className() const override { return "ZeltThumbsView"; }

  ZeltThumbsViewDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(phone::WeakRef<ZeltThumbsViewDataSource> d) { dataSource_ = std::move(d); }
  ZeltThumbsViewController* controller() const { return controller_.get(); }
  void setController(phone::WeakRef<ZeltThumbsViewController> c) { controller_ = std::move(c); }

  bool thumbsHaveBorder() const { return thumbsHaveBorder_; }
  void setThumbsHaveBorder(bool b) { thumbsHaveBorder_ = b; }
  // INT_MIN: the columns follow from the width.
  int thumbsPerRow() const { return thumbsPerRow_; }
  void setThumbsPerRow(int n) { thumbsPerRow_ = n; }
  phone::Size thumbSize() const { return thumbSize_; }
  void setThumbSize(phone::Size s) { thumbSize_ = s; }

  // Takes every button off and lays the visible rows out again.
  void reloadData();
  // A button from the reuse set (taken out of it), or none.
  std::shared_ptr<ZeltThumbView> dequeueReusableThumbView();
  // Every button on the grid goes into the reuse set.
  void queueReusableThumbViews();

  void layoutSubviews() override;

  // The buttons on the grid now, and the visible index range [first, last).
  std::vector<ZeltThumbView*> thumbViews() const;
  int firstVisibleIndex() const { return firstVisibleIndex_; }
  int lastVisibleIndex() const { return lastVisibleIndex_; }
  size_t reusableCount() const { return reusableThumbViews_.size(); }
  // The column count and spacing of the last layout.
  int lastItemsPerRow() const { return lastItemsPerRow_; }

 protected:
  void contentOffsetChanged() override;

 private:
  phone::WeakRef<ZeltThumbsViewDataSource> dataSource_;
  phone::WeakRef<ZeltThumbsViewController> controller_;
  bool thumbsHaveBorder_ = true;
  int thumbsPerRow_ = INT_MIN;
  phone::Size thumbSize_{75, 75};
  std::vector<std::shared_ptr<ZeltThumbView>> reusableThumbViews_;
  int firstVisibleIndex_ = INT_MAX;
  int lastVisibleIndex_ = INT_MIN;
  int lastItemsPerRow_ = INT_MIN;
};

}  // namespace kiv
