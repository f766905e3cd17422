// The photo store on its real queue, with real JPEG files.
#include "KivSDK/Photo/Photos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Photo/UIImageZeltCategory.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "platform/media/image_picker.h"
#include "support/kiv_fixture.h"

namespace {

namespace fs = std::filesystem;
using phone::Bitmap;
using phone::Color;

// Records what the store tells it.
class RecordingDelegate : public kiv::PhotosDelegate {
 public:
  void didFinishSave() override {
    ++finished;
    if (onReport) onReport();
  }
  void didFailSave(const std::string& fileName, const std::string& reason) override {
    failures.push_back(fileName);
    reasons.push_back(reason);
    if (onReport) onReport();
  }
  void exportImageAtPath(const std::string& path) override { exported.push_back(path); }
  int reports() const { return finished + int(failures.size()); }

  int finished = 0;
  std::vector<std::string> failures, reasons, exported;
  std::function<void()> onReport;
};

// An opaque picture: `outer` everywhere, `inner` in the rectangle.
std::shared_ptr<Bitmap> picture(int w, int h, phone::Rect innerRect = {}, Color inner = Color(1, 0, 0)) {
  return Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(Color(0, 0, 1));
    c.fillRect({0, 0, double(w), double(h)});
    c.setFillColor(inner);
    c.fillRect(innerRect);
  });
}

bool reddish(const Bitmap::Pixel& p) { return p.r > 200 && p.b < 60; }
bool bluish(const Bitmap::Pixel& p) { return p.b > 200 && p.r < 60; }

class PhotosTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    phone::installGraphics();
    loop().setVirtualClock(true);
    store = std::make_unique<kiv::Photos>();
    store->setDelegate(&delegate);
  }
  void TearDown() override {
    // Let the workers finish before the data folder goes.
    if (store) loop().runUntil([&] { return store->isIdle(); }, 60);
    store.reset();
    loop().setVirtualClock(false);
    phone::uninstallGraphics();
    KivTest::TearDown();
  }
  static phone::RunLoop& loop() { return phone::RunLoop::main(); }

  fs::path images() const { return data.path() / "Documents" / "images"; }
  fs::path thumbs() const { return data.path() / "Documents" / "thumbnails"; }

  // Saves and waits for the photo's two reports.
  void saveAndWait(std::shared_ptr<phone::Image> image, const std::string& name, bool album = false) {
    int before = delegate.reports();
    ASSERT_TRUE(store->savePhoto(std::move(image), name, album));
    ASSERT_TRUE(loop().runUntil([&] { return delegate.reports() >= before + 2; }, 60));
  }
  void waitIdle() { ASSERT_TRUE(loop().runUntil([&] { return store->isIdle(); }, 60)); }

  static std::shared_ptr<Bitmap> decoded(const fs::path& path) {
    auto bytes = phone::readFile(path);
    return bytes ? Bitmap::fromData(*bytes) : nullptr;
  }
  // Writes a file into the photo folder by hand.
  void plant(const std::string& name, const std::string& bytes = "x") {
    fs::create_directories(images());
    ASSERT_TRUE(phone::writeFileAtomically(images() / name, bytes, fs::perms::owner_all));
  }

  RecordingDelegate delegate;
  std::unique_ptr<kiv::Photos> store;
};

TEST_F(PhotosTest, AFirstSaveCreatesBothFoldersAndWritesThePhotoAndItsThumbnail) {
  ASSERT_FALSE(fs::exists(images()));
  saveAndWait(picture(1136, 852), "picture-00001");
  EXPECT_EQ(delegate.finished, 2);
  EXPECT_TRUE(delegate.failures.empty());
  auto photo = decoded(images() / "picture-00001.jpg");
  auto thumb = decoded(thumbs() / "picture-00001.jpg");
  ASSERT_TRUE(photo && thumb);
  // Reduced to the screen's larger side (568 points), the ratio kept.
  EXPECT_EQ(photo->pixelWidth(), 568);
  EXPECT_EQ(photo->pixelHeight(), 426);
  EXPECT_EQ(thumb->pixelWidth(), 75);
  EXPECT_EQ(thumb->pixelHeight(), 75);
  EXPECT_EQ(store->fileNames(), std::vector<std::string>{"picture-00001.jpg"});
  EXPECT_EQ(store->numberOfPhotos(), 1);
  // No temporary file is left beside them.
  EXPECT_EQ(phone::listFolder(images())->size(), 1u);
  EXPECT_EQ(phone::listFolder(thumbs())->size(), 1u);
}

