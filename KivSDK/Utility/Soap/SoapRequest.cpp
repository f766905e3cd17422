/*
 * Carries one SOAP exchange from the posted envelope to the handler's method. send() checks the
 * network and starts a connection with the request as its delegate; the callbacks gather the body
 * in receivedData_, and finish() turns it into a result with handerResult() and passes it to
 * deliver(). sendSynchronous() only fills receivedData_, so its caller has to ask for the result
 * afterwards through handerResult() or handerOutput(). Errors and faults go to the handler from
 * wherever they are found, so the handler must stay set until the last report.
 */
#include "KivSDK/Utility/Soap/SoapRequest.h"

#include <cctype>
#include <cstdio>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/SoapReachability.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {
// Bytes with the high bit set count as name characters, which keeps a UTF-8 name whole. The casts
// matter because isalnum is undefined for a negative char.
bool nameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
         (static_cast<unsigned char>(c) & 0x80);
}
}  // namespace

// Ignores case and matches anywhere in the name, so "NewPassword" and "userPwd" count, and so does
// "passwordHint".
bool SoapRequest::namesAPassword(const std::string& name) {
  std::string lower;
  lower.reserve(name.size());
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("password") != std::string::npos || lower.find("pwd") != std::string::npos;
}

std::shared_ptr<Error> makeError(const std::string& domain, int code, const std::string& description) {
  return std::make_shared<Error>(Error{domain, code, description});
}

// Builds on the URL form and then adds the service's settings. A request made through the URL form
// directly gets no default handler, logging flag or credentials from a service.
std::shared_ptr<SoapRequest> SoapRequest::create(std::shared_ptr<SoapTarget> handler,
                                                 std::optional<std::string> action, const SoapService& service,
                                                 std::optional<std::string> soapAction, std::string postData,
                                                 ResultKind kind) {
  auto r = create(std::move(handler), std::move(action), service.serviceUrl, std::move(soapAction),
                  std::move(postData), kind);
  r->defaultHandler_ = service.defaultHandler;
  r->logging_ = service.logging;
  r->username_ = service.username;
  r->password_ = service.password;
  return r;
}

std::shared_ptr<SoapRequest> SoapRequest::create(std::shared_ptr<SoapTarget> handler,
                                                 std::optional<std::string> action, const std::string& urlString,
                                                 std::optional<std::string> soapAction, std::string postData,
                                                 ResultKind kind) {
  std::shared_ptr<SoapRequest> r(new SoapRequest());
  r->handler_ = std::move(handler);
  r->action_ = std::move(action);
  r->url_ = urlString;
  r->soapAction_ = std::move(soapAction);
  r->postData_ = std::move(postData);
  r->kind_ = kind;
  return r;
}

// An empty postData_ makes a GET without a body; anything else makes a POST. The upload traffic is
// counted here, when the request is built, so call this once per exchange or the total grows too
// large.
phone::HttpRequest SoapRequest::buildRequest() const {
  phone::HttpRequest req;
  req.url = url_;
  req.method = "GET";
  if (soapAction_) req.headers.emplace_back("SOAPAction", *soapAction_);
  if (!postData_.empty()) {
    Global::addtoUpTraffic(static_cast<long long>(postData_.size()));
    req.method = "POST";
    req.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
    req.body = postData_;
    if (logging_) std::fprintf(stderr, "%s\n", postData_.c_str());
  }
  req.maxBodyBytes = kMaxAnswerBytes;
  return req;
}

// Makes sure there is a handler, then runs both checks and reports the first that fails. The host
// check resolves the name and blocks, so send() also waits for it on the calling thread.
bool SoapRequest::preflight() {
  if (!handler_) handler_ = std::make_shared<SoapHandler>();
  if (!SoapReachability::connectedToNetwork()) {
    handleError(makeError(kVarnelDomain, 400, "The network is not available"));
    return false;
  }
  if (!SoapReachability::hostAvailable(hostOfUrl(url_))) {
    handleError(makeError(kVarnelDomain, 410, "The host is not available"));
    return false;
  }
  return true;
}

