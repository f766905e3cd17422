#include "KivSDK/data/CallbackModel.h"

#include <cstdio>
#include <exception>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

namespace {
std::optional<std::string> column(const Row& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::shared_ptr<BaseModel> CallbackDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<CallbackModel>();
  m->recordId = column(row, "recordId");
  m->targetId = column(row, "targetId");
  m->targetType = column(row, "targetType");
  m->className = column(row, "className");
  return m;
}

std::optional<std::vector<std::string>> CallbackDAO::findInterfaceNames(const std::string& targetId,
                                                                        const std::string& targetType) {
  if (!dbm_) return std::nullopt;
  auto rows = dbm_->query("SELECT className FROM KIV_CL_CALLBACK WHERE targetId=? AND targetType=? ORDER BY rowid",
                          {targetId, targetType});
  if (!rows) {
    LogUtil::debug(dbm_->lastErrorMessage(), "db query error");
    return std::nullopt;
  }
  std::vector<std::string> names;
  names.reserve(rows->size());
  for (auto& row : *rows) names.push_back(std::move(row["className"]));
  return names;
}

void CallbackParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  if (!body) return;
  auto items = xml::children(body, "item");
  LogUtil::debug("item Name:" + std::to_string(items.size()) + "," + (items.empty() ? "" : xml::localName(items.back())));
  callbackItemArray.emplace();
  callbackItemArray->reserve(items.size());
  for (xmlNodePtr item : items) {
    auto m = std::make_shared<CallbackModel>();
    m->targetId = xml::childText(item, "targetId");
    m->targetType = xml::childText(item, "targetType");
    m->recordId = xml::childText(item, "recordId");
    m->className = xml::childText(item, "className");
    callbackItemArray->push_back(std::move(m));
  }
}

bool CallbackBO::upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>&) {
  Value::Map data;
  setItem(data, version ? version->updateTime : std::nullopt, "lastUpdateTime");
  data["clientType"] = Value("IPHONE");
  auto reply = WsCaller::service()->sendSynchronousWithCode(kInterfaceCode, data);
  if (!reply) return false;
  return invokeServerHandler(*reply);
}

bool CallbackBO::invokeServerHandler(const SoapResult& reply) {
  if (auto error = errorOf(reply)) {
    std::fprintf(stderr, "NSError:%s\n", error->description().c_str());
    return false;
  }
  if (auto fault = faultOf(reply)) {
    std::fprintf(stderr, "SoapFault:%s\n", fault->description().value_or("").c_str());
    return false;
  }
  const std::string* text = replyText(reply);
  if (!text || !dao_) return false;
  auto parser = ResponseParser::parse<CallbackParser>(*text);
  // The back office refused the request: nothing was fetched.
  if (parser->hasHeaderFault()) return false;
  if (!parser->callbackItemArray) return true;
  // Nothing could be stored, so the registry is not up to date.
  if (!dao_->open()) return false;
  bool ok = dao_->beginTransaction() && dao_->deleteAll();
  for (const auto& item : *parser->callbackItemArray) {
    if (!ok) break;
    ok = dao_->add(*item);
  }
  // The commit itself refuses a transaction in which any statement failed.
  ok = ok && dao_->commit();
  if (!ok) dao_->rollback();
  dao_->close();
  return ok;
}

std::optional<std::vector<std::string>> CallbackBO::find(const std::string& targetId, const std::string& targetType) {
  using Names = std::optional<std::vector<std::string>>;
  if (!dao_) return std::nullopt;
  return withOpen(*dao_, [&] { return dao_->findInterfaceNames(targetId, targetType); }, Names());
}

void CallbackBO::runEvent(const std::string& targetId, const std::string& targetType,
                          const std::shared_ptr<const UserModel>& user) {
  auto names = find(targetId, targetType);
  if (!names || names->empty()) return;
  // Hooks are the back office's choice: they never see the password.
  std::shared_ptr<const UserModel> safeUser;
  if (user) {
    auto copy = std::make_shared<UserModel>(*user);
    copy->password.clear();
    safeUser = std::move(copy);
  }
  for (const auto& name : *names) {
    try {
      auto hook = ClassRegistry<CallbackHook>::create(name);
      if (!hook) {
        LogUtil::error("no registered class \"" + name + "\" for " + targetId + "/" + targetType, "callback");
        continue;
      }
      hook->handle(safeUser);
    } catch (const std::exception& e) {
      LogUtil::error("\"" + name + "\" failed: " + e.what(), "callback");
    } catch (...) {
      LogUtil::error("\"" + name + "\" failed", "callback");
    }
  }
}

bool CallbackBO::add(const BaseModel& record) {
  return dao_ && withOpen(*dao_, [&] { return dao_->add(record); }, false);
}

bool CallbackBO::update(const BaseModel& record) {
  return dao_ && withOpen(*dao_, [&] { return dao_->update(record); }, false);
}

bool CallbackBO::deleteData(const std::string& recordId) {
  return dao_ && withOpen(*dao_, [&] { return dao_->deleteAt(recordId); }, false);
}

std::shared_ptr<BaseModel> CallbackBO::getData(const std::string& recordId) {
  if (!dao_) return nullptr;
  return withOpen(*dao_, [&] { return dao_->getData(recordId); }, std::shared_ptr<BaseModel>());
}

}  // namespace kiv
