// The photo library screen over the real photo store: adding photos from the
// camera and the library, their names, deleting from the viewer, the mail
// export, and a screen that goes away while a save is on the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"
#include "KivSDK/Photo/ZeltThumbView.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuModel.h"
#include "client/ScreenCatalogue.h"
#include "platform/graphics/bitmap.h"
#include "platform/media/image_picker.h"
#include "platform/media/mail.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;
using phone::ImagePickerController;
using phone::MailComposeViewController;

// Draws at scale 1, so w and h are pixels: sky all over, ground over the lower 40 percent and a
// disc sized from the width in both directions, which keeps it round. At 400 x 300 the ground
// starts at y 180 and the disc is 60 across with its corner at (260, 45). The sky colour is what
// tells two pictures of one size apart.
std::shared_ptr<phone::Bitmap> scene(int w, int h, phone::Color sky) {
  return phone::Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(sky);
    c.fillRect({0, 0, double(w), double(h)});
    c.setFillColor(phone::Color(0.3, 0.55, 0.2));
    c.fillRect({0, h * 0.6, double(w), h * 0.4});
    c.setFillColor(phone::Color(0.95, 0.85, 0.2));
    c.addEllipseInRect({w * 0.65, h * 0.15, w * 0.15, w * 0.15});
    c.fillPath();
  });
}

// Tests script the camera first, then call open(), pickFirst() and waitForStore(), since a pick
// only queues the save. The ASSERT checks inside these helpers leave the helper alone, so a test
// goes on after one fails and may meet a null screen or picker.
class PhotoLibraryScreen : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    // Reset here and again in TearDown, so pictures scripted by one test are not offered in the
    // next. A test has to script its own after this point.
    ImagePickerController::resetEnvironment();
    // open() asks for the screen by its class name, so the names have to be registered before it
    // runs.
    kiv::registerAllScreens();
  }
  // The wait for the queue needs a live screen. A test that drops its screen early has to wait for
  // the files itself.
  void TearDown() override {
    // Whatever is still on the queue finishes before the data folder goes.
    if (screen && screen->photos()) loop().runUntil([&] { return screen->photos()->isIdle(); }, 60);
    // The test's own references go before the base class tears down, and settling in between lets
    // the interface finish with them while it still exists.
    screen.reset();
    nav.reset();
    ui->settle();
    MailComposeViewController::stopRecording();
    ImagePickerController::resetEnvironment();
    phone::Application::shared().setStatusBarHidden(false);
    testsupport::ScreenTest::TearDown();
  }
  // Waiting in these tests means running this loop, because a sleeping thread would get none of
  // the store's reports.
  static phone::RunLoop& loop() { return phone::RunLoop::main(); }
  // A photo has a file of the same name here and in the thumbnails folder.
  fs::path images() const { return data.path() / "Documents" / "images"; }
  fs::path thumbs() const { return data.path() / "Documents" / "thumbnails"; }

  // Opened as a menu entry opens it: by its class name, titled by the menu.
  void open() {
    auto menu = std::make_shared<kiv::MenuModel>();
    menu->menuName = "照片";
    menu->linkUri = "PhotoMainVC";
    auto made = kiv::createScreen(*menu->linkUri, kiv::ScreenInput(menu));
    screen = std::dynamic_pointer_cast<kiv::PhotoMainVC>(made);
    ASSERT_TRUE(screen);
    screen->setTitle(*menu->menuName);
    nav = std::make_shared<kiv::CommonNC>(screen);
    ui->show(nav);
    ui->settle();
  }
  // Valid only after open(), as both the screen and its bar item are dereferenced unchecked.
  phone::BarButtonItem& cameraButton() { return *screen->navigationItem()->rightBarButtonItem(); }
  // Null when nothing is presented and also when something other than a picker is, such as the
  // mail composer, so it serves for both the positive and the negative checks.
  ImagePickerController* picker() { return dynamic_cast<ImagePickerController*>(nav->presentedViewController()); }
  // Waits until the store has written and reported everything.
  void waitForStore() {
    // Idle covers failed saves as well as good ones. The settling afterwards lets the grid catch
    // up with what was reported.
    ASSERT_TRUE(loop().runUntil([&] { return screen->photos()->isIdle(); }, 60));
    ui->settle();
  }
  // Picks the first picture the picker offers, through the camera button.
  void pickFirst(bool withCamera) {
    // withCamera must match the scripted environment: with a camera the button brings up a sheet
    // first, without one the picker opens directly and there is no sheet button to press. On
    // return the photo's number is taken, but its files may not be written yet.
    ASSERT_TRUE(ui->tapBarItem(cameraButton()));
    if (withCamera) ASSERT_TRUE(ui->pressSheetButton("拍照"));
    ASSERT_TRUE(picker());
    ASSERT_TRUE(picker()->chooseItem(0));
    ui->settle();
  }
  std::string nextNumber() { return defaults().stringForKey("nextNumber").value_or("(none)"); }
  size_t albumCount() {
    // A folder that does not exist yet counts as an empty album.
    auto names = phone::listFolder(phone::savedPhotosAlbumFolder());
    return names ? names->size() : 0;
  }
  kiv::ZeltPhotoScrollViewController* openViewer(int index) {
    // The tag holds the photo's index, so the search does not depend on the order in which the
    // grid lists its views. Null also comes back if the tap led to some other screen.
    for (auto* t : screen->scrollView()->thumbViews())
      if (t->tag() == index) {
        EXPECT_TRUE(ui->tap(*t));
        ui->settle();
        return dynamic_cast<kiv::ZeltPhotoScrollViewController*>(nav->topViewController());
      }
    ADD_FAILURE() << "no thumbnail " << index;
    return nullptr;
  }

  // A strong reference beside the one the navigation controller holds; both must go before the
  // screen can die.
  std::shared_ptr<kiv::PhotoMainVC> screen;
  std::shared_ptr<kiv::CommonNC> nav;
};

