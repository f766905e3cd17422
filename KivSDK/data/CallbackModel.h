// The callback registry: per event (a target id and a target type) the
// classes that are told of it, one row of KIV_CL_CALLBACK per registration.
// The back office keeps the registry ("iphone_callbackItem"); the client
// creates only the hook classes compiled into it and registered in
// ClassRegistry<CallbackHook>, so a registration can name behaviour the
// application has but never make it create anything else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/ResponseParser.h"

namespace kiv {

class UserModel;

// The events of the sign-in service and their target type.
constexpr const char* kCallbackLogoutAccount = "logoutAccount";
constexpr const char* kCallbackClearAccount = "clearAccount";
constexpr const char* kCallbackAccountType = "02";

class CallbackModel : public BaseModel {
 public:
  std::optional<std::string> recordId, targetId, targetType, className;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"recordId", stringFormat(recordId)},
                      {"targetId", stringFormat(targetId)},
                      {"targetType", stringFormat(targetType)},
                      {"className", stringFormat(className)}};
  }
  std::optional<std::string> mid() const override { return recordId; }
};

// What a registered class offers: plain creation and handle(). An instance
// lives only for its one handle() call.
class CallbackHook {
 public:
  virtual ~CallbackHook() = default;
  // The user the event concerns, without the password; nothing when the
  // event concerns no user.
  virtual void handle(const std::shared_ptr<const UserModel>& user) = 0;
};

class CallbackDAO : public BaseDAO {
 public:
  CallbackDAO() : BaseDAO("KIV_CL_CALLBACK", "recordId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The class names registered for the event, in table order; nothing after
  // a query error.
  std::optional<std::vector<std::string>> findInterfaceNames(const std::string& targetId,
                                                             const std::string& targetType);
};

// Each "item" of the reply is one registration; a field takes the text of
// the last child of its name. The list stays absent when the reply has no
// body, and is empty for a body without items.
class CallbackParser : public ResponseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::optional<std::vector<std::shared_ptr<CallbackModel>>> callbackItemArray;
};

class CallbackBO : public TableBO<CallbackDAO> {
 public:
  static constexpr const char* kInterfaceCode = "iphone_callbackItem";

  // Fetches the registry (blocking) and stores it; the user is not used.
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  // Stores a reply: the registry is replaced by its items in one
  // transaction, so a body without items empties it. A reply without a body
  // changes nothing and succeeds; an error, a fault, a header Fault, a
  // database that does not open or a failed statement leave the registry as
  // it was and fail.
  bool invokeServerHandler(const SoapResult& reply);
  // The class names registered for the event, in table order; nothing when
  // the database does not open or the query fails.
  std::optional<std::vector<std::string>> find(const std::string& targetId, const std::string& targetType);
  // Tells the event's registered hooks of it, in table order: each name's
  // class is created from ClassRegistry<CallbackHook> and handed a copy of
  // the user without the password. A name no class is registered under, and
  // a hook that throws, are logged and skipped.
  void runEvent(const std::string& targetId, const std::string& targetType,
                const std::shared_ptr<const UserModel>& user);

  bool add(const BaseModel& record) override;
  bool update(const BaseModel& record) override;
  bool deleteData(const std::string& recordId) override;
  std::shared_ptr<BaseModel> getData(const std::string& recordId) override;
};

}  // namespace kiv
