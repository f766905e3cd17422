// Photos of a bill's site: the camera opens with the screen, each photo is
// kept as a 210 x 210 copy in the Documents folder, and "上传" sends the copies
// with a remark as one multipart form to the photo upload server (a setting,
// "photoUploadServer", followed by the server's fixed path). The screen
// leaves at once; the upload goes on, and its outcome is told in an alert
// over whatever screen is then shown: success only on a 2xx answer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "platform/foundation/http.h"
#include "platform/media/image_picker.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/text_field.h"

namespace kiv {

class UploadPhotoVC : public BaseVC, public phone::ImagePickerControllerDelegate, public phone::TextFieldDelegate {
 public:
  static constexpr const char* kUploadPath = "/zur30/bs/mobileoffice/action/UploadAction.do?method=upload";
  static constexpr const char* kServerKey = "photoUploadServer";

  UploadPhotoVC();
  const char* className() const override { return "UploadPhotoVC"; }

  // The upload address: the user default "photoUploadServer", else the
  // configuration's, else http://127.0.0.1:8888; then the fixed path.
  static std::string uploadAddress();

  void initData(const ScreenInput& input) override { listbBill_ = input.record(); }
  void viewDidLoad() override;

  void snapImage();
  void uploadFile();
  void backToPrevious();
  bool textFieldShouldReturn(phone::TextField& field) override;

  void imagePickerDidFinishPicking(phone::ImagePickerController& picker, const phone::PickedMedia& media) override;
  void imagePickerDidCancel(phone::ImagePickerController& picker) override;

  // The form: text parts then one part per stored copy that still exists.
  phone::HttpRequest setBody();
  // Draws the image stretched into `size` points at one pixel a point.
  static std::shared_ptr<phone::Image> scaleToSize(const phone::Image& image, phone::Size size);
  // Writes the image as JPEG under that name in the Documents folder (a
  // temporary file renamed into place); false on failure.
  static bool saveImage(const phone::Image& image, const std::string& name);

  const std::vector<std::string>& filePathArray() const { return filePathArray_; }
  const std::vector<std::pair<std::string, std::string>>& uploadParams() const { return uploadParams_; }
  phone::TextField* remarkField() const { return remarkField_.get(); }
  phone::ImageView* preview() const { return imgleftView_.get(); }

 private:
  void presentCamera(bool editing);
  void asyncUpload();
  std::shared_ptr<BaseModel> listbBill_;
  std::vector<std::pair<std::string, std::string>> uploadParams_;
  std::vector<std::string> filePathArray_;
  std::string businessType_ = "file";
  std::string remarkText_, filePicName_;
  std::shared_ptr<phone::View> uploadView_;
  std::shared_ptr<phone::ImageView> imgleftView_;
  std::shared_ptr<phone::TextField> remarkField_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