void SoapRequest::send() {
  // Holds the request for the whole call, since a handler called from here may let go of the last
  // other reference.
  auto self = shared_from_this();
  if (!preflight()) {
    handler_.reset();
    return;
  }
  if (logging_) std::fprintf(stderr, "Loading: %s\n", url_.c_str());
  phone::HttpRequest req = buildRequest();
  receivedData_.clear();
  connection_ = phone::HttpConnection::start(std::move(req), self);
  if (!connection_) {
    handleError(makeError(kSoapRequestDomain, 404, "Could not create connection"));
    handler_.reset();
  }
}

void SoapRequest::sendSynchronous() {
  auto self = shared_from_this();
  // The checks are reported, but the exchange is made all the same.
  preflight();
  phone::HttpRequest req = buildRequest();
  phone::HttpError error;
  receivedData_.clear();
  tooLarge_ = false;
  auto body = phone::HttpConnection::sendSynchronous(req, nullptr, &error);
  if (!body) {
    // Not reported here: the flag makes handerResult() report it, so the handler hears of the size
    // error once.
    if (error.code == phone::kHttpErrorBodyTooLarge) tooLarge_ = true;
    else handleError(makeError(kSoapRequestDomain, 404, "Could not create connection"));
    return;
  }
  // Counted before the move, after which the size of body is no longer reliable.
  Global::addtoDownTraffic(static_cast<long long>(body->size()));
  receivedData_ = std::move(*body);
}

// Each new response starts the body afresh, so bytes from an earlier response are not mixed into
// the last one.
void SoapRequest::didReceiveResponse(phone::HttpConnection&, const phone::HttpResponse&) { receivedData_.clear(); }

// Counted as each chunk arrives, so an exchange that fails later still adds what it received.
void SoapRequest::didReceiveData(phone::HttpConnection&, const std::string& chunk) {
  receivedData_ += chunk;
  Global::addtoDownTraffic(static_cast<long long>(chunk.size()));
}

void SoapRequest::didFailWithError(phone::HttpConnection&, const phone::HttpError& error) {
  auto self = shared_from_this();
  if (error.code == phone::kHttpErrorBodyTooLarge) {
    // An answer past the cap is an unreadable answer.
    tooLarge_ = true;
    // Goes the way of a finished load: handerResult() sees the flag and reports the error, and
    // deliver() then passes on an empty result. Other failures below report only the error.
    finish();
    return;
  }
  connection_.reset();
  receivedData_.clear();
  handleError(makeError(error.domain, error.code, error.description));
  handler_.reset();
}

void SoapRequest::didFinishLoading(phone::HttpConnection&) {
  auto self = shared_from_this();
  finish();
}

// The order matters: handerResult() needs receivedData_ and may call the handler, and so does
// deliver(), so both run before anything is released. After an error or a fault the result is
// empty but is still delivered.
void SoapRequest::finish() {
  deliver(handerResult());
  handler_.reset();
  connection_.reset();
  receivedData_.clear();
  receivedData_.shrink_to_fit();
}

bool SoapRequest::didReceiveAuthenticationChallenge(phone::HttpConnection&, const phone::AuthChallenge& challenge,
                                                    std::string& user, std::string& password) {
  // The credentials are offered once. A failure count above 0 means they were refused, and
  // offering them again would only repeat that, so the error is reported and the challenge
  // declined.
  if (challenge.previousFailureCount == 0) {
    user = username_.value_or("");
    password = password_.value_or("");
    return true;
  }
  handleError(makeError(kSoapRequestDomain, 403, "Could not authenticate this request"));
  return false;
}

// False when nothing is running, as before send() or after the end. This method makes no report of
// its own; it just lets the handler go.
bool SoapRequest::cancel() {
  if (!connection_ || !connection_->running()) return false;
  connection_->cancel();
  connection_.reset();
  handler_.reset();
  return true;
}

