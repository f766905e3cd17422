// One SOAP 1.1 exchange over HTTP: posts an envelope, counts the traffic,
// and delivers the outcome (reply text, fault, error or nothing) to a named
// operation of its target. The request keeps its target alive until the
// outcome has been delivered.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/Soap.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "platform/foundation/http.h"

namespace kiv {

// The settings of one service endpoint.
class SoapService {
 public:
  SoapService() = default;
  explicit SoapService(std::string url) : serviceUrl(std::move(url)) {}
  SoapService(std::optional<std::string> user, std::optional<std::string> pass)
      : username(std::move(user)), password(std::move(pass)) {}
  virtual ~SoapService() = default;

  std::string serviceUrl;
  std::string namesp;
  bool logging = false;
  SoapHeaders headers;
  std::shared_ptr<SoapTarget> defaultHandler;
  std::optional<std::string> username;
  std::optional<std::string> password;
};

// Error domains and codes of the transport.
constexpr const char* kVarnelDomain = "Varnel";
constexpr const char* kSoapRequestDomain = "SoapRequest";
constexpr const char* kXmlReaderDomain = "libxml2";

class SoapRequest : public phone::HttpConnectionDelegate, public std::enable_shared_from_this<SoapRequest> {
 public:
  // Text: the return text, decoded (the system's road). None: the response
  // element read as a typed value (Soap::deserialize), not decoded.
  enum class ResultKind { None, Text };

  // Bodies above this are unreadable answers.
  static constexpr size_t kMaxAnswerBytes = size_t(32) << 20;
  // Reply documents that would inflate above this are unreadable.
  static constexpr size_t kMaxReplyBytes = size_t(64) << 20;

  static std::shared_ptr<SoapRequest> create(std::shared_ptr<SoapTarget> handler, std::optional<std::string> action,
                                             const SoapService& service, std::optional<std::string> soapAction,
                                             std::string postData, ResultKind kind);
  static std::shared_ptr<SoapRequest> create(std::shared_ptr<SoapTarget> handler, std::optional<std::string> action,
                                             const std::string& urlString, std::optional<std::string> soapAction,
                                             std::string postData, ResultKind kind);

  // Starts the exchange; failures found before sending reach the target
  // before this returns.
  void send();
  // Runs the exchange to its end; then call handerOutput() for the result.
  void sendSynchronous();
  // The answer turned into the reply text; nothing after a fault or an
  // unreadable answer (each delivered first).
  std::optional<std::string> handerOutput();
  // The same by the request's result kind: the reply text, or the value of
  // the response element for no result kind; nothing after a fault or an
  // unreadable answer.
  SoapResult handerResult();
  void handleError(const std::shared_ptr<Error>& error);
  void handleFault(const std::shared_ptr<SoapFault>& fault);
  // Stops a running connection; false when none runs.
  bool cancel();

  const std::string& url() const { return url_; }
  const std::optional<std::string>& soapAction() const { return soapAction_; }
  const std::string& postData() const { return postData_; }
  const std::string& receivedData() const { return receivedData_; }
  void setReceivedData(std::string bytes) { receivedData_ = std::move(bytes); }
  bool logging() const { return logging_; }

  // The fault of the first Fault element of a document (SOAP 1.1 envelope
  // namespace or none, any prefix).
  static std::shared_ptr<SoapFault> faultWithXMLDocument(const xml::Document& doc);
  static std::shared_ptr<SoapFault> faultWithXMLElement(xmlNodePtr element);
  static std::shared_ptr<SoapFault> faultWithData(const std::string& bytes);
  // The reply document of an answer: Body / response / return text, Base64
  // and zlib decoded; the empty text when it cannot be decoded.
  static std::string decodeReturnText(const xml::Document& doc);
  // The operation's response element: the first element inside the Body.
  static xmlNodePtr responseElement(const xml::Document& doc);
  // A copy of a document with the text of every element whose name holds
  // "password" or "pwd" (any case) masked.
  static std::string maskPasswords(const std::string& xml);
  // Whether a key or element name holds "password" or "pwd" in any case, and
  // the mask a logged copy shows in place of its value.
  static bool namesAPassword(const std::string& name);
  static constexpr const char* kPasswordMask = "******";

  // HttpConnectionDelegate
  void didReceiveResponse(phone::HttpConnection&, const phone::HttpResponse&) override;
  void didReceiveData(phone::HttpConnection&, const std::string& chunk) override;
  void didFailWithError(phone::HttpConnection&, const phone::HttpError& error) override;
  void didFinishLoading(phone::HttpConnection&) override;
  bool didReceiveAuthenticationChallenge(phone::HttpConnection&, const phone::AuthChallenge& challenge,
                                         std::string& user, std::string& password) override;

 private:
  SoapRequest() = default;
  phone::HttpRequest buildRequest() const;
  void deliver(const SoapResult& result);
  bool preflight();
  void finish();

  std::string url_;
  std::optional<std::string> soapAction_;
  std::string postData_;
  std::string receivedData_;
  bool tooLarge_ = false;
  std::shared_ptr<SoapTarget> handler_;
  std::optional<std::string> action_;
  ResultKind kind_ = ResultKind::Text;
  std::shared_ptr<SoapTarget> defaultHandler_;
  bool logging_ = false;
  std::optional<std::string> username_, password_;
  std::shared_ptr<phone::HttpConnection> connection_;
};

std::shared_ptr<Error> makeError(const std::string& domain, int code, const std::string& description);

}  // namespace kiv
