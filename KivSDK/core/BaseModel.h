// The base of every stored record and of the records received from the back
// office: the column values a write stores, and the record's key.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

// Column name to text, in the table's column order.
using Dictionary = std::vector<std::pair<std::string, std::string>>;

class BaseModel {
 public:
  virtual ~BaseModel() = default;
  // The values a write stores; the base has none.
  virtual std::optional<Dictionary> dictionary() const { return std::nullopt; }
  // The value of the record's key column; the base has none.
  virtual std::optional<std::string> mid() const { return std::nullopt; }
  // The text, or the empty text for nothing.
  static std::string stringFormat(const std::optional<std::string>& text) { return text.value_or(std::string()); }
};

}  // namespace kiv
