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
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"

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
// The standard failure box: the texts of "systemTip" and "loadFailed".
void showLoadFailedMessage();
// "系统提示" with the message and the one button "确定".
void showSystemTip(const std::string& message);

}  // namespace kiv
