/*
 * Picks a resources folder when the single Bundle is first used and answers lookups of files,
 * settings and translated texts from it. Info.txt and the string tables are parsed on first
 * request and then kept in mutable caches, so const lookups can fill them. A text lookup runs from
 * localizedString() through localization() and table() to parseStringsTable(), and falls back to
 * the caller's text or the key.
 */
#include "platform/foundation/bundle.h"

#include <cstdlib>

#include "platform/foundation/files.h"

#ifndef KIV_DEFAULT_RESOURCES_DIR
#define KIV_DEFAULT_RESOURCES_DIR "resources"
#endif
// Where an installed program's resources are, from the folder of the program.
#ifndef KIV_INSTALLED_RESOURCES_DIR
#define KIV_INSTALLED_RESOURCES_DIR "../share/kivclient"
#endif

namespace phone {

namespace {
// Accepts one path component only: a separator or ".." could lead a lookup out of the resources
// folder.
bool safeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

// The first variable that is set and not empty wins, so LANG counts only when LC_ALL and
// LC_MESSAGES give nothing.
std::string localeEnv() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}
}  // namespace

Bundle& Bundle::main() {
  static Bundle bundle;
  return bundle;
}

std::optional<fs::path> Bundle::installedResourcesFolder() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return std::nullopt;
  // For a program at /opt/kiv/bin/app this gives /opt/kiv/share/kivclient; the ".." is folded as
  // text, without asking the disk.
  fs::path folder = (program.parent_path() / KIV_INSTALLED_RESOURCES_DIR).lexically_normal();
  // Installed only where the package's files are.
  if (!fs::is_regular_file(folder / "Info.txt", ec)) return std::nullopt;
  return folder;
}

Bundle::Bundle() {
  const char* env = std::getenv("KIV_RESOURCES");
  if (env && *env) folder_ = fs::path(env);
  else if (auto installed = installedResourcesFolder()) folder_ = *installed;
  else folder_ = fs::path(KIV_DEFAULT_RESOURCES_DIR);
}

void Bundle::setResourcesFolder(const std::filesystem::path& folder) {
  folder_ = folder;
  // Both caches were read from the old folder; if kept, they would go on answering with its texts
  // and version.
  tables_.clear();
  info_.reset();
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& subfolder) const {
  std::string file = type.empty() ? name : name + "." + type;
  if (!safeName(file)) return std::nullopt;
  fs::path dir = folder_;
  if (!subfolder.empty()) {
    // Checked part by part: "a/b" passes, while "a/../b", "/a" and "a/" are refused, the last
    // because it ends in an empty part.
    for (const auto& part : fs::path(subfolder))
      if (!safeName(part.string())) return std::nullopt;
    dir /= subfolder;
  }
  fs::path p = dir / file;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const {
  // An engaged but empty map means the file was already looked for, so a missing Info.txt is not
  // tried again until the folder changes.
  if (!info_) {
    info_.emplace();
    if (auto text = readFile(folder_ / "Info.txt")) {
      size_t pos = 0;
      while (pos < text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(pos, end - pos);
        pos = end + 1;
        size_t eq = line.find('=');
        // Splits at the first '=', so "a=b=c" gives "a" the value "b=c". Spaces are kept, and a
        // repeated key takes its last value.
        if (eq != std::string::npos && line[0] != '#') (*info_)[line.substr(0, eq)] = line.substr(eq + 1);
      }
    }
  }
  auto it = info_->find(key);
  if (it == info_->end()) return std::nullopt;
  return it->second;
}

std::string Bundle::shortVersion() const { return infoValue("CFBundleShortVersionString").value_or(""); }
std::string Bundle::bundleVersion() const { return infoValue("CFBundleVersion").value_or(""); }
std::string Bundle::identifier() const { return infoValue("CFBundleIdentifier").value_or(""); }

std::string Bundle::localization() const {
  if (!localization_.empty()) return localization_;
  std::string loc = localeEnv();
  if (loc.rfind("en", 0) == 0) return "en";
  return "zh-Hans";
}

void Bundle::setLocalization(const std::string& name) {
  // The table cache can stay, since its keys carry the localisation: "en/Platform" and
  // "zh-Hans/Platform" live side by side.
  localization_ = name;
}

std::string Bundle::localeIdentifier() {
  std::string loc = localeEnv();
  size_t cut = loc.find_first_of(".@");
  // The cut must come before the test below: "en_US.UTF-8" becomes "en_US", but "C.UTF-8" becomes
  // "C" and so ends as "zh_CN".
  if (cut != std::string::npos) loc = loc.substr(0, cut);
  if (loc.empty() || loc == "C" || loc == "POSIX") return "zh_CN";
  return loc;
}

std::string Bundle::localeCountryCode() {
  std::string id = localeIdentifier();
  size_t us = id.find('_');
  return us == std::string::npos ? "" : id.substr(us + 1);
}

const std::map<std::string, std::string>& Bundle::table(const std::string& localization,
                                                         const std::string& name) const {
  std::string key = localization + "/" + name;
  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second;
  std::map<std::string, std::string> parsed;
  if (safeName(name))
    if (auto text = readFile(folder_ / (localization + ".lproj") / (name + ".strings"))) parsed = parseStringsTable(*text);
  // A table that is absent or refused is stored empty, which spares further reads. The returned
  // reference survives later insertions, as std::map nodes stay put, but not setResourcesFolder().
  return tables_.emplace(key, std::move(parsed)).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& fallback,
                                    const std::string& tableName) const {
  const auto& t = table(localization(), tableName.empty() ? "Localizable" : tableName);
  auto it = t.find(key);
  if (it != t.end()) return it->second;
  return fallback.empty() ? key : fallback;
}

std::string platformString(const std::string& english) {
  return Bundle::main().localizedString(english, english, "Platform");
}

// Reading stops at the first malformed entry: the pairs before it are returned, the rest is
// dropped without an error.
std::map<std::string, std::string> parseStringsTable(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t i = 0, n = text.size();
  auto skipSpace = [&] {
    while (i < n) {
      if (isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
      } else if (text.compare(i, 2, "//") == 0) {
        while (i < n && text[i] != '\n') ++i;
      } else if (text.compare(i, 2, "/*") == 0) {
        size_t end = text.find("*/", i + 2);
        // A comment that is never closed swallows the rest of the text.
        i = end == std::string::npos ? n : end + 2;
      } else {
        break;
      }
    }
  };
  auto quoted = [&](std::string& s) {
    if (i >= n || text[i] != '"') return false;
    ++i;
    while (i < n && text[i] != '"') {
      char c = text[i++];
      if (c == '\\' && i < n) {
        char e = text[i++];
        // Apart from n, t and r, an escaped character stands for itself, so \" adds a quote
        // without ending the string.
        s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        s += c;
      }
    }
    if (i >= n) return false;
    ++i;
    return true;
  };
  while (true) {
    skipSpace();
    if (i >= n) break;
    std::string k, v;
    if (!quoted(k)) break;
    skipSpace();
    if (i >= n || text[i] != '=') break;
    ++i;
    skipSpace();
    if (!quoted(v)) break;
    skipSpace();
    if (i < n && text[i] == ';') ++i;
    out[k] = v;
  }
  return out;
}

}  // namespace phone
