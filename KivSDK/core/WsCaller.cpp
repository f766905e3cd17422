/*
 * Turns a map of values into a SOAP call. A template is looked up by code, handerXML() fills and
 * encodes it, envelopeFor() wraps the result, and a SoapRequest carries it, either reporting to a
 * target or blocking until the reply can be returned. handerXML() also writes into the caller's
 * map, so the map is both input and output.
 */
#include "KivSDK/core/WsCaller.h"

#include <cctype>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/Utility/TemplateUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/date.h"

namespace kiv {

namespace {
// Builds a copy, so the values that are really sent stay unmasked. A member whose key names a
// password is masked whole, even if it holds a map or list.
Value masked(const Value& v) {
  if (v.isMap()) {
    Value::Map m;
    for (const auto& [k, member] : v.map())
      m[k] = SoapRequest::namesAPassword(k) ? Value(SoapRequest::kPasswordMask) : masked(member);
    return m;
  }
  if (v.isList()) {
    Value::List l;
    for (const auto& item : v.list()) l.push_back(masked(item));
    return l;
  }
  return v;
}
}  // namespace

std::shared_ptr<WsCaller> WsCaller::service() { return serviceWithUsername(std::nullopt, std::nullopt); }

std::shared_ptr<WsCaller> WsCaller::serviceWithUsername(std::optional<std::string> user,
                                                        std::optional<std::string> password) {
  return std::make_shared<WsCaller>(std::move(user), std::move(password));
}

WsCaller::WsCaller(std::optional<std::string> user, std::optional<std::string> password)
    : SoapService(std::move(user), std::move(password)) {
  // The address is read once here, so a later change of the setting reaches only services made
  // afterwards.
  serviceUrl = Global::serviceIP().value_or("") + Global::wsdlUri().value_or("");
  namesp = "";
  logging = false;
}

std::optional<std::string> WsCaller::templateFor(const std::string& code) {
  auto model = std::dynamic_pointer_cast<InterfaceModel>(InterfaceBO().getData(code));
  if (!model || !model->parameterTmp || model->parameterTmp->empty()) {
    LogUtil::error(kNoTemplateText, "send xml error");
    return std::nullopt;
  }
  return model->parameterTmp;
}

std::string WsCaller::handerXML(const std::string& xml, Value::Map& data) {
  std::string time = FormatUtil::dateToString(phone::now());
  // Time and AuthCode are overwritten on each call from one reading of the clock, so the digest
  // matches the time sent. Operator is filled in only when the map has none, so a reused map keeps
  // its earlier one.
  data["Time"] = Value(time);
  data["AuthCode"] = Value(strToMd5(time + Global::authorKey().value_or("")));
  if (!data.count("Operator")) {
    auto user = Global::user();
    data["Operator"] = Value(user ? user->loginName : std::string());
  }
  std::string document = TemplateUtil::xmlReplaceWithData(data, xml);
  if (Global::debugLevel() >= 2) {
    Value::Map logged = masked(Value(data)).map();
    // The map is masked before filling, and the filled text once more, which covers passwords
    // written in the template itself.
    LogUtil::debug(SoapRequest::maskPasswords(TemplateUtil::xmlReplaceWithData(logged, xml)), "send xml");
  }
  // Deflated data is binary, so Base64 must come last to make it fit for XML text.
  return codec::base64Encode(codec::deflate(document));
}

std::string WsCaller::envelopeFor(const std::string& encodedXml) const {
  std::vector<SoapParameter> params;
  params.emplace_back(SoapValue(encodedXml), "xml");
  return Soap::createEnvelope("invokeServer", namesp, params, headers.empty() ? nullptr : &headers);
}

std::shared_ptr<SoapRequest> WsCaller::invokeServer(std::shared_ptr<SoapTarget> target, const std::string& action,
                                                    const std::string& code, Value::Map& data) {
  auto xml = templateFor(code);
  if (!xml) {
    // Reported at once, like every failure found before sending.
    if (target) {
      auto error = makeError(kErrorDomain, kNoTemplateCode, kNoTemplateText);
      // The general error operation is tried only when perform() answers false for the action.
      if (!target->perform(action, error)) target->perform(kOnError, error);
    }
    return nullptr;
  }
  return invokeServer(std::move(target), std::optional<std::string>(action), handerXML(*xml, data));
}

std::shared_ptr<SoapRequest> WsCaller::invokeServer(std::shared_ptr<SoapTarget> target,
                                                    const std::optional<std::string>& action,
                                                    const std::string& encodedXml) {
  auto request = SoapRequest::create(std::move(target), action, *this, std::string(), envelopeFor(encodedXml),
                                     SoapRequest::ResultKind::Text);
  request->send();
  return request;
}

std::optional<std::string> WsCaller::sendSynchronousWithCode(const std::string& code, Value::Map& data) {
  auto xml = templateFor(code);
  if (!xml) return std::nullopt;
  auto request = SoapRequest::create(nullptr, std::nullopt, *this, std::string(), envelopeFor(handerXML(*xml, data)),
                                     SoapRequest::ResultKind::Text);
  request->sendSynchronous();
  // There is no target to notify, so the reply is read from the request once the blocking call has
  // returned.
  return request->handerOutput();
}

}  // namespace kiv
