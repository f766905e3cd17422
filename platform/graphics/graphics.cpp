#include "platform/graphics/graphics.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/web_page.h"
#include "platform/ui/facilities/image_loader.h"

namespace phone {

void installGraphics() {
  setImageLoader(loadPackageImage);
  setTextMeasurer(measureTextInstalled);
  // Fetched pictures become real bitmaps.
  AsyncImageLoader::shared().setDecoder(
      [](const std::string& bytes, const std::string&) -> std::shared_ptr<Image> { return Bitmap::fromData(bytes); });
  // The web view lays out and draws its pages.
  if (htmlPagesAvailable()) setWebPageFactory(makeHtmlPage);
}

void uninstallGraphics() {
  setImageLoader(nullptr);
  setTextMeasurer(nullptr);
  AsyncImageLoader::shared().setDecoder(nullptr);
  setWebPageFactory(nullptr);
}

}  // namespace phone
