// The image seam of the view tree. The view tree only needs an image's name
// and natural size; the graphics layer derives its bitmaps from Image and
// installs its loader with setImageLoader(), so that views hold what it makes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/geometry.h"

namespace phone {

class Image {
 public:
  explicit Image(std::string name = "", Size size = {}, double scale = 1) : name_(std::move(name)), size_(size), scale_(scale) {}
  virtual ~Image() = default;

  // A package image by name ("login_text_bg.png" or "sys_icon_default"),
  // through the installed loader; nothing when there is no such image.
  static std::shared_ptr<Image> named(const std::string& name);

  const std::string& name() const { return name_; }
  // The natural size in points.
  Size size() const { return size_; }
  double scale() const { return scale_; }

  // Stretchable images: caps that stay unscaled.
  EdgeInsets capInsets() const { return caps_; }
  std::shared_ptr<Image> resizable(EdgeInsets caps) const;
  std::shared_ptr<Image> stretchable(int leftCap, int topCap) const {
    return resizable({double(topCap), double(leftCap), double(topCap), double(leftCap)});
  }

 protected:
  virtual std::shared_ptr<Image> copyWithCaps(EdgeInsets caps) const;
  std::string name_;
  Size size_;
  double scale_;
  EdgeInsets caps_;
};

using ImageLoader = std::function<std::shared_ptr<Image>(const std::string& name)>;
// Replaces the loader (the graphics layer installs its own; tests may install
// one that knows a few names and sizes). nullptr goes back to the default,
// which answers, for any name that is not empty, an Image of that name with
// size 0 x 0 (headless: a screen test can read which image is shown).
void setImageLoader(ImageLoader loader);

// Image data: decoding, encoding and redrawing, done by the codec that the
// graphics layer installs. Without one (headless), nothing decodes, nothing
// encodes and nothing redraws. The codec's functions may be called from any
// thread, each call on images of its own.
struct ImageCodec {
  // PNG or JPEG bytes to an image of scale 1; nothing when they do not decode.
  std::function<std::shared_ptr<Image>(const std::string& bytes)> decode;
  // JPEG bytes at `quality` 0..1; empty on failure.
  std::function<std::string(const Image& image, double quality)> encodeJPEG;
  // PNG bytes; empty on failure.
  std::function<std::string(const Image& image)> encodePNG;
  // A new image of scale 1 and `pixels` size, transparent, with `image`
  // drawn stretched into `rect` (in the new image's pixels; it may reach
  // outside, and what falls outside is cut off).
  std::function<std::shared_ptr<Image>(const Image& image, Size pixels, const Rect& rect)> redraw;
};
void setImageCodec(ImageCodec codec);
bool hasImageCodec();

std::shared_ptr<Image> imageWithData(const std::string& bytes);
// Nothing when the file cannot be read or does not decode.
std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& path);
std::string imageJPEGRepresentation(const Image& image, double quality);
std::string imagePNGRepresentation(const Image& image);
std::shared_ptr<Image> redrawImage(const Image& image, Size pixels, const Rect& rect);

}  // namespace phone
