/*
 * Runs the image picker through a UiDriver, with the camera, the pictures folder and the photo
 * album set up by each test. A PickingScreen presents the picker and records what its delegate
 * callbacks bring, then dismisses it. The picker's sources and the data folder are process-wide
 * state, so the fixture sets them before each test and clears them afterwards. Some tests go
 * through rows and bar buttons, others call chooseItem() or cancel() directly. The pictures
 * rendered on the way are written out for viewing and are not compared with anything.
 */
#include "platform/media/image_picker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/animation.h"
#include "platform/ui/driver.h"
#include "support/temp_dir.h"

using namespace phone;

namespace {

// The build can choose the folder through the macro; otherwise it is a fixed folder under the
// system's temporary directory, so a later run overwrites pictures of the same name.
std::filesystem::path outputDir() {
#ifdef KIV_TEST_OUTPUT_DIR
  std::filesystem::path dir = KIV_TEST_OUTPUT_DIR;
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kiv-test-output";
#endif
  std::filesystem::create_directories(dir);
  return dir;
}

// Drawn at scale 1, so w and h are also the pixel sizes the tests compare. Only r, g and b of the
// colour are used; its alpha is not read.
std::shared_ptr<Bitmap> filled(int w, int h, Bitmap::Pixel colour) {
  return Bitmap::draw(w, h, 1, [&](GraphicsContext& g) {
    g.setFillColor(Color::rgb255(colour.r, colour.g, colour.b));
    g.fillRect({0, 0, double(w), double(h)});
  });
}

// A screen that presents the picker and dismisses it when told, as the
// screens of the application do.
struct PickingScreen : ViewController, ImagePickerControllerDelegate {
  std::vector<PickedMedia> picked;
  int cancels = 0;
  bool dismiss = true;
  void imagePickerDidFinishPicking(ImagePickerController&, const PickedMedia& media) override {
    // Stored by value, so a test can still look at the media after the picker has been dismissed.
    picked.push_back(media);
    if (dismiss) dismissViewController(true);
  }
  void imagePickerDidCancel(ImagePickerController&) override {
    ++cancels;
    if (dismiss) dismissViewController(true);
  }
};

struct ImagePickerTest : ::testing::Test {
  testsupport::TempDir dir;
  // Each test gets a data folder of its own, which is why the album test can expect numbering to
  // begin at IMG_0001.
  void SetUp() override {
    installGraphics();
    Animator::setTimed(false);
    setDataFolder(dir.path() / "data");
    ImagePickerController::resetEnvironment();
  }
  // The test's folder is a member and so outlives this call: the data folder setting is cleared
  // while the directory it names still belongs to the fixture.
  void TearDown() override {
    ImagePickerController::resetEnvironment();
    setDataFolder({});
    RunLoop::main().reset();
    uninstallGraphics();
  }
  // Settles first, so that the picture shows the finished screen and not a transition. ASSERT_TRUE
  // returns from this helper only; the calling test carries on after a failure here.
  void render(UiDriver& ui, const std::string& name) {
    ui.settle();
    RenderOptions o;
    o.scale = 1;
    o.statusBar = false;
    auto bitmap = renderScreen(&ui.window(), o);
    ASSERT_TRUE(bitmap);
    bitmap->writePNG(outputDir() / (name + ".png"));
  }
};

}  // namespace

// A camera exists when there are scripted pictures or a pictures folder that is really on disk.
// The library and the album are available in all four cases.
TEST_F(ImagePickerTest, SourcesAreAvailableAsTheDeviceOffersThem) {
  std::filesystem::create_directories(dir.path() / "Pictures");
  struct Case {
    const char* what;
    bool scripted;
    std::optional<std::filesystem::path> folder;
    bool camera;
  } cases[] = {
      {"nothing offered", false, std::nullopt, false},
      {"scripted pictures", true, std::nullopt, true},
      {"a pictures folder", false, dir.path() / "Pictures", true},
      {"a folder that does not exist", false, dir.path() / "missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, as the settings outlast the loop body: the scripted picture of the
    // second case would otherwise still provide a camera in the last one, which expects none.
    ImagePickerController::resetEnvironment();
    if (c.scripted) ImagePickerController::setScriptedCameraPictures({filled(4, 4, {255, 0, 0, 255})});
    ImagePickerController::setPicturesFolder(c.folder);
    EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera), c.camera);
    EXPECT_EQ(ImagePickerController::availableMediaTypes(ImagePickerSourceType::Camera).empty(), !c.camera);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    // An absent camera cannot be chosen as the source.
    ImagePickerController picker;
    picker.setSourceType(ImagePickerSourceType::Camera);
    // Checks both directions: the source becomes Camera where there is one, and setSourceType
    // leaves it at something else where there is none.
    EXPECT_EQ(picker.sourceType() == ImagePickerSourceType::Camera, c.camera);
  }
}

