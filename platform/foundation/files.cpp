/*
 * Works out where the program keeps its data and carries out the file operations on it. The folder
 * is found afresh on each call, first from a process-wide override and then from the environment,
 * so paths handed out earlier don't follow a later change. The override has no lock: set it before
 * other threads ask for the folder.
 */
#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace phone {

namespace {
fs::path& overrideFolder() {
  static fs::path folder;
  return folder;
}
}  // namespace

fs::path dataFolder() {
  // An unset or empty variable falls through to the next choice. KIV_HOME is used as it stands,
  // while XDG_DATA_HOME=/x gives /x/kivclient.
  if (!overrideFolder().empty()) return overrideFolder();
  if (const char* home = std::getenv("KIV_HOME"); home && *home) return fs::path(home);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kivclient";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kivclient";
  return fs::temp_directory_path() / "kivclient";
}

void setDataFolder(const fs::path& folder) { overrideFolder() = folder; }

fs::path documentsFolder() {
  fs::path docs = dataFolder() / "Documents";
  std::error_code ec;
  // The result is ignored, so the path comes back even when the folder could not be made.
  if (!fs::exists(docs, ec)) createFolder(docs, fs::perms::owner_all);
  return docs;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // Only the input is checked: copying an empty file sets the fail bit on `out`, yet must give an
  // empty string.
  if (in.bad()) return std::nullopt;
  return out.str();
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes, fs::perms mode, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) createFolder(path.parent_path());
  std::string tmp = path.string() + ".tmp.XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail("cannot create " + tmp);
  ::fchmod(fd, static_cast<mode_t>(mode));
  const char* p = bytes.data();
  size_t left = bytes.size();
  // A write may take only part: 4 of 10 bytes leaves 6 for the next turn.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(name.data());
      return fail("cannot write " + path.string());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Flushed before the rename, so that a crash cannot leave the final name on unwritten content.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(name.data());
    return fail("cannot flush " + path.string());
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    ::unlink(name.data());
    return fail("cannot replace " + path.string());
  }
  return true;
}

bool appendToFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool createFolder(const fs::path& path, fs::perms mode) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  // Parents come first; the root, being its own parent, ends the recursion.
  if (path.has_parent_path() && path.parent_path() != path && !fs::exists(path.parent_path(), ec))
    if (!createFolder(path.parent_path(), mode)) return false;
  // Another process may have made it meanwhile; the last check still rejects a plain file of that
  // name.
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  return fs::is_directory(path, ec);
}

std::optional<std::vector<std::string>> listFolder(const fs::path& path) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : it) names.push_back(entry.path().filename().string());
  return names;
}

bool copyFile(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
    if (error) *error = ec ? ec.message() + " (" + from.string() + ")" : "copy failed";
    return false;
  }
  return true;
}

bool removeFile(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

}  // namespace phone
