/*
 * Answers the fault causes of a specialty from a local table, and fetches them when the table has
 * none. loadFaultCause reads the table and falls back to upgradeById, whose reply reaches
 * handlerCallback; there it is parsed, stored and given to the delegate. upgrade fetches the whole
 * set synchronously and reports by its return value, without the delegate. Both fetches write
 * through store, which swaps old rows for new in one transaction. The DAO is opened and closed
 * around each piece of work, so its queries must run between the two calls.
 */
#include "client/workorder/FaultCauseBO.h"

#include <set>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"

namespace kiv {

namespace {
constexpr const char* kLoadFailed = "加载失败！";
constexpr const char* kFindSql = "SELECT * FROM KIV_CL_ZUR_FAULTCAUSE WHERE specialtyId=?";
constexpr const char* kDeleteSql = "DELETE FROM KIV_CL_ZUR_FAULTCAUSE WHERE specialtyId=?";

// The key is sent even for the empty text, which is how upgrade asks for every specialty.
Value::Map requestFor(const std::string& specialtyId) {
  Value::Map data;
  data["SpecialtyId"] = Value(specialtyId);
  return data;
}
}  // namespace

// ---- table

std::optional<FaultCauses> FaultCauseDAO::findBySpecialtId(const std::string& specialtyId) {
  LogUtil::debug(std::string("sql:") + kFindSql);
  auto records = queryModels(kFindSql, {specialtyId});
  // A query error stays distinct from an empty result here, although loadFaultCause answers both
  // by fetching.
  if (!records) return std::nullopt;
  return as<FaultCauseModel>(records);
}

bool FaultCauseDAO::deleteBySpecialtyId(const std::string& specialtyId) {
  return dbm_ && dbm_->execute(kDeleteSql, {specialtyId});
}

std::shared_ptr<BaseModel> FaultCauseDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<FaultCauseModel>();
  m->recordId = column(row, "recordId");
  m->faultCause = column(row, "faultCause");
  m->faultCauseName = column(row, "faultCauseName");
  m->specialtyId = column(row, "specialtyId");
  m->parentId = column(row, "parentId");
  m->nodeType = column(row, "nodeType");
  return m;
}

// ---- reply

void FaultCauseParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr list : xml::children(xml::lastChild(body, "Results"), "FaultList"))
    for (xmlNodePtr info : xml::children(list, "FaultInfo")) {
      auto m = std::make_shared<FaultCauseModel>();
      // The reply's elements are not used for a key; each parse makes new ones. The same cause
      // fetched twice therefore has two record ids, and old rows have to be removed by specialty,
      // not matched by id.
      m->recordId = CommonUtil::makeUUID();
      m->faultCause = billxml::firstChildText(info, "FaultCode");
      m->faultCauseName = billxml::firstChildText(info, "FaultName");
      m->specialtyId = billxml::firstChildText(info, "SpecialtyId");
      m->parentId = billxml::firstChildText(info, "ParentId");
      m->nodeType = billxml::firstChildText(info, "NodeType");
      faultCauseList.push_back(std::move(m));
    }
}

// ---- business object

FaultCauseBO::FaultCauseBO() : dao_(std::make_shared<FaultCauseDAO>()) {}

// Both direct answers are posted to the main run loop, so the delegate is not called from inside
// this method.
void FaultCauseBO::loadFaultCause(const std::string& specialtyId) {
  auto self = shared_from_this();
  if (!dao_->open()) {
    // The caller waits for one of the two answers: it gets the failure.
    phone::RunLoop::main().post([self] { self->loadFailed(std::string(kLoadFailed)); });
    return;
  }
  // The rows are complete models once read, so the table can be closed before the answer is
  // posted.
  auto rows = dao_->findBySpecialtId(specialtyId);
  dao_->close();
  if (rows && !rows->empty()) {
    FaultCauses causes = std::move(*rows);
    phone::RunLoop::main().post([self, causes] { self->loadComplete(causes); });
    return;
  }
  upgradeById(specialtyId);
}

// The specialty travels with the callback because store needs it to know which rows the reply
// replaces.
void FaultCauseBO::upgradeById(const std::string& specialtyId) {
  auto self = shared_from_this();
  Value::Map data = requestFor(specialtyId);
  RequestReceiver::send(kInterfaceCode, data,
                        [self, specialtyId](const SoapResult& r) { self->handlerCallback(r, specialtyId); });
}

void FaultCauseBO::handlerCallback(const SoapResult& reply, const std::string& specialtyId) {
  if (logTransportFailure(reply)) {
    loadFailed(std::string(kLoadFailed));
    return;
  }
  const std::string* text = replyText(reply);
  auto parser = BaseParser::parse<FaultCauseParser>(text ? std::optional<std::string>(*text) : std::nullopt);
  if (!parser || parser->faultCauseList.empty()) {
    // An empty list counts as a failure here, with the reply's own message if there is one;
    // upgrade accepts an empty list.
    loadFailed(parser ? parser->message() : std::nullopt);
    return;
  }
  // A storing error is only logged: the causes were fetched, so the delegate still gets them.
  if (!store(parser->faultCauseList, specialtyId)) LogUtil::error("the fault causes could not be stored", "sql");
  loadComplete(parser->faultCauseList);
}

bool FaultCauseBO::store(const FaultCauses& causes, const std::string& specialtyId) {
  if (!dao_->open()) return false;
  bool ok = dao_->beginTransaction();
  if (specialtyId.empty()) {
    ok = ok && dao_->deleteAll();
  } else {
    // Causes may belong to other specialties than the one asked for. For a request of "5" that
    // brings causes of "5" and "7", both are cleared, once each; without that the rows of "7"
    // would pile up under new record ids.
    std::set<std::string> specialties = {specialtyId};
    for (const auto& c : causes) specialties.insert(c->specialtyId.value_or(""));
    // After the first failure ok stays false and the remaining statements are skipped.
    for (const auto& s : specialties) ok = ok && dao_->deleteBySpecialtyId(s);
  }
  for (const auto& c : causes) {
    if (!ok) break;
    ok = dao_->add(*c);
  }
  // The commit itself refuses a transaction in which a statement failed.
  ok = ok && dao_->commit();
  // Rolling back undoes the deletes as well, so a failed replacement leaves the previous rows in
  // place.
  if (!ok) dao_->rollback();
  dao_->close();
  return ok;
}

bool FaultCauseBO::upgrade(const std::shared_ptr<VersionModel>&, const std::shared_ptr<UserModel>&) {
  Value::Map data = requestFor("");
  auto text = WsCaller::service()->sendSynchronousWithCode(kInterfaceCode, data);
  if (!text) return false;
  auto parser = BaseParser::parse<FaultCauseParser>(*text);
  // No reply document, a refusal in the header or a failed status: nothing
  // was fetched, so the set is not up to date.
  if (!parser->servCode() || parser->hasHeaderFault() || !parser->returned(kStatusLookupOK)) return false;
  // Returns before store, which would delete all rows for the empty specialty; an accepted reply
  // without causes leaves the table as it is.
  if (parser->faultCauseList.empty()) return true;
  return store(parser->faultCauseList, "");
}

void FaultCauseBO::loadComplete(const FaultCauses& causes) {
  if (auto* d = delegate_.get()) d->faultCaueDidLoad(causes);
}

void FaultCauseBO::loadFailed(const std::optional<std::string>& message) {
  if (auto* d = delegate_.get()) d->faultCaueLoadFailed(message);
}

}  // namespace kiv
