// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers with scripted
// replies (status, headers, body, chunked body, delay, interim answers, a
// close in the middle of the body) and records every request as received.
// Each connection has its own thread, so several clients are served at once;
// keep-alive is honoured.
//
//   testsupport::HttpTestServer server;
//   server.enqueue(testsupport::HttpTestReply::text(200, "hello"));
//   ... request server.url("/path") ...
//   auto seen = server.requests();  // method, target, headers in order, body
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using HttpTestHeaders = std::vector<std::pair<std::string, std::string>>;

inline bool httpTestEqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A request as the server read it.
struct HttpTestRequest {
  std::string method;
  std::string target;   // path and query, as sent
  std::string version;  // "HTTP/1.1"
  HttpTestHeaders headers;  // in order, names as sent
  std::string body;
  std::string raw;  // the bytes of head and body

  // The first value of a header, compared without case.
  std::optional<std::string> header(const std::string& name) const {
    for (auto& [key, value] : headers)
      if (httpTestEqualsNoCase(key, name)) return value;
    return std::nullopt;
  }
};

// What the server answers to one request.
struct HttpTestReply {
  int status = 200;
  std::string reason;        // empty: a standard phrase
  HttpTestHeaders headers;   // written as given, before the framing headers
  std::string body;          // sent with Content-Length (unless `chunks` is used)
  std::vector<std::string> chunks;  // when not empty: the body, chunked, one write each
  std::vector<int> interim;  // 1xx answers written before this one
  int delayMs = 0;           // waits before answering (cut short when the server stops)
  // Writes only this many bytes of the body (its length is still declared in
  // full), then closes the connection.
  std::optional<size_t> closeAfterBodyBytes;
  bool close = false;  // "Connection: close", and closes after answering

  static HttpTestReply text(int status, std::string body, HttpTestHeaders headers = {}) {
    HttpTestReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
  }
  static HttpTestReply redirect(int status, std::string location, std::string body = "") {
    HttpTestReply r;
    r.status = status;
    r.headers = {{"Location", std::move(location)}};
    r.body = std::move(body);
    return r;
  }
  static HttpTestReply basicChallenge(const std::string& realm, std::string body = "") {
    HttpTestReply r;
    r.status = 401;
    r.headers = {{"WWW-Authenticate", "Basic realm=\"" + realm + "\""}};
    r.body = std::move(body);
    return r;
  }
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpTestReply(const HttpTestRequest&)>;

