#include "KivSDK/Utility/TemplateUtil.h"

#include <algorithm>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {
void appendMembers(std::string& out, const Value::Map& map);

void appendValue(std::string& out, const Value& value, const std::string& key) {
  if (value.isText()) {
    out += "<" + key + ">" + xml::escape(value.text()) + "</" + key + ">";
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
  return "<" + key + ">" + xml::escape(text) + "</" + key + ">";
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
    else out += xml::escape(item.text());
    out += "</" + key + ">";
  }
  return out;
}

std::string TemplateUtil::xmlReplaceWithData(const Value::Map& data, const std::string& xml) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 4);
  size_t pos = 0;
  while (pos < xml.size()) {
    size_t open = xml.find("{{", pos);
    if (open == std::string::npos) {
      out.append(xml, pos, std::string::npos);
      break;
    }
    out.append(xml, pos, open - pos);
    // The shortest run up to "}}" on the same line.
    size_t close = xml.find("}}", open + 2);
    bool brokenByLine = close != std::string::npos &&
                        std::find(xml.begin() + static_cast<long>(open + 2), xml.begin() + static_cast<long>(close),
                                  '\n') != xml.begin() + static_cast<long>(close);
    if (close == std::string::npos || brokenByLine) {
      out.append("{{");
      pos = open + 2;
      continue;
    }
    std::string key = xml.substr(open + 2, close - open - 2);
    pos = close + 2;
    if (!key.empty() && key[0] == '#') {
      auto it = data.find(key.substr(1));
      if (it != data.end() && it->second.isList()) out += formatXmlWidthArray(it->second.list(), it->first);
      else if (it != data.end() && it->second.isMap()) out += formatXmlWidthDictionary(it->second.map(), it->first);
    } else {
      auto it = data.find(key);
      if (it != data.end() && it->second.isText()) out += xml::escape(it->second.text());
    }
  }
  return out;
}

std::string strToMd5(const std::string& text) { return codec::md5Hex(text, false); }

}  // namespace kiv
