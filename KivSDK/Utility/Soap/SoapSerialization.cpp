// The writing of values into an envelope and the reading of typed values out
// of a reply.
//
// Writing: a text is escaped for element content (attribute values in header
// entries too); numbers are their decimal text (floating-point numbers the
// shortest text that reads back to the same number, "NaN", "INF", "-INF");
// flags "true"/"false"; dates getDateString; bytes Base64; decimals their
// text; a literal its text unchanged; a SoapObject its own serialize. A value
// named by an element: the nil marker gives <name xsi:nil="true"/>, a list
// one <name> per item (nothing for no items), a map <name> holding one
// element per member, an object its own serialize(name).
//
// Reading: the node's type attribute picks the kind. No object is ever made
// from a type name found in a reply: an unknown type gives the node's text,
// or, for a node holding elements and no text of its own, the map of its
// children.
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <set>
#include <system_error>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/Soap.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The leading integer of the text (after blanks, with an optional sign),
// saturated to the range; 0 when the text does not start with one.
int64_t leadingInteger(const std::string& text, int64_t lo, int64_t hi) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number so that the lowest value fits.
  int64_t v = 0;
  bool saturated = false;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < text.size() && isDigit(text[i]); ++i) {
    int d = text[i] - '0';
    if (saturated) continue;
    if (v < (kMin + d) / 10) {
      saturated = true;
      v = kMin;
    } else {
      v = v * 10 - d;
    }
  }
  if (!negative) v = v == kMin ? std::numeric_limits<int64_t>::max() : -v;
  return std::clamp(v, lo, hi);
}

template <class Int>
Int readInteger(const std::string& text) {
  return static_cast<Int>(
      leadingInteger(text, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

// The leading number of the text, 0 when there is none; a number too large
// for the type gives the infinity of its sign, one too small zero.
template <class Float>
Float readFloat(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A second sign is not a number.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
  Float v = 0;
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    std::string used(begin, ptr);
    size_t e = used.find_first_of("eE");
    bool tiny = e != std::string::npos && e + 1 < used.size() && used[e + 1] == '-';
    v = tiny ? Float(0) : std::numeric_limits<Float>::infinity();
  } else if (ec != std::errc()) {
    return 0;
  }
  return negative ? -v : v;
}

// The leading decimal number of the text in canonical form: no "+", no
// leading zeros, no trailing fraction zeros, no "-" on zero; "0" when the
// text does not start with a decimal number.
std::string canonicalDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && isDigit(text[i])) whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) fraction += text[i++];
  }
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string out;
  if (negative && (whole != "0" || !fraction.empty())) out += '-';
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

// "true", "1" and "yes" in any case, blanks around allowed, are true; every
// other text is false.
bool readFlag(const std::string& text) {
  std::string t = lower(trim(text));
  return t == "true" || t == "1" || t == "yes";
}