TEST_F(ImagePickerTest, CameraHandsTheScriptedPictureToTheDelegateWhichDismisses) {
  // The two pictures differ in size, so the 20 x 40 found at the end proves that the second row
  // gave the second picture.
  ImagePickerController::setScriptedCameraPictures({filled(300, 200, {200, 30, 30, 255}), filled(20, 40, {0, 0, 255, 255})});
  UiDriver ui;
  auto screen = std::make_shared<PickingScreen>();
  ui.show(std::make_shared<NavigationController>(screen));
  auto picker = std::make_shared<ImagePickerController>();
  picker->setSourceType(ImagePickerSourceType::Camera);
  picker->setAllowsEditing(true);
  picker->setDelegate(screen.get());
  screen->presentViewController(picker, true);
  ui.settle();
  ASSERT_EQ(ui.window().topPresentedController(), picker.get());
  EXPECT_EQ(ui.navigationTitle(), "相机");
  auto* table = ui.find<TableView>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ui.rowTexts(*table), (std::vector<std::string>{"Picture 1", "Picture 2"}));
  render(ui, "picker_camera");

  // Section 0, row 1: the row titled "Picture 2".
  ASSERT_TRUE(ui.selectRow(*table, {0, 1}));
  ui.settle();
  ASSERT_EQ(screen->picked.size(), 1u);
  const PickedMedia& m = screen->picked[0];
  EXPECT_EQ(m.mediaType, kMediaTypeImage);
  ASSERT_TRUE(m.originalImage);
  EXPECT_EQ(m.originalImage->pixelWidth(), 20);
  EXPECT_EQ(m.originalImage->pixelHeight(), 40);
  // With editing allowed the edited image is filled in and equals the original. The album test
  // does not allow editing and gets null here.
  EXPECT_EQ(m.editedImage, m.originalImage);
  // A scripted picture does not come from disk, so no path is reported with it.
  EXPECT_FALSE(m.file);
  EXPECT_EQ(ui.window().topPresentedController(), ui.window().rootViewController());
}

// Cancels once through the bar button and once by calling cancel(). One screen hears both, so its
// count goes from 1 to 2.
TEST_F(ImagePickerTest, CancelTellsTheDelegateAndNothingIsPicked) {
  UiDriver ui;
  auto screen = std::make_shared<PickingScreen>();
  ui.show(std::make_shared<NavigationController>(screen));
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(screen.get());
  screen->presentViewController(picker, true);
  ui.settle();
  EXPECT_EQ(ui.navigationTitle(), "照片");
  EXPECT_TRUE(ui.isShown("没有照片"));
  EXPECT_TRUE(ui.findButton("取消"));
  render(ui, "picker_library_empty");
  auto item = picker->topViewController()->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(item);
  ASSERT_TRUE(ui.tapBarItem(*item));
  ui.settle();
  EXPECT_EQ(screen->cancels, 1);
  EXPECT_TRUE(screen->picked.empty());
  EXPECT_EQ(ui.window().topPresentedController(), ui.window().rootViewController());

  // A camera over an empty pictures folder says so plainly, without the path.
  auto pictures = dir.path() / "Pictures";
  std::filesystem::create_directories(pictures);
  ImagePickerController::setPicturesFolder(pictures);
  auto camera = std::make_shared<ImagePickerController>();
  camera->setSourceType(ImagePickerSourceType::Camera);
  camera->setDelegate(screen.get());
  screen->presentViewController(camera, false);
  ui.settle();
  EXPECT_TRUE(ui.isShown("没有照片")) << ui.dump();
  for (auto& text : ui.visibleTexts()) EXPECT_EQ(text.find(pictures.string()), std::string::npos) << text;
  render(ui, "picker_camera_empty");
  // The count is read without settling in between, so cancel() has to call the delegate before it
  // returns.
  camera->cancel();
  EXPECT_EQ(screen->cancels, 2);
}

TEST_F(ImagePickerTest, InAnEnglishClientThePickerSpeaksEnglish) {
  // The localization belongs to the shared main bundle. Changing it back in a destructor also
  // covers an early return from a failed ASSERT; the other tests expect Chinese texts.
  struct Localization {
    Localization() { Bundle::main().setLocalization("en"); }
    ~Localization() { Bundle::main().setLocalization(""); }
  } english;
  UiDriver ui;
  auto screen = std::make_shared<PickingScreen>();
  ui.show(std::make_shared<NavigationController>(screen));
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(screen.get());
  screen->presentViewController(picker, true);
  ui.settle();
  EXPECT_EQ(ui.navigationTitle(), "Photos");
  EXPECT_TRUE(ui.isShown("No Pictures"));
  EXPECT_TRUE(ui.findButton("Cancel"));
  render(ui, "picker_library_empty_english");
  picker->cancel();
}

