// Fills request templates: "{{key}}" takes the map's text under key (escaped),
// "{{#key}}" the element text of a list or map under key. Each placeholder is
// replaced once, in one pass; what a value brings in is never scanned again,
// so a typed "{{x}}" reaches the back office as typed. A placeholder that no
// value fills is removed; a brace pair across a line break stays. Values are
// written as XML 1.0 can carry them (xml::appendXmlText): invalid UTF-8
// becomes U+FFFD, forbidden control characters are dropped.
#pragma once

#include <string>

#include "KivSDK/Utility/Value.h"

namespace kiv {

class TemplateUtil {
 public:
  static std::string xmlReplaceWithData(const Value::Map& data, const std::string& xml);
  // <key>text</key>, the text escaped.
  static std::string formatXmlWidthString(const std::string& text, const std::string& key);
  // <key> and one element per member </key>; an empty map gives <key></key>.
  static std::string formatXmlWidthDictionary(const Value::Map& map, const std::string& key);
  // One element key per list item, side by side; an empty list gives "".
  static std::string formatXmlWidthArray(const Value::List& list, const std::string& key);
};

// MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
std::string strToMd5(const std::string& text);

}  // namespace kiv
