/*
 * Writes SOAP requests as text and searches parsed XML answers. Parameters are serialized one
 * after another, and the joined text is wrapped in the envelope with its namespaces, optional
 * headers and the method element. The searches walk libxml2 nodes and compare local names, so the
 * prefixes an answer uses do not matter.
 */
#include "KivSDK/Utility/Soap/Soap.h"

#include <cstring>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {
// "&" that is not already the start of an entity or character reference.
std::string escapeBareAmpersands(const std::string& text) {
  if (text.find('&') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    size_t semi = text.find(';', i + 1);
    bool entity = false;
    // Between the ampersand and the semicolon there must be 1 to 11 characters, so a distant
    // semicolon does not count. In "a & b; c" the distance fits, but the blank fails the check
    // below and the ampersand is escaped.
    if (semi != std::string::npos && semi - i <= 12 && semi > i + 1) {
      entity = true;
      size_t start = i + 1;
      if (text[start] == '#') {
        ++start;
        bool hex = start < semi && (text[start] == 'x' || text[start] == 'X');
        if (hex) ++start;
        // Without digits, as in "&#;" or "&#x;", it is not a reference.
        if (start == semi) entity = false;
        for (size_t k = start; k < semi && entity; ++k)
          entity = hex ? std::isxdigit(static_cast<unsigned char>(text[k])) : std::isdigit(static_cast<unsigned char>(text[k]));
      } else {
        // Only the form is checked, not the name: "&foo;" stays as it is.
        for (size_t k = start; k < semi && entity; ++k) entity = std::isalnum(static_cast<unsigned char>(text[k]));
      }
    }
    out += entity ? "&" : "&amp;";
  }
  return out;
}
}  // namespace

std::string SoapParameter::xml() const {
  // Must come first, as value_ is dereferenced only for a parameter that is not null.
  if (null_) return "<" + name_ + " xsi:nil=\"true\"/>";
  return Soap::serialize(*value_, name_);
}

std::string Soap::createEnvelope(const std::string& method, const std::string& ns,
                                 const std::vector<SoapParameter>& params, const SoapHeaders* headers) {
  // A single argument becomes the text directly, which spares a large one from being appended to
  // another string.
  std::string text = params.size() == 1 ? params.front().xml() : std::string();
  if (params.size() != 1)
    for (const auto& p : params) text += p.xml();
  return createEnvelopeForParameters(method, ns, text, headers);
}

std::string Soap::createEnvelopeForParameters(const std::string& method, const std::string& ns,
                                              const std::string& params, const SoapHeaders* headers) {
  std::string s;
  s.reserve(params.size() + 400);
  s += "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  s += "<soap:Envelope xmlns:xsi=\"";
  s += kSchemaInstanceNamespace;
  s += "\" xmlns:xsd=\"";
  s += kSchemaNamespace;
  s += "\" xmlns:soap=\"";
  s += kEnvelopeNamespace;
  s += "\" xmlns=\"";
  // The namespace stands inside a quoted attribute and is escaped for that. The method name and
  // header keys are written unchanged, so they must be valid XML names.
  s += xml::escape(ns);
  s += "\">";
  if (headers && !headers->empty()) {
    s += "<soap:Header>";
    for (const auto& [key, value] : *headers) {
      if (value.isNil()) s += "<" + key + " xsi:nil=\"true\"/>";
      else s += serializeHeaderEntry(key, value);
    }
    s += "</soap:Header>";
  }
  s += "<soap:Body><";
  s += method;
  s += ">";
  // A Base64 argument has no ampersand: it goes in without a copy.
  if (params.find('&') == std::string::npos) s += params;
  else s += escapeBareAmpersands(params);
  s += "</";
  s += method;
  s += "></soap:Body></soap:Envelope>";
  return s;
}

xmlNodePtr Soap::getNode(xmlNodePtr node, const std::function<bool(xmlNodePtr)>& matches) {
  if (!node) return nullptr;
  // Looks at the direct children first and only then goes down into each of them, in document
  // order. Searching r for x in <r><a><x/></a><x/></r> therefore finds the second x. The starting
  // node itself is not tested.
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && matches(c)) return c;
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE)
      if (xmlNodePtr found = getNode(c, matches)) return found;
  return nullptr;
}

xmlNodePtr Soap::getNode(xmlNodePtr node, const std::string& name) {
  return getNode(node, [&](xmlNodePtr n) { return xml::localName(n) == name; });
}

std::optional<std::string> Soap::getNodeValue(xmlNodePtr node, const std::string& name) {
  // An attribute on the node itself wins over an element of the same name below it; with neither
  // there is no value.
  if (auto attr = xml::attribute(node, name)) return attr;
  if (xmlNodePtr found = getNode(node, name)) return xml::textOf(found);
  return std::nullopt;
}

bool Soap::isEnvelopeElement(xmlNodePtr node, const char* localName) {
  if (!node || node->type != XML_ELEMENT_NODE || xml::localName(node) != localName) return false;
  // An element without a namespace passes on its name alone; one with a namespace must carry the
  // envelope's.
  if (!node->ns || !node->ns->href) return true;
  return std::strcmp(reinterpret_cast<const char*>(node->ns->href), kEnvelopeNamespace) == 0;
}

}  // namespace kiv
