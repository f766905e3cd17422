// Bitmaps: the images the graphics layer makes. A Bitmap is a phone::Image
// (name, natural size in points, scale) that holds its pixels, so the view
// tree keeps what Image::named() gives once installGraphics() has run.
//
//   auto icon = Bitmap::named("sys_icon_default");      // icon@2x.png, icon.png, icon.jpg
//   auto photo = Bitmap::fromData(bytes);                // PNG or JPEG
//   auto thumb = photo->scaledTo(200, 150);              // a new bitmap of that pixel size
//   std::vector<uint8_t> jpeg = thumb->encodeJPEG(0.5);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image.h"

struct _cairo_surface;

namespace phone {

class GraphicsContext;

enum class ImageFormat { PNG, JPEG };

// The format of encoded image bytes, by their signature.
std::optional<ImageFormat> sniffImageFormat(const uint8_t* data, size_t size);

class Bitmap : public Image {
 public:
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;  // not premultiplied
    friend bool operator==(const Pixel&, const Pixel&) = default;
  };

  // A transparent bitmap of that many pixels; its size in points is the
  // pixel size divided by `scale`.
  Bitmap(int pixelWidth, int pixelHeight, double scale = 1, std::string name = "");
  ~Bitmap() override;
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&) = delete;

  // A package image from the resources folder. `name` may carry its
  // extension ("login_bg.png") or not ("login_bg"); "name@2x.png" is taken
  // first, at scale 2, then "name.png", "name.jpg", "name.jpeg". Nothing
  // when there is no such file or it does not decode.
  static std::shared_ptr<Bitmap> named(const std::string& name);
  // Scale 0: from the file name ("@2x" gives 2), else 1.
  static std::shared_ptr<Bitmap> fromFile(const std::filesystem::path& path, double scale = 0);
  // Decodes PNG or JPEG bytes; nothing when they are neither or broken.
  static std::shared_ptr<Bitmap> fromData(const uint8_t* data, size_t size, double scale = 1);
  static std::shared_ptr<Bitmap> fromData(const std::vector<uint8_t>& bytes, double scale = 1) {
    return fromData(bytes.data(), bytes.size(), scale);
  }
  static std::shared_ptr<Bitmap> fromData(const std::string& bytes, double scale = 1) {
    return fromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scale);
  }
  // A new bitmap of that pixel size and scale, drawn by `draw` through a
  // context whose units are points (pixels / scale), starting transparent.
  static std::shared_ptr<Bitmap> draw(int pixelWidth, int pixelHeight, double scale,
                                      const std::function<void(GraphicsContext&)>& draw);

  int pixelWidth() const;
  int pixelHeight() const;
  // The pixel at (x, y), (0, 0) at the top left; transparent outside.
  Pixel pixel(int x, int y) const;
  // Whether any pixel is not fully opaque.
  bool hasAlpha() const;

  // This image drawn into a new bitmap of that pixel size (stretched to it),
  // keeping the scale.
  std::shared_ptr<Bitmap> scaledTo(int pixelWidth, int pixelHeight) const;

  // PNG bytes (empty on failure).
  std::vector<uint8_t> encodePNG() const;
  // JPEG bytes at `quality` 0..1 (the platform's compression quality);
  // transparent areas come out black.
  std::vector<uint8_t> encodeJPEG(double quality) const;
  bool writePNG(const std::filesystem::path& path) const;
  bool writeJPEG(const std::filesystem::path& path, double quality) const;

  // The pixels, for the drawing code of the graphics layer.
  _cairo_surface* surface() const { return surface_.get(); }

 protected:
  std::shared_ptr<Image> copyWithCaps(EdgeInsets caps) const override;

 private:
  struct SurfaceRelease {
    void operator()(_cairo_surface* s) const;
  };
  Bitmap(std::shared_ptr<_cairo_surface> surface, double scale, std::string name);
  // Copies with other caps share the pixels.
  std::shared_ptr<_cairo_surface> surface_;
};

// The loader installed by installGraphics(): Bitmap::named.
std::shared_ptr<Image> loadPackageImage(const std::string& name);

}  // namespace phone
