// One page of the photo viewer: a zoomable scroll view around one photo
// (up to 5 times). A single tap toggles the viewer's bars after half a
// second; a double tap cancels that and zooms in around the tapped point, or
// all the way out when the page is zoomed.
#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

namespace kiv {

class ZeltPhotoScrollViewController;

class ZeltPhotoView : public phone::ScrollView, public phone::ScrollViewDelegate {
 public:
  explicit ZeltPhotoView(const phone::Rect& frame);
  ~ZeltPhotoView() override;
  const char* className() const override { return "ZeltPhotoView"; }

  void setImage(std::shared_ptr<phone::Image> image);
  const std::shared_ptr<phone::ImageView>& imageView() const { return imageView_; }

  bool isZoomed() const;
  // Zooms in (animated, to the maximum scale) around the point in the page,
  // or all the way out when zoomed.
  void zoomToLocation(phone::Point point);
  phone::Rect zoomRectForScale(double scale, phone::Point center) const;
  void turnOffZoom();
  // Passes the tap on to the viewer.
  void toggleChromeDisplay();

  ZeltPhotoScrollViewController* scroller() const { return scroller_.get(); }
  void setScroller(phone::WeakRef<ZeltPhotoScrollViewController> s) { scroller_ = std::move(s); }
  int index() const { return index_; }
  void setIndex(int i) { index_ = i; }

  void layoutSubviews() override;
  void touchesBegan(const std::vector<phone::Touch>& touches, const phone::Event& event) override;
  void touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event& event) override;

  // ScrollViewDelegate: the image view zooms.
  phone::View* viewForZoomingInScrollView(phone::ScrollView& view) override { return imageView_.get(); }

 private:
  void loadSubviewsWithFrame(const phone::Rect& frame);
  std::shared_ptr<phone::ImageView> imageView_;
  phone::WeakRef<ZeltPhotoScrollViewController> scroller_;
  int index_ = 0;
};

}  // namespace kiv
