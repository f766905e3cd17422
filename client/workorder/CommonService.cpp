/*
 * Carries out the three kinds of service call and hands each reply to its target. callService()
 * sends through RequestReceiver with a handler that keeps the service alive, and handlerCallback()
 * then takes the text from replyFor(), parses it and calls the target. replyFor() deals with
 * failures for all three, so the code after it sees real replies only. List replies take one more
 * step, in which the target's operation is looked up by name.
 */
#include "client/workorder/CommonService.h"

#include "KivSDK/log/LogUtil.h"
#include "client/workorder/BillRequest.h"

namespace kiv {

namespace {
// The reply text of a delivery for the service's target. Nothing when the
// target has gone (the delivery is only logged) or when the request failed:
// the failure box is shown and the target hears serviceFailed().
template <class Target>
std::optional<std::string> replyFor(Target* target, const SoapResult& reply) {
  // Checked first, so that no failure box appears on behalf of a screen that has gone.
  if (!target) {
    logTransportFailure(reply);
    return std::nullopt;
  }
  auto text = answeredReply(reply);
  if (!text) {
    reportRequestFailure(std::nullopt);
    target->serviceFailed();
  }
  return text;
}
}  // namespace

Value::Map CommonServiceTarget::toValueMap(const std::optional<DataMap>& dataMap) {
  Value::Map out;
  if (dataMap)
    for (const auto& [key, text] : *dataMap) out.emplace(key, Value(text));
  return out;
}

ComListTarget::ComListTarget() {
  // The lambda calls the virtual callback4List() when a reply arrives, long after construction, so
  // a subclass's override is reached.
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
  // The service must be owned by a shared_ptr for this call; the captured copy lets the caller
  // drop its own.
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void CommonService::handlerCallback(const SoapResult& reply) {
  auto* target = className_.get();
  auto text = replyFor(target, reply);
  // A text is returned only for a live target, so the pointer needs no further check below.
  if (!text) return;
  // The blanks are removed from the whole reply before parsing, so values inside the elements are
  // affected as well.
  auto parser = BaseParser::parse<CommonParser>(BaseParser::deleteThreeBlanks(*text));
  target->callback(parser->isSuccess, CommonServiceTarget::toValueMap(parser->dataMap));
}

// ---- DictionaryItemService

void DictionaryItemService::callService(Value::Map params, const std::string& ifaceCode) {
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void DictionaryItemService::handlerCallback(const SoapResult& reply) {
  auto* target = className_.get();
  auto text = replyFor(target, reply);
  if (!text) return;
  auto parser = BaseParser::parse<DictionaryItemParse>(BaseParser::deleteThreeBlanks(*text));
  target->getDicArray(parser->dicArray);
}

// ---- ComListService

void ComListService::callService(Value::Map params, const std::string& ifaceCode,
                                 phone::WeakRef<ComListTarget> target) {
  // Set before sending, because handlerCallback() finds its target here. It replaces one given
  // through setClassObject().
  classObject_ = std::move(target);
  auto self = shared_from_this();
  RequestReceiver::send(ifaceCode, params, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void ComListService::answer(const std::optional<std::vector<Row>>& rows, const std::optional<std::string>& returnCode) {
  auto* target = classObject_.get();
  if (!target) return;
  // An empty name counts as none: with "" or nothing set, the rows go to
  // "callback4List:returnCode:".
  std::string name = callBackName_ && !callBackName_->empty() ? *callBackName_ : ComListTarget::kDefaultOperation;
  // A name the target has not registered is only logged; the default operation does not step in.
  if (!target->performListOperation(name, rows, returnCode))
    LogUtil::error("the list receiver has no operation " + name, "ComListService");
}

void ComListService::handlerCallback(const SoapResult& reply) {
  auto* target = classObject_.get();
  auto text = replyFor(target, reply);
  if (!text) return;
  ComListParser parser;
  // The parser is built by hand, unlike in the other services, because it needs the path of the
  // list before it reads the text.
  parser.listNodeName = listNodeName_;
  parser.initWithXml(BaseParser::deleteThreeBlanks(*text));  // cleans the line breaks first
  // The target gets rows without a code on success, and the status without rows otherwise.
  if (parser.returned(kStatusOK))
    answer(parser.dataList, std::nullopt);
  else
    answer(std::nullopt, parser.returnCode());
}

}  // namespace kiv
