/*
 * Connects the thumbnail grid to the photo store, the picture picker and the mail composer.
 * viewDidLoad makes the store, becomes its delegate and gives it to the grid as data source. A
 * picked image arrives in photoPickerControllerDidFinishPicking, gets a number from takeNextNumber
 * and goes to the store, which answers through didFinishSave or didFailSave; either one reloads
 * the grid. Loading and saving share one spinner, and savesInFlight_ decides whether the end of a
 * load may stop it.
 */
#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

PhotoMainVC::PhotoMainVC() = default;

PhotoMainVC::~PhotoMainVC() = default;

void PhotoMainVC::viewDidLoad() {
  ZeltThumbsViewController::viewDidLoad();
  setTitle(Global::lang("Photo Libraly"));
  auto camera = std::make_shared<phone::BarButtonItem>(phone::BarButtonSystemItem::Camera);
  camera->setTarget(this, &PhotoMainVC::addPhoto);
  // White like the back button: readable on the skin's navigation bar.
  camera->setTintColor(phone::Color(1, 1, 1, 1));
  navigationItem()->setRightBarButtonItem(camera);
  // A store made earlier is kept if the view is loaded again, so photos() goes on returning the
  // same object.
  if (!myPhotos_) {
    myPhotos_ = std::make_shared<Photos>();
    myPhotos_->setDelegate(this);
  }
  setDataSource(myPhotos_);
}

void PhotoMainVC::setViewBackground() { view()->setBackgroundColor(phone::Color(1, 1, 1, 1)); }

void PhotoMainVC::didReceiveMemoryWarning() {
  ZeltThumbsViewController::didReceiveMemoryWarning();
  if (myPhotos_) myPhotos_->flushCache();
}

// ----- the spinner -----

const std::shared_ptr<phone::ActivityIndicatorView>& PhotoMainVC::activityIndicator() {
  // Built on first request. It is added to view(), so the view has to be usable by then.
  if (!activityIndicatorView_) {
    activityIndicatorView_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::Gray);
    activityIndicatorView_->setHidesWhenStopped(true);
    activityIndicatorView_->sizeToFit();
    phone::Rect b = view()->bounds();
    activityIndicatorView_->setCenter({b.x() + b.width() / 2, b.y() + b.height() / 2});
    activityIndicatorView_->setAutoresizingMask(phone::Autoresizing::FlexibleMargins);
    view()->addSubview(activityIndicatorView_);
  }
  return activityIndicatorView_;
}

void PhotoMainVC::showActivityIndicator() {
  auto& spinner = activityIndicator();
  // In the middle of what is shown, above the thumbnails.
  phone::Rect b = view()->bounds();
  // The origin counts because the bounds of a scrolled view move with its content: with bounds
  // starting at y = 200 and 480 high, the centre is y = 440, not 240.
  spinner->setCenter({b.x() + b.width() / 2, b.y() + b.height() / 2});
  view()->bringSubviewToFront(spinner.get());
  spinner->startAnimating();
}

void PhotoMainVC::hideActivityIndicator() {
  // Reads the field instead of calling activityIndicator(), so that hiding does not build a
  // spinner nobody has asked for.
  if (activityIndicatorView_) activityIndicatorView_->stopAnimating();
}

void PhotoMainVC::willLoadThumbs() { showActivityIndicator(); }

void PhotoMainVC::didLoadThumbs() {
  // A save still on its way keeps it running.
  if (savesInFlight_ <= 0) hideActivityIndicator();
}

// ----- adding a photo -----

void PhotoMainVC::addPhoto() {
  if (!photoPicker_) photoPicker_ = std::make_shared<PhotoPickerController>(this);
  photoPicker_->show();
}

std::string PhotoMainVC::photoName(long long number) {
  // Pads to five digits but does not cut longer numbers: 7 gives "picture-00007" and 123456 gives
  // "picture-123456". Even the longest value, a sign and 19 digits, fits the 40 bytes.
  char name[40];
  std::snprintf(name, sizeof name, "picture-%05lld", number);
  return name;
}

