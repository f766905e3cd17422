/*
 * Passes results and faults to the delegate, dropping them once it has gone.
 */
#include "KivSDK/core/BaseBO.h"

namespace kiv {

void BaseBO::callbackSuccessed(const std::any& result) {
  if (auto d = delegate()) d->handleCallback(result);
}

void BaseBO::callbackFault(const std::shared_ptr<ResponseFaultModel>& fault) {
  if (auto d = delegate()) d->handleFault(fault);
}

}  // namespace kiv
