// The business object over one table, and the delegate that hears its
// asynchronous results.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/core/BaseDAO.h"

namespace kiv {

class ResponseFaultModel;
class VersionModel;
class UserModel;

// Both calls are optional: the defaults do nothing.
class BODelegate {
 public:
  virtual ~BODelegate() = default;
  virtual void handleCallback(const std::any& result) {}
  virtual void handleFault(const std::shared_ptr<ResponseFaultModel>& fault) {}
};

class BaseBO {
 public:
  virtual ~BaseBO() = default;

  // Fetches and stores the object's reference-data set; the base has none.
  virtual bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) {
    return false;
  }
  virtual bool add(const BaseModel& record) { return false; }
  virtual bool update(const BaseModel& record) { return false; }
  virtual bool deleteData(const std::string& key) { return false; }
  virtual std::shared_ptr<BaseModel> getData(const std::string& key) { return nullptr; }

  // Not owned.
  void setDelegate(std::weak_ptr<BODelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<BODelegate> delegate() const { return delegate_.lock(); }

  void callbackSuccessed(const std::any& result);
  void callbackFault(const std::shared_ptr<ResponseFaultModel>& fault);

 protected:
  // Opens the shared connection, runs `work` and closes it again; answers
  // `otherwise` when the connection cannot be opened.
  template <class F, class R = std::invoke_result_t<F>>
  static R withOpen(BaseDAO& dao, F&& work, R otherwise) {
    if (!dao.open()) return otherwise;
    R result = work();
    dao.close();
    return result;
  }

 private:
  std::weak_ptr<BODelegate> delegate_;
};

// A business object over one table object with the four operations of the
// convention: each opens the shared connection, runs its table operation and
// closes the connection; false (or nothing) when it cannot be opened.
template <class DAO>
class TableBO : public BaseBO {
 public:
  TableBO() : dao_(std::make_shared<DAO>()) {}
  bool add(const BaseModel& record) override {
    return withOpen(*dao_, [&] { return dao_->add(record); }, false);
  }
  bool update(const BaseModel& record) override {
    return withOpen(*dao_, [&] { return dao_->update(record); }, false);
  }
  bool deleteData(const std::string& key) override {
    return withOpen(*dao_, [&] { return dao_->deleteAt(key); }, false);
  }
  std::shared_ptr<BaseModel> getData(const std::string& key) override {
    return withOpen(*dao_, [&] { return dao_->BaseDAO::getData(key); }, std::shared_ptr<BaseModel>());
  }
  const std::shared_ptr<DAO>& dao() const { return dao_; }
  void setDao(std::shared_ptr<DAO> dao) { dao_ = std::move(dao); }

 protected:
  std::shared_ptr<DAO> dao_;
};

}  // namespace kiv
