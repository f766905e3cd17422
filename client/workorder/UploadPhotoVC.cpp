/*
 * Takes photos with the camera, keeps a scaled JPEG copy of each in the documents folder and posts
 * the copies with a remark as one multipart form. Picking a photo adds its path to filePathArray_;
 * uploadFile checks the remark, asyncUpload sends what setBody builds from the two, and the screen
 * then closes without waiting for the answer. The result therefore goes to an UploadOutcome, which
 * holds no reference to the screen and tells the user by itself.
 */
#include "client/workorder/UploadPhotoVC.h"

#include <cstdio>
#include <filesystem>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/DictionaryItemBI.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr const char* kLogTitle = "upload Failed";

// Tells the outcome of an upload that outlives its screen.
class UploadOutcome : public phone::HttpConnectionDelegate {
 public:
  // Remembered here because didFinishLoading is not given the response.
  void didReceiveResponse(phone::HttpConnection&, const phone::HttpResponse& response) override {
    status_ = response.status;
  }
  void didFailWithError(phone::HttpConnection&, const phone::HttpError& error) override {
    LogUtil::error(error.domain + " " + std::to_string(error.code) + " " + error.description, kLogTitle);
    UIMessageShow::showMsgWithTitle("系统提示", "图片上传失败！");
  }
  void didFinishLoading(phone::HttpConnection&) override {
    // Finishing means only that an answer arrived: a 500 ends up here too. Whole division accepts
    // 200 to 299, and a status still at 0 counts as a failure.
    if (status_ / 100 == 2) {
      auto alert = std::make_shared<phone::AlertView>("", "图片上传成功!", nullptr, "OK");
      alert->show();
    } else {
      LogUtil::error("the photo upload was answered with HTTP " + std::to_string(status_), kLogTitle);
      UIMessageShow::showMsgWithTitle("系统提示", "图片上传失败！");
    }
  }

 private:
  int status_ = 0;
};
}  // namespace

UploadPhotoVC::UploadPhotoVC() = default;

// Looks for the server in the user's own setting, then in the packaged sys_parameter.xml, then
// falls back to a fixed address. An empty value at one step counts as missing and leads to the
// next.
std::string UploadPhotoVC::uploadAddress() {
  std::string server;
  if (auto own = phone::UserDefaults::standard().stringForKey(kServerKey); own && !own->empty()) {
    server = *own;
  } else if (auto path = phone::Bundle::main().pathForResource("sys_parameter", "xml")) {
    xml::Document doc = xml::Document::parseFile(path->string());
    if (xmlNodePtr parameters = doc.lastNode("/parameters"))
      server = xml::childText(parameters, kServerKey).value_or("");
  }
  if (server.empty()) server = "http://127.0.0.1:8888";
  while (!server.empty() && server.back() == '/') server.pop_back();
  // Slashes at the end of the server were cut off above, so a setting with or without them gives
  // the same address.
  return server + kUploadPath;
}

void UploadPhotoVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  setTitle("拍照");
  // Without a camera none of the controls are built and the member views stay null, which is why
  // uploadFile tests remarkField_ before reading it.
  if (!phone::ImagePickerController::isSourceTypeAvailable(phone::ImagePickerSourceType::Camera)) {
    std::fprintf(stderr, "Camera not exist\n");
    UIMessageShow::showMsgWithTitle("系统提示", "照相机功能检测不到！");
    return;
  }
  uploadView_ = std::make_shared<phone::View>(phone::Rect{0, 0, 320, 450});
  uploadView_->setBackgroundColor(phone::Color::clear());
  uploadView_->setTag(600);
  imgleftView_ = std::make_shared<phone::ImageView>(phone::Rect{20, 30, 290, 270});
  imgleftView_->setBackgroundColor(phone::Color::clear());
  imgleftView_->setContentMode(phone::ContentMode::ScaleAspectFit);
  imgleftView_->setTag(601);
  auto caption = std::make_shared<phone::Label>(phone::Rect{20, 5, 100, 20});
  caption->setBackgroundColor(phone::Color::clear());
  caption->setTag(609);
  caption->setFont(phone::Font::system(14));
  caption->setText("照片预览");
  remarkField_ = std::make_shared<phone::TextField>(phone::Rect{20, 300, 290, 60});
  remarkField_->setPlaceholder("备注");
  remarkField_->setBorderStyle(phone::TextBorderStyle::RoundedRect);
  remarkField_->setTag(610);
  remarkField_->setReturnKeyType(phone::ReturnKeyType::Done);
  remarkField_->setFont(phone::Font::system(Global::fontSize()));
  remarkField_->setBackgroundColor(phone::Color::white());
  remarkField_->setDelegate(this);
  // The three buttons share size, row and style, and differ only in title, x position and tag.
  auto button = [](const std::string& title, double x, int tag) {
    auto b = phone::Button::make(phone::ButtonType::RoundedRect, {x, 360, 50, 33});
    b->setTitle(title);
    b->setTitleColor(phone::Color::black());
    b->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Left);
    b->setTag(tag);
    return b;
  };
  auto snap = button("拍照", 120, 603);
  snap->setImage(phone::Image::named("billmenu_camera"));
  snap->addAction([this] { snapImage(); }, phone::ControlEvents::TouchUpInside);
  auto upload = button("上传", 180, 604);
  upload->addAction([this] { uploadFile(); }, phone::ControlEvents::TouchUpInside);
  auto cancel = button("取消", 240, 605);
  cancel->addAction([this] { backToPrevious(); }, phone::ControlEvents::TouchUpInside);
  for (auto v : std::vector<std::shared_ptr<phone::View>>{imgleftView_, caption, remarkField_, snap, upload, cancel})
    uploadView_->addSubview(v);
  view()->addSubview(uploadView_);
  // The camera opens with the screen, once it is on screen.
  phone::WeakRef<phone::Trackable> me(static_cast<phone::Trackable*>(this));
  // Posted to the run loop because the view is still loading here and cannot present another
  // controller yet. The weak reference skips the call if the screen has gone by the time it runs.
  phone::RunLoop::main().post([this, me] {
    if (me) presentCamera(true);
  });
}

// The camera that opens with the screen allows editing; the one opened by the button does not.
// Either way the result comes back through the picker delegate methods below.
void UploadPhotoVC::presentCamera(bool editing) {
  auto picker = std::make_shared<phone::ImagePickerController>();
  picker->setSourceType(phone::ImagePickerSourceType::Camera);
  picker->setAllowsEditing(editing);
  picker->setDelegate(this);
  presentViewController(picker, true);
}

void UploadPhotoVC::snapImage() { presentCamera(false); }

void UploadPhotoVC::backToPrevious() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

bool UploadPhotoVC::textFieldShouldReturn(phone::TextField& field) {
  field.resignFirstResponder();
  return true;
}

std::shared_ptr<phone::Image> UploadPhotoVC::scaleToSize(const phone::Image& image, phone::Size size) {
  return phone::redrawImage(image, size, phone::Rect{0, 0, size.width, size.height});
}

