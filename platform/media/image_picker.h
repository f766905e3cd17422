// The picture picker and the camera.
//
// ImagePickerController is presented modally by a screen; it lists the
// pictures its source offers (a navigation bar with a cancel button over a
// list of pictures; its texts are the platform's, in the application's
// language), and tells its delegate the picture the user chose, or that the
// user cancelled. The delegate dismisses the picker; a picker whose delegate
// has gone dismisses itself.
//
// Sources:
//  - Camera: there is no camera here. A test installs scripted pictures
//    (setScriptedCameraPictures); in the desktop window (SDL's video is up)
//    the camera "takes" a picture chosen from the user's Pictures folder.
//    Where neither is offered the camera is absent.
//  - PhotoLibrary: the saved-photos album, and in the window the Pictures
//    folder too.
//  - SavedPhotosAlbum: the album only: a folder under the data folder, where
//    saveImageToSavedPhotosAlbum() puts pictures.
//
//   if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) ...;
//   auto picker = std::make_shared<ImagePickerController>();
//   picker->setSourceType(ImagePickerSourceType::Camera);
//   picker->setDelegate(this);
//   presentViewController(picker, true);
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"

namespace phone {

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The media type of a still picture (the only kind offered here).
inline constexpr const char* kMediaTypeImage = "public.image";

// What the user picked.
struct PickedMedia {
  std::string mediaType = kMediaTypeImage;
  // The picture as taken or stored.
  std::shared_ptr<Bitmap> originalImage;
  // With editing allowed: the picture as edited (there is no editing tool
  // here, so it is the original); otherwise null.
  std::shared_ptr<Bitmap> editedImage;
  // The file the picture came from (none for a scripted camera picture).
  std::optional<std::filesystem::path> file;
};

class ImagePickerController;

class ImagePickerControllerDelegate : public virtual Trackable {
 public:
  // The user chose a picture; the delegate dismisses the picker.
  virtual void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) {}
  // The user cancelled; the delegate dismisses the picker.
  virtual void imagePickerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public NavigationController {
 public:
  ImagePickerController();
  ~ImagePickerController() override;
  const char* className() const override { return "ImagePickerController"; }

  // ----- what the device offers -----
  static bool isSourceTypeAvailable(ImagePickerSourceType source);
  // The media types a source offers: kMediaTypeImage, or nothing when the
  // source is absent.
  static std::vector<std::string> availableMediaTypes(ImagePickerSourceType source);

  // ----- configuration -----
  ImagePickerSourceType sourceType() const { return source_; }
  // Ignored for a source that is not available (it stays as it was).
  void setSourceType(ImagePickerSourceType source);
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool a) { allowsEditing_ = a; }
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  void setDelegate(WeakRef<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }
  ImagePickerControllerDelegate* delegate() const { return delegate_.get(); }

  // ----- what is shown -----
  struct Item {
    std::string title;                          // the file name, or "Picture N"
    std::optional<std::filesystem::path> file;  // none for a scripted picture
    std::shared_ptr<Bitmap> picture;            // scripted pictures only
  };
  // The pictures offered now, in the order shown (read when the list loads).
  const std::vector<Item>& items() const { return items_; }
  // Reads the source's pictures again and reloads the list.
  void reloadItems();

  // ----- the user's acts (what the list's row and the Cancel button do) -----
  // Chooses the picture at that index: the delegate hears of it. False when
  // the index is out of range or the file does not decode (then an alert
  // says so and the picker stays).
  bool chooseItem(size_t index);
  void cancel();

  // ----- the environment (the device's camera, album and folders) -----
  // The pictures the camera offers, one list row each ("Picture 1", ...);
  // with any, the camera is available (tests). Empty: none.
  static void setScriptedCameraPictures(std::vector<std::shared_ptr<Bitmap>> pictures);
  // The folder the camera and the library choose from. Unset: the user's
  // Pictures folder, offered only while the desktop window is up.
  static void setPicturesFolder(std::optional<std::filesystem::path> folder);
  // The folder the camera and library read now (none when none is offered).
  static std::optional<std::filesystem::path> offeredPicturesFolder();
  // The user's Pictures folder (XDG), whether or not it exists.
  static std::filesystem::path userPicturesFolder();
  // Back to no scripted pictures and the default folders.
  static void resetEnvironment();

  void viewDidLoad() override;

 private:
  class ListController;
  friend class ListController;
  void finish(PickedMedia media);
  ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  WeakRef<ImagePickerControllerDelegate> delegate_;
  std::shared_ptr<ListController> list_;
  std::vector<Item> items_;
  bool finished_ = false;
};

// The saved-photos album: dataFolder()/"Saved Photos".
std::filesystem::path savedPhotosAlbumFolder();
// Writes the picture into the album as a new JPEG file (never replacing one
// there); answers its path, or nothing with the reason in `error`. Safe to
// call from any thread.
std::optional<std::filesystem::path> saveImageToSavedPhotosAlbum(const Image& image, std::string* error = nullptr);

}  // namespace phone
