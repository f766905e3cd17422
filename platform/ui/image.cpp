#include "platform/ui/image.h"

namespace phone {

namespace {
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

std::shared_ptr<Image> Image::resizable(EdgeInsets caps) const { return copyWithCaps(caps); }

std::shared_ptr<Image> Image::copyWithCaps(EdgeInsets caps) const {
  auto copy = std::make_shared<Image>(*this);
  copy->caps_ = caps;
  return copy;
}

}  // namespace phone
