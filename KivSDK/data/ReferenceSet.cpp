#include "KivSDK/data/ReferenceSet.h"

#include <cstdio>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/VersionModel.h"

namespace kiv {

std::optional<std::string> fetchReferenceSet(const std::string& interfaceCode,
                                             const std::shared_ptr<VersionModel>& version) {
  Value::Map data;
  setItem(data, version ? version->updateTime : std::nullopt, "lastUpdateTime");
  data["clientType"] = Value("IPHONE");
  return WsCaller::service()->sendSynchronousWithCode(interfaceCode, data);
}

const std::string* referenceSetReply(const SoapResult& reply) {
  if (auto error = errorOf(reply)) {
    std::fprintf(stderr, "NSError:%s\n", error->description().c_str());
    return nullptr;
  }
  if (auto fault = faultOf(reply)) {
    std::fprintf(stderr, "SoapFault:%s\n", fault->description().value_or("").c_str());
    return nullptr;
  }
  return replyText(reply);
}

std::optional<bool> streamReplyIntoTable(BaseDAO& dao, const std::string& text, const char* itemName,
                                         const std::function<std::shared_ptr<BaseModel>(xmlNodePtr)>& readItem) {
  ResponseParser reply;
  bool opened = false;  // the database is open, a transaction begun
  bool ok = true;       // every step of this service so far succeeded
  size_t items = 0;     // the items of the current service
  const auto drop = [&] {
    if (!opened) return;
    dao.rollback();
    dao.close();
    opened = false;
  };
  bool wellFormed = reply.streamXmlWithData(
      text, itemName,
      [&] {
        // Only the last service counts: what an earlier one wrote goes.
        drop();
        ok = true;
        items = 0;
      },
      [&](xmlNodePtr node) {
        ++items;
        if (!ok) return;
        if (!opened) {
          if (!dao.open()) {
            ok = false;
            return;
          }
          opened = true;
          ok = dao.beginTransaction() && dao.deleteAll();
          if (!ok) return;
        }
        auto item = readItem(node);
        ok = item && dao.add(*item);
      });
  if (!wellFormed) {
    drop();
    return std::nullopt;
  }
  // A header Fault, or a text that holds no reply document: nothing was fetched.
  if (!reply.isAnsweredReply()) {
    drop();
    return false;
  }
  if (items == 0) return true;
  // The commit itself refuses a transaction in which any statement failed.
  ok = ok && opened && dao.commit();
  if (!ok) dao.rollback();
  if (opened) dao.close();
  return ok;
}

}  // namespace kiv
