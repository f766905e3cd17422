// Asks the user where a photo comes from (the camera or the photo library,
// when the device has a camera), shows the platform's picture picker over
// the delegate's screen and hands the picked picture back.
#pragma once

#include <memory>

#include "platform/media/image_picker.h"
#include "platform/ui/alert.h"
#include "platform/ui/view_controller.h"

namespace kiv {

class PhotoPickerController;

class PhotoPickerControllerDelegate : public virtual phone::Trackable {
 public:
  virtual void photoPickerControllerDidFinishPicking(PhotoPickerController& picker,
                                                     std::shared_ptr<phone::Image> image, bool isFromCamera) {}
};

class PhotoPickerController : public phone::ImagePickerControllerDelegate, public phone::ActionSheetDelegate {
 public:
  // The delegate is told of the picked picture; it is also the screen the
  // sheet and the picker are shown on (when it is one). Not owned.
  explicit PhotoPickerController(phone::WeakRef<PhotoPickerControllerDelegate> delegate);
  ~PhotoPickerController() override;

  // With a camera: the sheet "Take Photo" / "Choose From Library"; without
  // one: the library at once.
  void show();
  void showWithCamera();
  void showWithPhotoLibrary();
  void showImagePicker();
  // Made on first use, editing off.
  const std::shared_ptr<phone::ImagePickerController>& imagePicker();

  bool isFromCamera() const { return isFromCamera_; }
  const std::shared_ptr<phone::ActionSheet>& sourceSheet() const { return sheet_; }

  // ImagePickerControllerDelegate
  void imagePickerDidFinishPicking(phone::ImagePickerController& picker, const phone::PickedMedia& media) override;
  void imagePickerDidCancel(phone::ImagePickerController& picker) override;
  // ActionSheetDelegate
  void actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) override;

 private:
  phone::ViewController* screen() const;
  phone::WeakRef<PhotoPickerControllerDelegate> delegate_;
  std::shared_ptr<phone::ImagePickerController> imagePicker_;
  std::shared_ptr<phone::ActionSheet> sheet_;
  bool isFromCamera_ = false;
};

}  // namespace kiv
