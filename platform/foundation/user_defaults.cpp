#include "platform/foundation/user_defaults.h"

#include <memory>

#include "platform/foundation/files.h"

namespace phone {

namespace {
// One "key<TAB>value" line per entry; backslash, tab, CR and LF escaped.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
  auto& slot = standardSlot();
  fs::path file = dataFolder() / "defaults.txt";
  if (!slot || slot->file() != file) slot = std::make_unique<UserDefaults>(file);
  return *slot;
}

void UserDefaults::resetStandard() { standardSlot().reset(); }

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { reload(); }

UserDefaults::~UserDefaults() {
  if (batches_ > 0 && unsaved_) write();
}

UserDefaults::Batch::Batch(UserDefaults& defaults) : defaults_(&defaults) { ++defaults_->batches_; }

UserDefaults::Batch::~Batch() { commit(); }

bool UserDefaults::Batch::commit() {
  if (!defaults_) return true;
  UserDefaults& d = *defaults_;
  defaults_ = nullptr;
  // An outer batch writes them; nothing changed: the file holds it all.
  if (--d.batches_ > 0 || !d.unsaved_) return true;
  return d.write();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool UserDefaults::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void UserDefaults::setString(const std::string& key, const std::string& value) {
  // A value the store already holds is on file already: the launch sets
  // several on every start, each write a file synced to the disk.
  if (auto it = values_.find(key); it != values_.end() && it->second == value) return;
  values_[key] = value;
  save();
}

void UserDefaults::remove(const std::string& key) {
  if (values_.erase(key)) save();
}

std::vector<std::string> UserDefaults::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

bool UserDefaults::synchronize() {
  // Every change is written through (or at its batch's end): the file holds
  // them already unless a write failed or it is not there.
  if (!unsaved_ && fs::exists(file_)) return true;
  return save();
}

void UserDefaults::reload() {
  values_.clear();
  unsaved_ = false;
  auto text = readFile(file_);
  if (!text) return;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    values_[unescape(line.substr(0, tab))] = unescape(line.substr(tab + 1));
  }
}

bool UserDefaults::save() {
  unsaved_ = true;
  if (batches_ > 0) return true;
  return write();
}

bool UserDefaults::write() {
  std::string out;
  for (const auto& [k, v] : values_) out += escape(k) + '\t' + escape(v) + '\n';
  unsaved_ = !writeFileAtomically(file_, out, fs::perms::owner_read | fs::perms::owner_write);
  return !unsaved_;
}

}  // namespace phone
