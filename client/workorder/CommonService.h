// The three one-shot services of the bill screens: an action answered with a
// success flag, a dictionary query answered with its items, and a list query
// answered with its rows. Each object serves one call; its target (a screen)
// is not owned, and an answer for a target that is gone is dropped.
//
// Every call ends in exactly one outcome for its target. A failure (a
// transport error or fault, or an answer without a reply document) is the
// service's own business: it logs it, shows the standard failure box and then
// tells the target through serviceFailed(), so that its busy overlay goes; the
// target's answer operation hears only replies the back office gave. Nothing
// reaches a target that is gone. Reply texts lose every run of three blanks
// before they are read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "client/workorder/BaseParser.h"
#include "platform/ui/trackable.h"

namespace kiv {

using DataMap = std::map<std::string, std::string>;
using DictionaryItems = std::vector<std::shared_ptr<DictionaryItemModel>>;

// The form base of the bill screens answers the same hook.
class CommonServiceTarget : public virtual phone::Trackable {
 public:
  // True only for the status "200 OK", with the children of the last
  // "data_info" as texts; false and an empty map otherwise.
  virtual void callback(bool success, const Value::Map& dataMap) = 0;
  // The call failed and the failure box is shown; nothing more to say.
  virtual void serviceFailed() {}
  // The parser's map as the hook takes it (empty for none).
  static Value::Map toValueMap(const std::optional<DataMap>& dataMap);
};

class DictionaryItemTarget : public virtual phone::Trackable {
 public:
  // The items (possibly none) on "200 OK" with a "dictionaryItemList"; nothing otherwise.
  virtual void getDicArray(const std::optional<DictionaryItems>& items) = 0;
  // The call failed and the failure box is shown; nothing more to say.
  virtual void serviceFailed() {}
};

// A receiver of list rows. The operation is named by the caller (the service's
// `callBackName`); every receiver answers "callback4List:returnCode:", and a
// subclass may offer more names.
class ComListTarget : public virtual phone::Trackable {
 public:
  static constexpr const char* kDefaultOperation = "callback4List:returnCode:";
  using Operation = std::function<void(const std::optional<std::vector<Row>>&, const std::optional<std::string>&)>;

  ComListTarget();
  // (rows, nothing) on "200 OK" (no rows when none matched); (nothing, the
  // status) otherwise.
  virtual void callback4List(const std::optional<std::vector<Row>>& rows,
                             const std::optional<std::string>& returnCode) {}
  // The call failed and the failure box is shown; nothing more to say.
  virtual void serviceFailed() {}
  bool respondsToListOperation(const std::string& name) const { return operations_.count(name) > 0; }
  // False when the receiver has no operation of that name.
  bool performListOperation(const std::string& name, const std::optional<std::vector<Row>>& rows,
                            const std::optional<std::string>& returnCode);

 protected:
  void registerListOperation(const std::string& name, Operation op) { operations_[name] = std::move(op); }

 private:
  std::map<std::string, Operation> operations_;
};

class CommonService : public std::enable_shared_from_this<CommonService> {
 public:
  void setClassName(phone::WeakRef<CommonServiceTarget> target) { className_ = std::move(target); }
  CommonServiceTarget* className() const { return className_.get(); }
  // Sends the action; the answer reaches the target's callback().
  void callService(Value::Map params, const std::string& ifaceCode);
  // One delivery of the transport.
  void handlerCallback(const SoapResult& reply);

 private:
  phone::WeakRef<CommonServiceTarget> className_;
};

class DictionaryItemService : public std::enable_shared_from_this<DictionaryItemService> {
 public:
  static constexpr const char* kInterfaceCode = "coInterfaceBO.dictionaryItem_iphone";
  void setClassName(phone::WeakRef<DictionaryItemTarget> target) { className_ = std::move(target); }
  DictionaryItemTarget* className() const { return className_.get(); }
  // The callers send {"dictionaryCode": code, "dictionaryItem": ""}.
  void callService(Value::Map params, const std::string& ifaceCode);
  void handlerCallback(const SoapResult& reply);

 private:
  phone::WeakRef<DictionaryItemTarget> className_;
};

class ComListService : public std::enable_shared_from_this<ComListService> {
 public:
  void setListNodeName(std::string path) { listNodeName_ = std::move(path); }
  const std::string& listNodeName() const { return listNodeName_; }
  // Absent or empty: "callback4List:returnCode:".
  void setCallBackName(std::optional<std::string> name) { callBackName_ = std::move(name); }
  const std::optional<std::string>& callBackName() const { return callBackName_; }
  void setClassObject(phone::WeakRef<ComListTarget> target) { classObject_ = std::move(target); }
  ComListTarget* classObject() const { return classObject_.get(); }

  // Takes the target, then sends the query.
  void callService(Value::Map params, const std::string& ifaceCode, phone::WeakRef<ComListTarget> target);
  void handlerCallback(const SoapResult& reply);

 private:
  void answer(const std::optional<std::vector<Row>>& rows, const std::optional<std::string>& returnCode);
  std::string listNodeName_;
  std::optional<std::string> callBackName_;
  phone::WeakRef<ComListTarget> classObject_;
};

}  // namespace kiv
