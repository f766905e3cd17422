#include "platform/foundation/device.h"

#include <sys/utsname.h>

#include <cctype>
#include <map>
#include <mutex>

#include "platform/foundation/files.h"
#include "platform/foundation/uuid.h"

namespace phone {

namespace {
// The 8-4-4-4-12 hex form newUUID() writes; anything else in the file is not
// taken as an identifier.
bool isUUIDText(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string systemName() {
  utsname u{};
  if (uname(&u) == 0) return u.sysname;
  return "Linux";
}

std::string systemVersion() { return "8.0"; }

std::string kernelRelease() {
  utsname u{};
  if (uname(&u) == 0) return u.release;
  return "";
}

std::optional<std::string> uniqueIdentifier() { return std::nullopt; }

std::string identifierForVendor() {
  // Identifiers that could not be written stay for the process, so that the
  // answer holds at least while it runs.
  static std::mutex mutex;
  static std::map<fs::path, std::string> unwritten;
  std::lock_guard<std::mutex> lock(mutex);

  fs::path folder = dataFolder();
  fs::path file = folder / "vendor-id";
  if (auto text = readFile(file)) {
    std::string id = trimmed(*text);
    if (isUUIDText(id)) return id;
  }
  if (auto it = unwritten.find(folder); it != unwritten.end()) return it->second;
  std::string id = newUUID();
  if (!writeFileAtomically(file, id + "\n", fs::perms::owner_read | fs::perms::owner_write)) unwritten[folder] = id;
  return id;
}

}  // namespace phone
