/*
 * Shows photos as pages of a wide scroll view and builds page views around the current index. Next
 * and previous only move the scroll view; scrollViewDidScroll turns the offset into an index, and
 * setCurrentIndex then loads and drops pages and updates title and buttons. photoViews_ holds one
 * slot per photo, so it and photoCount_ have to change together, as they do in deleteCurrentPhoto.
 * The bars run beside this: toggleChrome shows or hides them, a one-shot timer hides them, and
 * viewWillDisappear restores what the viewer changed.
 */
#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KivSDK/Photo/ZeltPhotoView.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace kiv {

namespace {
const double kChromeDelay = 5.0;
const double kChromeFade = 0.4;
// Added on both sides of a page, so neighbouring photos lie 40 points apart while swiping.
const double kPageGap = 20;
using Op = ZeltPhotoBrowserDataSource::Operation;

// Replaces every "%N$i" (or "%N$d") of the text with the Nth number.
std::string fillByPosition(const std::string& text, const std::vector<int>& numbers) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The length test makes sure that all four characters of a placeholder exist before they are
    // read. "%1$i of %2$i" with 3 and 12 becomes "3 of 12".
    if (text[i] == '%' && i + 3 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '$' &&
        (text[i + 3] == 'i' || text[i + 3] == 'd')) {
      size_t n = size_t(text[i + 1] - '1');
      // A placeholder without a matching number, such as "%3$i" with two numbers, is copied as
      // plain text.
      if (n < numbers.size()) {
        out += std::to_string(numbers[n]);
        // Three here and one from the loop step over the four characters.
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Watches the touches that land on the toolbar without taking them from its
// buttons: a touch there is use of the bars (also on a disabled item or
// between items), so they stay up for another full delay.
class BarsInUse : public phone::GestureRecognizer {
 public:
  explicit BarsInUse(std::function<void()> touched) : touched_(std::move(touched)) {
    setCancelsTouchesInView(false);
  }
  void touchBegan(const phone::Touch&) override { touched_(); }

 private:
  std::function<void()> touched_;
};
}  // namespace

ZeltPhotoScrollViewController::ZeltPhotoScrollViewController(std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource,
                                                             unsigned startWithIndex)
    : dataSource_(std::move(dataSource)), startWithIndex_(startWithIndex) {
  setWantsFullScreenLayout(true);
  // Read before the viewer hides anything. If the status bar was hidden already, toggleChrome
  // leaves it alone in both directions.
  statusbarHidden_ = phone::Application::shared().isStatusBarHidden();
  setHidesBottomBarWhenPushed(true);
}

std::shared_ptr<ZeltPhotoScrollViewController> ZeltPhotoScrollViewController::initWithDataSource(
    std::shared_ptr<ZeltPhotoBrowserDataSource> dataSource, unsigned startWithIndex) {
  return std::make_shared<ZeltPhotoScrollViewController>(std::move(dataSource), startWithIndex);
}

// The sheet may still be on screen when the viewer goes, so it must lose its pointer back to it.
ZeltPhotoScrollViewController::~ZeltPhotoScrollViewController() {
  if (chromeHideTimer_) chromeHideTimer_->invalidate();
  if (deleteSheet_) deleteSheet_->setDelegate(nullptr);
}

// ----- geometry -----

phone::Rect ZeltPhotoScrollViewController::frameForPagingScrollView() const {
  // On a screen 320 wide this gives x = -20 and width 360: a paging step is one photo plus its
  // gaps, and the gaps lie off screen when a page is at rest.
  phone::Rect f = phone::Screen::main().bounds();
  return {f.x() - kPageGap, f.y(), f.width() + 2 * kPageGap, f.height()};
}

phone::Rect ZeltPhotoScrollViewController::frameForPageAtIndex(int index) const {
  // The width comes from the bounds but their x is left out, since it moves with scrolling. With
  // width 360, page 2 starts at 2 * 360 + 20 = 740 and is 320 wide.
  phone::Rect b = scrollView_ ? scrollView_->bounds() : frameForPagingScrollView();
  return {b.width() * index + kPageGap, b.y(), b.width() - 2 * kPageGap, b.height()};
}

void ZeltPhotoScrollViewController::setScrollViewContentSize() {
  if (!scrollView_) return;
  // Even without photos the content keeps the width of one page.
  int pages = std::max(1, photoCount_);
  phone::Rect f = frameForPagingScrollView();
  // Half the height is less than the frame's, which leaves nothing to scroll vertically.
  scrollView_->setContentSize({f.width() * pages, f.height() / 2});
}

void ZeltPhotoScrollViewController::scrollToIndex(int index) {
  if (!scrollView_) return;
  phone::Rect f = frameForPagingScrollView();
  // The rectangle is exactly one page wide, so making it visible lines the page up: index 2 at
  // width 360 gives offset 720, which scrollViewDidScroll turns back into 2.
  scrollView_->scrollRectToVisible({f.width() * index, 0, f.width(), f.height()}, false);
}

// ----- building -----

void ZeltPhotoScrollViewController::loadView() {
  BaseVC::loadView();
  phone::View* v = view();
  scrollView_ = std::make_shared<phone::ScrollView>(frameForPagingScrollView());
  scrollView_->setAutoresizingMask(phone::Autoresizing::FlexibleWidth | phone::Autoresizing::FlexibleHeight);
  scrollView_->setDelegate(this);
  scrollView_->setBackgroundColor(dataSource_ && dataSource_->respondsTo(Op::ImageBackgroundColor)
                                      ? dataSource_->imageBackgroundColor()
                                      : phone::Color(0, 0, 0, 1));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  v->addSubview(scrollView_);

  nextButton_ = std::make_shared<phone::BarButtonItem>(phone::Image::named("nextIcon"), phone::BarButtonItemStyle::Plain);
  nextButton_->setTarget(this, &ZeltPhotoScrollViewController::nextPhoto);
  previousButton_ =
      std::make_shared<phone::BarButtonItem>(phone::Image::named("previousIcon"), phone::BarButtonItemStyle::Plain);
  previousButton_->setTarget(this, &ZeltPhotoScrollViewController::previousPhoto);
  // The trash and action buttons exist only when the data source supports the operation, so both
  // pointers may stay null.
  if (dataSource_ && dataSource_->respondsTo(Op::DeleteImageAtIndex)) {
    trashButton_ = std::make_shared<phone::BarButtonItem>(phone::BarButtonSystemItem::Trash);
    trashButton_->setTarget(this, &ZeltPhotoScrollViewController::trashPhoto);
  }
  if (dataSource_ && dataSource_->respondsTo(Op::ExportImageAtIndex)) {
    actionButton_ = std::make_shared<phone::BarButtonItem>(phone::BarButtonSystemItem::Action);
    actionButton_->setTarget(this, &ZeltPhotoScrollViewController::exportPhoto);
  }
  auto space = [] { return std::make_shared<phone::BarButtonItem>(phone::BarButtonSystemItem::FlexibleSpace); };
  std::vector<std::shared_ptr<phone::BarButtonItem>> items;
  if (actionButton_) items.push_back(actionButton_);
  items.push_back(space());
  items.push_back(previousButton_);
  items.push_back(space());
  items.push_back(nextButton_);
  items.push_back(space());
  if (trashButton_) items.push_back(trashButton_);

  phone::Rect screen = phone::Screen::main().bounds();
  toolbar_ = std::make_shared<phone::Toolbar>(phone::Rect{0, screen.height() - phone::kToolbarHeight, screen.width(),
                                                          phone::kToolbarHeight});
  toolbar_->setAutoresizingMask(phone::Autoresizing::FlexibleWidth);
  toolbar_->setBackgroundImage(SkinEngine::sharedSkinEngine()->getBottomImage());
  toolbar_->setItems(items);
  // Weak, because the viewer owns the toolbar and the toolbar its recognizer; a strong reference
  // here would close a cycle and keep the viewer alive.
  phone::WeakRef<ZeltPhotoScrollViewController> self(this);
  toolbar_->addGestureRecognizer(std::make_shared<BarsInUse>([self] {
    auto* viewer = self.get();
    // Only a running timer is extended. While the delete sheet is open the timer is cancelled, and
    // a touch on the toolbar must not start it again.
    if (viewer && !viewer->isChromeHidden_ && viewer->hasChromeTimer()) viewer->startChromeDisplayTimer();
  }));
  v->addSubview(toolbar_);
}

void ZeltPhotoScrollViewController::viewDidLoad() {
  BaseVC::viewDidLoad();
  // The viewer is laid out under the bars: its pages and its toolbar are
  // placed by the screen's bounds.
  setEdgesForExtendedLayout(phone::RectEdge::All);
  // A negative count from the source is taken as zero, since the count becomes the size of
  // photoViews_ below.
  photoCount_ = dataSource_ ? std::max(0, dataSource_->numberOfPhotos()) : 0;
  setScrollViewContentSize();
  photoViews_.assign(size_t(photoCount_), nullptr);
}

void ZeltPhotoScrollViewController::setBarsAlpha(double alpha) {
  if (auto* nav = navigationController())
    if (auto* bar = nav->navigationBar()) bar->setAlpha(alpha);
  if (toolbar_) toolbar_->setAlpha(alpha);
}

void ZeltPhotoScrollViewController::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  auto& app = phone::Application::shared();
  auto* nav = navigationController();
  // Saved on the first appearance only; later ones keep these values, which viewWillDisappear puts
  // back each time. Reading them after the changes below would save the viewer's own look.
  if (!viewDidAppearOnce_) {
    viewDidAppearOnce_ = true;
    if (nav && nav->navigationBar()) navbarWasTranslucent_ = nav->navigationBar()->isTranslucent();
    statusBarStyle_ = app.statusBarStyle();
  }
  if (nav && nav->navigationBar()) nav->navigationBar()->setTranslucent(true);
  app.setStatusBarStyle(phone::StatusBarStyle::BlackTranslucent, true);

  setScrollViewContentSize();
  // After deletions the photo opened on may be gone: the last one stands in.
  if (photoCount_ > 0 && startWithIndex_ >= unsigned(photoCount_)) startWithIndex_ = unsigned(photoCount_ - 1);
  setCurrentIndex(int(startWithIndex_));
  scrollToIndex(int(startWithIndex_));
  setTitleWithCurrentPhotoIndex();
  toggleNavButtons();
  startChromeDisplayTimer();
}

void ZeltPhotoScrollViewController::viewWillDisappear(bool animated) {
  auto* nav = navigationController();
  if (nav && nav->navigationBar()) nav->navigationBar()->setTranslucent(navbarWasTranslucent_);
  phone::Application::shared().setStatusBarStyle(statusBarStyle_, true);
  // The screen below gets its bars back as they were.
  if (isChromeHidden_) {
    // Set directly instead of through showChrome, which would also start a new hide timer for a
    // viewer that is leaving.
    isChromeHidden_ = false;
    setBarsAlpha(1);
    if (!statusbarHidden_) phone::Application::shared().setStatusBarHidden(false);
  }
  BaseVC::viewWillDisappear(animated);
}

void ZeltPhotoScrollViewController::viewDidDisappear(bool animated) {
  // A timer left running would call hideChrome and could hide the status bar over the next screen.
  cancelChromeDisplayTimer();
  BaseVC::viewDidDisappear(animated);
}

// ----- pages -----

std::vector<int> ZeltPhotoScrollViewController::builtPages() const {
  std::vector<int> out;
  for (size_t i = 0; i < photoViews_.size(); ++i)
    if (photoViews_[i]) out.push_back(int(i));
  return out;
}

// At index 4 this keeps or builds pages 3, 4 and 5 and drops 2 and 6. Neighbours outside the range
// need no check here, because loadPhoto and unloadPhoto ignore them.
void ZeltPhotoScrollViewController::setCurrentIndex(int index) {
  currentIndex_ = index;
  loadPhoto(index);
  loadPhoto(index + 1);
  loadPhoto(index - 1);
  unloadPhoto(index + 2);
  unloadPhoto(index - 2);
  setTitleWithCurrentPhotoIndex();
  toggleNavButtons();
}

void ZeltPhotoScrollViewController::loadPhoto(int index) {
  if (index < 0 || index >= photoCount_ || size_t(index) >= photoViews_.size()) return;
  // A page already built is kept and only has its zoom turned off, so swiping back does not ask
  // the source for the image again.
  if (auto& page = photoViews_[size_t(index)]) {
    page->turnOffZoom();
    return;
  }
  auto page = std::make_shared<ZeltPhotoView>(frameForPageAtIndex(index));
  page->setScroller(this);
  page->setIndex(index);
  page->setBackgroundColor(phone::Color(0, 0, 0, 0));
  if (dataSource_) {
    // The form that fills the page itself is preferred; the one that returns an image is used only
    // when the source lacks the first.
    if (dataSource_->respondsTo(Op::ImageAtIndexPhotoView)) dataSource_->imageAtIndex(index, *page);
    else if (dataSource_->respondsTo(Op::ImageAtIndex)) page->setImage(dataSource_->imageAtIndex(index));
  }
  scrollView_->addSubview(page);
  photoViews_[size_t(index)] = page;
}

void ZeltPhotoScrollViewController::unloadPhoto(int index) {
  if (index < 0 || index >= photoCount_ || size_t(index) >= photoViews_.size()) return;
  // A reference to the slot, so the reset below empties the vector's entry and loadPhoto will
  // build the page anew.
  auto& page = photoViews_[size_t(index)];
  if (!page) return;
  page->removeFromSuperview();
  page.reset();
}

std::string ZeltPhotoScrollViewController::titleText(int number, int count) {
  return fillByPosition(Global::lang("%1$i of %2$i"), {number, count});
}

void ZeltPhotoScrollViewController::setTitleWithCurrentPhotoIndex() {
  setTitle(titleText(currentIndex_ + 1, photoCount_));
}

void ZeltPhotoScrollViewController::toggleNavButtons() {
  // With 5 photos, previous is off at index 0 and next is off at index 4; with a single photo both
  // are off.
  if (previousButton_) previousButton_->setEnabled(currentIndex_ >= 1);
  if (nextButton_) nextButton_->setEnabled(currentIndex_ < photoCount_ - 1);
}

// ----- scrolling -----

void ZeltPhotoScrollViewController::scrollViewDidScroll(phone::ScrollView& view) {
  if (&view != scrollView_.get()) return;
  double w = frameForPagingScrollView().width();
  // Rounds down instead of cutting off: at width 360 an offset of -10 gives -1, where a plain cast
  // would give 0. Going forward, 719 is still page 1 and 720 is page 2; going back, the index
  // changes as soon as the page starts to leave.
  int index = int(std::floor(view.contentOffset().x / w));
  // Scroll callbacks come many times per swipe; the pages are touched only when the index changes.
  if (index != currentIndex_) setCurrentIndex(index);
}

void ZeltPhotoScrollViewController::scrollViewWillBeginDragging(phone::ScrollView& view) {
  if (&view == scrollView_.get()) hideChrome();
}

void ZeltPhotoScrollViewController::nextPhoto() {
  // currentIndex_ is not set here; it follows from the scroll callback.
  if (currentIndex_ + 1 < photoCount_) scrollToIndex(currentIndex_ + 1);
  startChromeDisplayTimer();
}

void ZeltPhotoScrollViewController::previousPhoto() {
  if (currentIndex_ >= 1) scrollToIndex(currentIndex_ - 1);
  startChromeDisplayTimer();
}

// ----- deleting and export -----

void ZeltPhotoScrollViewController::trashPhoto() {
  // An earlier sheet loses its delegate first, so an answer to it cannot delete a photo.
  if (deleteSheet_) deleteSheet_->setDelegate(nullptr);
  deleteSheet_ = std::make_shared<phone::ActionSheet>("", this, Global::lang("Cancel"), Global::lang("Delete Photo"));
  // The bars stay up while the user decides: the timer starts again once the
  // sheet is answered.
  cancelChromeDisplayTimer();
  deleteSheet_->showInView(view());
}

void ZeltPhotoScrollViewController::actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) {
  // Deleting the last photo pops the viewer: it goes after this call.
  auto keep = self();
  if (index == sheet.destructiveButtonIndex() && index == 0) deleteCurrentPhoto();
  // A viewer that has left needs no timer. The bars are shown (which starts
  // the timer again), so the user is never left without a way back.
  if (navigationController()) showChrome();
}