  HttpTestServer() {
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listen_, 64) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
      acceptor_ = std::thread([this] { acceptLoop(); });
    }
  }

  explicit HttpTestServer(Handler handler) : HttpTestServer() { setHandler(std::move(handler)); }

  ~HttpTestServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    if (wake_[1] >= 0) {
      char c = 0;
      (void)!::write(wake_[1], &c, 1);
    }
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
    if (listen_ >= 0) ::close(listen_);
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path = "/") const { return "http://" + address() + path; }

  // Queued replies answer the next requests, in order; after them the
  // handler answers; without one, a 404.
  void enqueue(HttpTestReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(reply));
  }
  // The handler runs on the connection's thread.
  void setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }

  std::vector<HttpTestRequest> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  size_t requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
  }
  // Waits until `count` requests arrived (false when `limit` passed first).
  bool waitForRequests(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return stopped_ || requests_.size() >= count; }) &&
           requests_.size() >= count;
  }

 private:
  static const char* reasonFor(int status) {
    switch (status) {
      case 100: return "Continue";
      case 103: return "Early Hints";
      case 200: return "OK";
      case 201: return "Created";
      case 204: return "No Content";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 303: return "See Other";
      case 307: return "Temporary Redirect";
      case 400: return "Bad Request";
      case 401: return "Unauthorized";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  void acceptLoop() {
    while (true) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) {
        ::close(fd);
        return;
      }
      connections_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  // Reads more bytes; false when the peer closed or the server stops.
  bool readMore(int fd, std::string& buffer) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || fds[1].revents) return false;
    char chunk[16384];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  static bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  void serve(int fd) {
    std::string buffer;
    while (true) {
      size_t headEnd;
      while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        // Anything but a request line (a TLS hello, say) gets a plain 400.
        if (!buffer.empty() && !(buffer[0] >= 'A' && buffer[0] <= 'Z')) {
          sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          return;
        }
        if (!readMore(fd, buffer)) return;
      }
      HttpTestRequest request;
      std::string head = buffer.substr(0, headEnd);
      size_t lineEnd = head.find("\r\n");
      std::string requestLine = head.substr(0, lineEnd);
      size_t s1 = requestLine.find(' ');
      size_t s2 = requestLine.find(' ', s1 == std::string::npos ? s1 : s1 + 1);
      if (s1 == std::string::npos || s2 == std::string::npos) return;
      request.method = requestLine.substr(0, s1);
      request.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
      request.version = requestLine.substr(s2 + 1);
      size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
      while (at < head.size()) {
        size_t next = head.find("\r\n", at);
        if (next == std::string::npos) next = head.size();
        std::string line = head.substr(at, next - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
          size_t v = colon + 1;
          while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
          size_t e = line.size();
          while (e > v && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
          request.headers.emplace_back(line.substr(0, colon), line.substr(v, e - v));
        }
        at = next + 2;
      }
      size_t length = 0;
      if (auto declared = request.header("Content-Length")) length = std::stoul(*declared);
      size_t bodyStart = headEnd + 4;
      while (buffer.size() < bodyStart + length)
        if (!readMore(fd, buffer)) return;
      request.body = buffer.substr(bodyStart, length);
      request.raw = buffer.substr(0, bodyStart + length);
      buffer.erase(0, bodyStart + length);

      HttpTestReply reply = replyFor(request);
      if (reply.delayMs > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
        if (stopped_) return;
      }
      if (!answer(fd, request, reply)) return;
      bool clientCloses = request.header("Connection") && httpTestEqualsNoCase(*request.header("Connection"), "close");
      if (reply.close || reply.closeAfterBodyBytes || clientCloses) return;
    }
  }

  HttpTestReply replyFor(const HttpTestRequest& request) {
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
      changed_.notify_all();
      if (!queued_.empty()) {
        HttpTestReply reply = std::move(queued_.front());
        queued_.pop_front();
        return reply;
      }
      handler = handler_;
    }
    if (handler) return handler(request);
    return HttpTestReply::text(404, "no reply scripted");
  }

  static bool answer(int fd, const HttpTestRequest& request, const HttpTestReply& reply) {
    std::string out;
    for (int status : reply.interim) out += "HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) + "\r\n\r\n";
    out += "HTTP/1.1 " + std::to_string(reply.status) + " " +
           (reply.reason.empty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
    bool hasLength = false;
    for (auto& [name, value] : reply.headers) {
      out += name + ": " + value + "\r\n";
      hasLength = hasLength || httpTestEqualsNoCase(name, "Content-Length");
    }
    bool chunked = !reply.chunks.empty();
    if (chunked) out += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.close) out += "Connection: close\r\n";
    out += "\r\n";
    if (request.method == "HEAD") return sendAll(fd, out);
    if (reply.closeAfterBodyBytes) {
      out += reply.body.substr(0, *reply.closeAfterBodyBytes);
      return sendAll(fd, out);
    }
    if (!chunked) return sendAll(fd, out + reply.body);
    if (!sendAll(fd, out)) return false;
    char size[32];
    for (auto& chunk : reply.chunks) {
      if (chunk.empty()) continue;  // an empty chunk would end the body
      std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
      if (!sendAll(fd, size + chunk + "\r\n")) return false;
    }
    return sendAll(fd, "0\r\n\r\n");
  }

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopped_ = false;
  std::vector<std::thread> connections_;
  std::deque<HttpTestReply> queued_;
  Handler handler_;
  std::vector<HttpTestRequest> requests_;
};

}  // namespace testsupport
