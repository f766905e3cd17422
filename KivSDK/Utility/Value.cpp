/*
 * Lets a reader walk a nested value without checking its kind first: the const readers answer a
 * wrong kind with an empty object, while the non-const ones turn the value into the kind asked
 * for.
 */
#include "KivSDK/Utility/Value.h"

namespace kiv {

namespace {
// Shared objects with static lifetime, so the const readers can return a reference even when the
// value holds another kind.
const std::string kEmptyText;
const Value::List kEmptyList;
const Value::Map kEmptyMap;
}  // namespace

const std::string& Value::text() const {
  if (auto p = std::get_if<std::string>(&v_)) return *p;
  return kEmptyText;
}

const Value::List& Value::list() const {
  if (auto p = std::get_if<List>(&v_)) return *p;
  return kEmptyList;
}

const Value::Map& Value::map() const {
  if (auto p = std::get_if<Map>(&v_)) return *p;
  return kEmptyMap;
}

// Calling this on a text such as "a" discards it and leaves an empty list.
Value::List& Value::list() {
  if (!isList()) v_ = List();
  return std::get<List>(v_);
}

Value::Map& Value::map() {
  if (!isMap()) v_ = Map();
  return std::get<Map>(v_);
}

const Value* Value::find(const std::string& key) const {
  auto p = std::get_if<Map>(&v_);
  if (!p) return nullptr;
  auto it = p->find(key);
  return it == p->end() ? nullptr : &it->second;
}

std::string Value::textFor(const std::string& key) const {
  const Value* v = find(key);
  return v ? v->text() : std::string();
}

void setItem(Value::Map& map, const std::optional<std::string>& value, const std::string& key) {
  setItem(map, value, key, std::string());
}

void setItem(Value::Map& map, const std::optional<std::string>& value, const std::string& key,
             const std::string& defaultValue) {
  // Replaces what the key held; a present but empty text is stored as it is, not the default.
  map[key] = Value(value ? *value : defaultValue);
}

}  // namespace kiv
