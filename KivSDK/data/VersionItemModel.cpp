/*
 * Keeps the local catalogue of reference-data sets in step with the server and reads it back,
 * alone or joined with the synchronisation stamps. A fetched reply is parsed into item models,
 * which are then deleted, updated or added inside one transaction, so the catalogue changes as a
 * whole or not at all. Stamp reads go through one shared join, whose rows become models holding
 * both the stamp and its set's fields. The BO classes open the connection around their reads,
 * while stamp deletion relies on one that is already open.
 */
#include "KivSDK/data/VersionItemModel.h"

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

namespace {
// A column of a left join: no stamp gives no value.
std::optional<std::string> joinedColumn(const Row& row, const char* name, bool stamped) {
  return stamped ? BaseDAO::column(row, name) : std::nullopt;
}

// The user test sits in ON, not WHERE: in WHERE it would drop the sets without a stamp, which must
// come out with stamped '0'. Its placeholder precedes any that a caller's WHERE adds, so the user
// id is the first parameter. A set stamped both for the user and for '01' gives two rows.
constexpr const char* kJoin =
    "SELECT v.recordId AS recordId, v.version AS version, v.userId AS userId, v.updateTime AS updateTime, "
    "i.itemId AS itemId, i.isPrivate AS isPrivate, i.className AS className, i.isSystem AS isSystem, "
    "i.itemName AS itemName, CASE WHEN v.recordId IS NULL THEN '0' ELSE '1' END AS stamped "
    "FROM KIV_CL_VERSION_ITEM i LEFT JOIN KIV_CL_VERSION v ON v.itemId = i.itemId AND v.userId IN (?, '01')";
}  // namespace

std::shared_ptr<BaseModel> VersionDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<VersionModel>();
  m->recordId = column(row, "recordId");
  m->itemId = column(row, "itemId");
  m->version = column(row, "version");
  m->updateTime = column(row, "updateTime");
  m->userId = column(row, "userId");
  return m;
}

std::shared_ptr<VersionModel> VersionDAO::loadUnionModel(const Row& row) const {
  // The query computes this flag, so a NULL stamp column need not be told apart from an empty one.
  // A missing flag counts as unstamped.
  bool stamped = column(row, "stamped").value_or("0") == "1";
  auto m = std::make_shared<VersionModel>();
  m->recordId = joinedColumn(row, "recordId", stamped);
  m->version = joinedColumn(row, "version", stamped);
  m->userId = joinedColumn(row, "userId", stamped);
  m->updateTime = joinedColumn(row, "updateTime", stamped);
  m->itemId = column(row, "itemId");
  m->isPrivate = column(row, "isPrivate");
  m->className = column(row, "className");
  m->isSystem = column(row, "isSystem");
  m->itemName = column(row, "itemName");
  return m;
}

// No database or a failed query gives nullopt, while a query without matches gives an empty list,
// so callers can tell the two apart.
std::optional<std::vector<std::shared_ptr<VersionModel>>> VersionDAO::joined(const std::string& where,
                                                                             const std::vector<std::string>& params) {
  if (!dbm_) return std::nullopt;
  auto rows = dbm_->query(std::string(kJoin) + where, params);
  if (!rows) return std::nullopt;
  std::vector<std::shared_ptr<VersionModel>> out;
  for (const auto& row : *rows) out.push_back(loadUnionModel(row));
  return out;
}

std::optional<std::vector<std::shared_ptr<VersionModel>>> VersionDAO::findSystemItems(const std::string& userId) {
  return joined(" WHERE i.isSystem = '1'", {userId});
}

std::optional<std::vector<std::shared_ptr<VersionModel>>> VersionDAO::getAllItems(const std::string& userId) {
  return joined("", {userId});
}

std::shared_ptr<VersionModel> VersionDAO::getData(const std::string& userId, const std::string& itemId) {
  // The values follow the order of the question marks: the user id for the join, then the set id
  // for the WHERE.
  auto rows = joined(" WHERE i.itemId = ?", {userId, itemId});
  if (!rows || rows->empty()) return nullptr;
  return rows->front();
}

// Removes the set's stamps for every user, the shared ones included, since the condition names no
// user.
bool VersionDAO::deleteByItemId(const std::string& itemId) {
  return dbm_ && dbm_->execute("DELETE FROM KIV_CL_VERSION WHERE itemId = ?", {itemId});
}

using Versions = std::optional<std::vector<std::shared_ptr<VersionModel>>>;

// The empty Versions is the result when the connection cannot be opened, the same nullopt that the
// DAO gives for a failed query.
Versions VersionBO::findSystemItems(const std::string& userId) {
  return withOpen(*dao_, [&] { return dao_->findSystemItems(userId); }, Versions());
}
Versions VersionBO::getAllItems(const std::string& userId) {
  return withOpen(*dao_, [&] { return dao_->getAllItems(userId); }, Versions());
}
std::shared_ptr<VersionModel> VersionBO::getVersionWithUserId(const std::string& userId, const std::string& itemId) {
  return withOpen(*dao_, [&] { return dao_->getData(userId, itemId); }, std::shared_ptr<VersionModel>());
}
// Not wrapped in withOpen like the reads above, so it can take part in the transaction that
// invokeServerHandler holds.
bool VersionBO::deleteByItemId(const std::string& itemId) { return dao_->deleteByItemId(itemId); }