TEST_F(PhotosTest, StoredSizesAndThumbnailsFollowThePhotosShape) {
  struct Case {
    int w, h;
    phone::Rect middle;  // red in the picture: the thumbnail must be cut from it
    int storedW, storedH;
  };
  const Case cases[] = {
      {3264, 2448, {408, 0, 2448, 2448}, 568, 426},  // a camera photo: reduced
      {300, 200, {50, 0, 200, 200}, 300, 200},       // smaller than the screen: kept
      {160, 480, {0, 160, 160, 160}, 160, 480},      // portrait: cut from the vertical middle
      {600, 300, {150, 0, 300, 300}, 568, 284},      // only one side above the bound: reduced too
      {120, 120, {0, 0, 120, 120}, 120, 120},        // square: the whole photo
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::string name = "case-" + std::to_string(++n);
    saveAndWait(picture(c.w, c.h, c.middle), name);
    auto photo = decoded(images() / (name + ".jpg"));
    auto thumb = decoded(thumbs() / (name + ".jpg"));
    ASSERT_TRUE(photo && thumb);
    EXPECT_EQ(photo->pixelWidth(), c.storedW);
    EXPECT_EQ(photo->pixelHeight(), c.storedH);
    ASSERT_EQ(thumb->pixelWidth(), 75);
    ASSERT_EQ(thumb->pixelHeight(), 75);
    // Only the red middle square reaches the thumbnail, corners included.
    for (auto [x, y] : {std::pair{2, 2}, {72, 2}, {2, 72}, {72, 72}, {37, 37}})
      EXPECT_TRUE(reddish(thumb->pixel(x, y))) << x << "," << y;
  }
  EXPECT_TRUE(delegate.failures.empty());
}

TEST_F(PhotosTest, TheThumbnailOfALandscapePhotoIsCutFromItsMiddle) {
  // Blue left and right of a red middle square: scaled to 100 x 75, the
  // centred 75 x 75 square is red from edge to edge and no blue remains.
  auto image = picture(400, 300, {50, 0, 300, 300});
  auto thumb = std::dynamic_pointer_cast<Bitmap>(kiv::imageScaleAndCropToMaxSize(*image, {75, 75}));
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixelWidth(), 75);
  for (int x : {1, 73}) EXPECT_TRUE(reddish(thumb->pixel(x, 37))) << x;
  // A thumbnail of the whole width would show the blue sides.
  auto reduced = std::dynamic_pointer_cast<Bitmap>(kiv::imageScaleAspectToMaxSize(*image, 100));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->pixelWidth(), 100);
  EXPECT_EQ(reduced->pixelHeight(), 75);
  EXPECT_TRUE(bluish(reduced->pixel(2, 37)));
}

TEST_F(PhotosTest, OnlyCameraPhotosGoToTheAlbumAndThenUnreduced) {
  std::vector<phone::Size> album;
  store->setPhotoAlbum([&](const std::shared_ptr<phone::Image>& image) {
    album.push_back(image->size());  // one save at a time here
    return std::string();
  });
  saveAndWait(picture(1136, 852), "from-library", false);
  waitIdle();
  EXPECT_TRUE(album.empty());
  saveAndWait(picture(1136, 852), "from-camera", true);
  waitIdle();
  ASSERT_EQ(album.size(), 1u);
  EXPECT_EQ(album[0], (phone::Size{1136, 852}));
}

