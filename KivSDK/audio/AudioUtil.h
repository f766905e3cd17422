// Where the recordings live: the folder "Audio" of the Documents folder.
#pragma once

#include <filesystem>
#include <string>

namespace kiv {

class AudioUtil {
 public:
  // Documents/Audio/<name>, the folder made (with its parents) when missing.
  // A name that is not a plain file name gives the folder itself.
  static std::filesystem::path getRecordPath(const std::string& name);
  // Whether Documents/Audio/<name> exists.
  static bool isAudioExistsWithName(const std::string& name);
};

}  // namespace kiv
