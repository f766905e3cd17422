/*
 * Turns a recording's name into its path under Documents/Audio, or tells whether it exists; only
 * the path lookup creates the folder.
 */
#include "KivSDK/audio/AudioUtil.h"

#include <system_error>

#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/files.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {
fs::path audioFolder() { return phone::documentsFolder() / "Audio"; }

// Keeps a name inside the folder: "Recording.caf" passes, "a/b" and ".." do not.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}
}  // namespace

fs::path AudioUtil::getRecordPath(const std::string& name) {
  fs::path folder = audioFolder();
  std::error_code ec;
  // A failed creation is only logged; the path is still returned.
  if (!fs::is_directory(folder, ec) && !phone::createFolder(folder))
    LogUtil::error("cannot create " + folder.string(), "audio");
  if (!plainName(name)) {
    LogUtil::error("not a file name: " + name, "audio");
    return folder;
  }
  return folder / name;
}

bool AudioUtil::isAudioExistsWithName(const std::string& name) {
  std::error_code ec;
  return plainName(name) && fs::exists(audioFolder() / name, ec);
}

}  // namespace kiv