void ZeltPhotoScrollViewController::deleteCurrentPhoto() {
  if (!dataSource_) return;
  auto keep = self();
  // Only a photo that is shown can be deleted (not while the view bounces
  // past an end).
  if (currentIndex_ < 0 || currentIndex_ >= photoCount_) return;
  // Kept in a local because setCurrentIndex changes currentIndex_ before the end.
  int deleted = currentIndex_;
  // Has to run before the count drops: with 5 photos, index 4 would fail the range check of
  // unloadPhoto against a count of 4.
  unloadPhoto(deleted);
  if (dataSource_->respondsTo(Op::DeleteImageAtIndex)) dataSource_->deleteImageAtIndex(deleted);
  int before = photoCount_;
  photoCount_ -= 1;
  if (before == 1) {
    // That was the only photo: the slots go along with the count, and the bars come back before
    // the viewer is popped.
    photoViews_.clear();
    showChrome();
    if (auto* nav = navigationController()) nav->popViewController(true);
    return;
  }
  // The photos after the deleted one moved down one place: the pages built
  // for them now show other photos, so all of them are built again.
  for (auto& page : photoViews_)
    if (page) page->removeFromSuperview();
  photoViews_.assign(size_t(photoCount_), nullptr);
  if (startWithIndex_ >= unsigned(photoCount_)) startWithIndex_ = unsigned(photoCount_ - 1);
  // Deleting index 4 of 5 moves back to 3; deleting index 2 stays at 2, which now shows the photo
  // that followed.
  int next = deleted == before - 1 ? deleted - 1 : deleted;
  setScrollViewContentSize();
  // Sets the index before the scroll below, so the callback for the final position finds it
  // unchanged and does no second round of loading.
  setCurrentIndex(next);
  scrollToIndex(next);
}

