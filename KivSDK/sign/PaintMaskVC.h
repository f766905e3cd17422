// The signature pad: the signed-in user writes a signature with a finger;
// the right button stores it as Documents/Sign/sign_<userId>.png (JPEG data,
// flattened onto white). The pad opens with the stored signature, strokes add
// to it, three quick taps wipe it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "platform/ui/alert.h"
#include "platform/ui/image_view.h"

namespace kiv {

class SignDelegate : public virtual phone::Trackable {
 public:
  virtual void signDidfinished(const std::shared_ptr<phone::Image>& image) = 0;
};

class PaintMaskVC : public BaseVC {
 public:
  PaintMaskVC();
  const char* className() const override { return "PaintMaskVC"; }

  // The path and the title (the view is set up when it loads).
  void initialize();
  void loadView() override;
  void viewDidLoad() override;
  void createRightBarItemView() override;
  // No skin background behind the canvas.
  void setViewBackground() override {}
  // The canvas stays as it is.
  void didReceiveMemoryWarning() override {}

  void touchesBegan(const std::vector<phone::Touch>& touches, const phone::Event& event) override;
  void touchesMoved(const std::vector<phone::Touch>& touches, const phone::Event& event) override;
  void touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event& event) override;

  // Stores the canvas (the right button).
  void cutCanvas(phone::Button* sender);
  std::filesystem::path getSignSaveFullPath() const;
  // The file name of the signed-in user; nothing when there is no user or
  // the id cannot name a file.
  std::optional<std::string> getFileName() const;
  void pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated) override;

  const std::shared_ptr<phone::ImageView>& drawImage() const { return drawImage_; }
  void setDrawImage(std::shared_ptr<phone::ImageView> view) { drawImage_ = std::move(view); }
  phone::WeakRef<SignDelegate> signDelegate() const { return signDelegate_; }
  void setSignDelegate(phone::WeakRef<SignDelegate> d) { signDelegate_ = std::move(d); }
  phone::Point lastPoint() const { return lastPoint_; }
  bool mouseSwiped() const { return mouseSwiped_; }

 private:
  void strokeTo(phone::Point from, phone::Point to, double width);
  void wipe();
  phone::Point touchPoint(const phone::Touch& touch);
  std::shared_ptr<phone::ImageView> drawImage_;
  phone::WeakRef<SignDelegate> signDelegate_;
  phone::Point lastPoint_;
  bool mouseSwiped_ = false;
  std::optional<std::filesystem::path> path_;
};

}  // namespace kiv
