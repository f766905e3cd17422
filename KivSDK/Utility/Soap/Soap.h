// The SOAP runtime's class-level operations: envelopes, the name search in an
// answer, and the writing and reading of values.
#pragma once

#include <libxml/tree.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapValue.h"

namespace kiv {

// One named parameter of an operation.
class SoapParameter {
 public:
  SoapParameter(std::optional<SoapValue> value, std::string name) : name_(std::move(name)) { setValue(std::move(value)); }
  const std::string& name() const { return name_; }
  const std::optional<SoapValue>& value() const { return value_; }
  // Set exactly when the value is absent.
  bool null() const { return null_; }
  void setValue(std::optional<SoapValue> value) {
    value_ = std::move(value);
    null_ = !value_ || value_->isNil();
  }
  // <name xsi:nil="true"/> for no value, else Soap::serialize(value, name).
  std::string xml() const;

 private:
  std::string name_;
  std::optional<SoapValue> value_;
  bool null_ = true;
};

// The date formatter of the SOAP runtime: locale "en_US", lenient, format
// "yyyy-MM-dd'T'HH:mm:ss.SSS", the device's time zone.
class SoapDateFormatter {
 public:
  static constexpr const char* kLocale = "en_US";
  static constexpr const char* kDateFormat = "yyyy-MM-dd'T'HH:mm:ss.SSS";
  const char* locale() const { return kLocale; }
  const char* dateFormat() const { return kDateFormat; }
  bool isLenient() const { return true; }
  std::string stringFromDate(phone::Date date) const;
  // The whole pattern, leniently: fields may have fewer digits than the
  // pattern, the fraction any number of digits (beyond milliseconds is
  // dropped); nothing for a text that is not a real date and time or that
  // has anything after the fraction.
  std::optional<phone::Date> dateFromString(const std::string& text) const;
};

// Header entries, in order.
using SoapHeaders = std::vector<std::pair<std::string, SoapValue>>;

class Soap {
 public:
  static constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
  static constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
  static constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

  // ---- envelopes
  static std::string createEnvelope(const std::string& method, const std::string& ns,
                                    const std::vector<SoapParameter>& params, const SoapHeaders* headers = nullptr);
  // The one-line envelope around a parameters text. Every "&" of the text
  // that does not already start an entity is written as "&amp;".
  static std::string createEnvelopeForParameters(const std::string& method, const std::string& ns,
                                                 const std::string& params, const SoapHeaders* headers = nullptr);
  // An envelope whose operation holds one element per map member.
  static std::string createEnvelopeContaining(const std::string& method, const std::string& ns,
                                              const SoapValue::Map& containing, const SoapHeaders* headers = nullptr);
  // An envelope whose operation holds the object's own text in an element
  // named by the action.
  static std::string createEnvelopeOfAction(const std::string& method, const std::string& action,
                                            const std::string& ns, const SoapObject& value,
                                            const SoapHeaders* headers = nullptr);

  // ---- the name search: the node's children in order, then the same search
  // inside each child in order; the first match wins.
  static xmlNodePtr getNode(xmlNodePtr node, const std::function<bool(xmlNodePtr)>& matches);
  // By local name.
  static xmlNodePtr getNode(xmlNodePtr node, const std::string& name);
  // The attribute of that name, else the text of getNode(name), else nothing.
  static std::optional<std::string> getNodeValue(xmlNodePtr node, const std::string& name);
  // An element of that local name in the SOAP 1.1 envelope namespace, or in
  // no namespace at all.
  static bool isEnvelopeElement(xmlNodePtr node, const char* localName);

  // ---- writing values
  static std::string serialize(const SoapValue& value);
  static std::string serialize(const SoapValue& value, const std::string& name);
  static std::string serializeHeader(const SoapHeaders& headers, const std::string& key);
  static std::string serializeHeaderEntry(const std::string& key, const SoapValue& value);

  // ---- reading values
  static SoapValue deserialize(xmlNodePtr node);
  static SoapValue deserializeAsDictionary(xmlNodePtr node);
  static SoapValue convert(const std::optional<std::string>& text, const std::optional<std::string>& type);
  static SoapValue objectFromXMLString(const std::string& xml);
  static SoapValue objectFromNode(xmlNodePtr node);
  static std::vector<xmlNodePtr> findNodes(xmlNodePtr node, const std::string& xpath);
  static xmlNodePtr findNode(xmlNodePtr node, const std::string& xpath);
  static bool isArray(const SoapValue& value);
  static bool isObject(const SoapValue& value);

  // ---- helpers
  // The one shared formatter, made on first use.
  static const SoapDateFormatter& dateFormatter();
  // "yyyy-MM-dd'T'HH:mm:ss.SSS" in the device's time zone.
  static std::string getDateString(phone::Date date);
  static std::optional<phone::Date> dateFromString(const std::string& text);
  static std::string dataFromString(const std::string& base64);
  static std::string getBase64String(const std::string& bytes);
  // Upper-case hex MD5 of the text's UTF-8 bytes.
  static std::string md5(const std::string& text);
  static size_t generateHash(const SoapValue& value);
  // The prefix of generated class names; no class is ever made from a name
  // found in a reply.
  static std::string prefix() { return "wsdlsoap"; }
};

}  // namespace kiv
