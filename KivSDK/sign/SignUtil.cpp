/*
 * Finds the folder for signatures, reads a stored one as an image and writes new picture bytes.
 * The functions share no state, and failures come back as null or false. saveCanvas checks the
 * file name itself, so it does not rely on the caller having run isUsableUserId first.
 */
#include "KivSDK/sign/SignUtil.h"

#include <system_error>

#include "platform/foundation/files.h"
#include "platform/graphics/bitmap.h"

namespace kiv {

namespace fs = std::filesystem;

fs::path SignUtil::getDefaultSignSavePath() { return phone::documentsFolder() / "Sign"; }

std::shared_ptr<phone::Image> SignUtil::getSignImage(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  auto bytes = phone::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  // The stored file holds JPEG data under a name ending in ".png": decoded
  // by its signature, at one pixel per point.
  return phone::Bitmap::fromData(*bytes, 1);
}

bool SignUtil::saveCanvas(const std::string& data, const fs::path& folder, const std::string& fileName,
                          std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // "." and ".." name folders, and a separator could lead out of the folder: joining with "/x"
  // would even drop the folder altogether.
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
      fileName.find('\\') != std::string::npos)
    return fail("not a file name: " + fileName);
  std::error_code ec;
  // The second look after a failed creation accepts a folder that someone else made in between.
  if (!fs::is_directory(folder, ec)) {
    // Only the folder itself: its parent (the Documents folder) exists.
    if (!fs::create_directory(folder, ec) && !fs::is_directory(folder))
      return fail("cannot create " + folder.string() + ": " + ec.message());
  }
  std::string why;
  if (!phone::writeFileAtomically(folder / fileName, data, fs::perms::owner_read | fs::perms::owner_write, &why))
    return fail(why.empty() ? "cannot write " + (folder / fileName).string() : why);
  return true;
}

bool SignUtil::isUsableUserId(const std::string& userId) {
  if (userId.empty()) return false;
  // Explicit ASCII ranges do not depend on the locale; the bytes of accented letters are refused.
  for (unsigned char c : userId) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string SignUtil::fileNameForUser(const std::string& userId) { return "sign_" + userId + ".png"; }

}  // namespace kiv
