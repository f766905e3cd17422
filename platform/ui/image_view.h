// An image view: an image (and a highlighted one) placed by the content mode.
// Made with an image, it takes the image's natural size. Not interactive by
// default.
#pragma once

#include "platform/ui/view.h"

namespace phone {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  explicit ImageView(std::shared_ptr<Image> image);
  const char* className() const override { return "ImageView"; }

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); setNeedsDisplay(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }
  // The image shown now.
  std::shared_ptr<Image> currentImage() const { return highlighted_ && highlightedImage_ ? highlightedImage_ : image_; }
  // Where the image goes inside the bounds.
  Rect imageRect() const;

  void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { animationImages_ = std::move(images); }
  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void startAnimating() { animating_ = true; }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  std::shared_ptr<Image> image_, highlightedImage_;
  std::vector<std::shared_ptr<Image>> animationImages_;
  bool highlighted_ = false, animating_ = false;
};

}  // namespace phone
