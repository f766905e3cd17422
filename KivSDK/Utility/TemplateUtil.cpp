#include "KivSDK/Utility/TemplateUtil.h"

#include <algorithm>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {
void appendMembers(std::string& out, const Value::Map& map);

void appendValue(std::string& out, const Value& value, const std::string& key) {
  if (value.isText()) {
    out += "<" + key + ">" + xml::xmlText(value.text()) + "</" + key + ">";
  } else if (value.isMap()) {
    out += TemplateUtil::formatXmlWidthDictionary(value.map(), key);
  } else if (value.isList()) {
    out += TemplateUtil::formatXmlWidthArray(value.list(), key);
  }
}

void appendMembers(std::string& out, const Value::Map& map) {
  for (const auto& [k, v] : map) appendValue(out, v, k);
}
}  // namespace

std::string TemplateUtil::formatXmlWidthString(const std::string& text, const std::string& key) {
  return "<" + key + ">" + xml::xmlText(text) + "</" + key + ">";
}

std::string TemplateUtil::formatXmlWidthDictionary(const Value::Map& map, const std::string& key) {
  std::string out = "<" + key + ">";
  appendMembers(out, map);
  out += "</" + key + ">";
  return out;
}

std::string TemplateUtil::formatXmlWidthArray(const Value::List& list, const std::string& key) {
  std::string out;
  for (const auto& item : list) {
    out += "<" + key + ">";
    if (item.isMap()) appendMembers(out, item.map());
    else out += xml::xmlText(item.text());
    out += "</" + key + ">";
  }
  return out;
}

std::string TemplateUtil::xmlReplaceWithData(const Value::Map& data, const std::string& xml) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 4);
  const std::string_view text(xml);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    // The shortest run up to "}}" on the same line.
    size_t close = text.find("}}", open + 2);
    std::string_view key = close == std::string_view::npos ? std::string_view() : text.substr(open + 2, close - open - 2);
    if (close == std::string_view::npos || key.find('\n') != std::string_view::npos) {
      out.append("{{");
      pos = open + 2;
      continue;
    }
    pos = close + 2;
    if (!key.empty() && key[0] == '#') {
      auto it = data.find(key.substr(1));
      if (it != data.end() && it->second.isList()) out += formatXmlWidthArray(it->second.list(), it->first);
      else if (it != data.end() && it->second.isMap()) out += formatXmlWidthDictionary(it->second.map(), it->first);
    } else {
      auto it = data.find(key);
      if (it != data.end() && it->second.isText()) xml::appendXmlText(out, it->second.text());
    }
  }
  return out;
}

std::string strToMd5(const std::string& text) { return codec::md5Hex(text, false); }

}  // namespace kiv
