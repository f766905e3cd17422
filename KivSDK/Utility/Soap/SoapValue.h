// Values the SOAP runtime writes into an envelope and reads out of a reply:
// texts, numbers by XML Schema type, decimals, flags, dates, bytes, lists,
// maps, literal header texts and the nil marker, and objects that write
// themselves. The system's own road uses only a text out and a text back.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/date.h"

namespace kiv {

class SoapValue;

// The nil marker: written as an empty element with xsi:nil="true".
struct SoapNil {
  bool operator==(const SoapNil&) const { return true; }
};
// A header entry written as its text, unchanged.
struct SoapLiteral {
  std::string value;
  bool operator==(const SoapLiteral&) const = default;
};
// A decimal number kept as its canonical decimal text, so no digit is lost.
struct SoapDecimal {
  std::string text;
  bool operator==(const SoapDecimal&) const = default;
};
// Raw bytes (written in Base64).
struct SoapBytes {
  std::string bytes;
  bool operator==(const SoapBytes&) const = default;
};

// The base of values that write themselves.
class SoapObject : public std::enable_shared_from_this<SoapObject> {
 public:
  virtual ~SoapObject() = default;
  virtual void initWithNode(xmlNodePtr node) {}
  virtual std::string serialize() const { return std::string(); }
  virtual std::string serialize(const std::string& name) const { return std::string(); }
  virtual std::string serializeElements() const { return std::string(); }
  virtual std::string serializeAttributes() const { return std::string(); }
  // Its description is its serialised text.
  std::string description() const { return serialize(); }
  // The value itself: this object (nil when it is not held by a shared
  // pointer, so nothing can keep it alive).
  virtual SoapValue object() const;
};

class SoapValue {
 public:
  using List = std::vector<SoapValue>;
  // Members in order; a later member of the same name replaces an earlier
  // one when read from a reply.
  using Map = std::vector<std::pair<std::string, SoapValue>>;
  using Variant = std::variant<SoapNil, std::string, bool, int16_t, int32_t, int64_t, float, double, SoapDecimal,
                               phone::Date, SoapBytes, SoapLiteral, List, Map, std::shared_ptr<SoapObject>>;

  SoapValue() : v_(SoapNil{}) {}
  template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T>>>
  SoapValue(T&& value) : v_(std::forward<T>(value)) {}
  SoapValue(const char* text) : v_(std::string(text ? text : "")) {}

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&v_);
  }
  bool isNil() const { return is<SoapNil>(); }
  // Same kind and same value; objects are equal only as the same object
  // (or both absent), and an int32 5 is not an int64 5.
  bool operator==(const SoapValue& o) const;

 private:
  Variant v_;
};

// A list object: every list operation is that of `items`.
class SoapArray : public SoapObject {
 public:
  SoapArray() = default;
  explicit SoapArray(SoapValue::List list) : items(std::move(list)) {}
  // The objects given, in order.
  SoapArray(std::initializer_list<SoapValue> objects) : items(objects) {}
  // `count` objects from `objects`.
  SoapArray(const SoapValue* objects, size_t count);
  // The items of another list; with copyItems, items that are list objects
  // themselves are copied (deeply) rather than shared.
  SoapArray(const SoapArray& other, bool copyItems);
  SoapArray(const SoapArray& other) : SoapArray(other, false) {}
  SoapArray& operator=(const SoapArray& other) = default;
  static std::shared_ptr<SoapArray> withCapacity(size_t capacity);
  // A list read from an archive (archive()); nothing when the text is not one.
  static std::shared_ptr<SoapArray> withArchive(const std::string& archive);
  // A list read from a file, or a "file:" address, that writeToFile() or
  // writeToURL() wrote; nothing when it cannot be read.
  static std::shared_ptr<SoapArray> withContentsOfFile(const std::string& path);
  static std::shared_ptr<SoapArray> withContentsOfURL(const std::string& url);
  // A new list holding the reading of each element child of the node.
  static std::shared_ptr<SoapArray> newWithNode(xmlNodePtr node);

  // A new list object holding a copy of the items.
  std::shared_ptr<SoapArray> copy() const { return std::make_shared<SoapArray>(*this); }
  // The items as a self-describing text that withArchive() reads back with
  // every kind and value kept; nothing when an item is an object of another
  // kind, which has no archived form.
  std::optional<std::string> archive() const;
  // The archive written to the file (replaced whole); false when there is
  // no archive or it cannot be written. Addresses: "file:" ones only.
  bool writeToFile(const std::string& path) const;
  bool writeToURL(const std::string& url) const;
  // The items.
  SoapValue object() const override;
  // Appends the reading (Soap::deserialize) of each element child, in order.
  void initWithNode(xmlNodePtr node) override;
  // The items' texts side by side.
  std::string serialize() const override;
  // One element of that name per item, side by side; nothing for no items.
  std::string serialize(const std::string& name) const override;

  SoapValue::List items;
};

// The operations the SOAP runtime offers on the plain list type.
struct SoapList {
  // Appends the reading (Soap::deserialize) of each element child, in order.
  static void initWithNode(SoapValue::List& list, xmlNodePtr node);
  static SoapValue::List newWithNode(xmlNodePtr node);
  // The serialised text of a value (Soap::serialize).
  static std::string serialize(const SoapValue& value);
  // The list itself.
  static SoapValue object(const SoapValue::List& list) { return SoapValue(list); }
};

}  // namespace kiv
