// Records of the customer-fault module whose fields are reached by name: the
// reply parsers fill some of them field by field from elements of the same
// name, the detail lists the non-empty ones, and the close-out sends each
// filled field under its name. A record lists its fields once, in declared
// order, as (name, member) pairs.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // A set of fields found by element name, for filling them in one pass over
  // an element's children.
  class Index {
   public:
    explicit Index(const std::vector<CusfaultField<R>>& fields) {
      for (const auto& f : fields) {
        members_.push_back(f.member);
        byName_[f.name].push_back(f.member);
      }
    }
    // Each of the fields from the last child element of exactly its name
    // (absent when there is none).
    void fill(R& record, xmlNodePtr element) const {
      for (auto m : members_) record.*m = std::nullopt;
      for (xmlNodePtr c = element ? element->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !c->name) continue;
        auto it = byName_.find(reinterpret_cast<const char*>(c->name));
        if (it == byName_.end()) continue;
        // A later child of the name replaces an earlier one.
        const auto& members = it->second;
        if (members.size() == 1) {
          record.*(members.front()) = xml::textOf(c);
        } else {
          std::string text = xml::textOf(c);
          for (auto m : members) record.*m = text;
        }
      }
    }

   private:
    std::vector<OptionalText R::*> members_;
    std::unordered_map<std::string_view, std::vector<OptionalText R::*>> byName_;
  };
  // Each field from the last child element of exactly its name (absent when
  // there is none).
  static void fillFrom(R& record, xmlNodePtr element) {
    static const Index all(R::fields());
    all.fill(record, element);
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
