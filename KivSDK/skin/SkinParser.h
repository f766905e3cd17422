// Reads a skin file (XML, UTF-8, root "skin") into a SkinTemplate, keeping
// its finder path: the folder of the skin's images below the skin root,
// written with its leading and trailing separators.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/skin/SkinTemplate.h"

namespace kiv {

class SkinParser {
 public:
  SkinParser() : temp_(std::make_shared<SkinTemplate>()) {}

  // Reads the file; false when it cannot be read or its root is not "skin"
  // (the template then stays empty).
  bool parseFile(const std::filesystem::path& path);
  // Reads a skin document from memory.
  bool parse(const std::string& bytes);

  const std::shared_ptr<SkinTemplate>& temp() const { return temp_; }
  // The text of "/skin/finderPath"; nothing when the file has none.
  const std::optional<std::string>& finderPath() const { return finderPath_; }

 private:
  std::shared_ptr<SkinTemplate> temp_;
  std::optional<std::string> finderPath_;
};

}  // namespace kiv
