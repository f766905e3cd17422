/*
 * Takes the user from a choice of source to a picked image. show() offers a sheet or goes straight
 * to the library; each route records its source in isFromCamera_, sets up the one reused picker
 * and ends in showImagePicker. The delegate is held weakly and looked up again when needed, so a
 * step that finds it gone does nothing with it.
 */
#include "KivSDK/Photo/PhotoVC/PhotoPickerController.h"

#include "KivSDK/core/Global.h"

namespace kiv {

PhotoPickerController::PhotoPickerController(phone::WeakRef<PhotoPickerControllerDelegate> delegate)
    : delegate_(std::move(delegate)) {}

// The sheet and the picker are shared objects that may outlive this one; without this they could
// call back into a destroyed delegate.
PhotoPickerController::~PhotoPickerController() {
  if (sheet_) sheet_->setDelegate(nullptr);
  if (imagePicker_) imagePicker_->setDelegate(nullptr);
}

phone::ViewController* PhotoPickerController::screen() const {
  // Casts across from the delegate interface to the screen that implements it. Gives null when the
  // delegate is gone or is not a view controller.
  return dynamic_cast<phone::ViewController*>(delegate_.get());
}

const std::shared_ptr<phone::ImagePickerController>& PhotoPickerController::imagePicker() {
  if (!imagePicker_) {
    imagePicker_ = std::make_shared<phone::ImagePickerController>();
    imagePicker_->setDelegate(this);
    imagePicker_->setAllowsEditing(false);
  }
  return imagePicker_;
}

void PhotoPickerController::show() {
  if (!phone::ImagePickerController::isSourceTypeAvailable(phone::ImagePickerSourceType::Camera)) {
    showWithPhotoLibrary();
    return;
  }
  phone::ViewController* s = screen();
  if (!s || !s->isViewLoaded()) return;
  // Cuts off an earlier sheet, so a late answer to it cannot open the picker beside the new one.
  if (sheet_) sheet_->setDelegate(nullptr);
  sheet_ = std::make_shared<phone::ActionSheet>("", this, Global::lang("Cancel"), "",
                                                std::vector<std::string>{Global::lang("Take Photo"),
                                                                         Global::lang("Choose From Library")});
  sheet_->showInView(s->view());
}

void PhotoPickerController::actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) {
  // The indexes below follow the order of the titles passed in show(): 0 is the camera, 1 the
  // library. Changing that order means changing both places.
  if (index == sheet.cancelButtonIndex()) return;
  if (index == 0) showWithCamera();
  else if (index == 1) showWithPhotoLibrary();
}

void PhotoPickerController::showWithCamera() {
  isFromCamera_ = true;
  imagePicker()->setSourceType(phone::ImagePickerSourceType::Camera);
  showImagePicker();
}

void PhotoPickerController::showWithPhotoLibrary() {
  isFromCamera_ = false;
  imagePicker()->setSourceType(phone::ImagePickerSourceType::PhotoLibrary);
  showImagePicker();
}

void PhotoPickerController::showImagePicker() {
  // A phone: the picker covers the screen (no popover here).
  phone::ViewController* s = screen();
  if (!s) return;
  imagePicker()->reloadItems();
  s->presentViewController(imagePicker(), true);
}

void PhotoPickerController::imagePickerDidFinishPicking(phone::ImagePickerController& picker,
                                                        const phone::PickedMedia& media) {
  picker.dismissViewController(true);
  // The image is passed on unchecked; PhotoMainVC ignores a null one.
  if (auto* d = delegate_.get()) d->photoPickerControllerDidFinishPicking(*this, media.originalImage, isFromCamera_);
}

void PhotoPickerController::imagePickerDidCancel(phone::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

}  // namespace kiv
