/*
 * Keeps the local callback registry in step with the server and runs the hooks registered for an
 * event. upgrade() fetches a reply and hands it to invokeServerHandler(), which has CallbackParser
 * turn it into models and writes them over the table. runEvent() works from the stored rows:
 * find() reads the class names through the table object, and ClassRegistry supplies an object for
 * each name it knows. An absent list and an empty list from the parser mean different things, and
 * storing depends on that.
 */
#include "KivSDK/data/CallbackModel.h"

#include <cstdio>
#include <exception>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

std::shared_ptr<BaseModel> CallbackDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<CallbackModel>();
  m->recordId = column(row, "recordId");
  m->targetId = column(row, "targetId");
  m->targetType = column(row, "targetType");
  m->className = column(row, "className");
  return m;
}

// No matching row gives an empty list; nullopt means there is no database handle or the query
// failed.
std::optional<std::vector<std::string>> CallbackDAO::findInterfaceNames(const std::string& targetId,
                                                                        const std::string& targetType) {
  if (!dbm_) return std::nullopt;
  // The row order fixes the order in which runEvent() calls the hooks. A class registered twice
  // for one event comes back twice and so is run twice.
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
  // back() on an empty vector is undefined, hence the check before the last name is logged.
  LogUtil::debug("item Name:" + std::to_string(items.size()) + "," + (items.empty() ? "" : xml::localName(items.back())));
  // Made present before the loop, so a body with no items yields a list of size 0, which
  // invokeServerHandler() stores, and not an absent one, which makes it leave the table alone.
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
  // The version's updateTime travels with the request as lastUpdateTime.
  auto reply = fetchReferenceSet(kInterfaceCode, version);
  if (!reply) return false;
  return invokeServerHandler(*reply);
}

bool CallbackBO::invokeServerHandler(const SoapResult& reply) {
  const std::string* text = referenceSetReply(reply);
  if (!text || !dao_) return false;
  auto parser = ResponseParser::parse<CallbackParser>(*text);
  // A header Fault, or a text that holds no reply document (nothing, an
  // unreadable text, a portal's page): nothing was fetched.
  if (!parser->isAnsweredReply()) return false;
  if (!parser->callbackItemArray) return true;
  // Nothing stored means the registry is not up to date.
  return replaceTable(*dao_, *parser->callbackItemArray);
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
    // One copy serves all hooks of this event; clearing the password there leaves the caller's
    // user intact.
    auto copy = std::make_shared<UserModel>(*user);
    copy->password.clear();
    safeUser = std::move(copy);
  }
  for (const auto& name : *names) {
    // The try sits inside the loop so that one failing hook does not stop the rest: with names A,
    // B, C where B throws, B is logged and C still runs.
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
      // Reached for a thrown value not derived from std::exception, which offers no what() to log.
      LogUtil::error("\"" + name + "\" failed", "callback");
    }
  }
}

bool CallbackBO::add(const BaseModel& record) {
  // Without a table object the && yields false before dao_ is dereferenced.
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