long long PhotoMainVC::takeNextNumber() {
  constexpr long long kLargest = std::numeric_limits<long long>::max();
  auto& defaults = phone::UserDefaults::standard();
  long long n = 1;
  if (auto stored = defaults.stringForKey(kNextNumberKey)) {
    // A number that cannot be counted on from (text, or the largest there
    // is) is unreadable: the count starts over, past the photos there.
    bool readable = false;
    // stoll throws for text without a leading number and for a value out of range; both end as
    // unreadable, with n still 1.
    try {
      size_t used = 0;
      long long v = std::stoll(*stored, &used);
      // The length test refuses trailing characters: "12abc" parses as 12 but uses only 2 of 5.
      // Refusing the largest value keeps n + 1 below from overflowing.
      if (used == stored->size() && v < kLargest) {
        readable = true;
        // Zero or a negative number counts as readable, so it is not logged, but the count still
        // starts at 1.
        if (v >= 1) n = v;
      }
    } catch (const std::exception&) {
    }
    if (!readable) LogUtil::error("unreadable nextNumber \"" + *stored + "\"", className());
  }
  // Never over a photo that is there (the defaults may have been reset).
  if (myPhotos_) {
    // With 3 stored and picture-00003.jpg and picture-00004.jpg present, n ends at 5 and 6 is
    // stored. The bound on n keeps n + 1 within range.
    const auto& names = myPhotos_->fileNames();
    while (n < kLargest - 1 && std::find(names.begin(), names.end(), photoName(n) + ".jpg") != names.end()) ++n;
  }
  // Stored before the photo is written, so a second pick during a running save gets another name.
  // A save that fails leaves a gap in the numbers.
  defaults.setString(kNextNumberKey, std::to_string(n + 1));
  defaults.synchronize();
  return n;
}

void PhotoMainVC::photoPickerControllerDidFinishPicking(PhotoPickerController&, std::shared_ptr<phone::Image> image,
                                                        bool isFromCamera) {
  // Checked first, so a pick without an image uses up no number and leaves savesInFlight_ alone.
  if (!myPhotos_ || !image) return;
  showActivityIndicator();
  long long n = takeNextNumber();
  // The spinner runs until the first file of the photo is written.
  ++savesInFlight_;
  // The count is raised before this call so that a report is matched by it however early it comes.
  // The name goes without ".jpg", which takeNextNumber adds when it compares.
  myPhotos_->savePhoto(std::move(image), photoName(n), isFromCamera);
}

void PhotoMainVC::didFinishSave() {
  // Guarded so that an extra report cannot push the count below zero. The spinner is left to
  // didLoadThumbs, which checks the count.
  if (savesInFlight_ > 0) --savesInFlight_;
  reloadThumbs();
}

void PhotoMainVC::didFailSave(const std::string& fileName, const std::string& reason) {
  if (savesInFlight_ > 0) --savesInFlight_;
  reloadThumbs();
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("photoSaveFailed"));
}

// ----- export by mail -----

void PhotoMainVC::exportImageAtPath(const std::string& path) {
  // Read before the mail check, so an unreadable photo is reported as such even where mail cannot
  // be sent.
  auto bytes = phone::readFile(path);
  if (!bytes) {
    LogUtil::error("cannot read " + path + " for the mail", className());
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("photoReadFailed"));
    return;
  }
  if (!phone::MailComposeViewController::canSendMail()) {
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("cannotSendMail"));
    return;
  }
  auto mail = std::make_shared<phone::MailComposeViewController>();
  mail->setMailComposeDelegate(this);
  mail->addAttachmentData(std::move(*bytes), "image/jpeg", "Image.jpg");
  mail->setMessageBody("Image attached", false);
  // The viewer may have hidden the status bar.
  phone::Application::shared().setStatusBarHidden(false);
  if (auto* nav = navigationController()) nav->presentViewController(mail, true);
}

void PhotoMainVC::mailComposeControllerDidFinish(phone::MailComposeViewController& composer, phone::MailComposeResult,
                                                 const std::string& error) {
  // The result is not looked at: sent or cancelled, the composer is closed, and only an error text
  // is logged.
  if (!error.empty()) LogUtil::error(error, className());
  // The navigation controller presented the composer, so it also dismisses it; the composer does
  // so itself when this screen no longer has one.
  if (auto* nav = navigationController()) nav->dismissViewController(true);
  else composer.dismissViewController(true);
}

void registerPhotoScreens() { ScreenRegistry::registerClass<PhotoMainVC>("PhotoMainVC"); }

}  // namespace kiv
