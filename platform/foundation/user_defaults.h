// The user-defaults store: texts by key, kept in one file in the data folder.
// Every change is written through at once (atomically), so a crash loses
// nothing and never leaves a half-written file; a step that sets several
// values at once can hold its writes in a Batch and write the file once.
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
  // Changes still held by a batch are written.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // While one is alive, the store's changes (and synchronize()) are kept in
  // memory, readable at once, and written to the file in one go when the
  // outermost batch ends. The store must outlive its batches.
  class Batch {
   public:
    explicit Batch(UserDefaults& defaults);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch now: false when the write failed.
    bool commit();

   private:
    UserDefaults* defaults_;
  };

  // Absent keys answer nothing; the empty text is a value of its own.
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  void setString(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  std::vector<std::string> keys() const;
  // Writes the store to its file when it holds changes not on file yet (or
  // there is no file); false when the write failed. Within a batch, at its end.
  bool synchronize();
  // Re-reads the file.
  void reload();
  const std::filesystem::path& file() const { return file_; }

 private:
  bool save();
  bool write();
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
  int batches_ = 0;
  // Changes the file does not hold yet (held by a batch, or a failed write).
  bool unsaved_ = false;
};

}  // namespace phone
