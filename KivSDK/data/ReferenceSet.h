// What every reference-data set does alike: fetch itself with its last
// stamp, read the answer, and store a reply's items in one transaction.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseDAO.h"

namespace kiv {

class VersionModel;

// Sends the set's request {"lastUpdateTime": the set's last stamp or "",
// "clientType": "IPHONE"} and waits; the reply text or nothing.
std::optional<std::string> fetchReferenceSet(const std::string& interfaceCode,
                                             const std::shared_ptr<VersionModel>& version);

// The text of a set's answer. An error object or a fault is written to the
// console ("NSError:...", "SoapFault:...") and gives nothing, as does nothing.
const std::string* referenceSetReply(const SoapResult& reply);

// Replaces every row of the table with the items in one transaction; the
// table stays as it was when the database does not open or any statement
// fails. Answers whether the items are now stored.
template <class Model>
bool replaceTable(BaseDAO& dao, const std::vector<std::shared_ptr<Model>>& items) {
  if (!dao.open()) return false;
  bool ok = dao.beginTransaction() && dao.deleteAll();
  for (const auto& item : items) {
    if (!ok) break;
    ok = dao.add(*item);
  }
  // The commit itself refuses a transaction in which any statement failed.
  ok = ok && dao.commit();
  if (!ok) dao.rollback();
  dao.close();
  return ok;
}

}  // namespace kiv