// The handler is asked for the action's method, but the default handler for kOnLoad even when an
// action is set. With action "gotUser" and a handler lacking it, the default handler gets kOnLoad;
// if neither responds, the result is dropped.
void SoapRequest::deliver(const SoapResult& result) {
  std::string op = action_ && !action_->empty() ? *action_ : kOnLoad;
  if (handler_ && handler_->respondsTo(op)) {
    handler_->perform(op, result);
  } else if (defaultHandler_ && defaultHandler_->respondsTo(kOnLoad)) {
    defaultHandler_->perform(kOnLoad, result);
  }
}

// With an action set, the error goes to the same method as a result would, so that method has to
// tell them apart by type. Unlike deliver(), the default handler is asked for that same name.
void SoapRequest::handleError(const std::shared_ptr<Error>& error) {
  std::string op = action_ && !action_->empty() ? *action_ : kOnError;
  if (logging_) std::fprintf(stderr, "Error: %s\n", LogUtil::escapeControls(error->description()).c_str());
  if (handler_ && handler_->respondsTo(op)) handler_->perform(op, error);
  else if (defaultHandler_ && defaultHandler_->respondsTo(op)) defaultHandler_->perform(op, error);
}

void SoapRequest::handleFault(const std::shared_ptr<SoapFault>& fault) {
  if (logging_) std::fprintf(stderr, "Fault: %s\n", LogUtil::escapeControls(fault->description().value_or("")).c_str());
  if (handler_ && handler_->respondsTo(kOnFault)) handler_->perform(kOnFault, fault);
  else if (defaultHandler_ && defaultHandler_->respondsTo(kOnFault)) defaultHandler_->perform(kOnFault, fault);
}

// Always returns an object, never null; hasFault is set only when there was an element, and
// handerResult() decides by that flag. Absent children become empty strings.
std::shared_ptr<SoapFault> SoapRequest::faultWithXMLElement(xmlNodePtr element) {
  auto fault = std::make_shared<SoapFault>();
  if (!element) return fault;
  fault->faultCode = Soap::getNodeValue(element, "faultcode").value_or("");
  fault->faultString = Soap::getNodeValue(element, "faultstring").value_or("");
  fault->faultActor = Soap::getNodeValue(element, "faultactor").value_or("");
  fault->detail = Soap::getNodeValue(element, "detail").value_or("");
  fault->hasFault = true;
  return fault;
}

std::shared_ptr<SoapFault> SoapRequest::faultWithXMLDocument(const xml::Document& doc) {
  xmlNodePtr root = doc.root();
  if (!root) return faultWithXMLElement(nullptr);
  // The root itself may be the fault (a bare fault document).
  if (Soap::isEnvelopeElement(root, "Fault")) return faultWithXMLElement(root);
  // Takes the first match anywhere below the root. An element called Fault in the service's own
  // namespace does not count, so such a payload is not mistaken for a SOAP fault.
  return faultWithXMLElement(Soap::getNode(root, [](xmlNodePtr n) { return Soap::isEnvelopeElement(n, "Fault"); }));
}

std::shared_ptr<SoapFault> SoapRequest::faultWithData(const std::string& bytes) {
  xml::Document doc = xml::Document::parse(bytes);
  if (!doc) return std::make_shared<SoapFault>();
  return faultWithXMLDocument(doc);
}

namespace {
// Whitespace and comments between elements are nodes of their own in libxml2, so children->first
// is not enough in an indented answer.
xmlNodePtr firstElement(xmlNodePtr n) {
  for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}
}  // namespace

xmlNodePtr SoapRequest::responseElement(const xml::Document& doc) {
  xmlNodePtr root = doc.root();
  xmlNodePtr body = root && Soap::isEnvelopeElement(root, "Body")
                        ? root
                        : Soap::getNode(root, [](xmlNodePtr n) { return Soap::isEnvelopeElement(n, "Body"); });
  return firstElement(body);
}