template <class Float>
std::string floatText(Float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The text of a scalar value before any escaping; structured values give
// their serialised text.
std::string plainText(const SoapValue& value) {
  return std::visit(Overloaded{
                        [](const SoapNil&) { return std::string(); },
                        [](const std::string& s) { return s; },
                        [](bool b) { return std::string(b ? "true" : "false"); },
                        [](int16_t n) { return std::to_string(n); },
                        [](int32_t n) { return std::to_string(n); },
                        [](int64_t n) { return std::to_string(n); },
                        [](float f) { return floatText(f); },
                        [](double d) { return floatText(d); },
                        [](const SoapDecimal& d) { return d.text; },
                        [](const phone::Date& d) { return Soap::getDateString(d); },
                        [](const SoapBytes& b) { return Soap::getBase64String(b.bytes); },
                        [](const SoapLiteral& l) { return l.value; },
                        [&](const auto&) { return Soap::serialize(value); },
                    },
                    value.variant());
}

std::string nilElement(const std::string& name) { return "<" + name + " xsi:nil=\"true\"/>"; }

std::string element(const std::string& name, const std::string& content) {
  std::string s;
  s.reserve(name.size() * 2 + content.size() + 5);
  s += '<';
  s += name;
  s += '>';
  s += content;
  s += "</";
  s += name;
  s += '>';
  return s;
}

const std::shared_ptr<SoapObject>* objectOf(const SoapValue& value) {
  auto p = value.get<std::shared_ptr<SoapObject>>();
  return p && *p ? p : nullptr;
}

// One member of a map, of the operation of an envelope or of a header entry:
// the nil marker as the nil element, a list as one element per item, an
// object's own serialize() text in the element, anything else serialize()
// in the element.
std::string member(const std::string& name, const SoapValue& value) {
  if (value.isNil()) return nilElement(name);
  if (value.is<SoapValue::List>()) return Soap::serialize(value, name);
  return element(name, Soap::serialize(value));
}

std::string members(const SoapValue::Map& map) {
  std::string s;
  for (const auto& [name, value] : map) s += member(name, value);
  return s;
}

bool isTextNode(xmlNodePtr n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

bool hasElementChild(xmlNodePtr node) {
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

// Text directly inside the node that is more than blanks.
bool hasOwnText(xmlNodePtr node) {
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (!isTextNode(c)) continue;
    std::string t = xml::textOf(c);
    if (std::any_of(t.begin(), t.end(), [](char ch) { return !isSpace(ch); })) return true;
  }
  return false;
}

// The map member of that name: a later one replaces the value in place.
void put(SoapValue::Map& map, const std::string& name, SoapValue value) {
  for (auto& [n, v] : map)
    if (n == name) {
      v = std::move(value);
      return;
    }
  map.emplace_back(name, std::move(value));
}

// For objectFromNode: a name met again gathers its values into a list.
void gather(SoapValue::Map& map, std::set<std::string>& gathered, const std::string& name, SoapValue value) {
  for (auto& [n, v] : map) {
    if (n != name) continue;
    if (gathered.insert(name).second) v = SoapValue(SoapValue::List{std::move(v)});
    std::get<SoapValue::List>(v.variant()).push_back(std::move(value));
    return;
  }
  map.emplace_back(name, std::move(value));
}

}  // namespace

// ---- equality

bool SoapValue::operator==(const SoapValue& o) const { return v_ == o.v_; }

// ---- SoapArray

void SoapArray::initWithNode(xmlNodePtr node) {
  for (xmlNodePtr c : xml::elementChildren(node)) items.push_back(Soap::deserialize(c));
}

std::string SoapArray::serialize() const {
  std::string s;
  for (const auto& item : items) s += Soap::serialize(item);
  return s;
}

std::string SoapArray::serialize(const std::string& name) const {
  std::string s;
  for (const auto& item : items) s += Soap::serialize(item, name);
  return s;
}

// ---- writing

std::string Soap::serialize(const SoapValue& value) {
  if (auto obj = objectOf(value)) return (*obj)->serialize();
  if (value.is<std::shared_ptr<SoapObject>>()) return std::string();
  if (auto s = value.get<std::string>()) return xml::escape(*s);
  if (auto list = value.get<SoapValue::List>()) {
    std::string out;
    for (const auto& item : *list) out += serialize(item);
    return out;
  }
  if (auto map = value.get<SoapValue::Map>()) return members(*map);
  return plainText(value);
}

std::string Soap::serialize(const SoapValue& value, const std::string& name) {
  if (auto obj = objectOf(value)) return (*obj)->serialize(name);
  if (value.isNil() || value.is<std::shared_ptr<SoapObject>>()) return nilElement(name);
  if (auto list = value.get<SoapValue::List>()) {
    std::string out;
    for (const auto& item : *list) out += serialize(item, name);
    return out;
  }
  return element(name, serialize(value));
}

std::string Soap::serializeHeader(const SoapHeaders& headers, const std::string& key) {
  for (const auto& [k, v] : headers)
    if (k == key) return v.isNil() ? nilElement(key) : serializeHeaderEntry(key, v);
  return std::string();
}

std::string Soap::serializeHeaderEntry(const std::string& key, const SoapValue& value) {
  if (auto literal = value.get<SoapLiteral>()) return literal->value;
  if (value.isNil()) return nilElement(key);
  if (auto map = value.get<SoapValue::Map>()) {
    std::string attributes, content;
    for (const auto& [name, v] : *map) {
      if (!name.empty() && name[0] == '@') {
        attributes += " " + name.substr(1) + "=\"" + xml::escape(plainText(v)) + "\"";
      } else {
        content += member(name, v);
      }
    }
    return "<" + key + attributes + ">" + content + "</" + key + ">";
  }
  return element(key, serialize(value));
}

std::string Soap::createEnvelopeContaining(const std::string& method, const std::string& ns,
                                           const SoapValue::Map& containing, const SoapHeaders* headers) {
  return createEnvelopeForParameters(method, ns, members(containing), headers);
}

std::string Soap::createEnvelopeOfAction(const std::string& method, const std::string& action, const std::string& ns,
                                         const SoapObject& value, const SoapHeaders* headers) {
  return createEnvelopeForParameters(method, ns, element(action, value.serialize()), headers);
}

// ---- reading

SoapValue Soap::deserialize(xmlNodePtr node) {
  if (!node) return SoapNil{};
  std::optional<std::string> typeAttribute = xml::attribute(node, "type");
  if (!typeAttribute) {
    if (!node->children) return xml::textOf(node);
    return deserializeAsDictionary(node);
  }
  std::string type = *typeAttribute;
  if (size_t colon = type.find(':'); colon != std::string::npos) type = type.substr(colon + 1);
  type = lower(type);
  const std::string text = xml::textOf(node);

  if (type == "string" || type == "token" || type == "normalizedstring") return text;
  if (type == "int" || type == "integer" || type == "positiveinteger" || type == "negativeinteger" ||
      type == "nonpositiveinteger" || type == "nonnegativeinteger")
    return readInteger<int32_t>(text);
  if (type == "long" || type == "unsignedlong") return readInteger<int64_t>(text);
  // Every unsigned short is kept: they do not all fit 16 bits.
  if (type == "unsignedshort") return static_cast<int32_t>(leadingInteger(text, 0, 65535));
  if (type == "short" || type == "byte" || type == "unsignedbyte") return readInteger<int16_t>(text);
  if (type == "float") return readFloat<float>(text);
  if (type == "double") return readFloat<double>(text);
  if (type == "decimal") return SoapDecimal{canonicalDecimal(text)};
  if (type == "boolean") return readFlag(text);
  if (type == "date" || type == "time" || type == "datetime") {
    if (auto d = dateFromString(text)) return *d;
    return SoapNil{};
  }
  if (type == "base64binary") return SoapBytes{dataFromString(text)};
  // Any other type: never an object made from the name.
  if (hasElementChild(node) && !hasOwnText(node)) return deserializeAsDictionary(node);
  return text;
}

SoapValue Soap::deserializeAsDictionary(xmlNodePtr node) {
  if (!node) return SoapNil{};
  if (node->children && !hasElementChild(node)) return xml::textOf(node);
  SoapValue::Map map;
  for (xmlNodePtr c : xml::elementChildren(node)) put(map, xml::localName(c), deserialize(c));
  return map;
}

SoapValue Soap::convert(const std::optional<std::string>& text, const std::optional<std::string>& type) {
  if (!text) return SoapNil{};
  if (!type) return *text;
  const std::string t = lower(*type);
  if (t == "string*") return *text;
  if (t == "bool") return lower(*text) == "true";
  if (t == "int") return readInteger<int32_t>(*text);
  if (t == "long") return readInteger<int64_t>(*text);
  if (t == "double") return readFloat<double>(*text);
  if (t == "float") return readFloat<float>(*text);
  if (t == "decimal*") return SoapDecimal{canonicalDecimal(*text)};
  if (t == "date*") {
    if (auto d = dateFromString(*text)) return *d;
    return SoapNil{};
  }
  if (t == "bytes*") return SoapBytes{dataFromString(*text)};
  return *text;
}

SoapValue Soap::objectFromXMLString(const std::string& xmlText) {
  xml::Document doc = xml::Document::parse(xmlText);
  if (!doc) return SoapNil{};
  return objectFromNode(doc.root());
}

SoapValue Soap::objectFromNode(xmlNodePtr node) {
  if (!node) return SoapNil{};
  if (node->type != XML_ELEMENT_NODE) return xml::textOf(node);
  bool hasElements = hasElementChild(node);
  if (!hasElements && !node->properties) return xml::textOf(node);
  SoapValue::Map map;
  std::set<std::string> gathered;
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
    std::string value = v ? reinterpret_cast<const char*>(v) : "";
    if (v) xmlFree(v);
    gather(map, gathered, reinterpret_cast<const char*>(a->name), value);
  }
  // Text beside attributes or elements is kept under "text"; blanks between
  // elements are not.
  std::string ownText;
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) gather(map, gathered, xml::localName(c), objectFromNode(c));
    else if (isTextNode(c)) ownText += xml::textOf(c);
  }
  if (!trim(ownText).empty()) gather(map, gathered, "text", ownText);
  if (map.size() == 1) return std::move(map.front().second);
  return map;
}

