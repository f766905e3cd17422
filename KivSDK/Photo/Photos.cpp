#include "KivSDK/Photo/Photos.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "KivSDK/Photo/UIImageZeltCategory.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_picker.h"
#include "platform/ui/window.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

const char* const kExtension = ".jpg";
const double kJpegQuality = 0.8;
const phone::Size kThumbnailSize{75, 75};
const char* const kLogTitle = "Photos";

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Encodes and writes one image; the error text, or empty when it is written.
std::string writeJpeg(const phone::Image& image, const fs::path& folder, const std::string& fileName) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && !phone::createFolder(folder))
    return "cannot write " + fileName + ": cannot create the folder " + folder.string();
  std::string bytes = phone::imageJPEGRepresentation(image, kJpegQuality);
  if (bytes.empty()) return "cannot encode " + fileName + " as JPEG";
  std::string error;
  if (!phone::writeFileAtomically(folder / fileName, bytes, fs::perms::owner_read | fs::perms::owner_write, &error))
    return "cannot write " + fileName + ": " + error;
  return {};
}

// Deletes one file; a file that is not there counts as deleted.
std::string deleteFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) return "cannot delete " + path.string() + ": " + ec.message();
  return {};
}

}  // namespace

Photos::Photos() : queue_(std::make_unique<phone::OperationQueue>(2)) {
  photoCache_.reserve(5);
  thumbnailCache_.reserve(5);
  // The album reports no result to the store: a copy that fails is logged.
  photoAlbum_ = [](const std::shared_ptr<phone::Image>& image) {
    std::string error;
    if (!phone::saveImageToSavedPhotosAlbum(*image, &error)) return error;
    return std::string();
  };
}

// The queue does not wait for its operations; what they report after this
// point is dropped by reporter().
Photos::~Photos() = default;

bool Photos::respondsTo(Operation op) const {
  switch (op) {
    case Operation::ImageAtIndex:
    case Operation::ThumbImageAtIndex:
    case Operation::DeleteImageAtIndex:
    case Operation::ExportImageAtIndex:
      return true;
    default:
      return false;
  }
}

double Photos::maximumPhotoSide() {
  phone::Rect b = phone::Screen::main().bounds();
  return std::max(b.width(), b.height());
}

bool Photos::isAcceptableName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

bool Photos::fileNameLess(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // The values, without their leading zeros: the longer is the larger.
      size_t zi = i, zj = j;
      while (zi + 1 < ei && a[zi] == '0') ++zi;
      while (zj + 1 < ej && b[zj] == '0') ++zj;
      std::string_view na(a.data() + zi, ei - zi), nb(b.data() + zj, ej - zj);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Equal by value ("01" and "1"): plain text order keeps the order total.
  return a < b;
}

// ----- paths -----

bool Photos::ensurePathAt(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  if (phone::createFolder(path)) return true;
  LogUtil::error("cannot create the folder " + path.string(), kLogTitle);
  return false;
}

const fs::path& Photos::documentPath() {
  if (!documentPath_) documentPath_ = phone::documentsFolder();
  return *documentPath_;
}

const fs::path& Photos::photosPath() {
  if (!photosPath_) {
    photosPath_ = documentPath() / "images";
    ensurePathAt(*photosPath_);
  }
  return *photosPath_;
}

const fs::path& Photos::thumbnailsPath() {
  if (!thumbnailsPath_) {
    thumbnailsPath_ = documentPath() / "thumbnails";
    ensurePathAt(*thumbnailsPath_);
  }
  return *thumbnailsPath_;
}

// ----- the list -----

const std::vector<std::string>& Photos::fileNames() {
  if (!fileNames_) {
    std::vector<std::string> names;
    if (auto entries = phone::listFolder(photosPath())) {
      for (auto& name : *entries)
        if (endsWith(name, kExtension) && name.size() > std::string(kExtension).size() && !deleting_.count(name))
          names.push_back(name);
    }
    std::sort(names.begin(), names.end(), fileNameLess);
    fileNames_ = std::move(names);
  }
  return *fileNames_;
}

void Photos::releasePhotoList() { fileNames_.reset(); }

std::optional<std::string> Photos::nameAt(int index) {
  const auto& names = fileNames();
  if (index < 0 || size_t(index) >= names.size()) return std::nullopt;
  return names[size_t(index)];
}

int Photos::numberOfPhotos() { return int(fileNames().size()); }

// ----- loading -----

std::shared_ptr<phone::Image> Photos::imageAtPath(const fs::path& path, Cache& cache) {
  auto it = cache.find(path.string());
  if (it != cache.end()) return it->second;
  auto image = phone::imageWithContentsOfFile(path);
  if (image) cache.emplace(path.string(), image);
  return image;
}

std::shared_ptr<phone::Image> Photos::imageAtIndex(int index) {
  auto name = nameAt(index);
  if (!name) return nullptr;
  return imageAtPath(photosPath() / *name, photoCache_);
}

std::shared_ptr<phone::Image> Photos::thumbImageAtIndex(int index) {
  auto name = nameAt(index);
  if (!name) return nullptr;
  return imageAtPath(thumbnailsPath() / *name, thumbnailCache_);
}