TEST_F(PhotoLibraryScreen, ACameraPhotoIsNamedFromNumberOneAndGoesToTheAlbumToo) {
  ImagePickerController::setScriptedCameraPictures({scene(1632, 1224, phone::Color(0.45, 0.7, 0.95))});
  open();
  // open() set another title, 照片, before showing the screen; this is the one expected once it is
  // up.
  EXPECT_EQ(ui->navigationTitle(), "现场照片");
  EXPECT_EQ(cameraButton().systemItem(), phone::BarButtonSystemItem::Camera);
  EXPECT_TRUE(screen->scrollView()->thumbViews().empty());
  snapshot("photo_main_empty");

  ASSERT_TRUE(ui->tapBarItem(cameraButton()));
  ASSERT_TRUE(ui->actionSheet());
  EXPECT_EQ(ui->actionSheet()->buttonTitles(), (std::vector<std::string>{"拍照", "从相册选择", "取消"}));
  snapshot("photo_main_source_sheet");
  // Cancelling changes nothing.
  ASSERT_TRUE(ui->pressSheetButton("取消"));
  EXPECT_FALSE(picker());
  EXPECT_EQ(nextNumber(), "(none)");

  ASSERT_TRUE(ui->tapBarItem(cameraButton()));
  ASSERT_TRUE(ui->pressSheetButton("拍照"));
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->sourceType(), phone::ImagePickerSourceType::Camera);
  EXPECT_FALSE(picker()->allowsEditing());
  snapshot("photo_main_camera");
  ASSERT_TRUE(picker()->chooseItem(0));
  ui->settle();
  EXPECT_FALSE(picker());
  // The number is taken at once; the spinner runs until the first file.
  EXPECT_EQ(nextNumber(), "2");
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  waitForStore();
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  EXPECT_TRUE(fs::exists(images() / "picture-00001.jpg"));
  EXPECT_TRUE(fs::exists(thumbs() / "picture-00001.jpg"));
  EXPECT_EQ(albumCount(), 1u);
  ASSERT_EQ(screen->scrollView()->thumbViews().size(), 1u);
  auto* thumb = screen->scrollView()->thumbViews()[0];
  ASSERT_TRUE(thumb->currentImage());
  // The thumbnail is square although the picture is 4:3.
  EXPECT_EQ(thumb->currentImage()->size(), (phone::Size{75, 75}));
  snapshot("photo_main_one_photo");
}