std::vector<xmlNodePtr> Soap::findNodes(xmlNodePtr node, const std::string& xpath) {
  std::vector<xmlNodePtr> out;
  if (!node || !node->doc) return out;
  struct ContextFree {
    void operator()(xmlXPathContextPtr c) const { xmlXPathFreeContext(c); }
  };
  struct ObjectFree {
    void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
  };
  std::unique_ptr<xmlXPathContext, ContextFree> ctx(xmlXPathNewContext(node->doc));
  if (!ctx) return out;
  // A path that does not compile selects nothing, quietly.
  ctx->error = [](void*, auto*) {};
  // The prefixes declared where the node stands can be used in the path.
  if (xmlNsPtr* list = xmlGetNsList(node->doc, node)) {
    for (xmlNsPtr* ns = list; *ns; ++ns)
      if ((*ns)->prefix && (*ns)->href) xmlXPathRegisterNs(ctx.get(), (*ns)->prefix, (*ns)->href);
    xmlFree(list);
  }
  std::unique_ptr<xmlXPathObject, ObjectFree> result(
      xmlXPathNodeEval(node, reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()));
  if (!result || result->type != XPATH_NODESET || !result->nodesetval) return out;
  out.reserve(static_cast<size_t>(result->nodesetval->nodeNr));
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) out.push_back(result->nodesetval->nodeTab[i]);
  return out;
}

