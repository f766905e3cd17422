/*
 * Words errors and faults as text, and hands a result to the operation a target registered under a
 * given name.
 */
#include "KivSDK/Utility/Soap/SoapTypes.h"

namespace kiv {

std::string Error::description() const {
  return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
}

std::optional<std::string> SoapFault::description() const {
  if (!hasFault) return std::nullopt;
  return faultCode + " " + faultString + "\n" + detail;
}

bool SoapTarget::perform(const std::string& operation, const SoapResult& result) {
  auto it = operations_.find(operation);
  // A missing name leaves the result undelivered, and only the return value tells the caller.
  if (it == operations_.end()) return false;
  auto op = it->second;  // the operation may change the table
  op(result);
  return true;
}

// Registering a name again replaces its empty operation, so derived classes can override singly.
SoapHandler::SoapHandler() {
  registerOperation(kOnLoad, [](const SoapResult&) {});
  registerOperation(kOnError, [](const SoapResult&) {});
  registerOperation(kOnFault, [](const SoapResult&) {});
}

}  // namespace kiv
