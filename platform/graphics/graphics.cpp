/*
 * Connects the view tree's hooks to the graphics layer: image loading, encoding and decoding, text
 * measurement, fetched pictures and web pages. installGraphics() fills the hooks and
 * uninstallGraphics() empties them, so one added to the first belongs in the second too.
 */
#include "platform/graphics/graphics.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/web_page.h"
#include "platform/ui/facilities/image_loader.h"

namespace phone {

namespace {
std::string toText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

ImageCodec bitmapCodec() {
  ImageCodec codec;
  codec.decode = [](const std::string& bytes) -> std::shared_ptr<Image> { return Bitmap::fromData(bytes); };
  codec.encodeJPEG = [](const Image& image, double quality) {
    // Only a Bitmap holds pixels to encode; any other image gives an empty string.
    auto* b = dynamic_cast<const Bitmap*>(&image);
    return b ? toText(b->encodeJPEG(quality)) : std::string();
  };
  codec.encodePNG = [](const Image& image) {
    auto* b = dynamic_cast<const Bitmap*>(&image);
    return b ? toText(b->encodePNG()) : std::string();
  };
  codec.redraw = [](const Image& image, Size pixels, const Rect& rect) -> std::shared_ptr<Image> {
    if (!dynamic_cast<const Bitmap*>(&image)) return nullptr;
    // Sizes are rounded, so 99.6 makes 100 pixels, and one that rounds to 0 is refused below.
    int w = int(std::lround(pixels.width)), h = int(std::lround(pixels.height));
    if (w < 1 || h < 1) return nullptr;
    // At scale 1 a context unit is one pixel, so `rect` is in pixels of the new bitmap.
    return Bitmap::draw(w, h, 1, [&](GraphicsContext& context) { context.drawImage(image, rect); });
  };
  return codec;
}
}  // namespace

void installGraphics() {
  setImageLoader(loadPackageImage);
  setImageCodec(bitmapCodec());
  setTextMeasurer(measureTextInstalled);
  // Fetched pictures become real bitmaps.
  AsyncImageLoader::shared().setDecoder(
      [](const std::string& bytes, const std::string&) -> std::shared_ptr<Image> { return Bitmap::fromData(bytes); });
  // The web view lays out and draws its pages.
  if (htmlPagesAvailable()) setWebPageFactory(makeHtmlPage);
}

void uninstallGraphics() {
  setImageLoader(nullptr);
  setImageCodec({});
  setTextMeasurer(nullptr);
  AsyncImageLoader::shared().setDecoder(nullptr);
  setWebPageFactory(nullptr);
}

}  // namespace phone
