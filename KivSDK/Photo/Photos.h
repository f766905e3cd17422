// The photo store: the technician's photos on the device, one JPEG file each
// in Documents/images with a square thumbnail of the same name in
// Documents/thumbnails. Saving and deleting run on the store's own operation
// queue; everything else, and every call of the delegate, happens on the main
// thread. The store is the photo browser's data source.
//
// Files are written to a temporary file in the same folder and renamed, so a
// half-written picture is never listed. A write or a deletion that fails is
// logged and reported to the delegate as a failure (didFailSave), never as a
// finished save; a camera photo goes to the saved-photos album all the same.
// The list is ordered by the numbers in the names
// ("picture-99999.jpg" before "picture-100000.jpg"); a photo whose deletion is
// still queued is not listed.
//
// A store that is destroyed (its screen went away) lets its queued saves and
// deletions finish on the queue without waiting for them; what they report
// then reaches no one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "KivSDK/Photo/ZeltPhotoBrowserDataSource.h"
#include "platform/foundation/operation_queue.h"
#include "platform/ui/image.h"
#include "platform/ui/trackable.h"

namespace kiv {

// Every operation is optional; the defaults do nothing.
class PhotosDelegate : public virtual phone::Trackable {
 public:
  // A file of the store has been written or deleted; the photo list has
  // already been dropped.
  virtual void didFinishSave() {}
  // Writing or deleting the file named `fileName` ("picture-00001.jpg")
  // failed, or a save was refused; `reason` says why. The photo list has
  // already been dropped.
  virtual void didFailSave(const std::string& fileName, const std::string& reason) {}
  // The user asked to export the photo whose full file is at `path`.
  virtual void exportImageAtPath(const std::string& path) {}
};

class Photos : public ZeltPhotoBrowserDataSource {
 public:
  // Adds an image to the platform's saved-photos album; called on the
  // queue's thread. Answers the error text, empty when it was added.
  using PhotoAlbum = std::function<std::string(const std::shared_ptr<phone::Image>& image)>;

  Photos();
  ~Photos() override;

  PhotosDelegate* delegate() const { return delegate_.get(); }
  // Not owned: a delegate that has gone is not called.
  void setDelegate(phone::WeakRef<PhotosDelegate> delegate) { delegate_ = std::move(delegate); }

  // Queues the saving of one photo under `name` (".jpg" is appended) and
  // returns at once. With `addToPhotoAlbum` the image as received also goes
  // to the saved-photos album. A name holding "/", "\" or "..", or no image,
  // is refused: false, logged, and the delegate hears didFailSave.
  bool savePhoto(std::shared_ptr<phone::Image> image, const std::string& name, bool addToPhotoAlbum);

  // ----- ZeltPhotoBrowserDataSource -----
  bool respondsTo(Operation op) const override;
  int numberOfPhotos() override;
  // The photo or thumbnail at an index (nothing outside the list or when
  // its file cannot be read), through the caches.
  std::shared_ptr<phone::Image> imageAtIndex(int index) override;
  std::shared_ptr<phone::Image> thumbImageAtIndex(int index) override;
  // Takes the photo out of the list and the caches at once and queues the
  // deletion of its two files.
  void deleteImageAtIndex(int index) override;
  // Tells the delegate exportImageAtPath with the photo's full path.
  void exportImageAtIndex(int index) override;
  using ZeltPhotoBrowserDataSource::imageAtIndex;
  using ZeltPhotoBrowserDataSource::thumbImageAtIndex;

  // Empties both caches.
  void flushCache();

  // Documents, Documents/images and Documents/thumbnails; the two folders
  // are created (with missing parents) the first time they are asked for.
  const std::filesystem::path& documentPath();
  const std::filesystem::path& photosPath();
  const std::filesystem::path& thumbnailsPath();
  // The photo list (file names with ".jpg"), built when needed.
  const std::vector<std::string>& fileNames();

  // The larger side of the main screen, in points: photos with a larger
  // side above it are stored reduced to it.
  static double maximumPhotoSide();
  // The platform's saved-photos album by default; a save takes the album
  // that is set when it is queued.
  void setPhotoAlbum(PhotoAlbum album) { photoAlbum_ = std::move(album); }

  // Saves and deletions queued or running (tests wait for none).
  size_t pendingOperations() const { return queue_->operationCount(); }
  bool isIdle() const { return queue_->isIdle(); }

  // Orders names by the numbers in them: runs of digits compare by value,
  // everything else as text.
  static bool fileNameLess(const std::string& a, const std::string& b);
  // Whether a caller's name may become a file name of the store.
  static bool isAcceptableName(const std::string& name);

 private:
  struct Outcome {
    std::string fileName;
    std::string error;  // empty: done
  };
  using Cache = std::unordered_map<std::string, std::shared_ptr<phone::Image>>;

  static bool ensurePathAt(const std::filesystem::path& path);
  std::shared_ptr<phone::Image> imageAtPath(const std::filesystem::path& path, Cache& cache);
  void releasePhotoList();
  void removeCachedImageNamed(const std::string& name);
  // On the main thread, after each file the queue wrote or deleted.
  void finished(const Outcome& outcome);
  // A reporter, for the queue, that reaches this store only while it exists.
  std::function<void(const Outcome&)> reporter();
  void refuse(const std::string& fileName, const std::string& reason);
  std::optional<std::string> nameAt(int index);

  phone::WeakRef<PhotosDelegate> delegate_;
  std::optional<std::filesystem::path> documentPath_, photosPath_, thumbnailsPath_;
  std::optional<std::vector<std::string>> fileNames_;
  // Names whose deletion is queued: kept out of the list until their photo
  // file is gone.
  std::set<std::string> deleting_;
  Cache photoCache_;
  Cache thumbnailCache_;
  PhotoAlbum photoAlbum_;
  std::unique_ptr<phone::OperationQueue> queue_;
};

}  // namespace kiv