TEST_F(PhotoLibraryScreen, WithoutACameraTheLibraryOpensAtOnceAndItsPhotoStaysOutOfTheAlbum) {
  // No camera and no pictures folder: the library is the album alone.
  ASSERT_TRUE(phone::saveImageToSavedPhotosAlbum(*scene(800, 600, phone::Color(0.9, 0.5, 0.4))));
  // Holds because SetUp reset the picker and this test scripts no camera pictures.
  ASSERT_FALSE(ImagePickerController::isSourceTypeAvailable(phone::ImagePickerSourceType::Camera));
  open();
  ASSERT_TRUE(ui->tapBarItem(cameraButton()));
  EXPECT_FALSE(ui->actionSheet());
  ASSERT_TRUE(picker());
  EXPECT_EQ(picker()->sourceType(), phone::ImagePickerSourceType::PhotoLibrary);
  snapshot("photo_main_library");
  // A cancelled pick leaves the number alone.
  picker()->cancel();
  ui->settle();
  EXPECT_FALSE(picker());
  EXPECT_EQ(nextNumber(), "(none)");
  pickFirst(false);
  waitForStore();
  EXPECT_EQ(screen->photos()->fileNames(), std::vector<std::string>{"picture-00001.jpg"});
  // Not added to the album again.
  EXPECT_EQ(albumCount(), 1u);
  // Stored at the screen's larger side: 568 x 426.
  auto stored = phone::Bitmap::fromFile(images() / "picture-00001.jpg");
  ASSERT_TRUE(stored);
  // The longer side is brought to 568 and the other follows in proportion: 600 x 568 / 800 = 426.
  EXPECT_EQ(stored->pixelWidth(), 568);
  EXPECT_EQ(stored->pixelHeight(), 426);
}

TEST_F(PhotoLibraryScreen, NumbersGrowPastFiveDigitsAndDeletedNumbersAreNotTakenAgain) {
  ImagePickerController::setScriptedCameraPictures(
      {scene(400, 300, phone::Color(0.4, 0.6, 0.9)), scene(400, 300, phone::Color(0.9, 0.7, 0.3)),
       scene(400, 300, phone::Color(0.6, 0.4, 0.8))});
  // The two picks take 99999 and 100000 and leave 100001. Five digits are the least width of the
  // number in a name, not a limit.
  defaults().setString("nextNumber", "99999");
  open();
  pickFirst(true);
  pickFirst(true);
  waitForStore();
  EXPECT_EQ(nextNumber(), "100001");
  // The order is not that of plain text, which would put picture-100000 before picture-99999.
  EXPECT_EQ(screen->photos()->fileNames(), (std::vector<std::string>{"picture-99999.jpg", "picture-100000.jpg"}));
  EXPECT_EQ(screen->scrollView()->thumbViews().size(), 2u);
  snapshot("photo_main_two_photos");

  // Delete the newest from the viewer; the next photo still takes 100001.
  auto* viewer = openViewer(1);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(ui->navigationTitle(), "2 / 2");
  snapshot("photo_main_viewer");
  ASSERT_TRUE(ui->tapBarItem(*viewer->trashButton()));
  ASSERT_TRUE(ui->pressSheetButton("删除照片"));
  // The deleted photo was the last one, so the viewer steps back from index 1 to 0.
  EXPECT_EQ(viewer->currentIndex(), 0);
  // The count drops at once, before the queue is waited for; the files are looked at only after
  // the wait.
  EXPECT_EQ(screen->photos()->numberOfPhotos(), 1);
  waitForStore();
  EXPECT_FALSE(fs::exists(images() / "picture-100000.jpg"));
  EXPECT_FALSE(fs::exists(thumbs() / "picture-100000.jpg"));
  ui->tapBackButton();
  ui->settle();
  pickFirst(true);
  waitForStore();
  // The gap at 100000 stays, because the counter does not go back when a photo is deleted.
  EXPECT_EQ(screen->photos()->fileNames(), (std::vector<std::string>{"picture-99999.jpg", "picture-100001.jpg"}));
}

// A stored number that cannot be read, or that cannot be counted on from,
// starts the count over (past the photos there).
TEST_F(PhotoLibraryScreen, AnUnreadableOrLargestNumberStartsTheCountOver) {
  // The rows share one store and run in order, so each name depends on the rows before it. "seven"
  // restarts at 1. The largest 64-bit number has no successor, so the count restarts, finds 1
  // taken and uses 2. Twenty nines do not fit in 64 bits and lead to 3 the same way. One below the
  // largest is still usable, and leaves the largest as the next number.
  struct Case {
    const char* stored;
    const char* name;
    const char* next;
  } cases[] = {
      {"seven", "picture-00001.jpg", "2"},
      {"9223372036854775807", "picture-00002.jpg", "3"},
      {"99999999999999999999", "picture-00003.jpg", "4"},
      {"9223372036854775806", "picture-9223372036854775806.jpg", "9223372036854775807"},
  };
  std::vector<std::shared_ptr<phone::Bitmap>> pictures;
  for (size_t i = 0; i < std::size(cases); ++i) pictures.push_back(scene(300, 200, phone::Color(0.4, 0.6, 0.9)));
  ImagePickerController::setScriptedCameraPictures(pictures);
  kiv::Global::setDebugLevel(1);
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    defaults().setString("nextNumber", c.stored);
    pickFirst(true);
    waitForStore();
    const auto& names = screen->photos()->fileNames();
    // Looks for the name anywhere in the list, so where the huge number is sorted does not matter.
    EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end());
    EXPECT_EQ(nextNumber(), c.next);
  }
  // Four picks, four photos: no restart of the count replaced an earlier one.
  EXPECT_EQ(screen->photos()->numberOfPhotos(), 4);
  EXPECT_NE(logText().find("unreadable nextNumber \"9223372036854775807\""), std::string::npos);
  EXPECT_NE(logText().find("unreadable nextNumber \"seven\""), std::string::npos);
}

