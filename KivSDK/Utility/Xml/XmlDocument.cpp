#include "KivSDK/Utility/Xml/XmlDocument.h"

#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include "platform/foundation/files.h"

namespace kiv::xml {

namespace {
void silentErrors(void*, const char*, ...) {}

struct XPathContextFree {
  void operator()(xmlXPathContextPtr c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
};
}  // namespace

namespace {
// The parser context of a thread, kept from one parse to the next: setting
// one up (its tables, its SAX handler, its dictionary) costs about as much
// as reading a small answer. libxml2 resets it at each read; a document
// keeps its own reference to the dictionary it was read with. The context
// is made anew when the options change (some options change its SAX handler
// for good) and when its dictionary has grown large (it interns every
// element name and the short texts of every document read with it).
class KeptContext {
 public:
  ~KeptContext() { drop(); }

  xmlParserCtxtPtr get(int options) {
    if (ctxt_ && (options != options_ || (ctxt_->dict && xmlDictSize(ctxt_->dict) > kMaxDictEntries))) drop();
    if (!ctxt_) {
      ctxt_ = xmlNewParserCtxt();
      options_ = options;
    }
    return ctxt_;
  }

  // After a read that left the context in doubt (nothing read at all).
  void drop() {
    if (ctxt_) xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
  }

 private:
  static constexpr size_t kMaxDictEntries = 4096;
  xmlParserCtxtPtr ctxt_ = nullptr;
  int options_ = 0;
};
}  // namespace

Document Document::parse(const std::string& bytes, const char* encoding, int options) {
  static const bool quiet = [] {
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, silentErrors);
    return true;
  }();
  (void)quiet;
  Document d;
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    d.error_ = "document too large";
    d.errorCode_ = XML_ERR_INTERNAL_ERROR;
    return d;
  }
  thread_local KeptContext kept;
  xmlParserCtxtPtr ctxt = kept.get(options);
  if (!ctxt) return d;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
  if (const xmlError* e = xmlCtxtGetLastError(ctxt); e && e->code != XML_ERR_OK) {
    d.errorCode_ = e->code;
    d.error_ = e->message ? e->message : "xml error";
    while (!d.error_.empty() && (d.error_.back() == '\n' || d.error_.back() == ' ')) d.error_.pop_back();
  }
  if (!doc) kept.drop();
  if (doc && !xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  d.doc_.reset(doc);
  if (!doc && d.error_.empty()) {
    d.error_ = "Document is empty";
    d.errorCode_ = XML_ERR_DOCUMENT_EMPTY;
  }
  return d;
}

Document Document::parseFile(const std::string& path) {
  auto bytes = phone::readFile(path);
  if (!bytes) return Document();
  return parse(*bytes);
}

xmlNodePtr Document::root() const { return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr; }

std::vector<xmlNodePtr> Document::nodes(const std::string& xpath) const {
  std::vector<xmlNodePtr> out;
  if (!doc_) return out;
  std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(doc_.get()));
  if (!ctx) return out;
  std::unique_ptr<xmlXPathObject, XPathObjectFree> obj(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()));
  if (!obj || obj->type != XPATH_NODESET || !obj->nodesetval) return out;
  for (int i = 0; i < obj->nodesetval->nodeNr; ++i) out.push_back(obj->nodesetval->nodeTab[i]);
  return out;
}

xmlNodePtr Document::lastNode(const std::string& xpath) const {
  auto all = nodes(xpath);
  return all.empty() ? nullptr : all.back();
}

std::string localName(xmlNodePtr node) {
  if (!node || !node->name) return "";
  return reinterpret_cast<const char*>(node->name);
}

std::vector<xmlNodePtr> elementChildren(xmlNodePtr node) {
  std::vector<xmlNodePtr> out;
  if (!node) return out;
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}

namespace {
// An element of that local name, compared in place (the readers ask this of
// every child of every record).
bool isElementNamed(xmlNodePtr c, const std::string& name) {
  return c->type == XML_ELEMENT_NODE && c->name &&
         std::string_view(reinterpret_cast<const char*>(c->name)) == std::string_view(name);
}
}  // namespace

std::vector<xmlNodePtr> children(xmlNodePtr node, const std::string& name) {
  std::vector<xmlNodePtr> out;
  for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
    if (isElementNamed(c, name)) out.push_back(c);
  return out;
}

xmlNodePtr lastChild(xmlNodePtr node, const std::string& name) {
  if (!node) return nullptr;
  for (xmlNodePtr c = node->last; c; c = c->prev)
    if (isElementNamed(c, name)) return c;
  return nullptr;
}

std::string textOf(xmlNodePtr node) {
  if (!node) return "";
  // The common leaf, an element holding one text: its text as it stands.
  if (node->type == XML_ELEMENT_NODE) {
    xmlNodePtr c = node->children;
    if (!c) return "";
    if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE))
      return c->content ? std::string(reinterpret_cast<const char*>(c->content)) : std::string();
  }
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return "";
  std::string s(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return s;
}

std::optional<std::string> childText(xmlNodePtr node, const std::string& name) {
  xmlNodePtr c = lastChild(node, name);
  if (!c) return std::nullopt;
  return textOf(c);
}

std::optional<std::string> attribute(xmlNodePtr node, const std::string& name) {
  if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    if (a->name && name == reinterpret_cast<const char*>(a->name)) {
      xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<const char*>(v) : "";
      if (v) xmlFree(v);
      return s;
    }
  }
  return std::nullopt;
}

void appendEscaped(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      default: continue;
    }
    out.append(text.data() + start, i - start);
    out += entity;
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

namespace {
// The length of the well-formed UTF-8 sequence at text[i], or 0 with `bad`
// set to the length of its maximal ill-formed prefix (at least 1).
size_t utf8Sequence(std::string_view text, size_t i, size_t& bad) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  size_t length;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) {
      bad = k;
      return 0;
    }
    unsigned char c = byte(i + k);
    bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) {
      bad = k;
      return 0;
    }
  }
  return length;
}
}  // namespace

void appendXmlText(std::string& out, std::string_view text) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  // Text that needs nothing is copied in runs; only the bytes to escape,
  // drop or replace interrupt a run.
  const char* data = text.data();
  size_t run = 0, i = 0;
  const auto flush = [&](size_t end) {
    out.append(data + run, end - run);
  };
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      const char* entity = nullptr;
      switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default:
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
          }
      }
      flush(i);
      if (entity) out += entity;
      run = ++i;
      continue;
    }
    size_t bad = 0;
    size_t length = utf8Sequence(text, i, bad);
    if (length == 0) {
      flush(i);
      out += kReplacement;
      run = i += bad;
      continue;
    }
    // U+FFFE and U+FFFF are not characters of XML 1.0.
    bool nonCharacter = length == 3 && c == 0xEF && static_cast<unsigned char>(data[i + 1]) == 0xBF &&
                        static_cast<unsigned char>(data[i + 2]) >= 0xBE;
    if (nonCharacter) {
      flush(i);
      run = i + length;
    }
    i += length;
  }
  flush(i);
}

std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  appendXmlText(out, text);
  return out;
}

std::string escape(const std::string& text) {
  size_t first = text.find_first_of("&<>\"'");
  if (first == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  out.append(text, 0, first);
  for (size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace kiv::xml
