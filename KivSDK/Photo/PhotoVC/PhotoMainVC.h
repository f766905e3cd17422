// The photo library: the thumbnail grid over the photo store, a camera
// button that adds a photo taken with the camera or chosen from the library,
// and the export of a photo by mail from the viewer.
#pragma once

#include <memory>
#include <string>

#include "KivSDK/Photo/Photos.h"
#include "KivSDK/Photo/PhotoVC/PhotoPickerController.h"
#include "KivSDK/Photo/PhotoVC/ZeltThumbsViewController.h"
#include "platform/media/mail.h"
#include "platform/ui/controls.h"

namespace kiv {

class PhotoMainVC : public ZeltThumbsViewController,
                    public PhotosDelegate,
                    public PhotoPickerControllerDelegate,
                    public phone::MailComposeDelegate {
 public:
  PhotoMainVC();
  ~PhotoMainVC() override;
  const char* className() const override { return "PhotoMainVC"; }

  void viewDidLoad() override;
  // Plain white instead of the skin's background.
  void setViewBackground() override;
  void didReceiveMemoryWarning() override;
  void willLoadThumbs() override;
  void didLoadThumbs() override;

  // The camera button.
  void addPhoto();
  const std::shared_ptr<phone::ActivityIndicatorView>& activityIndicator();
  void showActivityIndicator();
  void hideActivityIndicator();

  // The running number's key in the user defaults, and the name it gives.
  static constexpr const char* kNextNumberKey = "nextNumber";
  static std::string photoName(long long number);

  const std::shared_ptr<Photos>& photos() const { return myPhotos_; }
  const std::shared_ptr<PhotoPickerController>& photoPicker() const { return photoPicker_; }

  // PhotoPickerControllerDelegate
  void photoPickerControllerDidFinishPicking(PhotoPickerController& picker, std::shared_ptr<phone::Image> image,
                                             bool isFromCamera) override;
  // PhotosDelegate
  void didFinishSave() override;
  void didFailSave(const std::string& fileName, const std::string& reason) override;
  void exportImageAtPath(const std::string& path) override;
  // MailComposeDelegate
  void mailComposeControllerDidFinish(phone::MailComposeViewController& composer, phone::MailComposeResult result,
                                      const std::string& error) override;

 private:
  // The stored running number, 1 when there is none; past any name in use.
  long long takeNextNumber();
  std::shared_ptr<Photos> myPhotos_;
  std::shared_ptr<PhotoPickerController> photoPicker_;
  std::shared_ptr<phone::ActivityIndicatorView> activityIndicatorView_;
  // Reports still expected for saves in flight; the spinner runs while any is.
  int savesInFlight_ = 0;
};

void registerPhotoScreens();

}  // namespace kiv