// isValid stays unset here; only VersionItemParser fills it, from a reply.
std::shared_ptr<BaseModel> VersionItemDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<VersionItemModel>();
  m->itemId = column(row, "itemId");
  m->itemCode = column(row, "itemCode");
  m->itemName = column(row, "itemName");
  m->isSystem = column(row, "isSystem");
  m->isPrivate = column(row, "isPrivate");
  m->className = column(row, "className");
  return m;
}

std::shared_ptr<VersionItemModel> VersionItemDAO::getData(const std::string&, const std::string& itemId) {
  auto rows = queryModels("SELECT * FROM KIV_CL_VERSION_ITEM WHERE itemId = ?", {itemId});
  auto items = as<VersionItemModel>(rows);
  return items.empty() ? nullptr : items.front();
}

// itemCode stays unset because kJoin does not select it; a caller that needs the code must read
// the row through VersionItemDAO.
std::shared_ptr<VersionItemModel> VersionModel::loadVersionItem() const {
  auto item = std::make_shared<VersionItemModel>();
  item->itemId = itemId;
  item->isPrivate = isPrivate;
  item->className = className;
  item->isSystem = isSystem;
  item->itemName = itemName;
  return item;
}

// A missing body leaves versionItemArray without a value, while a body with no item elements
// leaves it an empty list.
void VersionItemParser::parserBodyNode(xmlNodePtr body) {
  ResponseParser::parserBodyNode(body);
  if (!body) return;
  auto items = xml::children(body, "item");
  LogUtil::debug("item Name:" + std::to_string(items.size()) + "," + (items.empty() ? "" : xml::localName(items.back())));
  versionItemArray.emplace();
  for (xmlNodePtr item : items) {
    auto m = std::make_shared<VersionItemModel>();
    m->itemId = xml::childText(item, "itemId");
    m->itemCode = xml::childText(item, "itemCode");
    m->itemName = xml::childText(item, "itemName");
    m->isSystem = xml::childText(item, "isSystem");
    m->isPrivate = xml::childText(item, "isPrivate");
    m->className = xml::childText(item, "className");
    m->isValid = xml::childText(item, "isValid");
    versionItemArray->push_back(std::move(m));
  }
}

bool VersionItemBO::upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>&) {
  auto reply = fetchReferenceSet("iphone_versionItem", version);
  if (!reply) return false;
  return invokeServerHandler(*reply);
}

bool VersionItemBO::invokeServerHandler(const std::string& reply) {
  auto parser = ResponseParser::parse<VersionItemParser>(reply);
  // A header Fault, or a text that holds no reply document (nothing, an
  // unreadable text, a portal's page): nothing was fetched.
  if (!parser->isAnsweredReply()) return false;
  // An answer that lists no sets counts as success and leaves the stored rows alone. A set is
  // removed only when the reply marks it, not for being absent.
  if (!parser->versionItemArray || parser->versionItemArray->empty()) return true;
  if (!dao_->open()) return false;
  VersionBO versions;
  // A failed start makes ok false, so the loop stops at its first item. A failing item stops it
  // too: if the second of three fails, the third is not tried and the rollback undoes the first.
  bool ok = dao_->beginTransaction();
  for (const auto& item : *parser->versionItemArray) {
    if (!ok) break;
    std::string id = item->itemId.value_or("");
    if (item->isValid && *item->isValid == "0") {
      ok = dao_->deleteAt(id) && versions.deleteByItemId(id);
    } else if (dao_->BaseDAO::getData(id)) {
      // The lookup names BaseDAO because VersionItemDAO's two-argument getData hides the inherited
      // one.
      ok = dao_->update(*item);
    } else {
      // A lookup without a result may also be a failed read; error() is checked so that this is
      // not taken for a new set.
      ok = !dao_->error() && dao_->add(*item);
    }
  }
  // A commit that fails is rolled back as well.
  ok = ok && dao_->commit();
  if (!ok) dao_->rollback();
  return ok;
}

std::optional<std::vector<std::shared_ptr<VersionItemModel>>> VersionItemBO::getAllItems() {
  if (!dao_->open()) return std::nullopt;
  auto all = dao_->getAllData();
  // Closed before the result is looked at, so a failed read closes the connection too.
  dao_->close();
  if (!all) return std::nullopt;
  return BaseDAO::as<VersionItemModel>(all);
}

std::shared_ptr<VersionItemModel> VersionItemBO::getVersion(const std::string& userId, const std::string& itemId) {
  return withOpen(*dao_, [&] { return dao_->getData(userId, itemId); }, std::shared_ptr<VersionItemModel>());
}

}  // namespace kiv