TEST_F(PhotoLibraryScreen, ANumberWhoseNameIsTakenIsSkippedRatherThanOverwritingAPhoto) {
  ImagePickerController::setScriptedCameraPictures({scene(300, 200, phone::Color(0.4, 0.6, 0.9))});
  open();
  pickFirst(true);
  waitForStore();
  auto before = phone::readFile(images() / "picture-00001.jpg");
  // The defaults were lost: the counter starts over.
  defaults().remove("nextNumber");
  pickFirst(true);
  waitForStore();
  EXPECT_EQ(screen->photos()->fileNames(), (std::vector<std::string>{"picture-00001.jpg", "picture-00002.jpg"}));
  EXPECT_EQ(phone::readFile(images() / "picture-00001.jpg"), before);
  // Number 1 was tried and skipped, 2 was used, so 3 is stored.
  EXPECT_EQ(nextNumber(), "3");
}

TEST_F(PhotoLibraryScreen, DeletingTheOnlyPhotoReturnsToAnEmptyGrid) {
  ImagePickerController::setScriptedCameraPictures({scene(400, 300, phone::Color(0.4, 0.6, 0.9))});
  open();
  pickFirst(true);
  waitForStore();
  auto* viewer = openViewer(0);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(ui->tapBarItem(*viewer->trashButton()));
  ASSERT_TRUE(ui->pressSheetButton("删除照片"));
  ui->settle();
  // The viewer leaves by itself when nothing is left to show; no back button was tapped.
  EXPECT_EQ(nav->topViewController(), screen.get());
  waitForStore();
  EXPECT_TRUE(screen->scrollView()->thumbViews().empty());
  // The folders outlast their last file, and the dereference relies on that.
  EXPECT_EQ(phone::listFolder(images())->size(), 0u);
  EXPECT_EQ(phone::listFolder(thumbs())->size(), 0u);
  snapshot("photo_main_after_delete");
}

TEST_F(PhotoLibraryScreen, ExportMailsThePhotoAndTheViewerComesBackOnItsPhoto) {
  // The first argument says whether mail can be sent, the second how the composer will end.
  // TearDown stops the recording.
  MailComposeViewController::startRecording(true, phone::MailComposeResult::Sent);
  ImagePickerController::setScriptedCameraPictures(
      {scene(400, 300, phone::Color(0.4, 0.6, 0.9)), scene(400, 300, phone::Color(0.9, 0.7, 0.3))});
  open();
  pickFirst(true);
  pickFirst(true);
  waitForStore();
  auto* viewer = openViewer(1);
  ASSERT_TRUE(viewer);
  // Hiding and showing again ends with the bars visible, which the tap on the action button needs.
  viewer->hideChrome();
  viewer->showChrome();
  ASSERT_TRUE(ui->tapBarItem(*viewer->actionButton()));
  auto* mail = dynamic_cast<MailComposeViewController*>(nav->presentedViewController());
  ASSERT_TRUE(mail);
  EXPECT_FALSE(phone::Application::shared().isStatusBarHidden());
  const auto& m = mail->message();
  ASSERT_TRUE(m.attachment);
  EXPECT_EQ(m.attachment->fileName, "Image.jpg");
  EXPECT_EQ(m.attachment->mimeType, "image/jpeg");
  // The attachment is the stored file byte for byte, while its name is fixed and does not follow
  // the photo's own.
  EXPECT_EQ(m.attachment->data, phone::readFile(images() / "picture-00002.jpg"));
  EXPECT_EQ(m.body, "Image attached");
  EXPECT_FALSE(m.bodyIsHTML);
  EXPECT_TRUE(m.to.empty());
  EXPECT_TRUE(m.subject.empty());
  snapshot("photo_main_mail");
  // Meanwhile the viewer moved on; closing the composer goes back.
  viewer->scrollToIndex(0);
  mail->send();
  ui->settle();
  EXPECT_FALSE(nav->presentedViewController());
  ASSERT_EQ(MailComposeViewController::recordedMessages().size(), 1u);
  // The viewer stood on 0 when the composer closed, so 1 can only come from the return to the
  // index it was opened on.
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(ui->navigationTitle(), "2 / 2");
}

