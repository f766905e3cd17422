/*
 * Holds the images of an image view and works out where the current one is drawn from the content
 * mode. Changing an image asks for a redraw but leaves the frame alone.
 */
#include "platform/ui/image_view.h"

namespace phone {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : ImageView() { setFrame(frame); }
ImageView::ImageView(std::shared_ptr<Image> image) : ImageView() {
  // The size must be read before the pointer is moved away below.
  if (image) setFrame({0, 0, image->size().width, image->size().height});
  image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

Rect ImageView::imageRect() const {
  auto img = currentImage();
  if (!img) return {};
  return contentRect(contentMode(), img->size(), bounds());
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

bool ImageView::setLayoutProperty(const std::string& key, const std::string& value) {
  // An empty name gives a null image, which clears the view and still counts as handled.
  if (key == "image") { setImage(Image::named(value)); return true; }
  if (key == "highlightedImage") { setHighlightedImage(Image::named(value)); return true; }
  return View::setLayoutProperty(key, value);
}

std::string ImageView::describe() const {
  return View::describe() + (image_ ? " image=" + image_->name() : "");
}

}  // namespace phone
