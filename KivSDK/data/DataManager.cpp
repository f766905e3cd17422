/*
 * Synchronises the reference data in up to two passes over the catalogue's system rows. initData()
 * reads the rows and pass() sends each to upgradeData(), which creates the business object the row
 * names; only after a success does saveOrUpdateVersion() write the stamp. That stored stamp tells
 * the second pass which rows are done.
 */
#include "KivSDK/data/DataManager.h"

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

// Registration has to come before the first ClassRegistry lookup; a further manager repeats the
// call without effect.
DataManager::DataManager() : versionBO_(std::make_unique<VersionBO>()) { registerReferenceDataSets(); }

std::shared_ptr<UserModel> DataManager::user() const { return user_ ? user_ : Global::user(); }

std::string DataManager::userId() const {
  auto u = user();
  return u ? u->userId : std::string();
}

void DataManager::respondsMessage(const std::string& message) {
  if (auto d = delegate_.lock()) d->respondsToDelegate(message);
}

bool DataManager::upgradeData(const std::shared_ptr<VersionModel>& version) {
  if (!version) return false;
  std::string name = version->className.value_or("");
  auto set = ClassRegistry<BaseBO>::create(name);
  if (!set) {
    LogUtil::error("no reference-data class named " + name, "data sync");
    return false;
  }
  return set->upgrade(version, user());
}

void DataManager::upgradeData(const std::shared_ptr<VersionModel>& version, std::weak_ptr<BODelegate> delegate,
                              const std::string&) {
  if (!version) return;
  std::string name = version->className.value_or("");
  auto set = ClassRegistry<BaseBO>::create(name);
  if (!set) {
    LogUtil::error("no reference-data class named " + name, "data sync");
    return;
  }
  // Set before upgrade(), since the outcome is reported through the delegate and the return value
  // is dropped here.
  set->setDelegate(std::move(delegate));
  set->upgrade(version, user());
}

bool DataManager::upgradeDataWithUserId(const std::string& userId, const std::string& itemId) {
  auto version = versionBO_->getVersionWithUserId(userId, itemId);
  return version ? upgradeData(version) : false;
}

void DataManager::saveOrUpdateVersion(const std::shared_ptr<VersionModel>& version, const std::string& upgradeTime) {
  version->updateTime = upgradeTime;
  // Only the exact text "0" selects the shared id; an absent isPrivate counts as private.
  version->userId = version->isPrivate.value_or("") == "0" ? std::string("01") : userId();
  if (!CommonUtil::isEmpty(version->recordId)) {
    versionBO_->update(*version);
  } else {
    // The new id also lands in the caller's record, so saving the same object again takes the
    // update branch.
    version->recordId = CommonUtil::makeUUID();
    versionBO_->add(*version);
  }
}

void DataManager::pass(const std::vector<std::shared_ptr<VersionModel>>& records, const std::string& stamp,
                       bool skipStamped) {
  for (const auto& record : records) {
    if (skipStamped && record->updateTime && *record->updateTime == stamp) continue;
    respondsMessage("正在加载" + record->itemName.value_or("") + "...");
    if (upgradeData(record)) saveOrUpdateVersion(record, stamp);
  }
}

void DataManager::initData() {
  // One stamp, taken before any fetch, serves both passes, so equality with it means "done in this
  // run".
  std::string stamp = FormatUtil::dateToString(phone::now());
  auto first = versionBO_->findSystemItems(userId());
  if (first) pass(*first, stamp, false);
  // Read again to pick up the stamps just written: if A succeeded and B failed, A now carries the
  // stamp and is skipped, while B is fetched once more.
  auto second = versionBO_->findSystemItems(userId());
  if (!first || !second) return;
  pass(*second, stamp, true);
}

}  // namespace kiv
