/*
 * Shows one image in a scroll view that acts as its own delegate and offers the image view for
 * zooming. Touches drive it: the end of a single tap schedules a delayed call to the viewer, and
 * the start of a second tap cancels that call and changes the zoom. Layout refits the image only
 * at minimum scale.
 */
#include "KivSDK/Photo/ZeltPhotoView.h"

#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"
#include "platform/foundation/run_loop.h"

namespace kiv {

namespace {
const double kMaximumZoom = 5.0;
const double kSingleTapDelay = 0.5;
}  // namespace

ZeltPhotoView::ZeltPhotoView(const phone::Rect& frame) : phone::ScrollView(frame) {
  setDelegate(this);
  setMaximumZoomScale(kMaximumZoom);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  loadSubviewsWithFrame(frame);
}

// Pending taps are registered under this pointer, so they are withdrawn before it becomes invalid.
ZeltPhotoView::~ZeltPhotoView() { phone::RunLoop::main().cancelPerforms(this); }

void ZeltPhotoView::loadSubviewsWithFrame(const phone::Rect& frame) {
  imageView_ = std::make_shared<phone::ImageView>(phone::Rect{0, 0, frame.width(), frame.height()});
  imageView_->setContentMode(phone::ContentMode::ScaleAspectFit);
  // Touches belong to the page.
  imageView_->setUserInteractionEnabled(false);
  addSubview(imageView_);
  setContentSize(frame.size);
}

void ZeltPhotoView::setImage(std::shared_ptr<phone::Image> image) { imageView_->setImage(std::move(image)); }

bool ZeltPhotoView::isZoomed() const { return zoomScale() != minimumZoomScale(); }

// The part of the page that fills the frame at the given scale. For a 320 by 480 frame, scale 5
// and centre (160, 240), it is 64 by 96 with its origin at (128, 192). It is not clamped, so a
// point near an edge gives a rectangle reaching outside the page.
phone::Rect ZeltPhotoView::zoomRectForScale(double scale, phone::Point center) const {
  phone::Rect f = frame();
  double w = f.width() / scale, h = f.height() / scale;
  return {center.x - w / 2, center.y - h / 2, w, h};
}

void ZeltPhotoView::zoomToLocation(phone::Point point) {
  if (isZoomed()) {
    zoomToRect(imageView_->bounds(), true);
    return;
  }
  zoomToRect(zoomRectForScale(maximumZoomScale(), point), true);
}

void ZeltPhotoView::turnOffZoom() {
  // The point is ignored when zoomed, so any value would do.
  if (isZoomed()) zoomToLocation({0, 0});
}

void ZeltPhotoView::toggleChromeDisplay() {
  if (auto* s = scroller_.get()) s->toggleChromeDisplay();
}

void ZeltPhotoView::layoutSubviews() {
  phone::ScrollView::layoutSubviews();
  phone::Rect whole{0, 0, bounds().width(), bounds().height()};
  // While zoomed, the image view's frame carries the scale, and resetting it would undo the zoom.
  if (!isZoomed() && !(imageView_->frame() == whole)) {
    imageView_->setFrame(whole);
    setContentSize(whole.size);
  }
}

void ZeltPhotoView::touchesBegan(const std::vector<phone::Touch>& touches, const phone::Event& event) {
  if (touches.empty()) return;
  if (touches[0].tapCount == 2) {
    phone::RunLoop::main().cancelPerforms(this);
    // In the zooming view's coordinates: the page's own at scale 1.
    zoomToLocation(touches[0].locationIn(imageView_.get()));
  }
}

void ZeltPhotoView::touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event& event) {
  if (touches.empty()) return;
  if (touches[0].tapCount == 1) {
    phone::WeakRef<ZeltPhotoView> self(this);
    // The delay leaves time for a second tap to cancel the toggle.
    phone::RunLoop::main().performAfter(kSingleTapDelay, [self] {
      if (auto* page = self.get()) page->toggleChromeDisplay();
    }, this);
  }
}

}  // namespace kiv
