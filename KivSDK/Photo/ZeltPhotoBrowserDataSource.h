// What the photo browser asks of the source of its photos. Everything the
// grid and the viewer show or change goes through it. Only numberOfPhotos is
// required; the browser asks respondsTo() before it calls any other
// operation, and uses its own default where the source does not answer.
#pragma once

#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/trackable.h"

namespace kiv {

class ZeltPhotoView;
class ZeltThumbView;

class ZeltPhotoBrowserDataSource : public virtual phone::Trackable {
 public:
  enum class Operation {
    ImageAtIndex,
    ThumbImageAtIndex,
    ImageAtIndexPhotoView,
    ThumbImageAtIndexThumbView,
    DeleteImageAtIndex,
    ExportImageAtIndex,
    ThumbSize,
    ThumbsPerRow,
    ThumbsHaveBorder,
    ImageBackgroundColor,
  };

  // Whether the source answers an optional operation.
  virtual bool respondsTo(Operation op) const { return false; }

  virtual int numberOfPhotos() = 0;
  // The full photo at an index.
  virtual std::shared_ptr<phone::Image> imageAtIndex(int index) { return nullptr; }
  // The thumbnail at an index.
  virtual std::shared_ptr<phone::Image> thumbImageAtIndex(int index) { return nullptr; }
  // The source puts the photo into the page itself, now or later (on the
  // main thread); used instead of imageAtIndex when answered.
  virtual void imageAtIndex(int index, ZeltPhotoView& photoView) {}
  // Likewise for a thumbnail button.
  virtual void thumbImageAtIndex(int index, ZeltThumbView& thumbView) {}
  virtual void deleteImageAtIndex(int index) {}
  virtual void exportImageAtIndex(int index) {}
  virtual phone::Size thumbSize() { return {75, 75}; }
  virtual int thumbsPerRow() { return 0; }
  virtual bool thumbsHaveBorder() { return true; }
  virtual phone::Color imageBackgroundColor() { return phone::Color(0, 0, 0, 1); }
};

}  // namespace kiv
