// One back-office request of the bill framework and its one outcome.
//
// The transport may deliver more than once for one request: after a SOAP
// fault or an unreadable answer it delivers a second time with nothing, after
// a refused second authentication challenge the connection's own failure
// follows the error, and the failures found before sending (no network, host
// not reachable, no connection, no template) come alone. The receiver hands
// its handler the first delivery only, so every request ends in exactly one
// outcome: the reply text, nothing, or one transport failure (an error object
// or a fault). Later deliveries are only logged.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "platform/ui/trackable.h"

namespace kiv {

class RequestReceiver : public SoapTarget {
 public:
  static constexpr const char* kOperation = "handlerCallback";
  using Handler = std::function<void(const SoapResult&)>;

  explicit RequestReceiver(Handler handler);
  bool answered() const { return answered_; }

  // Sends the request through WsCaller; the request keeps the receiver (and
  // so whatever its handler holds) until the outcome has been delivered.
  static void send(const std::string& code, Value::Map& data, Handler handler);

 private:
  void receive(const SoapResult& result);
  Handler handler_;
  bool answered_ = false;
};

// Writes an error object under "NSError" and a fault under "SoapFault";
// answers whether the delivery was either.
bool logTransportFailure(const SoapResult& result);
// The reply text of a delivery that is an answer: a text holding a reply
// document whose header carries no fault. Nothing for a failure, which is
// logged: a transport error or fault, no text, or a text without a reply
// document (a portal's page, an empty body, a return text that did not
// inflate), or a reply document whose header carries a fault.
std::optional<std::string> answeredReply(const SoapResult& result);

// The relay of one bill request to the screen that sent it: the screen hears
// exactly one outcome, an answer or a failure that the relay has already
// reported in a message box ("系统提示" with the screen's failure text, by
// default the text of "loadFailed"), or by the screen itself where it shows
// the failure in its busy overlay. The busy overlay is ended first in either
// case, but for a failure the screen reports itself. The screen is held weakly; a reply for a screen that has gone
// is dropped, and so is one the screen no longer waits for (`wanted`).
template <class S>
struct BillOutcome {
  // False: the reply is dropped unseen (a newer request replaced it).
  std::function<bool(S&)> wanted;
  // Ends the busy overlay; runs before either outcome.
  std::function<void(S&)> endBusy;
  // The reply text of an answer (it holds a reply document).
  std::function<void(S&, const std::string& reply)> answered;
  // After the failure box: what the screen keeps or restores.
  std::function<void(S&)> failed;
  // The failure box's text; nothing: the text of "loadFailed".
  std::optional<std::string> failureText;
  // Set: the screen reports the failure itself instead of the box (and ends
  // its busy overlay when it is done showing it).
  std::function<void(S&)> reportFailure;
};

// The failure box of a request: "系统提示" with the text, or with that of "loadFailed".
void reportRequestFailure(const std::optional<std::string>& text);

// Sends the request for the screen; `outcome` says what the screen does with it.
template <class S>
void sendBillRequest(S& screen, const std::string& code, Value::Map data, BillOutcome<S> outcome) {
  phone::WeakRef<S> weak(&screen);
  RequestReceiver::send(code, data, [weak, outcome = std::move(outcome)](const SoapResult& result) {
    S* s = weak.get();
    if (!s || (outcome.wanted && !outcome.wanted(*s))) {
      logTransportFailure(result);
      return;
    }
    auto reply = answeredReply(result);
    if (!reply) {
      if (outcome.reportFailure) {
        outcome.reportFailure(*s);
      } else {
        if (outcome.endBusy) outcome.endBusy(*s);
        reportRequestFailure(outcome.failureText);
      }
      if (outcome.failed) outcome.failed(*s);
      return;
    }
    if (outcome.endBusy) outcome.endBusy(*s);
    if (outcome.answered) outcome.answered(*s, *reply);
  });
}
// "系统提示" with the message and the one button "确定".
void showSystemTip(const std::string& message);

}  // namespace kiv
