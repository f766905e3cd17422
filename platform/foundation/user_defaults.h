// The user-defaults store: texts by key, kept in one file in the data folder.
// Every change is written through at once (atomically), so a crash loses
// nothing and never leaves a half-written file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace phone {

class UserDefaults {
 public:
  // The store of the current data folder ("defaults.txt" in it).
  static UserDefaults& standard();
  // Forgets the loaded state, so that the next use reads the file of the
  // current data folder again (tests switch data folders).
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);

  // Absent keys answer nothing; the empty text is a value of its own.
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  void setString(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  std::vector<std::string> keys() const;
  // Writes the store to its file; false when the write failed.
  bool synchronize();
  // Re-reads the file.
  void reload();
  const std::filesystem::path& file() const { return file_; }

 private:
  bool save();
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
};

}  // namespace phone
