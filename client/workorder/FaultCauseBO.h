// The fault causes of each specialty: a reference-data set kept in the local
// table KIV_CL_ZUR_FAULTCAUSE. A request for one specialty is answered from
// the table when it holds causes of that specialty, else they are fetched
// ("iphone_getFaultcause"), stored and answered. As a synchronised set
// (created by its class name "FaultCauseBO") it fetches every specialty.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "client/workorder/BaseParser.h"
#include "platform/ui/trackable.h"

namespace kiv {

using FaultCauses = std::vector<std::shared_ptr<FaultCauseModel>>;

// Both answers are optional: a delegate overrides those it wants.
class FaultCauseDelegate : public virtual phone::Trackable {
 public:
  virtual void faultCaueDidLoad(const FaultCauses& causes) {}
  // The failure message, or nothing.
  virtual void faultCaueLoadFailed(const std::optional<std::string>& message) {}
};

class FaultCauseDAO : public BaseDAO {
 public:
  static constexpr const char* kTable = "KIV_CL_ZUR_FAULTCAUSE";
  FaultCauseDAO() : BaseDAO(kTable, "recordId") {}
  // The rows of the specialty in table order; nothing after a query error.
  std::optional<FaultCauses> findBySpecialtId(const std::string& specialtyId);
  // Deletes the rows of the specialty.
  bool deleteBySpecialtyId(const std::string& specialtyId);
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
};

// "FaultInfo" elements under "FaultList" of the last "Results", on status "0".
class FaultCauseParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  FaultCauses faultCauseList;
};

class FaultCauseBO : public BaseBO, public std::enable_shared_from_this<FaultCauseBO> {
 public:
  static constexpr const char* kInterfaceCode = "iphone_getFaultcause";
  static constexpr const char* kClassName = "FaultCauseBO";

  FaultCauseBO();

  void setDelegate(phone::WeakRef<FaultCauseDelegate> delegate) { delegate_ = std::move(delegate); }
  FaultCauseDelegate* delegate() const { return delegate_.get(); }
  const std::shared_ptr<FaultCauseDAO>& dao() const { return dao_; }
  void setDao(std::shared_ptr<FaultCauseDAO> dao) { dao_ = std::move(dao); }

  // The causes of one specialty, answered on a later turn of the main run
  // loop: from the table, or fetched when it holds none.
  void loadFaultCause(const std::string& specialtyId);
  // Fetches the causes of the specialty (every specialty for the empty text).
  void upgradeById(const std::string& specialtyId);
  // The synchronisation: fetches every specialty and waits; true only when
  // the back office answered and what it sent is stored.
  bool upgrade(const std::shared_ptr<VersionModel>& version, const std::shared_ptr<UserModel>& user) override;
  // One delivery of the fetch of that specialty.
  void handlerCallback(const SoapResult& reply, const std::string& specialtyId);

  void loadComplete(const FaultCauses& causes);
  void loadFailed(const std::optional<std::string>& message);

  // Replaces the rows of the specialty (all rows for the empty text), and
  // those of any other specialty the causes carry, in one transaction.
  bool store(const FaultCauses& causes, const std::string& specialtyId);

 private:
  std::shared_ptr<FaultCauseDAO> dao_;
  phone::WeakRef<FaultCauseDelegate> delegate_;
};

}  // namespace kiv