// Goes by position, not name: the first element inside the response element holds Base64 of
// compressed text. kMaxReplyBytes is passed on to the inflation. A missing element or a failed
// inflation gives "", which looks the same as an empty reply.
std::string SoapRequest::decodeReturnText(const xml::Document& doc) {
  xmlNodePtr ret = firstElement(responseElement(doc));
  if (!ret) return std::string();
  std::string bytes = codec::base64Decode(xml::textOf(ret));
  auto text = codec::inflate(bytes, kMaxReplyBytes);
  return text ? *text : std::string();
}

// Runs the whole of handerResult(), so calling it can also send an error or fault to the handler.
// Nothing means the result was not text.
std::optional<std::string> SoapRequest::handerOutput() {
  SoapResult result = handerResult();
  if (const std::string* text = replyText(result)) return *text;
  return std::nullopt;
}

// The checks go from the outside in: size, well-formed XML, fault, then payload. The fault has to
// come before the payload because it stands in the Body where the response element would, and
// would otherwise be read as a result.
SoapResult SoapRequest::handerResult() {
  if (tooLarge_) {
    // Shifting by 20 bits turns bytes into whole MiB: 8388608 would read as 8.
    handleError(makeError(kXmlReaderDomain, 1, "the answer is larger than " + std::to_string(kMaxAnswerBytes >> 20) +
                                                   " MiB"));
    return SoapResult();
  }
  xml::Document doc = xml::Document::parse(receivedData_);
  if (!doc) {
    std::string message = doc.errorText().empty() ? "Unknown error" : doc.errorText();
    handleError(makeError(kXmlReaderDomain, 1, message));
    return SoapResult();
  }
  auto fault = faultWithXMLDocument(doc);
  if (fault->hasFault) {
    if (action_ && !action_->empty()) {
      if (handler_ && handler_->respondsTo(*action_)) handler_->perform(*action_, fault);
      else std::fprintf(stderr, "SOAP Fault: %s\n", LogUtil::escapeControls(fault->description().value_or("")).c_str());
    } else {
      handleFault(fault);
    }
    return SoapResult();
  }
  if (kind_ == ResultKind::None) return std::make_shared<SoapValue>(Soap::deserialize(responseElement(doc)));
  std::string text = decodeReturnText(doc);
  // Only the logged copy is masked; the caller gets the text unchanged.
  if (Global::debugLevel() >= 2) LogUtil::debug(maskPasswords(text), "return xml");
  return text;
}

// A plain text scan, so it also works on a reply that is not well formed. For an element userPwd
// holding abc, the opening tag is copied, abc is replaced by kPasswordMask, and the closing tag is
// copied by the next rounds.
std::string SoapRequest::maskPasswords(const std::string& xml) {
  std::string out;
  out.reserve(xml.size());
  size_t pos = 0;
  while (pos < xml.size()) {
    size_t lt = xml.find('<', pos);
    if (lt == std::string::npos) {
      out.append(xml, pos, std::string::npos);
      break;
    }
    size_t nameStart = lt + 1;
    size_t nameEnd = nameStart;
    while (nameEnd < xml.size() && nameChar(xml[nameEnd])) ++nameEnd;
    size_t gt = xml.find('>', nameEnd);
    // A closing tag, a comment or a stray bracket has no name character after the bracket; only
    // the text up to and including it is copied, and the scan goes on right behind it.
    if (nameEnd == nameStart || gt == std::string::npos) {
      out.append(xml, pos, lt + 1 - pos);
      pos = lt + 1;
      continue;
    }
    std::string name = xml.substr(nameStart, nameEnd - nameStart);
    out.append(xml, pos, gt + 1 - pos);
    pos = gt + 1;
    // A self-closing tag has no content to hide, and looking for its closing tag could run into a
    // later element.
    if (xml[gt - 1] == '/' || !namesAPassword(name)) continue;
    // Left without the final bracket so that a closing tag with a space before it is found too.
    std::string close = "</" + name;
    size_t end = xml.find(close, pos);
    if (end == std::string::npos) continue;
    out += kPasswordMask;
    pos = end;
  }
  return out;
}

}  // namespace kiv
