#include "client/workorder/CommonService.h"

#include "KivSDK/log/LogUtil.h"
#include "client/workorder/BillRequest.h"

namespace kiv {

namespace {
// The reply text with its runs of three blanks deleted; nothing for nothing.
std::optional<std::string> cleanedReply(const SoapResult& reply) {
  if (const std::string* text = replyText(reply)) return BaseParser::deleteThreeBlanks(*text);
  return std::nullopt;
}
}  // namespace

Value::Map CommonServiceTarget::toValueMap(const std::optional<DataMap>& dataMap) {
  Value::Map out;
  if (dataMap)
    for (const auto& [key, text] : *dataMap) out.emplace(key, Value(text));
  return out;
}

ComListTarget::ComListTarget() {
  registerListOperation(kDefaultOperation,
                        [this](const std::optional<std::vector<Row>>& rows, const std::optional<std::string>& code) {
                          callback4List(rows, code);
                        });
}

bool ComListTarget::performListOperation(const std::string& name, const std::optional<std::vector<Row>>& rows,
                                         const std::optional<std::string>& returnCode) {
  auto it = operations_.find(name);
  if (it == operations_.end()) return false;
  it->second(rows, returnCode);
  return true;
}

// ---- CommonService

void CommonService::callService(Value::Map params, const std::string& ifaceCode) {
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void CommonService::handlerCallback(const SoapResult& reply) {
  if (logTransportFailure(reply)) {
    showLoadFailedMessage();
    if (auto* target = className_.get()) target->callback(false, {});
    return;
  }
  auto parser = BaseParser::parse<CommonParser>(cleanedReply(reply));
  auto* target = className_.get();
  if (!target) return;
  if (!parser) {
    target->callback(false, {});
    return;
  }
  target->callback(parser->isSuccess, CommonServiceTarget::toValueMap(parser->dataMap));
}

// ---- DictionaryItemService

void DictionaryItemService::callService(Value::Map params, const std::string& ifaceCode) {
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void DictionaryItemService::handlerCallback(const SoapResult& reply) {
  if (logTransportFailure(reply)) {
    showLoadFailedMessage();
    if (auto* target = className_.get()) target->getDicArray(std::nullopt);
    return;
  }
  auto parser = BaseParser::parse<DictionaryItemParse>(cleanedReply(reply));
  if (auto* target = className_.get()) target->getDicArray(parser ? parser->dicArray : std::nullopt);
}

// ---- ComListService

void ComListService::callService(Value::Map params, const std::string& ifaceCode,
                                 phone::WeakRef<ComListTarget> target) {
  classObject_ = std::move(target);
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void ComListService::answer(const std::optional<std::vector<Row>>& rows, const std::optional<std::string>& returnCode) {
  auto* target = classObject_.get();
  if (!target) return;
  std::string name = callBackName_ && !callBackName_->empty() ? *callBackName_ : ComListTarget::kDefaultOperation;
  if (!target->performListOperation(name, rows, returnCode))
    LogUtil::error("the list receiver has no operation " + name, "ComListService");
}

void ComListService::handlerCallback(const SoapResult& reply) {
  if (logTransportFailure(reply)) {
    showLoadFailedMessage();
    answer(std::nullopt, std::nullopt);
    return;
  }
  auto text = cleanedReply(reply);
  if (!text) {
    answer(std::nullopt, std::nullopt);
    return;
  }
  ComListParser parser;
  parser.listNodeName = listNodeName_;
  parser.initWithXml(*text);  // cleans the line breaks first
  if (parser.returned(kStatusOK))
    answer(parser.dataList, std::nullopt);
  else
    answer(std::nullopt, parser.returnCode());
}

}  // namespace kiv