void Photos::flushCache() {
  photoCache_.clear();
  thumbnailCache_.clear();
}

void Photos::removeCachedImageNamed(const std::string& name) {
  photoCache_.erase((photosPath() / name).string());
  thumbnailCache_.erase((thumbnailsPath() / name).string());
  if (fileNames_) fileNames_->erase(std::remove(fileNames_->begin(), fileNames_->end(), name), fileNames_->end());
}

// ----- reports from the queue -----

std::function<void(const Photos::Outcome&)> Photos::reporter() {
  phone::WeakRef<Photos> self(this);
  return [self](const Outcome& outcome) {
    // Logged also when the store has gone: the failure happened.
    if (!outcome.error.empty()) LogUtil::error(outcome.error, kLogTitle);
    if (Photos* store = self.get()) store->finished(outcome);
  };
}

void Photos::finished(const Outcome& outcome) {
  releasePhotoList();
  PhotosDelegate* d = delegate_.get();
  if (!d) return;
  if (outcome.error.empty()) d->didFinishSave();
  else d->didFailSave(outcome.fileName, outcome.error);
}

void Photos::refuse(const std::string& fileName, const std::string& reason) {
  LogUtil::error(reason, kLogTitle);
  phone::WeakRef<Photos> self(this);
  // Told on the next turn, like every other outcome of a save.
  phone::RunLoop::main().post([self, fileName, reason] {
    Photos* store = self.get();
    if (!store) return;
    if (PhotosDelegate* d = store->delegate_.get()) d->didFailSave(fileName, reason);
  });
}

// ----- saving -----

bool Photos::savePhoto(std::shared_ptr<phone::Image> image, const std::string& name, bool addToPhotoAlbum) {
  std::string fileName = name + kExtension;
  if (!image) {
    refuse(fileName, "Unassigned NSArray for data.");
    return false;
  }
  if (!isAcceptableName(name)) {
    refuse(fileName, "refused photo name \"" + name + "\"");
    return false;
  }
  fs::path photos = photosPath(), thumbs = thumbnailsPath();
  double bound = maximumPhotoSide();
  auto report = reporter();
  PhotoAlbum album = addToPhotoAlbum ? photoAlbum_ : PhotoAlbum();
  queue_->addOperation([image, fileName, photos, thumbs, bound, report,
                        album](const phone::OperationQueue::Poster& post) {
    // The thumbnail first: the photo is listed once its own file exists, and
    // by then its thumbnail is there.
    auto thumb = imageScaleAndCropToMaxSize(*image, kThumbnailSize);
    std::string error = thumb ? writeJpeg(*thumb, thumbs, fileName) : "cannot make the thumbnail of " + fileName;
    post([report, fileName, error] { report({fileName, error}); });

    // No photo without its thumbnail, and no thumbnail without its photo.
    if (error.empty()) {
      phone::Size s = image->size();
      std::shared_ptr<phone::Image> stored = image;
      if (std::max(s.width, s.height) > bound) stored = imageScaleAspectToMaxSize(*image, bound);
      error = stored ? writeJpeg(*stored, photos, fileName) : "cannot reduce " + fileName;
      if (!error.empty()) {
        std::string cleanup = deleteFile(thumbs / fileName);
        if (!cleanup.empty()) error += "; " + cleanup;
      }
      post([report, fileName, error] { report({fileName, error}); });
    }

    // The image as received, not reduced; also when the store could not keep
    // it, so that the picture taken is not lost. Its outcome is only logged.
    if (album) {
      std::string albumError = album(image);
      if (!albumError.empty())
        post([fileName, albumError] { LogUtil::error("cannot add " + fileName + " to the album: " + albumError, kLogTitle); });
    }
  });
  return true;
}

// ----- deleting and export -----

void Photos::deleteImageAtIndex(int index) {
  auto name = nameAt(index);
  if (!name) return;
  std::string fileName = *name;
  fs::path photo = photosPath() / fileName, thumb = thumbnailsPath() / fileName;
  removeCachedImageNamed(fileName);
  deleting_.insert(fileName);
  phone::WeakRef<Photos> self(this);
  auto report = reporter();
  // Once the photo file is gone (or could not be deleted), the name may be
  // listed from the folder again.
  auto done = [self, fileName] {
    if (Photos* store = self.get()) store->deleting_.erase(fileName);
  };
  queue_->addOperation([photo, thumb, fileName, report, done](const phone::OperationQueue::Poster& post) {
    std::string error = deleteFile(photo);
    post([report, done, fileName, error] {
      done();
      report({fileName, error});
    });
    // A photo that stays keeps its thumbnail.
    if (!error.empty()) return;
    error = deleteFile(thumb);
    post([report, fileName, error] { report({fileName, error}); });
  });
}

void Photos::exportImageAtIndex(int index) {
  auto name = nameAt(index);
  if (!name) return;
  if (PhotosDelegate* d = delegate_.get()) d->exportImageAtPath((photosPath() / *name).string());
}

}  // namespace kiv
