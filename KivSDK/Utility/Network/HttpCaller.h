// Multipart upload of files to the back office's upload service: the
// caller's text fields, the user and the client type, and one part per file.
// The answer (or the failure) reaches a named operation of the target.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "platform/foundation/http.h"

namespace kiv {

// The operation a target offers to hear of failures.
constexpr const char* kHandleError = "handleError";

class HttpCaller : public phone::HttpConnectionDelegate, public std::enable_shared_from_this<HttpCaller> {
 public:
  static constexpr const char* kErrorDomain = "HttpCaller";

  static std::shared_ptr<HttpCaller> create(std::shared_ptr<SoapTarget> target, std::optional<std::string> action,
                                            const std::map<std::string, std::string>& params);

  void setUploadFile(const std::string& path);
  void setBusinessType(const std::string& name) { businessType_ = name; }
  // Builds the request body (a new boundary unless one was set).
  void setBody();
  void asyncUpload();
  void syncUpload();
  void handleError(const std::shared_ptr<Error>& error);
  bool cancel();

  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::map<std::string, std::string>& params() const { return params_; }
  const std::vector<std::string>& filePathArray() const { return filePathArray_; }
  const std::string& businessType() const { return businessType_; }
  const std::string& receivedData() const { return receivedData_; }
  const phone::HttpRequest& request() const { return request_; }
  // The target's operation that receives the answer ("onload" when none).
  const std::optional<std::string>& action() const { return action_; }
  void setAction(std::optional<std::string> action) { action_ = std::move(action); }
  // The target, held until the outcome has been delivered.
  const std::shared_ptr<SoapTarget>& handler() const { return handler_; }
  void setHandler(std::shared_ptr<SoapTarget> handler) { handler_ = std::move(handler); }
  // The form boundary; a fixed one makes the body reproducible.
  void setBoundary(std::string boundary) { boundary_ = std::move(boundary); }

  // A form name or file name that cannot break out of its quotes.
  static std::string quoteSafe(const std::string& text);

  void didReceiveResponse(phone::HttpConnection&, const phone::HttpResponse& response) override;
  void didReceiveData(phone::HttpConnection&, const std::string& chunk) override;
  void didFailWithError(phone::HttpConnection&, const phone::HttpError& error) override;
  void didFinishLoading(phone::HttpConnection&) override;

 private:
  HttpCaller() = default;
  std::shared_ptr<SoapTarget> handler_;
  std::optional<std::string> action_;
  std::map<std::string, std::string> params_;
  std::vector<std::string> filePathArray_;
  std::string businessType_ = "file";
  std::string url_;
  std::string boundary_;
  std::string receivedData_;
  int status_ = 0;
  phone::HttpRequest request_;
  std::shared_ptr<phone::HttpConnection> connection_;
};

}  // namespace kiv