void ZeltPhotoScrollViewController::exportPhoto() {
  // The index can be -1 while the view bounces past the start, so the range is checked before the
  // source is asked.
  if (dataSource_ && dataSource_->respondsTo(Op::ExportImageAtIndex) && currentIndex_ >= 0 &&
      currentIndex_ < photoCount_)
    dataSource_->exportImageAtIndex(currentIndex_);
  startChromeDisplayTimer();
}

// ----- chrome -----

void ZeltPhotoScrollViewController::startChromeDisplayTimer() {
  // Cancelling first leaves at most one timer running. A touch 3 seconds into the delay therefore
  // moves the hiding from second 5 to second 8.
  cancelChromeDisplayTimer();
  phone::WeakRef<ZeltPhotoScrollViewController> self(this);
  chromeHideTimer_ = phone::RunLoop::main().scheduleTimer(kChromeDelay, false, [self](phone::Timer&) {
    if (auto* viewer = self.get()) viewer->hideChrome();
  });
}

void ZeltPhotoScrollViewController::cancelChromeDisplayTimer() {
  if (chromeHideTimer_) {
    chromeHideTimer_->invalidate();
    chromeHideTimer_.reset();
  }
}

void ZeltPhotoScrollViewController::hideChrome() {
  // Also reached from the timer's own callback, where the timer that has fired is simply dropped.
  if (chromeHideTimer_ && chromeHideTimer_->isValid()) chromeHideTimer_->invalidate();
  chromeHideTimer_.reset();
  toggleChrome(true);
}

void ZeltPhotoScrollViewController::showChrome() { toggleChrome(false); }

void ZeltPhotoScrollViewController::toggleChromeDisplay() { toggleChrome(!isChromeHidden_); }

void ZeltPhotoScrollViewController::toggleChrome(bool hide) {
  isChromeHidden_ = hide;
  if (!statusbarHidden_) phone::Application::shared().setStatusBarHidden(hide);
  double alpha = hide ? 0.0 : 1.0;
  // Hiding fades over kChromeFade seconds, while showing takes effect at once.
  if (hide) phone::Animator::animate(kChromeFade, [&] { setBarsAlpha(alpha); });
  else setBarsAlpha(alpha);
  // Showing the bars also starts their timer, so callers of showChrome need not do it.
  if (!hide) startChromeDisplayTimer();
}

}  // namespace kiv