// With no delegate left to dismiss it, the picker has to do so itself when cancelled, or it would
// stay on screen.
TEST_F(ImagePickerTest, PickerWhoseDelegateWentAwayDismissesItself) {
  UiDriver ui;
  auto root = std::make_shared<ViewController>();
  ui.show(root);
  auto picker = std::make_shared<ImagePickerController>();
  {
    // The only strong reference ends with this block, before the picker is presented. The picker
    // was given a raw pointer, so it must notice by itself that the object is gone.
    auto gone = std::make_shared<PickingScreen>();
    picker->setDelegate(gone.get());
  }
  root->presentViewController(picker, false);
  ui.settle();
  picker->cancel();
  ui.settle();
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, AlbumSavesNewFilesAndTheLibraryListsThem) {
  auto red = filled(64, 48, {220, 20, 20, 255});
  auto green = filled(32, 32, {20, 200, 20, 255});
  std::string error;
  auto first = saveImageToSavedPhotosAlbum(*red, &error);
  ASSERT_TRUE(first) << error;
  auto second = saveImageToSavedPhotosAlbum(*green, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(first->parent_path(), savedPhotosAlbumFolder());
  EXPECT_EQ(first->filename(), "IMG_0001.jpg");
  EXPECT_EQ(second->filename(), "IMG_0002.jpg");
  // A picture without pixels is refused, and nothing is written.
  EXPECT_FALSE(saveImageToSavedPhotosAlbum(Image("no-pixels", {10, 10}), &error));
  EXPECT_FALSE(error.empty());

  // The library shows the album and a pictures folder (here set by hand);
  // other files are not offered.
  auto pictures = dir.path() / "Pictures";
  std::filesystem::create_directories(pictures);
  // The upper-case extension shows that the case of the letters does not matter when files are
  // listed.
  ASSERT_TRUE(green->writePNG(pictures / "site.PNG"));
  std::ofstream(pictures / "notes.txt") << "not a picture";
  // Listing goes by the file name: this one is offered although it cannot be decoded, which comes
  // out only when it is chosen.
  std::ofstream(pictures / "broken.jpg") << "not a jpeg";
  ImagePickerController::setPicturesFolder(pictures);

  UiDriver ui;
  auto screen = std::make_shared<PickingScreen>();
  ui.show(std::make_shared<NavigationController>(screen));
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(screen.get());
  screen->presentViewController(picker, true);
  ui.settle();
  std::vector<std::string> titles;
  for (auto& i : picker->items()) titles.push_back(i.title);
  // Album files come first, then those of the folder by name. The indices used below rest on this
  // order: 0 is the red picture, 2 is broken.jpg.
  EXPECT_EQ(titles, (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg", "broken.jpg", "site.PNG"}));
  render(ui, "picker_library");

  // A file that does not decode: an alert, and the picker stays.
  EXPECT_FALSE(picker->chooseItem(2));
  ASSERT_NE(ui.alert(), nullptr);
  EXPECT_NE(ui.alert()->message().find("broken.jpg"), std::string::npos);
  ui.pressAlertButton("OK");
  EXPECT_TRUE(screen->picked.empty());
  // An index past the four items is refused with false.
  EXPECT_FALSE(picker->chooseItem(99));

  ASSERT_TRUE(picker->chooseItem(0));
  ASSERT_EQ(screen->picked.size(), 1u);
  const PickedMedia& m = screen->picked[0];
  ASSERT_TRUE(m.originalImage);
  EXPECT_EQ(m.editedImage, nullptr);
  EXPECT_EQ(m.file, *first);
  EXPECT_EQ(m.originalImage->pixelWidth(), 64);
  // JPEG is lossy, so the pixel is held to bounds and not to the exact 220, 20, 20 that was drawn.
  auto p = m.originalImage->pixel(30, 20);
  EXPECT_GT(p.r, 180);
  EXPECT_LT(p.g, 60);

  // The album alone does not offer the pictures folder.
  auto album = std::make_shared<ImagePickerController>();
  album->setSourceType(ImagePickerSourceType::SavedPhotosAlbum);
  // This picker is never presented, so its list is loaded by hand. Two items are expected where
  // the library had four.
  album->reloadItems();
  EXPECT_EQ(album->items().size(), 2u);
}

TEST_F(ImagePickerTest, ConcurrentAlbumSavesNeverShareAFile) {
  auto picture = filled(16, 16, {10, 10, 200, 255});
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock.
  std::vector<std::optional<std::filesystem::path>> saved(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < saved.size(); ++i)
    threads.emplace_back([&, i] { saved[i] = saveImageToSavedPhotosAlbum(*picture); });
  for (auto& t : threads) t.join();
  std::set<std::filesystem::path> distinct;
  for (auto& s : saved) {
    ASSERT_TRUE(s);
    distinct.insert(*s);
    EXPECT_TRUE(Bitmap::fromFile(*s)) << *s;
  }
  // The set merges equal paths, so it reaches 8 only if no two saves got the same name.
  EXPECT_EQ(distinct.size(), saved.size());
}
