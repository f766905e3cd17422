// What a back-office exchange delivers, and to whom: an error object, a SOAP
// fault, the reply text, or nothing, handed to a named operation of a target.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kiv {

// An error object: a domain, a code and a description.
struct Error {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
  // How logs write it.
  std::string description() const;
};

// A fault answered by the server.
class SoapFault {
 public:
  std::string faultCode, faultString, faultActor, detail;
  bool hasFault = false;
  // "code string\ndetail" when there is a fault, nothing otherwise.
  std::optional<std::string> description() const;
};

class SoapValue;

// One delivery: nothing, the reply text, a fault or an error; or, for a
// request made with no result kind, the value read from the response element.
using SoapResult = std::variant<std::monostate, std::string, std::shared_ptr<SoapFault>, std::shared_ptr<Error>,
                                std::shared_ptr<SoapValue>>;

inline bool isNothing(const SoapResult& r) { return std::holds_alternative<std::monostate>(r); }
inline const std::string* replyText(const SoapResult& r) { return std::get_if<std::string>(&r); }
inline std::shared_ptr<SoapFault> faultOf(const SoapResult& r) {
  auto p = std::get_if<std::shared_ptr<SoapFault>>(&r);
  return p ? *p : nullptr;
}
inline std::shared_ptr<Error> errorOf(const SoapResult& r) {
  auto p = std::get_if<std::shared_ptr<Error>>(&r);
  return p ? *p : nullptr;
}
inline std::shared_ptr<SoapValue> valueOf(const SoapResult& r) {
  auto p = std::get_if<std::shared_ptr<SoapValue>>(&r);
  return p ? *p : nullptr;
}

// An object whose operations a request can call by name. Each class
// registers the operations it offers; an unknown name is not answered.
class SoapTarget {
 public:
  using Operation = std::function<void(const SoapResult&)>;
  virtual ~SoapTarget() = default;
  bool respondsTo(const std::string& operation) const { return operations_.count(operation) > 0; }
  // Calls the operation; false when the object has none of that name.
  bool perform(const std::string& operation, const SoapResult& result);

 protected:
  void registerOperation(const std::string& name, Operation op) { operations_[name] = std::move(op); }

 private:
  std::map<std::string, Operation> operations_;
};

// The operations of a generic receiver.
constexpr const char* kOnLoad = "onload";
constexpr const char* kOnError = "onerror";
constexpr const char* kOnFault = "onfault";

// Answers all three generic operations and does nothing with them.
class SoapHandler : public SoapTarget {
 public:
  SoapHandler();
};

}  // namespace kiv
