/*
 * Sits between a photo source and the grid view: the grid asks this controller for a count and for
 * thumbs, and each request is passed on to the source, which is held weakly and locked again for
 * every call. The source and the view may arrive in either order, so both loadView and
 * setDataSource apply the source's layout options. The navigation bar is made translucent while
 * the screen shows and set back when it leaves.
 */
#include "KivSDK/Photo/PhotoVC/ZeltThumbsViewController.h"

#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"
#include "KivSDK/Photo/ZeltThumbView.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
using Op = ZeltPhotoBrowserDataSource::Operation;
}

ZeltThumbsViewController::ZeltThumbsViewController() = default;

void ZeltThumbsViewController::loadView() {
  setWantsFullScreenLayout(true);
  scrollView_ = std::make_shared<ZeltThumbsView>(phone::Rect{});
  scrollView_->setDataSource(this);
  scrollView_->setController(this);
  scrollView_->setScrollsToTop(true);
  scrollView_->setScrollEnabled(true);
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setBackgroundColor(phone::Color(1, 1, 1, 1));
  applySourceOptions();
  setView(scrollView_);
}

// Does nothing until both the source and the grid exist. An option the source does not answer
// leaves the grid's own setting untouched.
void ZeltThumbsViewController::applySourceOptions() {
  auto source = dataSource_.lock();
  if (!source || !scrollView_) return;
  if (source->respondsTo(Op::ThumbsHaveBorder)) scrollView_->setThumbsHaveBorder(source->thumbsHaveBorder());
  if (source->respondsTo(Op::ThumbSize)) scrollView_->setThumbSize(source->thumbSize());
  if (source->respondsTo(Op::ThumbsPerRow)) scrollView_->setThumbsPerRow(source->thumbsPerRow());
}

void ZeltThumbsViewController::setDataSource(std::shared_ptr<ZeltPhotoBrowserDataSource> source) {
  dataSource_ = source;
  applySourceOptions();
  reloadThumbs();
}

// Both hooks run even before the view is loaded, when there is no grid to reload.
void ZeltThumbsViewController::reloadThumbs() {
  willLoadThumbs();
  if (scrollView_) scrollView_->reloadData();
  didLoadThumbs();
}

void ZeltThumbsViewController::didSelectThumbAtIndex(int index) {
  auto source = dataSource_.lock();
  // The count is asked afresh, so an index from an outdated grid is dropped: with 3 photos, 0 to 2
  // pass and 3 does not.
  if (!source || index < 0 || index >= source->numberOfPhotos()) return;
  auto viewer = ZeltPhotoScrollViewController::initWithDataSource(source, unsigned(index));
  if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
}

int ZeltThumbsViewController::thumbsViewNumberOfThumbs(ZeltThumbsView&) {
  auto source = dataSource_.lock();
  return source ? source->numberOfPhotos() : 0;
}

std::shared_ptr<ZeltThumbView> ZeltThumbsViewController::thumbsViewThumbForIndex(ZeltThumbsView& view, int index) {
  auto thumb = view.dequeueReusableThumbView();
  if (!thumb) {
    thumb = std::make_shared<ZeltThumbView>(phone::Rect{});
    thumb->setController(this);
  }
  auto source = dataSource_.lock();
  if (source) {
    // A source that fills the thumb itself takes precedence over one that returns an image. With
    // neither, the image is cleared, since a reused thumb may still show another photo.
    if (source->respondsTo(Op::ThumbImageAtIndexThumbView)) source->thumbImageAtIndex(index, *thumb);
    else if (source->respondsTo(Op::ThumbImageAtIndex)) thumb->setThumbImage(source->thumbImageAtIndex(index));
    else thumb->setThumbImage(nullptr);
  }
  return thumb;
}

void ZeltThumbsViewController::viewWillAppear(bool animated) {
  auto* nav = navigationController();
  if (nav && nav->navigationBar()) {
    // Read once, before the bar is changed below; a later reading could pick up this screen's own
    // setting.
    if (!viewDidAppearOnce_) {
      viewDidAppearOnce_ = true;
      navbarWasTranslucent_ = nav->navigationBar()->isTranslucent();
    }
    nav->navigationBar()->setTranslucent(true);
  }
  BaseVC::viewWillAppear(animated);
}

void ZeltThumbsViewController::viewWillDisappear(bool animated) {
  auto* nav = navigationController();
  if (nav && nav->navigationBar()) nav->navigationBar()->setTranslucent(navbarWasTranslucent_);
  BaseVC::viewWillDisappear(animated);
}

}  // namespace kiv
