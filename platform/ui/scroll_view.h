// The scroll view: a content size, an offset (the bounds' origin), insets,
// paging, indicators and the delegate's calls. A drag of a finger scrolls it
// (when scrolling is enabled): will-begin-dragging, did-scroll for each move,
// did-end-dragging, and for paging the settling on a page (will-begin and
// did-end-decelerating). An animated offset change ends with
// did-end-scrolling-animation.
//
// Bounce: with bounces on, a drag past an end (in a direction the view can
// scroll) goes on at half the finger's speed, and the view springs back when
// the finger lifts (a deceleration). Zoom: the delegate names the view that
// zooms (viewForZoomingInScrollView); setZoomScale, zoomToRect and zoomBy
// scale it (its transform) between the minimum and maximum scale, and the
// content size follows the zoomed view's size. The window zooms by a double
// tap where a view asks for it, and by the wheel with Ctrl held.
#pragma once

#include "platform/ui/view.h"

namespace phone {

class ScrollView;
class ScrollViewDelegate : public virtual Trackable {
 public:
  virtual void scrollViewDidScroll(ScrollView& view) {}
  virtual void scrollViewWillBeginDragging(ScrollView& view) {}
  virtual void scrollViewDidEndDragging(ScrollView& view, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& view) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& view) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& view) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView& view) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView& view) {}
  // The view that zooms; nothing: the scroll view does not zoom.
  virtual View* viewForZoomingInScrollView(ScrollView& view) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView& view) {}
  virtual void scrollViewDidEndZooming(ScrollView& view, View* zoomed, double scale) {}
};

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(const Rect& frame);
  const char* className() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets) { contentInset_ = insets; setNeedsLayout(); }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets i) { indicatorInsets_ = i; }
  // The largest offset that still shows content (never below the top-left).
  Point maximumContentOffset() const;
  Point minimumContentOffset() const;
  // Scrolls the least distance that shows the rectangle (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
  ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(ScrollIndicatorStyle s) { indicatorStyle_ = s; }
  void flashScrollIndicators() {}
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool c) { canCancelContentTouches_ = c; }
  double zoomScale() const { return zoomScale_; }
  // Scales the zooming view, keeping the middle of what is shown in place;
  // the scale is held between the minimum and the maximum.
  void setZoomScale(double scale, bool animated = false);
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  // Zooms so that the rectangle (in the zooming view's own coordinates)
  // fills the view as far as the scale limits allow, centred on it.
  void zoomToRect(const Rect& rect, bool animated);
  // Multiplies the scale by `factor`, keeping the point `at` (in the scroll
  // view's own coordinates) where it is: the wheel's zoom.
  void zoomBy(double factor, Point at);
  // Whether the view can zoom (a zooming view and room between the limits).
  bool canZoom() const;
  bool isZooming() const { return zooming_; }
  bool isZoomBouncing() const { return false; }

  bool isDragging() const { return dragging_; }
  bool isTracking() const { return tracking_; }
  bool isDecelerating() const { return decelerating_; }
  // The page under the offset (horizontal paging: offset / width, rounded).
  int currentHorizontalPage() const;

  void setDelegate(WeakRef<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  ScrollViewDelegate* delegate() const { return delegate_.get(); }

  // A finger drag by (dx, dy) in screen direction: content moves with the
  // finger (the offset changes by -dx, -dy). Used by touches and by tests.
  void dragBy(double dx, double dy, int steps = 4);
  // The status-bar tap.
  void scrollToTop();

  // The window drives a finger drag through these: a touch that moves more
  // than 10 points inside a scroll view that can scroll that way becomes a
  // drag of the nearest such scroll view (the touched view is cancelled).
  bool canScroll(double dx, double dy) const;
  void beginDrag();
  void moveDrag(double dx, double dy);
  void endDrag();

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 protected:
  // Called for every change of the offset, before the delegate hears it.
  virtual void contentOffsetChanged() {}

 private:
  void applyOffset(Point offset);
  Point clampForDrag(Point offset) const;
  // The offset for a finger at `raw`: past an end, at half the distance.
  Point rubberBand(Point raw) const;
  // Moves to the offset as a deceleration (springing back, settling on a page).
  void decelerateTo(Point target);
  View* zoomingView();
  // Sets the scale on the zooming view and the content size, then the offset.
  void applyZoom(double scale, Point offset);
  Point clampOffset(Point offset) const;
  void animateZoom(double scale, Point offset);
  Point dragRaw_;
  bool zooming_ = false;
  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true, alwaysBounceVertical_ = false,
       alwaysBounceHorizontal_ = false, showsH_ = true, showsV_ = true, scrollsToTop_ = true,
       delaysContentTouches_ = true, canCancelContentTouches_ = true;
  ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
  double zoomScale_ = 1, minZoom_ = 1, maxZoom_ = 1;
  bool dragging_ = false, tracking_ = false, decelerating_ = false;
  uint64_t animationToken_ = 0;
  WeakRef<ScrollViewDelegate> delegate_;
};

}  // namespace phone