bool UploadPhotoVC::saveImage(const phone::Image& image, const std::string& name) {
  // Only a plain file name is accepted: "a/b.jpg" or a name holding ".." could lead out of the
  // documents folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
  // An image that cannot be encoded gives no bytes and is refused, so no empty file is written.
  std::string bytes = phone::imageJPEGRepresentation(image, 0.9);
  if (bytes.empty()) return false;
  // Written atomically, so a failure leaves no half-written photo for setBody to read, and
  // readable by the owner alone.
  return phone::writeFileAtomically(phone::documentsFolder() / name, bytes,
                                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void UploadPhotoVC::imagePickerDidFinishPicking(phone::ImagePickerController& picker, const phone::PickedMedia& media) {
  if (media.mediaType == phone::kMediaTypeImage && media.originalImage) {
    if (auto scaled = scaleToSize(*media.originalImage, {210, 210})) {
      // The preview shows the latest photo only, while filePathArray_ keeps growing: after three
      // saved shots, three files are sent.
      imgleftView_->setImage(scaled);
      filePicName_ = DictionaryItemBI::getGenerateFileName() + ".jpg";
      if (saveImage(*scaled, filePicName_)) {
        // Only a copy that was really written joins the list, because setBody reads the files
        // again from these paths.
        filePathArray_.push_back((phone::documentsFolder() / filePicName_).string());
      } else {
        LogUtil::error("the photo copy " + filePicName_ + " could not be written", kLogTitle);
        UIMessageShow::showMsgWithTitle("系统提示", "照片保存失败！");
      }
    }
  }
  // Reached in every case, also for media other than images and after a failed save, so the camera
  // does not stay open.
  picker.dismissViewController(true);
}

void UploadPhotoVC::imagePickerDidCancel(phone::ImagePickerController& picker) { picker.dismissViewController(true); }

void UploadPhotoVC::uploadFile() {
  // Stored in a member because setBody takes the remark from there; it must be set before
  // asyncUpload runs.
  remarkText_ = remarkField_ ? remarkField_->text() : "";
  if (remarkText_.empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "请输入备注信息！");
    return;
  }
  overlay_ = phone::ActivityOverlay::showBezel(uploadView_.get(), "正在上传数据...", 180);
  // Started before the screen is popped, since building the request reads the screen's fields and
  // files.
  asyncUpload();
  backToPrevious();
}

phone::HttpRequest UploadPhotoVC::setBody() {
  phone::HttpRequest request;
  request.url = uploadAddress();
  request.method = "POST";
  // A new UUID for each request, as the boundary must not occur inside a remark or a photo.
  std::string boundary = CommonUtil::makeUUID();
  request.headers = {{"connection", "keep-alive"},
                     {"Charsert", "UTF-8"},
                     {"Content-Type", "multipart/form-data; boundary=" + boundary}};
  auto user = Global::user();
  // Without a user, or with an empty login name, the upload is sent under "System".
  uploadParams_ = {{"loginName", user && !user->loginName.empty() ? user->loginName : "System"},
                   {"remark", remarkText_},
                   {"clientType", "IPHONE"}};
  std::string body;
  const std::string crlf = "\r\n";
  for (const auto& [name, value] : uploadParams_) {
    // Each part is the boundary with two leading dashes, its headers, an empty line and then the
    // value. The double line break after the last header makes that empty line.
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"" + name + "\"" + crlf;
    body += "Content-Type: text/plain;charset=UTF-8" + crlf;
    body += "Content-Transfer-Encoding: 8bit" + crlf + crlf + value + crlf;
  }
  for (const auto& path : filePathArray_) {
    auto bytes = phone::readFile(path);
    // A file that can no longer be read is left out, and the rest of the upload goes on.
    if (!bytes) continue;
    body += "--" + boundary + crlf;
    // Sends only the last part of the path, so the phone's folder names stay out of the request.
    // The field name is the business type, the same for every photo.
    body += "Content-Disposition: form-data; name=\"" + businessType_ + "\";filename=\"" +
            std::filesystem::path(path).filename().string() + "\"" + crlf;
    body += "Content-Type: application/octet-stream" + crlf + crlf;
    LogUtil::debug("fileData lengh:" + std::to_string(bytes->size()));
    body += *bytes + crlf;
  }
  // The two dashes after the boundary mark the end of the whole form.
  body += crlf + "--" + boundary + "--" + crlf;
  request.body = std::move(body);
  return request;
}

void UploadPhotoVC::asyncUpload() {
  // The outcome object is handed to the connection and not kept here, so the answer can be
  // reported after this screen has closed.
  auto connection = phone::HttpConnection::start(setBody(), std::make_shared<UploadOutcome>());
  // With no connection there is nothing to call the outcome object, so the failure is logged and
  // shown here.
  if (!connection) {
    LogUtil::error("HttpCaller 404 Could not create connection", kLogTitle);
    UIMessageShow::showMsgWithTitle("系统提示", "图片上传失败！");
  }
  // The screen leaves now; its overlay goes with it.
  if (overlay_) {
    overlay_->hide(false);
    overlay_.reset();
  }
}

}  // namespace kiv
