// A holder of one back-office service whose server part can be swapped: the
// address's default server text is replaced by the server that is set.
#pragma once

#include <memory>
#include <string>

#include "KivSDK/core/WsCaller.h"

namespace kiv {

class wsdlsoapServices {
 public:
  static std::shared_ptr<wsdlsoapServices> service() { return std::make_shared<wsdlsoapServices>(); }
  static std::shared_ptr<wsdlsoapServices> serviceWithServer(const std::string& server) {
    auto s = service();
    s->setServer(server);
    return s;
  }
  wsdlsoapServices() = default;
  explicit wsdlsoapServices(const std::string& server) { setServer(server); }

  // The service, made on first use.
  const std::shared_ptr<WsCaller>& wsCaller() {
    if (!caller_) caller_ = WsCaller::service();
    return caller_;
  }
  const std::string& server() const { return server_; }
  const std::string& defaultServer() const { return defaultServer_; }
  bool logging() const { return logging_; }
  void setDefaultServer(const std::string& server) { defaultServer_ = server; }
  void setServer(const std::string& server) {
    server_ = server;
    apply();
  }
  void setLogging(bool on) {
    logging_ = on;
    apply();
  }

 private:
  void apply() {
    auto& caller = wsCaller();
    caller->logging = logging_;
    if (server_.empty() || defaultServer_.empty()) return;
    std::string& url = caller->serviceUrl;
    for (size_t at = url.find(defaultServer_); at != std::string::npos; at = url.find(defaultServer_, at + server_.size()))
      url.replace(at, defaultServer_.size(), server_);
  }

  std::shared_ptr<WsCaller> caller_;
  std::string server_, defaultServer_;
  bool logging_ = false;
};

}  // namespace kiv
