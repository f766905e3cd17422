// Photo upload for a bill: the camera opens with the screen, each photo is
// kept as a 210 x 210 JPEG copy, and the form goes to the photo upload
// server; success is told only on a 2xx answer, also after the screen left.
#include <gtest/gtest.h>

#include <filesystem>

#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/UploadPhotoVC.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics_context.h"
#include "support/json.h"
#include "support/screen_fixture.h"

namespace {

// A scale of 1 makes points and pixels the same, so the picture has exactly w x h pixels.
std::shared_ptr<phone::Bitmap> picture(int w, int h, int r, int g, int b) {
  return phone::Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(phone::Color::rgb255(r, g, b));
    c.fillRect({0, 0, double(w), double(h)});
  });
}

// The screen below the upload screen: it is pushed from here, and the test expects to be back here
// as soon as 上传 is tapped.
class Start : public kiv::BaseVC {
 public:
  const char* className() const override { return "UploadStart"; }
};

class PhotoUpload : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = "zhangwei";
    kiv::Global::setUser(user);
    // Needs the test server, so it follows the base SetUp, and it has to be in place before a
    // screen sends its form, or the form would go to another address.
    defaults().setString(kiv::UploadPhotoVC::kServerKey, server->address());
    // An upright and a wide picture, neither of them square nor 210 in size, so a copy of 210 x
    // 210 proves that the screen resized it. Their positions are the indexes take() expects.
    phone::ImagePickerController::setScriptedCameraPictures(
        {picture(1536, 2048, 200, 40, 40), picture(400, 300, 40, 160, 60)});
    start = std::make_shared<Start>();
    nav = std::make_shared<kiv::CommonNC>(start);
    ui->show(nav);
  }
  // The scripted pictures are static and would otherwise carry over into the next test. Open boxes
  // are answered first, while the window and the server are still there.
  void TearDown() override {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::ImagePickerController::setScriptedCameraPictures({});
    testsupport::BackOfficeScreenTest::TearDown();
  }
  // The returned pointer keeps the screen alive after it has left the navigation controller, so a
  // test can still read its file paths then.
  std::shared_ptr<kiv::UploadPhotoVC> open() {
    auto screen = std::make_shared<kiv::UploadPhotoVC>();
    screen->pushViewControllerFromSuperVC(*start, false);
    ui->settle();
    return screen;
  }
  // Takes the camera's picture `index` in the picker that is up.
  void take(int index) {
    auto* picker = dynamic_cast<phone::ImagePickerController*>(ui->window().topPresentedController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->chooseItem(size_t(index)));
    ui->settle();
  }
  // Asks the test server for the upload requests it recorded. Other requests are filtered out by
  // the code in the address, so a size of 0 means that no form was sent.
  testsupport::Json uploads() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/requests?code=upload");
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""))["requests"];
  }
  std::shared_ptr<Start> start;
  std::shared_ptr<kiv::CommonNC> nav;
};

