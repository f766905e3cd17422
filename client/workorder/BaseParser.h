// How the bill replies are read. A reply is Root / Header / Body / service;
// the bill replies carry their status and payload inside "service" in one of
// two styles:
//  - server-object codes ("interfaceBO.saReceiveBill_iphone", ...): success
//    is the status "200 OK", the payload sits under the last "data_info";
//  - the "iphone_" lookups and broadband actions: success is the status "0",
//    the payload sits under the last "Results" (or the reply's own nodes).
// Before parsing, the line-break tags "<BR/>", "<br/>" and "&lt;br/&gt;" of a
// reply text become CR LF (which the XML reader delivers as one line feed).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/ResponseParser.h"
#include "client/workorder/BillRecords.h"

namespace kiv {

namespace billxml {
// The first element child of that name, or null.
xmlNodePtr firstChild(xmlNodePtr node, const std::string& name);
// The string value of the first child of that name; nothing without one.
std::optional<std::string> firstChildText(xmlNodePtr node, const std::string& name);
// The string value of the last child of that name; nothing without one.
std::optional<std::string> lastChildText(xmlNodePtr node, const std::string& name);
// The element children selected by a path relative to the node, in document
// order (nothing for a path that does not compile).
std::vector<xmlNodePtr> select(xmlNodePtr node, const std::string& relativePath);
}  // namespace billxml

// The status texts of the two reply styles.
constexpr const char* kStatusOK = "200 OK";
constexpr const char* kStatusLookupOK = "0";
constexpr const char* kSuccessMessage = "操作成功!";

class BaseParser : public ResponseParser {
 public:
  BaseParser() { keepDocument(); }
  // Replaces, in this order, every "<BR/>", then every "<br/>", then every
  // "&lt;br/&gt;" by CR LF; exact and case-sensitive.
  static std::string cleanLineBreaks(std::string text);
  // Deletes every run of three blanks (U+0020), found from the start without
  // overlap: n blanks keep n mod 3. Tabs and line breaks stay.
  static std::string deleteThreeBlanks(const std::string& text);

  // A parser of type P after reading the text; nothing for no text.
  template <class P>
  static std::shared_ptr<P> parse(const std::optional<std::string>& text) {
    return ResponseParser::parse<P>(text);
  }

  // Cleans the line breaks, then parses the text as UTF-8.
  void initWithXml(const std::string& text) override;
  // returnCode: the first "status" child; message: "操作成功!" for "200 OK",
  // else the status text. Subclasses call this first.
  void parserBodyNode(xmlNodePtr body) override;

  const std::optional<std::string>& returnCode() const { return returnCode_; }
  const std::optional<std::string>& message() const { return message_; }
  void setReturnCode(std::optional<std::string> v) { returnCode_ = std::move(v); }
  void setMessage(std::optional<std::string> v) { message_ = std::move(v); }
  bool returned(const char* status) const { return returnCode_ && *returnCode_ == status; }

 private:
  std::optional<std::string> returnCode_;
  std::optional<std::string> message_;
};

// The reply of a one-shot action: success and the children of the last
// "data_info" as a map.
class CommonParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  bool isSuccess = false;
  // On success (empty without "data_info"); absent on failure.
  std::optional<std::map<std::string, std::string>> dataMap;
};

using Row = std::map<std::string, std::string>;

// The reply of a one-shot list query: the rows that `listNodeName` selects
// inside the last "data_info".
class ComListParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::string listNodeName;
  // One map per row (child name to text, a later child replacing an earlier
  // one), in document order; absent on failure or with no row.
  std::optional<std::vector<Row>> dataList;
};

// The reply of a one-shot dictionary query.
class DictionaryItemParse : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  // One item per "dictionaryItem" of the last "dictionaryItemList" (empty
  // when it holds none); absent on failure or without that list.
  std::optional<std::vector<std::shared_ptr<DictionaryItemModel>>> dicArray;
};

}  // namespace kiv
