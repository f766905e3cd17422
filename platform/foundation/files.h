// The data folder of the installation, the Documents folder inside it, and the
// few file operations the system needs beyond std::filesystem.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace phone {

namespace fs = std::filesystem;

// $KIV_HOME, else $XDG_DATA_HOME/kivclient, else ~/.local/share/kivclient.
fs::path dataFolder();
// Replaces the data folder for this process (tests use a temporary one);
// an empty path goes back to the environment's.
void setDataFolder(const fs::path& folder);
// dataFolder()/Documents, created when missing.
fs::path documentsFolder();

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> readFile(const fs::path& path);
// Writes a whole file through a temporary file in the same folder and a
// rename, so that readers see the old or the new content, never a part.
// `mode` is the permission of a new file. On failure `error` says why.
bool writeFileAtomically(const fs::path& path, const std::string& bytes, fs::perms mode,
                         std::string* error = nullptr);
// Appends bytes to an existing file; false when it cannot be opened.
bool appendToFile(const fs::path& path, const std::string& bytes);
// Creates a folder with its missing parents; new folders get `mode`.
bool createFolder(const fs::path& path, fs::perms mode = fs::perms::owner_all);
// The names in a folder (not sorted); nothing when it cannot be listed.
std::optional<std::vector<std::string>> listFolder(const fs::path& path);
// Copies a file; on failure `error` holds the reason.
bool copyFile(const fs::path& from, const fs::path& to, std::string* error = nullptr);
// Deletes a file; false when it did not exist or could not be deleted.
bool removeFile(const fs::path& path);

}  // namespace phone
