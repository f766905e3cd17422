/*
 * Sends a back-office request and narrows what the transport delivers to one outcome. send() wraps
 * the handler in a receiver, receive() hands it the first delivery and logs failures among the
 * later ones, and answeredReply() separates real answers from everything else. The message boxes
 * for failures and tips are at the end.
 */
#include "client/workorder/BillRequest.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"

namespace kiv {

RequestReceiver::RequestReceiver(Handler handler) : handler_(std::move(handler)) {
  registerOperation(kOperation, [this](const SoapResult& r) { receive(r); });
}

void RequestReceiver::receive(const SoapResult& result) {
  if (answered_) {
    logTransportFailure(result);
    return;
  }
  // Set before the handler runs, so a delivery arriving meanwhile counts as a later one.
  answered_ = true;
  // Released once it has run: what the handler holds lives no longer than
  // the request needs it.
  Handler handler = std::move(handler_);
  // A moved-from std::function has an unspecified state, hence the explicit reset.
  handler_ = nullptr;
  if (handler) handler(result);
}

void RequestReceiver::send(const std::string& code, Value::Map& data, Handler handler) {
  auto receiver = std::make_shared<RequestReceiver>(std::move(handler));
  WsCaller::service()->invokeServer(receiver, kOperation, code, data);
}

bool logTransportFailure(const SoapResult& result) {
  // The error object is looked at first; a delivery holding both would be logged as an error
  // alone.
  if (auto error = errorOf(result)) {
    LogUtil::error(error->description(), "NSError");
    return true;
  }
  if (auto fault = faultOf(result)) {
    LogUtil::error(fault->description().value_or(""), "SoapFault");
    return true;
  }
  return false;
}

std::optional<std::string> answeredReply(const SoapResult& result) {
  if (logTransportFailure(result)) return std::nullopt;
  const std::string* text = replyText(result);
  if (!text) {
    LogUtil::error("the request ended without a reply", "NoReply");
    return std::nullopt;
  }
  ResponseParser document;
  document.initWithXml(*text);
  if (!document.isAnsweredReply()) {
    LogUtil::error(document.hasHeader() ? "the reply header carries a fault" : "the answer holds no reply document",
                   "NoReply");
    return std::nullopt;
  }
  // The document above served the check only; callers get the text and parse it with their own
  // parser.
  return *text;
}

void reportRequestFailure(const std::optional<std::string>& text) {
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), text.value_or(Global::lang("loadFailed")));
}

void showSystemTip(const std::string& message) { UIMessageShow::showMsgWithTitle("系统提示", message); }

}  // namespace kiv
