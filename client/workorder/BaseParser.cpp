/*
 * Reads bill replies into status, message and payload. initWithXml turns line-break marks into CR
 * LF before the XML is parsed, and parserBodyNode then works on the resulting nodes. Each subclass
 * calls the base version first, since returned() tests the status code it stores, and goes on to
 * its payload under "data_info" when that code is "200 OK". The billxml helpers do the child and
 * path lookups.
 */
#include "client/workorder/BaseParser.h"

#include <string.h>

#include <string_view>

#include "KivSDK/Utility/Soap/Soap.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace billxml {

// A null node counts as one without children. libxml2 keeps a declared namespace prefix apart from
// the name, so it plays no part in the match.
xmlNodePtr firstChild(xmlNodePtr node, const std::string& name) {
  for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && c->name &&
        std::string_view(reinterpret_cast<const char*>(c->name)) == std::string_view(name))
      return c;
  return nullptr;
}

std::optional<std::string> firstChildText(xmlNodePtr node, const std::string& name) {
  xmlNodePtr c = firstChild(node, name);
  if (!c) return std::nullopt;
  return xml::textOf(c);
}

std::optional<std::string> lastChildText(xmlNodePtr node, const std::string& name) {
  return xml::childText(node, name);
}

std::vector<xmlNodePtr> select(xmlNodePtr node, const std::string& relativePath) {
  std::vector<xmlNodePtr> out;
  if (!node || relativePath.empty()) return out;
  for (xmlNodePtr n : Soap::findNodes(node, relativePath))
    if (n->type == XML_ELEMENT_NODE) out.push_back(n);
  return out;
}

}  // namespace billxml

namespace {
// The search resumes after the inserted text, so a replacement is not scanned again. `from` must
// not be empty: it would match at each position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}
}  // namespace

// Left in place, a "<br/>" tag would be read as a child element, and the escaped form would appear
// as literal text.
std::string BaseParser::cleanLineBreaks(std::string text) {
  replaceAll(text, "<BR/>", "\r\n");
  replaceAll(text, "<br/>", "\r\n");
  replaceAll(text, "&lt;br/&gt;", "\r\n");
  return text;
}

std::string BaseParser::deleteThreeBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t run = 0;
  for (char c : text) {
    if (c == ' ') {
      if (++run == 3) {
        // The third blank is not written and the two before it are taken back. Five blanks: the
        // first three vanish, the count restarts, and two stay.
        out.resize(out.size() - 2);
        run = 0;
      } else {
        out += c;
      }
    } else {
      run = 0;
      out += c;
    }
  }
  return out;
}

namespace {
bool holds(const std::string& text, std::string_view what) {
  return memmem(text.data(), text.size(), what.data(), what.size()) != nullptr;
}
}  // namespace

// The marks tested here must be the same as those cleanLineBreaks replaces; one added only there
// would go uncleaned in replies without the others.
void BaseParser::initWithXml(const std::string& text) {
  // Most replies hold no line-break mark: those are read as they stand,
  // without a copy.
  if (!holds(text, "<BR/>") && !holds(text, "<br/>") && !holds(text, "&lt;br/&gt;"))
    parserXmlWithData(text, "UTF-8");
  else
    parserXmlWithData(cleanLineBreaks(text), "UTF-8");
}

void BaseParser::parserBodyNode(xmlNodePtr body) {
  returnCode_ = billxml::firstChildText(body, "status");
  if (!returnCode_) {
    message_.reset();
  } else {
    // A lookup reply with status "0" gets the message "0", as "200 OK" is the one status turned
    // into the success text.
    message_ = *returnCode_ == kStatusOK ? std::string(kSuccessMessage) : *returnCode_;
  }
}

void CommonParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  isSuccess = returned(kStatusOK);
  if (!isSuccess) {
    dataMap.reset();
    return;
  }
  // Created before the payload is looked for, so success without "data_info" gives an empty map.
  // Of children with the same name the last one wins.
  dataMap.emplace();
  if (xmlNodePtr info = xml::lastChild(body, "data_info"))
    for (xmlNodePtr child : xml::elementChildren(info)) (*dataMap)[xml::localName(child)] = xml::textOf(child);
}

void ComListParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  // listNodeName must be set before parsing: with an empty path, as with no "data_info", select
  // returns no rows and dataList is not created.
  auto rows = billxml::select(xml::lastChild(body, "data_info"), listNodeName);
  if (rows.empty()) return;
  dataList.emplace();
  for (xmlNodePtr row : rows) {
    Row map;
    for (xmlNodePtr child : xml::elementChildren(row)) map[xml::localName(child)] = xml::textOf(child);
    dataList->push_back(std::move(map));
  }
}

void DictionaryItemParse::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr list = xml::lastChild(xml::lastChild(body, "data_info"), "dictionaryItemList");
  if (!list) return;
  // Created once the list node is found, so a list without items gives an empty array, distinct
  // from no list.
  dicArray.emplace();
  for (xmlNodePtr item : xml::children(list, "dictionaryItem")) {
    auto m = std::make_shared<DictionaryItemModel>();
    m->itemName = billxml::firstChildText(item, "itemName");
    m->itemValue = billxml::firstChildText(item, "itemValue");
    m->itemCode = billxml::firstChildText(item, "itmeCode");
    m->dictionaryCode = billxml::firstChildText(item, "dictionaryCode");
    dicArray->push_back(std::move(m));
  }
}

}  // namespace kiv
