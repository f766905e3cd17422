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

}  // namespace kiv
