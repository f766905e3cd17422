#include "KivSDK/core/ResponseParser.h"

namespace kiv {

ResponseParser::ResponseParser() : fault_(std::make_shared<ResponseFaultModel>()) {}

void ResponseParser::initWithXml(const std::string& text) { parserXmlWithData(text, "UTF-8"); }

void ResponseParser::parserXmlWithData(const std::string& bytes, const char* encoding) {
  xml::Document doc = xml::Document::parse(bytes, encoding);
  parserXmlWithDoc(doc ? &doc : nullptr);
}

void ResponseParser::parserXmlWithDoc(const xml::Document* doc) {
  parserHeaderNode(doc ? doc->lastNode("/Root/Header") : nullptr);
  parserBodyNode(doc ? doc->lastNode("/Root/Body/service") : nullptr);
}

void ResponseParser::parserHeaderNode(xmlNodePtr header) {
  if (!header) return;
  header_ = true;
  if (auto t = xml::childText(header, "Time")) time_ = t;
  if (auto s = xml::childText(header, "ServCode")) servCode_ = s;
  if (xmlNodePtr fault = xml::lastChild(header, "Fault")) {
    headerFault_ = true;
    fault_->faultCode = xml::childText(fault, "faultCode");
    fault_->faultDesc = xml::childText(fault, "faultDesc");
  }
}

}  // namespace kiv
