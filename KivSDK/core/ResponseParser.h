// The base of every reply parser. A reply document is
//   Root / Header (Time, ServCode, Fault (faultCode, faultDesc))
//        / Body / service (the interface's payload)
// The base reads the header and hands the body node to parserBodyNode().
#pragma once

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

// A fault of the reply header, or a failure a business object reports.
class ResponseFaultModel {
 public:
  ResponseFaultModel() = default;
  ResponseFaultModel(std::string code, std::string desc) : faultCode(std::move(code)), faultDesc(std::move(desc)) {}
  // Empty at creation; nothing when a header fault lacked the element.
  std::optional<std::string> faultCode = std::string();
  std::optional<std::string> faultDesc = std::string();
};

class ResponseParser {
 public:
  ResponseParser();
  virtual ~ResponseParser() = default;

  // A parser of type P after parsing the text; nothing for no text.
  template <class P>
  static std::shared_ptr<P> parse(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    auto parser = std::make_shared<P>();
    parser->initWithXml(*text);
    return parser;
  }

  // Parses the text as UTF-8 (subclasses may clean it first).
  virtual void initWithXml(const std::string& text);
  // Parses the bytes; the document hook gets nothing when they do not parse.
  void parserXmlWithData(const std::string& bytes, const char* encoding);
  // "/Root/Header" and "/Root/Body/service" (the last of each) to the hooks.
  virtual void parserXmlWithDoc(const xml::Document* doc);
  virtual void parserHeaderNode(xmlNodePtr header);
  // The payload; the base reads nothing.
  virtual void parserBodyNode(xmlNodePtr body) {}

  // Reads the bytes (UTF-8) as a stream, for replies too large to hold as one
  // document; the hooks see what parserXmlWithDoc would hand them. The last
  // "/Root/Header" goes to parserHeaderNode (each one replaces what an earlier
  // one said). `service` is called as each "/Root/Body/service" begins (only
  // the last one counts, so a new one voids what the earlier ones gave), and
  // each element child of a service whose local name is `childName` goes to
  // `child` as a small tree that lives for the call. Answers false when the
  // bytes are not a well-formed document: what the hooks saw is then to be
  // dropped and the bytes read whole (as parserXmlWithData does, recovering).
  bool streamXmlWithData(const std::string& bytes, const char* childName, const std::function<void()>& service,
                         const std::function<void(xmlNodePtr)>& child);

  const std::optional<std::string>& time() const { return time_; }
  const std::optional<std::string>& servCode() const { return servCode_; }
  const std::shared_ptr<ResponseFaultModel>& fault() const { return fault_; }
  void setTime(std::optional<std::string> v) { time_ = std::move(v); }
  void setServCode(std::optional<std::string> v) { servCode_ = std::move(v); }
  void setFault(std::shared_ptr<ResponseFaultModel> f) { fault_ = std::move(f); }
  // True when the header carried a Fault element.
  bool hasHeaderFault() const { return headerFault_; }
  // True when the text held a reply document: a "/Root/Header" was found.
  bool hasHeader() const { return header_; }
  // A reply document whose header carries no fault: what a fetch that the
  // back office answered looks like (an empty list included).
  bool isAnsweredReply() const { return header_ && !headerFault_; }

 protected:
  // Keeps the parsed document until the parser goes, instead of freeing it
  // once the hooks ran: the records a parser of many small records built are
  // then freed before the document they were read from, each beside memory
  // still in use, which the allocator frees far more cheaply than records
  // lying between the freed document's nodes.
  void keepDocument() { keepDocument_ = true; }

 private:
  void resetHeader();

  // Declared first, freed last.
  xml::Document kept_;
  bool keepDocument_ = false;

  std::optional<std::string> time_;
  std::optional<std::string> servCode_;
  std::shared_ptr<ResponseFaultModel> fault_;
  bool headerFault_ = false;
  bool header_ = false;
};

}  // namespace kiv
