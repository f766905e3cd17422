// The secure credential store: secrets by name, private to this application.
// On the Secret Service (libsecret) when one answers; otherwise in one file
// of the data folder that only the user can read, written atomically.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace phone {

class CredentialStore {
 public:
  enum class Backend { SecretService, File };

  // The store of this process: the Secret Service when it answers at the
  // first use, else the file.
  static CredentialStore& shared();
  // Forgets the shared store (tests switch data folders and backends); with a
  // backend given, the next shared() uses that one.
  static void resetShared(std::optional<Backend> force = std::nullopt);

  // Told once, when the shared store is chosen and it is the file: where the
  // file is and what alone protects it (fileStoreNotice()). Unset: the text
  // goes to standard error as a warning.
  using NoticeHandler = std::function<void(const std::string&)>;
  static void setNoticeHandler(NoticeHandler handler);
  static std::string fileStoreNotice();
  // The file of the file store, in the data folder.
  static std::filesystem::path fileLocation();

  bool put(const std::string& name, const std::string& secret);
  std::optional<std::string> get(const std::string& name);
  // True when the item is gone afterwards (also when there was none).
  bool remove(const std::string& name);
  Backend backend() const { return backend_; }

  explicit CredentialStore(Backend backend);

 private:
  Backend backend_;
};

}  // namespace phone