xmlNodePtr Soap::findNode(xmlNodePtr node, const std::string& xpath) {
  auto all = findNodes(node, xpath);
  return all.empty() ? nullptr : all.front();
}

bool Soap::isArray(const SoapValue& value) {
  if (value.is<SoapValue::List>()) return true;
  auto obj = objectOf(value);
  return obj && dynamic_cast<const SoapArray*>(obj->get()) != nullptr;
}

bool Soap::isObject(const SoapValue& value) { return objectOf(value) != nullptr; }

// ---- helpers

std::string SoapDateFormatter::stringFromDate(phone::Date date) const {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(date.time_since_epoch()).count();
  auto secs = ms / 1000;
  auto milli = ms % 1000;
  if (milli < 0) {
    milli += 1000;
    secs -= 1;
  }
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(milli));
  return buf;
}

// Reads "yyyy-MM-dd'T'HH:mm:ss.SSS" in the local time zone ("2024-3-5T1:2:3.5"
// too; ".5" is half a second).
std::optional<phone::Date> SoapDateFormatter::dateFromString(const std::string& input) const {
  std::string text = trim(input);

  size_t i = 0;
  auto number = [&](size_t minDigits, size_t maxDigits, int& out) {
    size_t start = i;
    int v = 0;
    while (i < text.size() && isDigit(text[i]) && i - start < maxDigits) v = v * 10 + (text[i++] - '0');
    out = v;
    return i - start >= minDigits;
  };
  auto literal = [&](char c) { return i < text.size() && text[i++] == c; };
  int year, month, day, hour, minute, second;
  if (!number(1, 4, year) || !literal('-') || !number(1, 2, month) || !literal('-') || !number(1, 2, day) ||
      !literal('T') || !number(1, 2, hour) || !literal(':') || !number(1, 2, minute) || !literal(':') ||
      !number(1, 2, second) || !literal('.'))
    return std::nullopt;
  size_t fractionStart = i;
  int milli = 0;
  for (; i < text.size() && isDigit(text[i]); ++i)
    if (i - fractionStart < 3) milli = milli * 10 + (text[i] - '0');
  size_t digits = i - fractionStart;
  if (digits == 0 || i != text.size()) return std::nullopt;
  for (size_t k = digits; k < 3; ++k) milli *= 10;
  auto date = phone::makeLocalDate(year, month, day, hour, minute, second);
  if (!date) return std::nullopt;
  return *date + std::chrono::milliseconds(milli);
}

const SoapDateFormatter& Soap::dateFormatter() {
  static const SoapDateFormatter formatter;
  return formatter;
}

std::string Soap::getDateString(phone::Date date) { return dateFormatter().stringFromDate(date); }

// A date alone reads as midnight, a time without milliseconds as ".000";
// values that are not a real date and time, and a zone after the fraction,
// give nothing.
std::optional<phone::Date> Soap::dateFromString(const std::string& input) {
  std::string text = trim(input);
  if (text.empty()) return std::nullopt;
  if (text.find('T') == std::string::npos) text += "T00:00:00.000";
  if (text.find('.') == std::string::npos) text += ".000";
  return dateFormatter().dateFromString(text);
}

std::string Soap::dataFromString(const std::string& base64) { return codec::base64Decode(base64); }

std::string Soap::getBase64String(const std::string& bytes) { return codec::base64Encode(bytes); }

std::string Soap::md5(const std::string& text) { return codec::md5Hex(text, true); }

size_t Soap::generateHash(const SoapValue& value) { return std::hash<std::string>{}(md5(serialize(value))); }

}  // namespace kiv