TEST_F(PhotoLibraryScreen, WhereNoMailCanBeSentTheUserIsTold) {
  MailComposeViewController::startRecording(false);
  ImagePickerController::setScriptedCameraPictures({scene(400, 300, phone::Color(0.4, 0.6, 0.9))});
  open();
  pickFirst(true);
  waitForStore();
  auto* viewer = openViewer(0);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(ui->tapBarItem(*viewer->actionButton()));
  EXPECT_FALSE(nav->presentedViewController());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "无法发送邮件，请先设置邮件账户");
  snapshot("photo_main_no_mail");
  ui->pressAlertButton(0);
}

TEST_F(PhotoLibraryScreen, AFailedSaveIsShownAndStopsTheSpinner) {
  ImagePickerController::setScriptedCameraPictures({scene(400, 300, phone::Color(0.4, 0.6, 0.9))});
  // A file stands where the photo folder goes.
  fs::create_directories(images().parent_path());
  // A plain file at this path keeps a folder of that name from being made, so the save must fail.
  // It is put there before open(), ahead of anything the store does.
  ASSERT_TRUE(phone::writeFileAtomically(images(), "x", fs::perms::owner_all));
  open();
  pickFirst(true);
  waitForStore();
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "照片保存失败！");
  EXPECT_TRUE(screen->scrollView()->thumbViews().empty());
  // A failed photo leaves no thumbnail behind either.
  EXPECT_FALSE(fs::exists(thumbs() / "picture-00001.jpg"));
  EXPECT_EQ(albumCount(), 1u) << "the picture taken is kept in the album";
  snapshot("photo_main_save_failed");
  ui->pressAlertButton(0);
}

TEST_F(PhotoLibraryScreen, AScreenThatGoesAwayWhileASaveIsQueuedHearsNothing) {
  ImagePickerController::setScriptedCameraPictures({scene(1632, 1224, phone::Color(0.4, 0.6, 0.9))});
  open();
  pickFirst(true);
  // Gone before the queue has written anything.
  std::weak_ptr<kiv::PhotoMainVC> gone = screen;
  // The screen has several holders: this reference, the navigation controller, and the window
  // through that controller. Showing another controller and resetting nav lets go of the rest; if
  // the queued save held the screen too, the weak pointer would not expire.
  screen.reset();
  ui->show(std::make_shared<phone::ViewController>());
  nav.reset();
  ui->settle();
  EXPECT_TRUE(gone.expired());
  ASSERT_TRUE(loop().runUntil([&] { return fs::exists(images() / "picture-00001.jpg"); }, 60));
  // The condition is never true, so the loop runs for one more second and gives a late report to
  // the vanished screen time to arrive.
  loop().runUntil([] { return false; }, 1);
  // The text after the check is evaluated only on failure, when there is an alert, so the null
  // pointer of the good case is not dereferenced.
  EXPECT_FALSE(ui->alert()) << ui->alert()->title() << ": " << ui->alert()->message();
  EXPECT_TRUE(fs::exists(thumbs() / "picture-00001.jpg"));
}

TEST_F(PhotoLibraryScreen, AMemoryWarningEmptiesTheCaches) {
  ImagePickerController::setScriptedCameraPictures({scene(400, 300, phone::Color(0.4, 0.6, 0.9))});
  open();
  pickFirst(true);
  waitForStore();
  auto first = screen->photos()->imageAtIndex(0);
  ASSERT_TRUE(first);
  // The same object twice means the second request was answered from the cache.
  EXPECT_EQ(screen->photos()->imageAtIndex(0), first);
  screen->didReceiveMemoryWarning();
  auto again = screen->photos()->imageAtIndex(0);
  ASSERT_TRUE(again);
  // first is still held here, so a newly loaded image cannot land at its address and differing
  // pointers really mean the photo was loaded again.
  EXPECT_NE(again, first);
}

}  // namespace
