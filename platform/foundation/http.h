// HTTP for the client: asynchronous connections whose callbacks arrive on the
// run loop, and a blocking send. Built on libcurl (the multi interface driven
// by the run loop; the easy interface for the blocking form).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/run_loop.h"

namespace phone {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The connection's own errors (domain kHttpErrorDomain).
constexpr const char* kHttpErrorDomain = "HttpConnection";
enum HttpErrorCode {
  kHttpErrorUnknown = -1,
  kHttpErrorTimedOut = -1001,
  kHttpErrorUnsupportedURL = -1002,
  kHttpErrorCannotFindHost = -1003,
  kHttpErrorCannotConnect = -1004,
  kHttpErrorConnectionLost = -1005,
  kHttpErrorCancelledAuthentication = -1012,
  kHttpErrorSecureConnectionFailed = -1200,
  kHttpErrorBodyTooLarge = -1103,
  kHttpErrorCancelled = -999,
};

struct HttpError {
  std::string domain;
  int code = 0;
  std::string description;
};

// The longest a blocking send waits when its request names no limit.
constexpr double kHttpBlockingDefaultTimeout = 60;

struct HttpRequest {
  std::string url;
  std::string method = "POST";
  HttpHeaders headers;  // sent as given, in order
  std::string body;
  double connectTimeout = 15;  // seconds
  double totalTimeout = 60;    // seconds
  // A body larger than this fails the connection with kHttpErrorBodyTooLarge.
  size_t maxBodyBytes = size_t(32) << 20;
  // Redirects are never followed for a POST; for other methods only when asked.
  bool followRedirects = false;
};

struct HttpResponse {
  int status = 0;
  // The address that answered (the last one, when redirects were followed).
  std::string url;
  HttpHeaders headers;  // names as the server wrote them
  // The first value of a header, compared without case.
  std::optional<std::string> header(const std::string& name) const;
};

struct AuthChallenge {
  int previousFailureCount = 0;  // 0 for the first challenge of the connection
  std::string scheme;            // "Basic", "Digest", ...
  std::string realm;
};

class HttpConnection;

// The connection holds its delegate until it ends (finished, failed or cancelled).
class HttpConnectionDelegate {
 public:
  virtual ~HttpConnectionDelegate() = default;
  virtual void didReceiveResponse(HttpConnection& connection, const HttpResponse& response) {}
  virtual void didReceiveData(HttpConnection& connection, const std::string& chunk) {}
  virtual void didFailWithError(HttpConnection& connection, const HttpError& error) {}
  virtual void didFinishLoading(HttpConnection& connection) {}
  // A 401 with an authentication request. Answer true with the credential
  // to use for this connection, or false to cancel the challenge, after
  // which the connection fails with kHttpErrorCancelledAuthentication.
  virtual bool didReceiveAuthenticationChallenge(HttpConnection& connection, const AuthChallenge& challenge,
                                                 std::string& user, std::string& password) {
    return false;
  }
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // Starts the transfer; callbacks come on `loop`. Nothing when the
  // connection cannot be created (a URL that is not http or https, no
  // transfer handle). The loop keeps the connection alive while it runs.
  static std::shared_ptr<HttpConnection> start(HttpRequest request, std::shared_ptr<HttpConnectionDelegate> delegate,
                                               RunLoop& loop = RunLoop::main());

  // Stops a running transfer; no callback follows. False when none runs.
  bool cancel();
  bool running() const;
  const HttpRequest& request() const;

  // Sends and waits for the whole answer. Nothing on failure (`error` says
  // which); an HTTP error status is an answer, not a failure. The wait always
  // ends: after the request's own totalTimeout (given per call), or after
  // kHttpBlockingDefaultTimeout when that is not a positive number (the
  // asynchronous form takes such a value as "no limit").
  // Ends every transfer still running, telling no delegate (what a test does
  // before it lets its run loop go, so that nothing waits on a loop that will
  // never run again).
  static void cancelAll();
  static std::optional<std::string> sendSynchronous(const HttpRequest& request, HttpResponse* response = nullptr,
                                                    HttpError* error = nullptr);

  ~HttpConnection();

  struct Impl;

 private:
  explicit HttpConnection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The first IPv4 address of a host name as dotted text (a blocking lookup).
std::optional<std::string> resolveIPv4(const std::string& host);

}  // namespace phone
