/*
 * Reads a reply's header and hands its payload on, by one of two routes. The whole-document route
 * builds a tree, finds the last header and service and passes them to the virtual hooks. The
 * streaming route walks the bytes once, passing headers to the same header hook and payload
 * children to the caller's callbacks. Both leave the time, service code and fault in this object,
 * and a caller whose stream fails starts again with the whole-document route.
 */
#include "KivSDK/core/ResponseParser.h"

#include <libxml/xmlreader.h>

#include <climits>

namespace kiv {

// The fault object exists from the start because parserHeaderNode() writes through it without a
// null check; setFault() must not leave null there before parsing.
ResponseParser::ResponseParser() : fault_(std::make_shared<ResponseFaultModel>()) {}

void ResponseParser::initWithXml(const std::string& text) { parserXmlWithData(text, "UTF-8"); }

void ResponseParser::parserXmlWithData(const std::string& bytes, const char* encoding) {
  xml::Document doc = xml::Document::parse(bytes, encoding);
  parserXmlWithDoc(doc ? &doc : nullptr);
  // The hooks work on pointers into this tree, so it is kept or freed only after they return.
  // Unless keepDocument() was called by then, a subclass must copy what it needs.
  if (keepDocument_) kept_ = std::move(doc);
}

namespace {
// An element of that name in no namespace, as an XPath step names it.
bool isPlainElement(xmlNodePtr n, const char* name) {
  return n->type == XML_ELEMENT_NODE && !n->ns && n->name && xmlStrEqual(n->name, BAD_CAST name);
}
}  // namespace

void ResponseParser::parserXmlWithDoc(const xml::Document* doc) {
  // The last "/Root/Header" and the last "/Root/Body/service" in document
  // order, found by walking the children.
  xmlNodePtr header = nullptr, service = nullptr;
  // Each match overwrites the one before, so of two services the second is kept.
  for (xmlNodePtr root = doc ? doc->get()->children : nullptr; root; root = root->next) {
    if (!isPlainElement(root, "Root")) continue;
    for (xmlNodePtr c = root->children; c; c = c->next) {
      if (isPlainElement(c, "Header")) {
        header = c;
      } else if (isPlainElement(c, "Body")) {
        for (xmlNodePtr s = c->children; s; s = s->next)
          if (isPlainElement(s, "service")) service = s;
      }
    }
  }
  parserHeaderNode(header);
  // Runs after the header hook, so it can already consult the fault. It is called even when no
  // service was found, so overrides must accept null.
  parserBodyNode(service);
}

void ResponseParser::parserHeaderNode(xmlNodePtr header) {
  if (!header) return;
  header_ = true;
  // An absent Time or ServCode leaves the earlier value standing, whereas a Fault overwrites both
  // of its fields, with nothing for a missing element.
  if (auto t = xml::childText(header, "Time")) time_ = t;
  if (auto s = xml::childText(header, "ServCode")) servCode_ = s;
  if (xmlNodePtr fault = xml::lastChild(header, "Fault")) {
    headerFault_ = true;
    fault_->faultCode = xml::childText(fault, "faultCode");
    fault_->faultDesc = xml::childText(fault, "faultDesc");
  }
}

// Needed between streamed headers because parserHeaderNode() never clears the flags: a Fault in
// the first would otherwise still count after a second without one. A new fault object leaves the
// old one intact for whoever holds it.
void ResponseParser::resetHeader() {
  time_.reset();
  servCode_.reset();
  fault_ = std::make_shared<ResponseFaultModel>();
  headerFault_ = false;
  header_ = false;
}

namespace {
void quietReader(void*, xmlErrorPtr) {}

struct ReaderFree {
  void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
};

bool named(const xmlChar* name, const char* wanted) { return name && xmlStrEqual(name, BAD_CAST wanted); }
}  // namespace

bool ResponseParser::streamXmlWithData(const std::string& bytes, const char* childName,
                                       const std::function<void()>& service,
                                       const std::function<void(xmlNodePtr)>& child) {
  // The reader takes its length as an int; a longer text is refused before a hook has run.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  // As the whole-document reader parses, but without recovery: a text that
  // is not well-formed is left to it.
  constexpr int options = xml::kParseOptions & ~XML_PARSE_RECOVER;
  std::unique_ptr<xmlTextReader, ReaderFree> reader(
      xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options));
  if (!reader) return false;
  xmlTextReaderPtr r = reader.get();
  xmlTextReaderSetStructuredErrorHandler(r, quietReader, nullptr);
  // Only the path Root / (Header | Body / service / child) is entered; every
  // other subtree is skipped unread.
  int rc = xmlTextReaderRead(r);
  while (rc == 1) {
    // Text, comments and end tags are simply stepped over.
    if (xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT) {
      rc = xmlTextReaderRead(r);
      continue;
    }
    const xmlChar* local = xmlTextReaderConstLocalName(r);
    bool descend = false;
    // Depth alone identifies the parent, since a level is reached only by descending through a
    // matched element above it.
    switch (xmlTextReaderDepth(r)) {
      case 0:
        // "/Root": that name in no namespace.
        descend = named(local, "Root") && !xmlTextReaderConstNamespaceUri(r) && !xmlTextReaderConstPrefix(r);
        break;
      case 1: {
        bool plain = !xmlTextReaderConstNamespaceUri(r) && !xmlTextReaderConstPrefix(r);
        if (plain && named(local, "Header")) {
          // Expanding reads the whole subtree, which stays valid only until the reader moves on.
          xmlNodePtr header = xmlTextReaderExpand(r);
          if (!header) return false;
          resetHeader();
          parserHeaderNode(header);
        } else {
          descend = plain && named(local, "Body");
        }
        break;
      }
      case 2:
        descend = named(local, "service") && !xmlTextReaderConstNamespaceUri(r) && !xmlTextReaderConstPrefix(r);
        // Called before the children are read, and for an empty service too.
        if (descend) service();
        break;
      case 3:
        // Only the local name counts here: for "row", both "row" and "x:row" match.
        if (named(local, childName)) {
          xmlNodePtr node = xmlTextReaderExpand(r);
          if (!node) return false;
          child(node);
        }
        break;
      default:
        break;
    }
    // Next passes over the whole subtree, so an element of the same name nested inside a handled
    // child is not reported separately.
    rc = descend ? xmlTextReaderRead(r) : xmlTextReaderNext(r);
  }
  // 0 means the end was reached; a parse error gives -1, possibly after hooks have already run.
  return rc == 0;
}

}  // namespace kiv