TEST_F(PhotoUpload, TwoPhotosAndARemarkReachTheServer) {
  auto screen = open();
  take(0);
  snapshot("workorder_upload_first_photo");
  ASSERT_TRUE(ui->findButton("拍照"));
  // The button shows the package's camera before its title.
  ASSERT_TRUE(ui->findButton("拍照")->currentImage());
  EXPECT_EQ(ui->findButton("拍照")->currentImage()->name(), "billmenu_camera");
  ui->tap(*ui->findButton("拍照"));
  ui->settle();
  take(1);
  ASSERT_EQ(screen->filePathArray().size(), 2u);
  // Two photos under one name would overwrite each other, and the server would get the same
  // picture twice.
  EXPECT_NE(screen->filePathArray()[0], screen->filePathArray()[1]);
  for (const auto& path : screen->filePathArray()) {
    auto bytes = phone::readFile(path);
    ASSERT_TRUE(bytes);
    // JPEG data starts with these three bytes, so this checks the content where the next check
    // sees only the file name.
    EXPECT_EQ(bytes->substr(0, 3), std::string("\xFF\xD8\xFF")) << path << " holds JPEG data";
    EXPECT_TRUE(std::filesystem::path(path).filename().string().ends_with(".jpg"));
    auto copy = phone::Bitmap::fromFile(path);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelWidth(), 210);
    EXPECT_EQ(copy->pixelHeight(), 210);
  }
  // Distinct tags on the two buttons.
  EXPECT_NE(ui->findButton("上传")->tag(), ui->findButton("取消")->tag());
  ui->typeInto(*screen->remarkField(), "ok");
  snapshot("workorder_upload_ready");
  ui->tap(*ui->findButton("上传"));
  ui->settle();
  // Checked before the run loop waits for the answer, so the screen leaves without knowing how the
  // upload ended. The message below therefore has to come up without it.
  EXPECT_EQ(nav->topViewController(), start.get()) << "the screen leaves at once";
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 20));
  EXPECT_EQ(ui->alert()->message(), "图片上传成功!");
  snapshot("workorder_upload_done");
  auto list = uploads();
  ASSERT_EQ(list.size(), 1u);
  const auto& form = list[0]["upload"];
  std::vector<std::string> fields;
  for (size_t i = 0; i < form["fields"].size(); ++i)
    fields.push_back(form["fields"][i]["name"].string + "=" + form["fields"][i]["value"].string);
  // The comparison covers the order as well as the values. The login name is that of the user set
  // in SetUp and the remark is the text typed above.
  EXPECT_EQ(fields, (std::vector<std::string>{"loginName=zhangwei", "remark=ok", "clientType=IPHONE"}));
  ASSERT_EQ(form["files"].size(), 2u);
  EXPECT_EQ(form["files"][0]["name"].string, "file");
  // The form carries the bare file name, without the folder on the phone, and the files follow the
  // order in which the photos were taken.
  EXPECT_EQ(form["files"][0]["filename"].string,
            std::filesystem::path(screen->filePathArray()[0]).filename().string());
}

TEST_F(PhotoUpload, ARefusedUploadIsToldAsAFailure) {
  // Applies to one upload. The form still reaches the server, so this covers a refusal by status
  // and not a lost connection.
  ASSERT_TRUE(server->control(R"({"code":"upload","mode":"http_error","status":500,"times":1})"));
  auto screen = open();
  take(0);
  ui->typeInto(*screen->remarkField(), " ");  // blanks only are sent unchanged
  ui->tap(*ui->findButton("上传"));
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 20));
  EXPECT_EQ(ui->alert()->message(), "图片上传失败！");
  snapshot("workorder_upload_refused");
  EXPECT_NE(logText().find("upload Failed"), std::string::npos);
}

TEST_F(PhotoUpload, AnEmptyRemarkSendsNothing) {
  // The returned pointer is not needed here, as the navigation controller holds the screen.
  open();
  take(0);
  ui->tap(*ui->findButton("上传"));
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "请输入备注信息！");
  // The message alone would not show that the form was held back, so the server's record is
  // checked too.
  EXPECT_EQ(uploads().size(), 0u);
}

TEST_F(PhotoUpload, NoCameraNoScreen) {
  // Takes back the pictures from SetUp before the screen opens, because the camera is looked for
  // at that moment.
  phone::ImagePickerController::setScriptedCameraPictures({});
  auto screen = open();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "照相机功能检测不到！");
  EXPECT_FALSE(ui->findButton("上传"));
}

TEST(UploadAddress, TheSettingThenTheConfiguration) {
  // Only the end of the address is compared, since the part before it depends on the setting or
  // the configuration.
  EXPECT_TRUE(kiv::UploadPhotoVC::uploadAddress().ends_with(
      "/zur30/bs/mobileoffice/action/UploadAction.do?method=upload"));
}

}  // namespace
