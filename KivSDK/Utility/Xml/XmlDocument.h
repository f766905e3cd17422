// A small owner of libxml2 documents and the queries every reader of the
// system needs: the last node of a path, the last child of a name, the text
// of a node. Documents are read from memory with recovery on errors and no
// warnings, no entity substitution, no DTD loading and no network.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::xml {

// recover (1) | no warnings (64), as every reader of the system parses, plus no network.
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NOWARNING | XML_PARSE_NONET;

class Document {
 public:
  // Parses bytes in the given encoding; an empty document when nothing could be read.
  static Document parse(const std::string& bytes, const char* encoding = "UTF-8", int options = kParseOptions);
  // Parses a file; an empty document when it is missing or unreadable.
  static Document parseFile(const std::string& path);

  Document() = default;
  Document(Document&&) noexcept = default;
  Document& operator=(Document&&) noexcept = default;

  explicit operator bool() const { return doc_ != nullptr; }
  xmlDocPtr get() const { return doc_.get(); }
  xmlNodePtr root() const;
  // The last-parse error text, or empty when the bytes were read cleanly.
  const std::string& errorText() const { return error_; }
  int errorCode() const { return errorCode_; }

  // Every node matched by an XPath expression, in document order.
  std::vector<xmlNodePtr> nodes(const std::string& xpath) const;
  // The last node matched, or null.
  xmlNodePtr lastNode(const std::string& xpath) const;

 private:
  struct Free {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
  };
  std::unique_ptr<xmlDoc, Free> doc_;
  std::string error_;
  int errorCode_ = 0;
};

// The element's name without prefix.
std::string localName(xmlNodePtr node);
// The last element child of that (local) name, or null.
xmlNodePtr lastChild(xmlNodePtr node, const std::string& name);
// The element children in order.
std::vector<xmlNodePtr> elementChildren(xmlNodePtr node);
// The element children of that (local) name in order.
std::vector<xmlNodePtr> children(xmlNodePtr node, const std::string& name);
// The node's string value (the text of all its descendants); empty for null.
std::string textOf(xmlNodePtr node);
// The text of the last child of that name; nothing when there is no such child.
std::optional<std::string> childText(xmlNodePtr node, const std::string& name);
// The value of an attribute; nothing when absent.
std::optional<std::string> attribute(xmlNodePtr node, const std::string& name);

// Text as XML 1.0 can carry it, escaped: each invalid UTF-8 sequence becomes
// U+FFFD, the characters XML 1.0 forbids (the C0 controls but tab, line feed
// and carriage return; U+FFFE and U+FFFF) are dropped, and &, <, >, " and '
// become entities.
void appendXmlText(std::string& out, std::string_view text);
std::string xmlText(std::string_view text);

// Escapes &, <, >, " and ' for element text and attribute values.
std::string escape(const std::string& text);
// The same, appended to `out`.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace kiv::xml
