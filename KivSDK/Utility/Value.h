// Request and reply maps: a text, a list or a map of further values.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kiv {

class Value {
 public:
  using List = std::vector<Value>;
  using Map = std::map<std::string, Value, std::less<>>;

  Value() : v_(std::string()) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Map m) : v_(std::move(m)) {}

  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isList() const { return std::holds_alternative<List>(v_); }
  bool isMap() const { return std::holds_alternative<Map>(v_); }

  // The text, or the empty text for a list or a map.
  const std::string& text() const;
  const List& list() const;
  const Map& map() const;
  List& list();
  Map& map();

  // The value under `key` of a map; nothing when absent or not a map.
  const Value* find(const std::string& key) const;
  // The text under `key`; the empty text when absent.
  std::string textFor(const std::string& key) const;

  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<std::string, List, Map> v_;
};

// Stores the value under the key, or the empty text when there is none, so a
// request map never loses a key.
void setItem(Value::Map& map, const std::optional<std::string>& value, const std::string& key);
// Stores the value, or `defaultValue` when there is none.
void setItem(Value::Map& map, const std::optional<std::string>& value, const std::string& key,
             const std::string& defaultValue);

}  // namespace kiv
