// The list object of the SOAP runtime beyond its writing and reading: its
// initialisers, copying, and its archive.
//
// The archive is an XML document of its own:
//   <SoapArchive version="1"><list> item... </list></SoapArchive>
// with one element per item naming its kind: <nil/>, <string>, <literal>,
// <bytes> (each Base64 of the bytes, so no text is ever changed), <bool>,
// <int16>, <int32>, <int64>, <float>, <double> (the shortest text that reads
// back to the same number), <decimal> (its text), <date> (milliseconds since
// 1970), <list> and <array> (items inside), <map> (<member name="..."> with
// the name in Base64, holding one item each, in order).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/Soap.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

namespace {

constexpr const char* kArchiveRoot = "SoapArchive";
constexpr const char* kFileScheme = "file://";

// Declared ahead because archiveItem and archiveItems call each other: a list inside a list goes
// down one level per pair of calls.
bool archiveItems(std::string& out, const SoapValue::List& items);

template <class Number>
std::string numberText(Number n) {
  // 64 characters hold the longest text of the number types used here (20 for an int64_t, 24 for a
  // double), so the "0" fallback is only a formality. to_chars writes no terminating zero, which
  // is why the string is built from the range.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Accepts a text only if the number takes up all of it and fits the type. For int16_t, "12x" stops
// at the x and "40000" is out of range, so both give nothing; an empty text fails too. from_chars
// ignores the locale, as to_chars does, so archives read the same on every device.
template <class Number>
std::optional<Number> readNumber(const std::string& text) {
  Number n{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The content goes in unescaped, so callers pass Base64, digits or text that has already been
// through xml::escape.
void element(std::string& out, const char* name, const std::string& content) {
  out += "<";
  out += name;
  out += ">";
  out += content;
  out += "</";
  out += name;
  out += ">";
}

// Appends one item, recursing into lists, maps and arrays. On false, out may already hold an
// unclosed part of the item, so the caller has to drop the whole text. A kind added to SoapValue
// needs a branch here and a matching one in readItem; until then it ends in the final else and the
// archive is refused.
bool archiveItem(std::string& out, const SoapValue& value) {
  const auto& v = value.variant();
  if (std::holds_alternative<SoapNil>(v)) {
    out += "<nil/>";
  } else if (auto s = std::get_if<std::string>(&v)) {
    element(out, "string", codec::base64Encode(*s));
  } else if (auto l = std::get_if<SoapLiteral>(&v)) {
    element(out, "literal", codec::base64Encode(l->value));
  } else if (auto b = std::get_if<SoapBytes>(&v)) {
    element(out, "bytes", codec::base64Encode(b->bytes));
  } else if (auto f = std::get_if<bool>(&v)) {
    element(out, "bool", *f ? "1" : "0");
  } else if (auto n16 = std::get_if<int16_t>(&v)) {
    element(out, "int16", numberText(*n16));
  } else if (auto n32 = std::get_if<int32_t>(&v)) {
    element(out, "int32", numberText(*n32));
  } else if (auto n64 = std::get_if<int64_t>(&v)) {
    element(out, "int64", numberText(*n64));
  } else if (auto fl = std::get_if<float>(&v)) {
    element(out, "float", numberText(*fl));
  } else if (auto d = std::get_if<double>(&v)) {
    element(out, "double", numberText(*d));
  } else if (auto dec = std::get_if<SoapDecimal>(&v)) {
    element(out, "decimal", xml::escape(dec->text));
  } else if (auto date = std::get_if<phone::Date>(&v)) {
    // The cast cuts towards zero, so anything finer than a millisecond is lost: 1.9 ms is written
    // as 1 and reads back as 1.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count();
    element(out, "date", numberText(static_cast<int64_t>(ms)));
  } else if (auto list = std::get_if<SoapValue::List>(&v)) {
    out += "<list>";
    if (!archiveItems(out, *list)) return false;
    out += "</list>";
  } else if (auto map = std::get_if<SoapValue::Map>(&v)) {
    out += "<map>";
    for (const auto& [name, member] : *map) {
      // Base64 has no quotes, ampersands or angle brackets, so any name fits in the attribute
      // without escaping.
      out += "<member name=\"" + codec::base64Encode(name) + "\">";
      if (!archiveItem(out, member)) return false;
      out += "</member>";
    }
    out += "</map>";
  } else if (auto obj = std::get_if<std::shared_ptr<SoapObject>>(&v)) {
    // Of the objects, only a SoapArray can be archived. Another SoapObject, or a null pointer,
    // makes the cast give null, and the false returned here travels up through each level until
    // archive() gives nothing.
    auto array = std::dynamic_pointer_cast<SoapArray>(*obj);
    if (!array) return false;
    out += "<array>";
    if (!archiveItems(out, array->items)) return false;
    out += "</array>";
  } else {
    return false;
  }
  return true;
}

bool archiveItems(std::string& out, const SoapValue::List& items) {
  for (const auto& item : items)
    if (!archiveItem(out, item)) return false;
  return true;
}

bool is(xmlNodePtr node, const char* name) { return xmlStrEqual(node->name, BAD_CAST name); }

bool readItems(xmlNodePtr parent, SoapValue::List& out);

// The counterpart of archiveItem. Nothing means an unknown element name or bad content, while an
// archived nil is a successful read that returns an empty SoapValue; callers must test the
// optional and not the value inside it.
std::optional<SoapValue> readItem(xmlNodePtr node) {
  const std::string text = xml::textOf(node);
  if (is(node, "nil")) return SoapValue();
  if (is(node, "string")) return SoapValue(codec::base64Decode(text));
  if (is(node, "literal")) return SoapValue(SoapLiteral{codec::base64Decode(text)});
  if (is(node, "bytes")) return SoapValue(SoapBytes{codec::base64Decode(text)});
  if (is(node, "bool")) {
    // Only the two texts archiveItem writes are taken; "true" is refused, not read as false.
    if (text != "0" && text != "1") return std::nullopt;
    return SoapValue(text == "1");
  }
  if (is(node, "int16")) {
    if (auto n = readNumber<int16_t>(text)) return SoapValue(*n);
    return std::nullopt;
  }
  if (is(node, "int32")) {
    if (auto n = readNumber<int32_t>(text)) return SoapValue(*n);
    return std::nullopt;
  }
  if (is(node, "int64")) {
    if (auto n = readNumber<int64_t>(text)) return SoapValue(*n);
    return std::nullopt;
  }
  if (is(node, "float")) {
    if (auto n = readNumber<float>(text)) return SoapValue(*n);
    return std::nullopt;
  }
  if (is(node, "double")) {
    if (auto n = readNumber<double>(text)) return SoapValue(*n);
    return std::nullopt;
  }
  if (is(node, "decimal")) return SoapValue(SoapDecimal{text});
  if (is(node, "date")) {
    auto ms = readNumber<int64_t>(text);
    // Fails for a text that is not a whole number as well as for a count that dateFromMilliseconds
    // does not turn into a date.
    auto date = ms ? phone::dateFromMilliseconds(*ms) : std::nullopt;
    if (!date) return std::nullopt;
    return SoapValue(*date);
  }
  if (is(node, "list")) {
    SoapValue::List list;
    if (!readItems(node, list)) return std::nullopt;
    return SoapValue(std::move(list));
  }
  if (is(node, "array")) {
    auto array = std::make_shared<SoapArray>();
    if (!readItems(node, array->items)) return std::nullopt;
    return SoapValue(std::shared_ptr<SoapObject>(std::move(array)));
  }
  if (is(node, "map")) {
    SoapValue::Map map;
    for (xmlNodePtr member : xml::elementChildren(node)) {
      auto name = xml::attribute(member, "name");
      auto children = xml::elementChildren(member);
      // Checked before children.front() is used, so that call never sees an empty vector. A member
      // with no value or with two is refused, not guessed at.
      if (!is(member, "member") || !name || children.size() != 1) return std::nullopt;
      auto value = readItem(children.front());
      if (!value) return std::nullopt;
      // Appending keeps the archived order, and two members with the same name both stay in the
      // map.
      map.emplace_back(codec::base64Decode(*name), std::move(*value));
    }
    return SoapValue(std::move(map));
  }
  return std::nullopt;
}

// Stops at the first bad child and leaves the earlier ones in out. Its callers then discard the
// list, so one bad item makes the whole archive unreadable and never yields a shortened list.
bool readItems(xmlNodePtr parent, SoapValue::List& out) {
  for (xmlNodePtr child : xml::elementChildren(parent)) {
    auto value = readItem(child);
    if (!value) return false;
    out.push_back(std::move(*value));
  }
  return true;
}

// The path of a "file:" address; nothing for any other address.
std::optional<std::string> filePath(const std::string& url) {
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  if (url.rfind(kFileScheme, 0) != 0) return std::nullopt;
  std::string path = url.substr(std::char_traits<char>::length(kFileScheme));
  if (path.empty() || path[0] != '/') return std::nullopt;
  return path;
}

// Makes new SoapArrays for those held directly as items, and for the ones directly inside them, at
// any depth. Other items are copied as values: another SoapObject stays shared with the source,
// and arrays inside a plain list or map are not looked for. An array that contained itself would
// recurse without end.
SoapValue::List deepCopy(const SoapValue::List& items) {
  SoapValue::List out;
  out.reserve(items.size());
  for (const auto& item : items) {
    auto obj = item.get<std::shared_ptr<SoapObject>>();
    auto array = obj ? std::dynamic_pointer_cast<SoapArray>(*obj) : nullptr;
    if (array) {
      auto copy = std::make_shared<SoapArray>(deepCopy(array->items));
      out.emplace_back(std::shared_ptr<SoapObject>(std::move(copy)));
    } else {
      out.push_back(item);
    }
  }
  return out;
}

}  // namespace

// Gives a value that shares this object, not a copy. The object must already be owned by a
// shared_ptr; otherwise lock() returns null and the value holds a null object pointer.
SoapValue SoapObject::object() const {
  return SoapValue(std::const_pointer_cast<SoapObject>(weak_from_this().lock()));
}

// A null pointer gives an empty array whatever the count; otherwise the caller must supply at
// least count readable values.
SoapArray::SoapArray(const SoapValue* objects, size_t count) {
  if (objects) items.assign(objects, objects + count);
}

// Without copyItems the two lists are separate but nested SoapArrays are shared: adding an item to
// a nested array then shows through both, while adding one to the outer array does not.
SoapArray::SoapArray(const SoapArray& other, bool copyItems)
    : SoapObject(), items(copyItems ? deepCopy(other.items) : other.items) {}

// Only reserves memory; the array still has no items.
std::shared_ptr<SoapArray> SoapArray::withCapacity(size_t capacity) {
  auto array = std::make_shared<SoapArray>();
  array->items.reserve(capacity);
  return array;
}

std::shared_ptr<SoapArray> SoapArray::newWithNode(xmlNodePtr node) {
  auto array = std::make_shared<SoapArray>();
  array->initWithNode(node);
  return array;
}

// Unlike SoapObject::object(), returns the items as a plain list, so later changes to this array's
// own list do not reach the value.
SoapValue SoapArray::object() const { return SoapValue(items); }

// All or nothing: a single item that cannot be archived, at whatever depth, gives nothing instead
// of a partial text.
std::optional<std::string> SoapArray::archive() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><";
  out += kArchiveRoot;
  out += " version=\"1\"><list>";
  if (!archiveItems(out, items)) return std::nullopt;
  out += "</list></";
  out += kArchiveRoot;
  out += ">";
  return out;
}

// Null means the text is not an archive of version 1 or holds an unreadable item; an archive of an
// empty list gives an array with no items. A missing version reads as "" and is refused like a
// wrong one.
std::shared_ptr<SoapArray> SoapArray::withArchive(const std::string& archive) {
  xml::Document doc = xml::Document::parse(archive);
  xmlNodePtr root = doc.root();
  if (!root || !is(root, kArchiveRoot) || xml::attribute(root, "version").value_or("") != "1") return nullptr;
  auto lists = xml::elementChildren(root);
  if (lists.size() != 1 || !is(lists.front(), "list")) return nullptr;
  auto array = std::make_shared<SoapArray>();
  if (!readItems(lists.front(), array->items)) return nullptr;
  return array;
}

// The archive is built before any file is opened, so an array that cannot be archived leaves an
// existing file as it was.
bool SoapArray::writeToFile(const std::string& path) const {
  auto text = archive();
  if (!text || path.empty()) return false;
  // Written beside the file and moved over it, so a reader never sees half.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << *text;
    // Closing flushes the last buffered bytes, so a full disk may show up only here; the stream is
    // therefore tested again before the move.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  // The error_code form reports failure without throwing. The temporary file is then removed and
  // false returned.
  std::filesystem::rename(temp, path, ec);
  if (ec) std::remove(temp.c_str());
  return !ec;
}

bool SoapArray::writeToURL(const std::string& url) const {
  auto path = filePath(url);
  return path && writeToFile(*path);
}

std::shared_ptr<SoapArray> SoapArray::withContentsOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return withArchive(text);
}

std::shared_ptr<SoapArray> SoapArray::withContentsOfURL(const std::string& url) {
  auto path = filePath(url);
  return path ? withContentsOfFile(*path) : nullptr;
}

// Appends one value per child element and does not clear the list first, so earlier items stay in
// front.
void SoapList::initWithNode(SoapValue::List& list, xmlNodePtr node) {
  for (xmlNodePtr c : xml::elementChildren(node)) list.push_back(Soap::deserialize(c));
}

SoapValue::List SoapList::newWithNode(xmlNodePtr node) {
  SoapValue::List list;
  initWithNode(list, node);
  return list;
}

std::string SoapList::serialize(const SoapValue& value) { return Soap::serialize(value); }

}  // namespace kiv
