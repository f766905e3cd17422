// The two image operations of the photo store: reducing a photo to fit a
// bound, and cutting the square thumbnail out of its middle. Both draw into
// a new image at one pixel per point and may run on any thread; without an
// installed image codec (headless) they give nothing.
#pragma once

#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace kiv {

// A new image whose larger side is `bound` and whose sides keep their ratio.
std::shared_ptr<phone::Image> imageScaleAspectToMaxSize(const phone::Image& image, double bound);

// A new square image whose side is the larger of size's width and height:
// the image is scaled so that its smaller side is that long, and the centred
// square is cut out of it.
std::shared_ptr<phone::Image> imageScaleAndCropToMaxSize(const phone::Image& image, phone::Size size);

}  // namespace kiv
