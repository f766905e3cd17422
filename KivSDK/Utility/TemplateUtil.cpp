#include "KivSDK/Utility/TemplateUtil.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {
void appendMembers(std::string& out, const Value::Map& map);

void appendOpen(std::string& out, std::string_view key) {
  out += '<';
  out.append(key);
  out += '>';
}

void appendClose(std::string& out, std::string_view key) {
  out += "</";
  out.append(key);
  out += '>';
}

void appendDictionary(std::string& out, const Value::Map& map, std::string_view key) {
  appendOpen(out, key);
  appendMembers(out, map);
  appendClose(out, key);
}

void appendArray(std::string& out, const Value::List& list, std::string_view key) {
  for (const auto& item : list) {
    appendOpen(out, key);
    if (item.isMap()) appendMembers(out, item.map());
    else xml::appendXmlText(out, item.text());
    appendClose(out, key);
  }
}

void appendValue(std::string& out, const Value& value, std::string_view key) {
  if (value.isText()) {
    appendOpen(out, key);
    xml::appendXmlText(out, value.text());
    appendClose(out, key);
  } else if (value.isMap()) {
    appendDictionary(out, value.map(), key);
  } else if (value.isList()) {
    appendArray(out, value.list(), key);
  }
}

void appendMembers(std::string& out, const Value::Map& map) {
  for (const auto& [k, v] : map) appendValue(out, v, k);
}

// Finds the value under a placeholder's name. The first few names ask the
// map itself. A template with many placeholders (a long request) gets a flat
// index of the map's keys, built in one walk of the map, so that each name
// costs one hash and, mostly, one probe, instead of a descent from the root
// of the tree with a cache miss at each level.
class Lookup {
 public:
  explicit Lookup(const Value::Map& data) : data_(data) {}

  const Value* find(std::string_view name) {
    if (data_.empty()) return nullptr;
    if (table_.empty() && ++asked_ > nextCheck_) {
      // Walking the map pays off once the placeholders are not few against it.
      if (data_.size() <= 64 * asked_) build();
      else nextCheck_ += 16;
    }
    if (table_.empty()) {
      auto it = data_.find(name);
      return it == data_.end() ? nullptr : &it->second;
    }
    size_t h = hasher_(name);
    auto tag = static_cast<uint32_t>(h >> 32);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Entry& e = table_[at];
      if (e.node == 0) return nullptr;
      if (e.tag == tag) {
        const auto* node = nodes_[e.node - 1];
        if (node->first == name) return &node->second;
      }
    }
  }

 private:
  struct Entry {
    uint32_t tag;   // the hash's high half
    uint32_t node;  // index into nodes_ + 1; 0 for a free entry
  };

  void build() {
    size_t capacity = 16;
    while (capacity < data_.size() + data_.size() / 2) capacity <<= 1;
    mask_ = capacity - 1;
    table_.assign(capacity, Entry{0, 0});
    nodes_.reserve(data_.size());
    for (const auto& node : data_) {
      nodes_.push_back(&node);
      size_t h = hasher_(std::string_view(node.first));
      size_t at = h & mask_;
      while (table_[at].node != 0) at = (at + 1) & mask_;
      table_[at] = Entry{static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(nodes_.size())};
    }
  }

  const Value::Map& data_;
  std::hash<std::string_view> hasher_;
  std::vector<Entry> table_;
  std::vector<const Value::Map::value_type*> nodes_;
  size_t mask_ = 0, asked_ = 0, nextCheck_ = 16;
};
}  // namespace

std::string TemplateUtil::formatXmlWidthString(const std::string& text, const std::string& key) {
  std::string out;
  out.reserve(text.size() + 2 * key.size() + 5);
  appendOpen(out, key);
  xml::appendXmlText(out, text);
  appendClose(out, key);
  return out;
}

std::string TemplateUtil::formatXmlWidthDictionary(const Value::Map& map, const std::string& key) {
  std::string out;
  appendDictionary(out, map, key);
  return out;
}

std::string TemplateUtil::formatXmlWidthArray(const Value::List& list, const std::string& key) {
  std::string out;
  appendArray(out, list, key);
  return out;
}

std::string TemplateUtil::xmlReplaceWithData(const Value::Map& data, const std::string& xml) {
  // One pass over the template: its literal text is copied in runs, each
  // placeholder replaced by its value; nothing a value brings in is scanned.
  const std::string_view text(xml);
  Lookup lookup(data);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t literalBegin = 0, pos = 0;
  while (pos < text.size()) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    // The shortest run up to "}}" on the same line.
    size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    std::string_view key = text.substr(open + 2, close - open - 2);
    if (key.find('\n') != std::string_view::npos) {
      // Not a placeholder: the braces stay as literal text.
      pos = open + 2;
      continue;
    }
    out.append(text.substr(literalBegin, open - literalBegin));
    literalBegin = pos = close + 2;
    bool element = !key.empty() && key[0] == '#';
    if (element) key.remove_prefix(1);
    const Value* value = lookup.find(key);
    if (!value) continue;
    if (!element) {
      if (value->isText()) xml::appendXmlText(out, value->text());
    } else if (value->isList()) {
      appendArray(out, value->list(), key);
    } else if (value->isMap()) {
      appendDictionary(out, value->map(), key);
    }
  }
  out.append(text.substr(literalBegin));
  return out;
}

std::string strToMd5(const std::string& text) { return codec::md5Hex(text, false); }

}  // namespace kiv
