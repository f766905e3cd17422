// The only way to call the back office: a request document filled from the
// stored template of an interface code, deflated, Base64-encoded and sent as
// the SOAP operation "invokeServer".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "KivSDK/Utility/Value.h"

namespace kiv {

class WsCaller : public SoapService {
 public:
  // The domain, code and text of the error a target gets when its interface
  // code has no template.
  static constexpr const char* kErrorDomain = "WsCaller";
  static constexpr int kNoTemplateCode = 404;
  static constexpr const char* kNoTemplateText = "the send xml is empty!";

  // A new service for the server address that is current now.
  static std::shared_ptr<WsCaller> service();
  static std::shared_ptr<WsCaller> serviceWithUsername(std::optional<std::string> user,
                                                       std::optional<std::string> password);
  WsCaller(std::optional<std::string> user, std::optional<std::string> password);

  // Sends the request; the outcome arrives at the target's operation. With
  // no template the target gets the error object at once and nothing is
  // returned.
  std::shared_ptr<SoapRequest> invokeServer(std::shared_ptr<SoapTarget> target, const std::string& action,
                                            const std::string& code, Value::Map& data);
  // Blocks until the exchange ends; the reply text, or nothing on any failure.
  std::optional<std::string> sendSynchronousWithCode(const std::string& code, Value::Map& data);
  // The encoded parameter of a template filled from the map.
  std::string handerXML(const std::string& xml, Value::Map& data);
  std::shared_ptr<SoapRequest> invokeServer(std::shared_ptr<SoapTarget> target, const std::optional<std::string>& action,
                                            const std::string& encodedXml);
  std::shared_ptr<SoapRequest> invokeServer(std::shared_ptr<SoapTarget> target, const std::string& encodedXml) {
    return invokeServer(std::move(target), std::nullopt, encodedXml);
  }

  // The envelope of "invokeServer" around an encoded parameter.
  std::string envelopeFor(const std::string& encodedXml) const;

 private:
  std::optional<std::string> templateFor(const std::string& code);
};

}  // namespace kiv
