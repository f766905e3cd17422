/*
 * Connects the view tree to the image functions that the graphics layer installs, and gives
 * headless answers when there are none. Lookups by name go through the loader; decoding, encoding
 * and redrawing go through a copy of the codec. A missing codec function shows as a null image or
 * an empty string.
 */
#include "platform/ui/image.h"

#include <mutex>

#include "platform/foundation/files.h"

namespace phone {

namespace {
// A local static is built on first use, so it is ready even for callers that run during static
// initialisation.
ImageLoader& loader() {
  static ImageLoader l;
  return l;
}
}  // namespace

std::shared_ptr<Image> Image::named(const std::string& name) {
  if (name.empty()) return nullptr;
  if (loader()) return loader()(name);
  return std::make_shared<Image>(name, Size{0, 0});
}

void setImageLoader(ImageLoader l) { loader() = std::move(l); }

namespace {
// The codec is installed on the main thread and read by workers: each use
// takes a copy under the lock.
std::mutex& codecMutex() {
  static std::mutex m;
  return m;
}
ImageCodec& codecSlot() {
  static ImageCodec c;
  return c;
}
// Returning a copy lets the codec's functions run after the lock is released, so a slow decode
// does not hold up other threads.
ImageCodec codec() {
  std::lock_guard<std::mutex> lock(codecMutex());
  return codecSlot();
}
}  // namespace

void setImageCodec(ImageCodec c) {
  std::lock_guard<std::mutex> lock(codecMutex());
  codecSlot() = std::move(c);
}

bool hasImageCodec() { return bool(codec().decode); }

std::shared_ptr<Image> imageWithData(const std::string& bytes) {
  auto c = codec();
  if (!c.decode || bytes.empty()) return nullptr;
  return c.decode(bytes);
}

std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return nullptr;
  return imageWithData(*bytes);
}

std::string imageJPEGRepresentation(const Image& image, double quality) {
  auto c = codec();
  return c.encodeJPEG ? c.encodeJPEG(image, quality) : std::string();
}

std::string imagePNGRepresentation(const Image& image) {
  auto c = codec();
  return c.encodePNG ? c.encodePNG(image) : std::string();
}

std::shared_ptr<Image> redrawImage(const Image& image, Size pixels, const Rect& rect) {
  auto c = codec();
  if (!c.redraw || pixels.width < 1 || pixels.height < 1) return nullptr;
  return c.redraw(image, pixels, rect);
}

std::shared_ptr<Image> Image::resizable(EdgeInsets caps) const { return copyWithCaps(caps); }

std::shared_ptr<Image> Image::copyWithCaps(EdgeInsets caps) const {
  // Makes a plain Image. The method is virtual so that a derived class can return its own type
  // with its bitmap.
  auto copy = std::make_shared<Image>(*this);
  copy->caps_ = caps;
  return copy;
}

}  // namespace phone
