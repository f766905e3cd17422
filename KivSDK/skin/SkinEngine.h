// The skin in use: one shared engine, made for the skin that the user default
// "skinUsed" names ("default" when unset or empty), that answers the screens'
// images and colours. An engine whose skin has no row or no readable file
// still exists and answers no image and no colour.
//
// Names taken from skin data never leave the skin's folders: an image name is
// a plain file name (no "/", "\" or ".."); the skin file and the finder path
// are paths below the skin root without "." or ".." steps or "\".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/skin/SkinModel.h"
#include "KivSDK/skin/SkinTemplate.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace kiv {

class SkinEngine {
 public:
  // The shared engine, made on first use.
  static std::shared_ptr<SkinEngine> sharedSkinEngine();
  // Drops the shared engine and makes it again at once for "skinUsed".
  static void reloadSkinEngine();

  // The skin "default".
  SkinEngine();
  // The skin of that key, or "default" when the key has no row.
  explicit SkinEngine(const std::string& skinName);

  // A package image of that name, else the file of that name in the skin's
  // image folder, else nothing.
  std::shared_ptr<phone::Image> getImageWithPath(const std::string& name) const;

  std::shared_ptr<phone::Image> getBackgroundImage() const;
  // The navigation bar; on platform version 7.0 and later the "_ios7" image.
  std::shared_ptr<phone::Image> getTopImage() const;
  std::shared_ptr<phone::Image> getBottomImage() const;
  std::shared_ptr<phone::Image> getLoadingHeaderImage() const;
  std::shared_ptr<phone::Image> getLoginHeaderImage() const;
  std::shared_ptr<phone::Image> getToolBarImage() const;

  std::optional<phone::Color> getBackgroundColor() const;
  std::optional<phone::Color> getFontColor() const;

  // By key of "/skin/customer"; nothing for an unknown key.
  std::shared_ptr<phone::Image> imageWithKey(const std::string& key) const;
  std::optional<phone::Color> colorWithKey(const std::string& key) const;
  std::optional<std::string> stringWithKey(const std::string& key) const;

  // "h|s|b" or "h|s|b|a", each a decimal number from 0 to 255 read as
  // n / 255, by hue, saturation and brightness; alpha 1 unless there are
  // exactly four numbers. Nothing for fewer than three parts or a part that
  // is not such a number.
  static std::optional<phone::Color> strToColor(const std::string& text);

  // The row in use; nothing when neither the key nor "default" has one.
  const std::shared_ptr<SkinModel>& skin() const { return skin_; }
  // Never null: an empty template when the skin file could not be read.
  const std::shared_ptr<SkinTemplate>& temp() const { return temp_; }
  // The skin root followed directly by the finder path; empty when the skin
  // has no usable finder path.
  const std::string& skinResourcesPath() const { return skinResourcesPath_; }

 private:
  void load(const std::string& skinName);

  std::shared_ptr<SkinModel> skin_;
  std::shared_ptr<SkinTemplate> temp_;
  std::string skinResourcesPath_;
};

}  // namespace kiv