TEST_F(PhotosTest, TheDefaultAlbumIsThePlatformsSavedPhotos) {
  saveAndWait(picture(700, 600), "from-camera", true);
  waitIdle();
  auto saved = phone::listFolder(phone::savedPhotosAlbumFolder());
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 1u);
  auto copy = decoded(phone::savedPhotosAlbumFolder() / saved->front());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pixelWidth(), 700);
}

TEST_F(PhotosTest, TheListHoldsLowerCaseJpegsOnlyInNumericOrder) {
  for (const char* name : {"picture-100000.jpg", "picture-99999.jpg", "picture-00002.jpg", "picture-00010.jpg",
                           "upper.JPG", "notes.txt", "picture-00003.jpg.tmp.Ab12Cd", ".jpg"})
    plant(name);
  EXPECT_EQ(store->fileNames(), (std::vector<std::string>{"picture-00002.jpg", "picture-00010.jpg",
                                                          "picture-99999.jpg", "picture-100000.jpg"}));
  EXPECT_EQ(store->numberOfPhotos(), 4);
}

TEST_F(PhotosTest, NamesCompareByTheirNumbers) {
  struct Case {
    const char* a;
    const char* b;
  };
  // a comes before b.
  const Case cases[] = {
      {"picture-99999.jpg", "picture-100000.jpg"},
      {"picture-00009.jpg", "picture-00010.jpg"},
      {"picture-9.jpg", "picture-00010.jpg"},
      {"a.jpg", "b.jpg"},
      {"picture-1.jpg", "picture-1a.jpg"},
      {"picture-01.jpg", "picture-1.jpg"},  // equal values: text order
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(kiv::Photos::fileNameLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(kiv::Photos::fileNameLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(kiv::Photos::fileNameLess("same.jpg", "same.jpg"));
}

TEST_F(PhotosTest, ADeletionShowsAtOnceAndItsFilesGoOnTheQueue) {
  saveAndWait(picture(200, 150), "picture-00001");
  saveAndWait(picture(200, 150), "picture-00002");
  ASSERT_EQ(store->numberOfPhotos(), 2);
  ASSERT_TRUE(store->thumbImageAtIndex(0));
  int before = delegate.finished;
  store->deleteImageAtIndex(0);
  // Already gone from the list, before the queue has run.
  EXPECT_EQ(store->fileNames(), std::vector<std::string>{"picture-00002.jpg"});
  waitIdle();
  EXPECT_EQ(delegate.finished, before + 2);
  EXPECT_FALSE(fs::exists(images() / "picture-00001.jpg"));
  EXPECT_FALSE(fs::exists(thumbs() / "picture-00001.jpg"));
  EXPECT_EQ(store->fileNames(), std::vector<std::string>{"picture-00002.jpg"});
  // Indexes outside the list are ignored.
  store->deleteImageAtIndex(5);
  store->deleteImageAtIndex(-1);
  EXPECT_FALSE(store->imageAtIndex(1));
  waitIdle();
  EXPECT_EQ(store->numberOfPhotos(), 1);
}

TEST_F(PhotosTest, ConcurrentSavesAndDeletesNeverListADeletedPhotoAgain) {
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(store->savePhoto(picture(320, 240), "picture-0000" + std::to_string(i), false));
  waitIdle();
  ASSERT_EQ(store->numberOfPhotos(), 6);
  std::vector<std::string> deleted;
  // Every report drops the list; the next look builds it from the folder,
  // where the files being deleted may still be.
  delegate.onReport = [&] {
    const auto& names = store->fileNames();
    for (const auto& d : deleted)
      EXPECT_EQ(std::count(names.begin(), names.end(), d), 0) << d << " listed again";
  };
  for (int i = 7; i <= 9; ++i) {
    ASSERT_TRUE(store->savePhoto(picture(320, 240), "picture-0000" + std::to_string(i), false));
    deleted.push_back(store->fileNames()[0]);
    store->deleteImageAtIndex(0);
    delegate.onReport();
  }
  waitIdle();
  EXPECT_TRUE(delegate.failures.empty());
  EXPECT_EQ(store->fileNames(),
            (std::vector<std::string>{"picture-00004.jpg", "picture-00005.jpg", "picture-00006.jpg",
                                      "picture-00007.jpg", "picture-00008.jpg", "picture-00009.jpg"}));
  for (const auto& d : deleted) {
    EXPECT_FALSE(fs::exists(images() / d));
    EXPECT_FALSE(fs::exists(thumbs() / d));
  }
}

TEST_F(PhotosTest, AWriteThatFailsIsReportedAsAFailureAndLeavesNoHalfPhoto) {
  kiv::Global::setDebugLevel(1);
  // A file stands where the photo folder should be.
  fs::create_directories(images().parent_path());
  ASSERT_TRUE(phone::writeFileAtomically(images(), "not a folder", fs::perms::owner_all));
  store->savePhoto(picture(200, 150), "picture-00001", false);
  ASSERT_TRUE(loop().runUntil([&] { return !delegate.failures.empty(); }, 60));
  waitIdle();
  EXPECT_EQ(delegate.failures, std::vector<std::string>{"picture-00001.jpg"});
  // The thumbnail was written and reported, then taken back with its photo.
  EXPECT_EQ(delegate.finished, 1);
  EXPECT_FALSE(fs::exists(thumbs() / "picture-00001.jpg"));
  EXPECT_EQ(store->numberOfPhotos(), 0);
  EXPECT_NE(logText().find("picture-00001.jpg"), std::string::npos);
}

TEST_F(PhotosTest, AThumbnailThatCannotBeWrittenStopsTheSave) {
  fs::create_directories(thumbs().parent_path());
  ASSERT_TRUE(phone::writeFileAtomically(thumbs(), "not a folder", fs::perms::owner_all));
  store->savePhoto(picture(200, 150), "picture-00001", false);
  ASSERT_TRUE(loop().runUntil([&] { return !delegate.failures.empty(); }, 60));
  waitIdle();
  EXPECT_EQ(delegate.finished, 0);
  EXPECT_EQ(delegate.failures.size(), 1u);
  EXPECT_FALSE(fs::exists(images() / "picture-00001.jpg"));
}

// A camera photo that the store cannot keep still reaches the album, so the
// picture taken is not lost; the failure is reported all the same.
TEST_F(PhotosTest, ACameraPhotoTheStoreCannotWriteStillGoesToTheAlbum) {
  struct Case {
    const char* name;
    bool blockPhotos;  // else the thumbnails
  } cases[] = {{"photo folder", true}, {"thumbnail folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(images());
    fs::remove_all(thumbs());
    store = std::make_unique<kiv::Photos>();
    store->setDelegate(&delegate);
    delegate.failures.clear();
    std::vector<phone::Size> album;
    store->setPhotoAlbum([&](const std::shared_ptr<phone::Image>& image) {
      album.push_back(image->size());
      return std::string();
    });
    fs::path blocked = c.blockPhotos ? images() : thumbs();
    fs::create_directories(blocked.parent_path());
    ASSERT_TRUE(phone::writeFileAtomically(blocked, "not a folder", fs::perms::owner_all));
    store->savePhoto(picture(1136, 852), "picture-00001", true);
    ASSERT_TRUE(loop().runUntil([&] { return !delegate.failures.empty(); }, 60));
    waitIdle();
    EXPECT_EQ(delegate.failures, std::vector<std::string>{"picture-00001.jpg"});
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0], (phone::Size{1136, 852}));
    EXPECT_EQ(store->numberOfPhotos(), 0);
  }
}

TEST_F(PhotosTest, ADeletionThatFailsIsReportedAndThePhotoStaysListed) {
  saveAndWait(picture(200, 150), "picture-00001");
  // A non-empty folder of the photo's name cannot be deleted as a file.
  fs::remove(images() / "picture-00001.jpg");
  fs::create_directories(images() / "picture-00001.jpg" / "inside");
  ASSERT_EQ(store->numberOfPhotos(), 1);
  store->deleteImageAtIndex(0);
  EXPECT_EQ(store->numberOfPhotos(), 0);
  waitIdle();
  EXPECT_EQ(delegate.failures, std::vector<std::string>{"picture-00001.jpg"});
  EXPECT_EQ(delegate.finished, 2);  // only the two of the save
  EXPECT_EQ(store->numberOfPhotos(), 1);
  // Its thumbnail stays with it.
  EXPECT_TRUE(fs::exists(thumbs() / "picture-00001.jpg"));
}

TEST_F(PhotosTest, NamesThatLeaveTheFolderAndMissingImagesAreRefused) {
  for (const char* name : {"../picture-00001", "a/b", "a\\b", "..", "x..y"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(store->savePhoto(picture(50, 50), name, false));
  }
  EXPECT_FALSE(store->savePhoto(nullptr, "picture-00001", false));
  loop().runUntil([&] { return delegate.failures.size() == 6; }, 5);
  EXPECT_EQ(delegate.failures.size(), 6u);
  EXPECT_EQ(delegate.finished, 0);
  EXPECT_EQ(delegate.reasons.back(), "Unassigned NSArray for data.");
  // Nothing written anywhere.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(data.path(), ec); it != fs::recursive_directory_iterator(); ++it)
    EXPECT_NE(it->path().extension(), ".jpg") << it->path();
}

TEST_F(PhotosTest, ADelegateThatGoesAwayWhileASaveIsQueuedIsNotCalled) {
  auto gone = std::make_unique<RecordingDelegate>();
  int calls = 0;
  gone->onReport = [&] { ++calls; };
  store->setDelegate(gone.get());
  ASSERT_TRUE(store->savePhoto(picture(200, 150), "picture-00001", false));
  gone.reset();
  waitIdle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(fs::exists(images() / "picture-00001.jpg"));
  EXPECT_EQ(store->numberOfPhotos(), 1);
}

TEST_F(PhotosTest, AStoreThatGoesAwayLetsItsQueuedSaveFinishWithoutWaiting) {
  ASSERT_TRUE(store->savePhoto(picture(640, 480), "picture-00001", false));
  ASSERT_TRUE(store->savePhoto(picture(640, 480), "picture-00002", false));
  store.reset();
  // The queue's work is still in flight on the loop; it ends on its own.
  ASSERT_TRUE(loop().runUntil([&] { return fs::exists(images() / "picture-00002.jpg"); }, 60));
  loop().runUntil([&] { return false; }, 0.5);
  EXPECT_EQ(delegate.reports(), 0);
  EXPECT_TRUE(fs::exists(thumbs() / "picture-00001.jpg"));
}

TEST_F(PhotosTest, ImagesComeThroughTheCachesUntilTheyAreFlushed) {
  saveAndWait(picture(200, 150), "picture-00001");
  auto first = store->imageAtIndex(0);
  auto thumb = store->thumbImageAtIndex(0);
  ASSERT_TRUE(first && thumb);
  EXPECT_EQ(first->size(), (phone::Size{200, 150}));
  EXPECT_EQ(thumb->size(), (phone::Size{75, 75}));
  EXPECT_EQ(store->imageAtIndex(0), first);
  // Unreadable files give nothing and are not cached.
  fs::remove(images() / "picture-00001.jpg");
  EXPECT_EQ(store->imageAtIndex(0), first);
  store->flushCache();
  EXPECT_FALSE(store->imageAtIndex(0));
  plant("picture-00001.jpg", *phone::readFile(thumbs() / "picture-00001.jpg"));
  auto again = store->imageAtIndex(0);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
}

TEST_F(PhotosTest, ExportHandsTheDelegateThePhotosFullPath) {
  saveAndWait(picture(200, 150), "picture-00001");
  store->exportImageAtIndex(0);
  store->exportImageAtIndex(3);
  EXPECT_EQ(delegate.exported, std::vector<std::string>{(images() / "picture-00001.jpg").string()});
  EXPECT_TRUE(store->respondsTo(kiv::ZeltPhotoBrowserDataSource::Operation::ExportImageAtIndex));
  EXPECT_FALSE(store->respondsTo(kiv::ZeltPhotoBrowserDataSource::Operation::ThumbSize));
}

}  // namespace
