// Brings the reference-data sets up to date: every system set of the
// catalogue is fetched by the business object its row names, stamped when it
// succeeded, and tried once more in a second pass when it did not.
#pragma once

#include <memory>
#include <string>

#include "KivSDK/data/VersionItemModel.h"

namespace kiv {

class UserModel;

class DataManagerDelegate {
 public:
  virtual ~DataManagerDelegate() = default;
  virtual void respondsToDelegate(const std::string& message) = 0;
};

class DataManager {
 public:
  DataManager();

  // The full synchronisation after sign-in (blocking).
  void initData();
  // Creates the set's business object by its class name and lets it fetch
  // and store the set; does not stamp.
  bool upgradeData(const std::shared_ptr<VersionModel>& version);
  bool upgradeDataWithUserId(const std::string& userId, const std::string& itemId);
  // Like upgradeData(), with the delegate set on the set's object first; the
  // outcome goes to the delegate only. The sets report through their
  // delegate alone, so the operation name is kept but not called.
  void upgradeData(const std::shared_ptr<VersionModel>& version, std::weak_ptr<BODelegate> delegate,
                   const std::string& action);
  // Writes the set's stamp for the current user (or the shared one).
  void saveOrUpdateVersion(const std::shared_ptr<VersionModel>& version, const std::string& upgradeTime);
  void respondsMessage(const std::string& message);

  // The user the private stamps belong to: the signed-in user unless set.
  std::shared_ptr<UserModel> user() const;
  void setUser(std::shared_ptr<UserModel> user) { user_ = std::move(user); }
  void setDelegate(std::weak_ptr<DataManagerDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  std::string userId() const;
  void pass(const std::vector<std::shared_ptr<VersionModel>>& records, const std::string& stamp, bool skipStamped);

  std::unique_ptr<VersionBO> versionBO_;
  std::shared_ptr<UserModel> user_;
  std::weak_ptr<DataManagerDelegate> delegate_;
};

// Registers the business objects that a catalogue row may name.
void registerReferenceDataSets();

}  // namespace kiv
