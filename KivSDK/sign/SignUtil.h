// The file side of the signature pad: the folder "Sign" in the Documents
// folder, reading a stored signature and writing a new one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace kiv {

class SignUtil {
 public:
  // Documents/Sign.
  static std::filesystem::path getDefaultSignSavePath();
  // The picture stored at `path` (read by its content, whatever its name
  // ends in), or null when there is none or it does not decode.
  static std::shared_ptr<phone::Image> getSignImage(const std::filesystem::path& path);
  // Creates `folder` when it is missing (not its parents), then writes `data`
  // as `fileName` in it through a temporary file and a rename, so that a
  // failed write leaves the old file as it was. False, with the reason, when
  // the folder cannot be made, the name is not a plain file name, or the
  // write fails.
  static bool saveCanvas(const std::string& data, const std::filesystem::path& folder, const std::string& fileName,
                         std::string* error = nullptr);
  // Whether a user id may name a signature file: not empty, and only
  // letters, digits, "_" and "-".
  static bool isUsableUserId(const std::string& userId);
  // "sign_<userId>.png".
  static std::string fileNameForUser(const std::string& userId);
};

}  // namespace kiv
