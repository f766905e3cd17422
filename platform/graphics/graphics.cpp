#include "platform/graphics/graphics.h"

namespace phone {

void installGraphics() {
  setImageLoader(loadPackageImage);
  setTextMeasurer(measureTextInstalled);
}

void uninstallGraphics() {
  setImageLoader(nullptr);
  setTextMeasurer(nullptr);
}

}  // namespace phone
