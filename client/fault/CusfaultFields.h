// Records of the customer-fault module whose fields are reached by name: the
// reply parsers fill some of them field by field from elements of the same
// name, the detail lists the non-empty ones, and the close-out sends each
// filled field under its name. A record lists its fields once, in declared
// order, as (name, member) pairs.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "client/workorder/BillRecords.h"

namespace kiv {

template <class R>
struct CusfaultField {
  const char* name;
  OptionalText R::*member;
};

// Operations over a record class R that has
//   static const std::vector<CusfaultField<R>>& fields();
template <class R>
struct CusfaultFieldsOf {
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& f : R::fields()) out.emplace_back(f.name);
    return out;
  }
  static OptionalText* field(R& record, const std::string& name) {
    for (const auto& f : R::fields())
      if (name == f.name) return &(record.*(f.member));
    return nullptr;
  }
  static const OptionalText* field(const R& record, const std::string& name) {
    return field(const_cast<R&>(record), name);
  }
  // Each field from the last child element of exactly its name (absent when
  // there is none).
  static void fillFrom(R& record, xmlNodePtr element) {
    for (const auto& f : R::fields()) record.*(f.member) = xml::childText(element, f.name);
  }
  // The names of the fields holding a non-empty text, in field order.
  static std::vector<std::string> nonEmpty(const R& record) {
    std::vector<std::string> out;
    for (const auto& f : R::fields()) {
      const OptionalText& v = record.*(f.member);
      if (v && !v->empty()) out.emplace_back(f.name);
    }
    return out;
  }
};

}  // namespace kiv
