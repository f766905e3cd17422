#include "platform/foundation/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/network_status.h"

namespace phone {

namespace {

Seconds realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool startsWithNoCase(const std::string& text, size_t at, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (text.size() < at + n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(text[at + i]) != lower(prefix[i])) return false;
  return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(const char* begin, const char* end) {
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
  return std::string(begin, end);
}

// curl_global_init is not to be repeated; the first user of HTTP does it.
void ensureCurl() {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
}

bool parsesAsSupportedURL(const std::string& url);

// Only absolute http and https URLs with a host make a connection. A client
// sends to the same address again and again: the last one accepted is known.
bool supportedURL(const std::string& url) {
  thread_local std::string accepted;
  if (!accepted.empty() && url == accepted) return true;
  if (!parsesAsSupportedURL(url)) return false;
  accepted = url;
  return true;
}

bool parsesAsSupportedURL(const std::string& url) {
  if (url.empty() || url.find('\0') != std::string::npos) return false;
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  ok = ok && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
       (equalsNoCase(scheme, "http") || equalsNoCase(scheme, "https"));
  ok = ok && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  return ok;
}

HttpError makeError(int code, std::string description) {
  return HttpError{kHttpErrorDomain, code, std::move(description)};
}

HttpError errorFor(CURLcode rc, const char* detail, bool bodyTooLarge, size_t maxBodyBytes, bool resendRefused) {
  if (bodyTooLarge || rc == CURLE_FILESIZE_EXCEEDED)
    return makeError(kHttpErrorBodyTooLarge,
                     "The answer is larger than the limit of " + std::to_string(maxBodyBytes) + " bytes.");
  if (resendRefused) return makeError(kHttpErrorConnectionLost, "The network connection was lost.");
  int code = kHttpErrorUnknown;
  std::string text;
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      code = kHttpErrorTimedOut;
      text = "The request timed out.";
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      code = kHttpErrorCannotFindHost;
      text = "A server with the specified host name could not be found.";
      break;
    case CURLE_COULDNT_CONNECT:
      code = kHttpErrorCannotConnect;
      text = "Could not connect to the server.";
      break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      code = kHttpErrorConnectionLost;
      text = "The network connection was lost.";
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      code = kHttpErrorSecureConnectionFailed;
      text = "A secure connection to the server could not be made.";
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      code = kHttpErrorUnsupportedURL;
      text = "The URL is not supported.";
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      code = kHttpErrorCancelled;
      text = "The request was cancelled.";
      break;
    default:
      text = curl_easy_strerror(rc);
      break;
  }
  if (detail && *detail) text += std::string(" (") + detail + ")";
  return makeError(code, std::move(text));
}

// Reads the header lines curl hands over into responses. A transfer may see
// several: 1xx answers, redirects that curl follows, authentication rounds;
// each begins with its status line. Lines after the end of the last block
// (trailers of a chunked body) belong to no response and are ignored.
class ResponseReader {
 public:
  // Answers true when the line ended a block of headers.
  bool feed(const char* data, size_t size) {
    const char* end = data + size;
    while (end > data && (end[-1] == '\n' || end[-1] == '\r')) --end;
    std::string line(data, end);
    if (line.compare(0, 5, "HTTP/") == 0) {
      current_ = HttpResponse{};
      current_.status = parseStatus(line);
      inBlock_ = true;
      return false;
    }
    if (!inBlock_) return false;
    if (line.empty()) {
      inBlock_ = false;
      return true;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !current_.headers.empty()) {
      // An obsolete folded continuation of the previous value.
      std::string more = trim(line.data(), line.data() + line.size());
      auto& value = current_.headers.back().second;
      if (!more.empty()) value += value.empty() ? more : " " + more;
      return false;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    current_.headers.emplace_back(trim(line.data(), line.data() + colon),
                                  trim(line.data() + colon + 1, line.data() + line.size()));
    return false;
  }

  const HttpResponse& current() const { return current_; }
  bool any() const { return current_.status != 0; }
  void reset() {
    current_ = HttpResponse{};
    inBlock_ = false;
  }

 private:
  static int parseStatus(const std::string& line) {
    size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    int status = 0;
    size_t i = space + 1;
    for (int digits = 0; digits < 3; ++digits, ++i) {
      if (i >= line.size() || line[i] < '0' || line[i] > '9') return 0;
      status = status * 10 + (line[i] - '0');
    }
    return status;
  }

  HttpResponse current_;
  bool inBlock_ = false;
};

// A 401 that asks for credentials, and what it asks for.
struct Challenge {
  std::string scheme;
  std::string realm;
  unsigned long curlAuth = CURLAUTH_ANY;
};

std::optional<Challenge> challengeOf(const HttpResponse& response) {
  if (response.status != 401) return std::nullopt;
  std::optional<Challenge> found;
  bool allBasic = true, allDigest = true;
  for (auto& [name, value] : response.headers) {
    if (!equalsNoCase(name, "WWW-Authenticate")) continue;
    size_t schemeEnd = 0;
    while (schemeEnd < value.size() && !isSpace(value[schemeEnd]) && value[schemeEnd] != ',') ++schemeEnd;
    std::string scheme = value.substr(0, schemeEnd);
    allBasic = allBasic && equalsNoCase(scheme, "Basic");
    allDigest = allDigest && equalsNoCase(scheme, "Digest");
    if (found) continue;
    found = Challenge{scheme, "", CURLAUTH_ANY};
    for (size_t at = schemeEnd; at < value.size(); ++at) {
      if (!startsWithNoCase(value, at, "realm") || (at > 0 && !isSpace(value[at - 1]) && value[at - 1] != ','))
        continue;
      size_t p = at + 5;
      while (p < value.size() && isSpace(value[p])) ++p;
      if (p >= value.size() || value[p] != '=') continue;
      ++p;
      while (p < value.size() && isSpace(value[p])) ++p;
      std::string realm;
      if (p < value.size() && value[p] == '"') {
        for (++p; p < value.size() && value[p] != '"'; ++p) {
          if (value[p] == '\\' && p + 1 < value.size()) ++p;
          realm += value[p];
        }
      } else {
        while (p < value.size() && value[p] != ',' && !isSpace(value[p])) realm += value[p++];
      }
      found->realm = realm;
      break;
    }
  }
  if (!found) return std::nullopt;
  found->curlAuth = allBasic ? CURLAUTH_BASIC : allDigest ? CURLAUTH_DIGEST : CURLAUTH_ANY;
  return found;
}

bool isPost(const HttpRequest& request) { return equalsNoCase(request.method, "POST"); }
bool followsRedirects(const HttpRequest& request) { return request.followRedirects && !isPost(request); }

long millis(double seconds) {
  if (!(seconds > 0)) return 0;  // curl's own default: no limit of that kind
  double ms = std::ceil(seconds * 1000.0);
  if (ms >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  return std::max(1L, static_cast<long>(ms));
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// The header list: the request's headers in order, and blanks for the ones
// curl would otherwise add on its own (a form Content-Type for a POST, an
// Accept, "Expect: 100-continue" for large bodies).
bool buildHeaders(const HttpRequest& request, Slist& out) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    list = grown;
    return true;
  };
  auto given = [&request](const char* name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [name](const auto& h) { return equalsNoCase(h.first, name); });
  };
  bool ok = true;
  for (auto& [name, value] : request.headers)
    // "Name;" is curl's way to send a header with an empty value.
    ok = ok && add(value.empty() ? name + ";" : name + ": " + value);
  for (const char* name : {"Expect", "Accept", "Content-Type"})
    if (!given(name)) ok = ok && add(std::string(name) + ":");
  out.reset(list);
  return ok;
}

// Connections are kept alive and reused. When a reused connection ends
// before any answer, curl sends the request again on a new one; for a
// request that is not safe to repeat (a POST: the server may have acted on
// it before the connection went) that is refused, and the transfer fails as
// a lost connection, as it would have on a connection of its own. A new
// request after an answer (an authentication round) goes on.
struct ResendGuard {
  bool repeatable = false;  // GET or HEAD
  bool sent = false;        // a request went out in this transfer
  bool answered = false;    // and an answer began since
  bool refused = false;

  void reset() { sent = answered = refused = false; }

  static int prereq(void* userp, char*, char*, int, int) {
    auto* guard = static_cast<ResendGuard*>(userp);
    if (guard->sent && !guard->answered && !guard->repeatable) {
      guard->refused = true;
      return CURL_PREREQFUNC_ABORT;
    }
    guard->sent = true;
    guard->answered = false;
    return CURL_PREREQFUNC_OK;
  }
};

// The options both forms share. `headers` and `request` must outlive the
// transfer (curl keeps pointers to the header list and the body).
bool configure(CURL* easy, const HttpRequest& request, Slist& headers, char* errorBuffer, ResendGuard& guard) {
  if (!buildHeaders(request, headers)) return false;
  bool ok = true;
  auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  guard.reset();
  guard.repeatable = equalsNoCase(request.method, "GET") || equalsNoCase(request.method, "HEAD");
  set(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &ResendGuard::prereq));
  set(curl_easy_setopt(easy, CURLOPT_PREREQDATA, &guard));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // A proxy's answer to CONNECT is not the server's response.
  set(curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(request.connectTimeout)));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(request.totalTimeout)));
  bool follow = followsRedirects(request);
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L));
  if (follow) set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L));
  set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get()));

  // The method goes out as written: curl's own methods where they fit,
  // anything else (or a GET with a body) verbatim.
  const std::string& method = request.method;
  bool post = method == "POST";
  bool head = method == "HEAD" && request.body.empty();
  if (post) {
    set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
  } else if (method == "GET" && request.body.empty()) {
    set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  } else if (head) {
    set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
  } else {
    set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str()));
  }
  if (post || !request.body.empty()) {
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
  }
  // A declared length over the cap fails before any of the body is read; a
  // body of unknown length is counted as it comes (see the write callbacks).
  if (!head && request.maxBodyBytes < static_cast<size_t>(std::numeric_limits<curl_off_t>::max()) &&
      request.maxBodyBytes > 0)
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes)));
  return ok;
}

class MultiSource;

}  // namespace

// ---------------------------------------------------------------------------
// One asynchronous connection. Curl's callbacks only record what happened as
// events; the events reach the delegate after curl returned, so a delegate may
// cancel, start other connections or run the loop from inside its callbacks.

struct HttpConnection::Impl {
  struct Event {
    enum Kind { kResponse, kData, kChallenge, kFinish, kFail } kind;
    HttpResponse response;
    std::string data;
    HttpError error;
    Challenge challenge;
  };

  ~Impl();

  // Curl's side (inside curl_multi_socket_action).
  size_t onHeader(const char* data, size_t size);
  size_t onBody(const char* data, size_t size);
  void onDone(CURLcode rc);

  // The loop's side.
  void deliver();
  void answerChallenge(const Challenge& challenge);
  void queue(Event event);
  void resetTransfer();
  // The response as it is reported, with the address that answered.
  HttpResponse answered(const HttpResponse& response);
  // Marks the connection ended; the returned references keep what it held
  // alive until the caller is done with its last callback.
  struct Held {
    std::shared_ptr<HttpConnection> self;
    std::shared_ptr<HttpConnectionDelegate> delegate;
    std::shared_ptr<MultiSource> source;
  };
  Held end();

  HttpRequest request;
  std::shared_ptr<HttpConnectionDelegate> delegate;
  HttpConnection* owner = nullptr;
  std::shared_ptr<HttpConnection> keepAlive;  // set while running
  std::shared_ptr<MultiSource> source;        // set while running
  Slist headers;                              // outlives the handle that points to it
  Easy easy;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool running = false;
  bool attached = false;  // added to the multi handle
  bool readyQueued = false;
  std::deque<Event> events;

  // The transfer in progress.
  ResponseReader reader;
  bool responseQueued = false;  // the final response has been decided
  bool discardingBody = false;  // the body of an authentication request
  bool bodyTooLarge = false;
  size_t bodyBytes = 0;
  int challengesSeen = 0;
  ResendGuard resend;
};

namespace {

// The curl multi handle of one run loop, polled by it. It lives as long as
// its loop (and while connections made on it run), so that its cache of
// idle connections lets the next transfer to the same server reuse one.
class MultiSource : public RunLoop::Source, public std::enable_shared_from_this<MultiSource> {
 public:
  using Impl = HttpConnection::Impl;

  static std::shared_ptr<MultiSource> forLoop(RunLoop& loop) {
    std::lock_guard<std::mutex> guard(registryLock());
    auto& known = registry();
    if (auto it = known.find(&loop); it != known.end()) return it->second;
    CURLM* multi = curl_multi_init();
    if (!multi) return nullptr;
    auto source = std::shared_ptr<MultiSource>(new MultiSource(loop, multi));
    known[&loop] = source;
    loop.addSource(source.get());
    return source;
  }

  // Only after its loop went (the registry holds it until then); the idle
  // connections are closed with the multi handle.
  ~MultiSource() override {
    if (loop_) loop_->removeSource(this);
    idle_.clear();
    curl_multi_cleanup(multi_);
  }

  // Transfers still attached stay where they are, never to progress; a new
  // connection on another loop at the same address gets a source of its own.
  void loopWillBeDestroyed() override {
    std::shared_ptr<MultiSource> held;  // let go after the lock
    {
      std::lock_guard<std::mutex> guard(registryLock());
      auto& known = registry();
      if (auto it = known.find(loop_); it != known.end() && it->second.get() == this) {
        held = std::move(it->second);
        known.erase(it);
      }
      loop_ = nullptr;
    }
  }

  // Transfer handles are kept for the next transfer (set up once, and
  // cheaper to reset than to make).
  Easy takeHandle() {
    if (idle_.empty()) return Easy(curl_easy_init());
    Easy easy = std::move(idle_.back());
    idle_.pop_back();
    return easy;
  }

  // The handle of an ended transfer (no longer attached); nothing it was
  // given points anywhere once it is reset.
  void giveBack(Easy easy) {
    if (!easy) return;
    curl_easy_reset(easy.get());
    if (idle_.size() < kIdleHandles) idle_.push_back(std::move(easy));
  }

  bool attach(Impl* impl) {
    if (curl_multi_add_handle(multi_, impl->easy.get()) != CURLM_OK) return false;
    impl->attached = true;
    ++attached_;
    return true;
  }

  void detach(Impl* impl) {
    if (!impl->attached) return;
    curl_multi_remove_handle(multi_, impl->easy.get());
    impl->attached = false;
    --attached_;
  }

  // Lets curl begin the transfers it can begin now (a kept connection: the
  // request goes out at once) instead of at the loop's next turn. What ends
  // meanwhile is delivered by the loop, as always.
  void kick() {
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    collectDone();
  }

  void markReady(Impl* impl) {
    if (impl->readyQueued) return;
    impl->readyQueued = true;
    ready_.push_back(impl);
  }

  void forget(Impl* impl) {
    impl->readyQueued = false;
    ready_.erase(std::remove(ready_.begin(), ready_.end(), impl), ready_.end());
  }

  void prepare(std::vector<pollfd>& fds, Seconds& timeout) override {
    for (auto& [fd, what] : sockets_) {
      pollfd p{fd, 0, 0};
      if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) p.events |= POLLIN;
      if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) p.events |= POLLOUT;
      fds.push_back(p);
    }
    if (!ready_.empty()) timeout = 0;
    if (deadline_) timeout = std::min(timeout, std::max(0.0, *deadline_ - realNow()));
  }

  void dispatch(const std::vector<pollfd>& fds) override {
    auto self = shared_from_this();  // the last connection may end in here
    int running = 0;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      int mask = 0;
      if (p.revents & (POLLIN | POLLPRI | POLLHUP)) mask |= CURL_CSELECT_IN;
      if (p.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
      if (p.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
      curl_multi_socket_action(multi_, p.fd, mask, &running);
    }
    if (deadline_ && *deadline_ <= realNow()) {
      deadline_.reset();
      curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    collectDone();
    deliverReady();
  }

  bool active() const override { return attached_ > 0 || !ready_.empty(); }

 private:
  MultiSource(RunLoop& loop, CURLM* multi) : loop_(&loop), multi_(multi) {
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &MultiSource::socketCallback);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &MultiSource::timerCallback);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 8L);
  }

  // The sources of the loops, each held until its loop goes. Never
  // destroyed, so that a connection cancelled from a static destructor at
  // exit still finds it. The lock only guards the map: each source is used
  // on its loop's thread alone.
  using Registry = std::map<RunLoop*, std::shared_ptr<MultiSource>>;
  static Registry& registry() {
    static Registry* sources = new Registry;
    return *sources;
  }
  static std::mutex& registryLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
  }

  static int socketCallback(CURL*, curl_socket_t fd, int what, void* userp, void*) {
    auto* source = static_cast<MultiSource*>(userp);
    if (what == CURL_POLL_REMOVE) source->sockets_.erase(fd);
    else source->sockets_[fd] = what;
    return 0;
  }

  static int timerCallback(CURLM*, long timeoutMs, void* userp) {
    auto* source = static_cast<MultiSource*>(userp);
    if (timeoutMs < 0) source->deadline_.reset();
    else source->deadline_ = realNow() + static_cast<double>(timeoutMs) / 1000.0;
    return 0;
  }

  void collectDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode rc = message->data.result;
      char* priv = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
      if (auto* impl = reinterpret_cast<Impl*>(priv)) impl->onDone(rc);
    }
  }

  void deliverReady() {
    while (!ready_.empty()) {
      Impl* impl = ready_.front();
      ready_.pop_front();
      impl->readyQueued = false;
      impl->deliver();
    }
  }

  static constexpr size_t kIdleHandles = 4;

  RunLoop* loop_;
  CURLM* multi_;
  std::vector<Easy> idle_;
  std::map<curl_socket_t, int> sockets_;
  std::optional<Seconds> deadline_;
  std::deque<Impl*> ready_;
  int attached_ = 0;
};

size_t headerCallback(char* data, size_t size, size_t count, void* userp) {
  return static_cast<HttpConnection::Impl*>(userp)->onHeader(data, size * count);
}

size_t bodyCallback(char* data, size_t size, size_t count, void* userp) {
  return static_cast<HttpConnection::Impl*>(userp)->onBody(data, size * count);
}

}  // namespace

HttpConnection::Impl::~Impl() {
  if (source) {
    source->forget(this);
    source->detach(this);
  }
}

void HttpConnection::Impl::queue(Event event) {
  events.push_back(std::move(event));
  if (source) source->markReady(this);
}

HttpResponse HttpConnection::Impl::answered(const HttpResponse& response) {
  HttpResponse out = response;
  char* effective = nullptr;
  if (easy && curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    out.url = effective;
  else out.url = request.url;
  return out;
}

void HttpConnection::Impl::resetTransfer() {
  resend.reset();
  reader.reset();
  responseQueued = false;
  discardingBody = false;
  bodyTooLarge = false;
  bodyBytes = 0;
  errorBuffer[0] = '\0';
}

size_t HttpConnection::Impl::onHeader(const char* data, size_t size) {
  resend.answered = true;
  if (!reader.feed(data, size) || responseQueued) return size;
  const HttpResponse& response = reader.current();
  discardingBody = false;
  if (response.status >= 100 && response.status < 200) return size;  // an interim answer
  if (response.status >= 300 && response.status < 400 && followsRedirects(request) &&
      response.header("Location"))
    return size;  // curl follows it; its body is skipped
  if (challengeOf(response)) {
    // Answered once the transfer ended; its body is nobody's business.
    discardingBody = true;
    return size;
  }
  queue(Event{Event::kResponse, answered(response), {}, {}, {}});
  responseQueued = true;
  return size;
}

size_t HttpConnection::Impl::onBody(const char* data, size_t size) {
  if (!responseQueued) {
    if (discardingBody || !reader.any()) return size;
    // A held answer (a redirect curl did not follow after all) is the final one.
    queue(Event{Event::kResponse, answered(reader.current()), {}, {}, {}});
    responseQueued = true;
  }
  if (size > request.maxBodyBytes - std::min(bodyBytes, request.maxBodyBytes)) {
    bodyTooLarge = true;
    return 0;  // stops the transfer
  }
  bodyBytes += size;
  if (!events.empty() && events.back().kind == Event::kData) {
    events.back().data.append(data, size);
  } else {
    queue(Event{Event::kData, {}, std::string(data, size), {}, {}});
  }
  return size;
}

void HttpConnection::Impl::onDone(CURLcode rc) {
  if (source) source->detach(this);
  if (rc != CURLE_OK) {
    queue(Event{Event::kFail, {}, {}, errorFor(rc, errorBuffer, bodyTooLarge, request.maxBodyBytes, resend.refused), {}});
    return;
  }
  if (!responseQueued) {
    if (!reader.any()) {
      queue(Event{Event::kFail, {}, {}, makeError(kHttpErrorUnknown, "The server sent no HTTP answer."), {}});
      return;
    }
    if (auto challenge = challengeOf(reader.current())) {
      queue(Event{Event::kChallenge, {}, {}, {}, *challenge});
      return;
    }
    queue(Event{Event::kResponse, answered(reader.current()), {}, {}, {}});
    responseQueued = true;
  }
  queue(Event{Event::kFinish, {}, {}, {}, {}});
}

namespace {
// The transfers running now (started and not yet ended).
std::mutex& runningLock() {
  static std::mutex m;
  return m;
}
std::set<HttpConnection::Impl*>& runningTransfers() {
  static std::set<HttpConnection::Impl*> s;
  return s;
}
}  // namespace

HttpConnection::Impl::Held HttpConnection::Impl::end() {
  Held held{std::move(keepAlive), std::move(delegate), std::move(source)};
  {
    std::lock_guard<std::mutex> guard(runningLock());
    runningTransfers().erase(this);
  }
  running = false;
  events.clear();
  if (held.source) {
    held.source->forget(this);
    held.source->detach(this);
    held.source->giveBack(std::move(easy));
  }
  return held;
}

void HttpConnection::Impl::deliver() {
  auto self = keepAlive;  // a callback may drop every other reference
  if (!self) return;
  while (running && !events.empty()) {
    Event event = std::move(events.front());
    events.pop_front();
    auto target = delegate;
    switch (event.kind) {
      case Event::kResponse:
        target->didReceiveResponse(*owner, event.response);
        break;
      case Event::kData:
        target->didReceiveData(*owner, event.data);
        break;
      case Event::kChallenge:
        answerChallenge(event.challenge);
        break;
      case Event::kFinish: {
        auto held = end();
        target->didFinishLoading(*owner);
        break;
      }
      case Event::kFail: {
        auto held = end();
        target->didFailWithError(*owner, event.error);
        break;
      }
    }
  }
}

void HttpConnection::Impl::answerChallenge(const Challenge& challenge) {
  AuthChallenge asked{challengesSeen++, challenge.scheme, challenge.realm};
  std::string user, password;
  auto target = delegate;
  bool use = target->didReceiveAuthenticationChallenge(*owner, asked, user, password);
  if (!running) return;  // cancelled meanwhile
  if (!use) {
    auto held = end();
    target->didFailWithError(*owner, makeError(kHttpErrorCancelledAuthentication,
                                               "The authentication request was cancelled."));
    return;
  }
  // The same request again, now with the credential.
  CURL* handle = easy.get();
  bool ok = curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str()) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str()) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_HTTPAUTH, challenge.curlAuth) == CURLE_OK;
  resetTransfer();
  if (!ok || !source || !source->attach(this)) {
    auto held = end();
    target->didFailWithError(*owner, makeError(kHttpErrorUnknown, "The request could not be sent again."));
  }
}

// ---------------------------------------------------------------------------

std::optional<std::string> HttpResponse::header(const std::string& name) const {
  for (auto& [key, value] : headers)
    if (equalsNoCase(key, name)) return value;
  return std::nullopt;
}

HttpConnection::HttpConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpConnection::~HttpConnection() = default;

std::shared_ptr<HttpConnection> HttpConnection::start(HttpRequest request,
                                                      std::shared_ptr<HttpConnectionDelegate> delegate,
                                                      RunLoop& loop) {
  ensureCurl();
  if (!supportedURL(request.url)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->request = std::move(request);
  impl->delegate = delegate ? std::move(delegate) : std::make_shared<HttpConnectionDelegate>();
  auto source = MultiSource::forLoop(loop);
  if (!source) return nullptr;
  impl->easy = source->takeHandle();
  if (!impl->easy) return nullptr;
  CURL* easy = impl->easy.get();
  if (!configure(easy, impl->request, impl->headers, impl->errorBuffer, impl->resend)) return nullptr;
  Impl* raw = impl.get();
  bool ok = curl_easy_setopt(easy, CURLOPT_PRIVATE, raw) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &headerCallback) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, raw) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bodyCallback) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw) == CURLE_OK;
  if (!ok) return nullptr;

  std::shared_ptr<HttpConnection> connection(new HttpConnection(std::move(impl)));
  raw->owner = connection.get();
  raw->source = source;
  if (!source->attach(raw)) {
    raw->source.reset();
    return nullptr;
  }
  raw->running = true;
  raw->keepAlive = connection;
  {
    std::lock_guard<std::mutex> guard(runningLock());
    runningTransfers().insert(raw);
  }
  source->kick();
  return connection;
}

void HttpConnection::cancelAll() {
  std::vector<std::shared_ptr<HttpConnection>> connections;
  {
    std::lock_guard<std::mutex> guard(runningLock());
    for (Impl* impl : runningTransfers())
      if (impl->keepAlive) connections.push_back(impl->keepAlive);
  }
  for (auto& c : connections) c->cancel();
}

bool HttpConnection::cancel() {
  if (!impl_->running) return false;
  auto held = impl_->end();  // released when this returns, after the last use of *this
  return true;
}

bool HttpConnection::running() const { return impl_->running; }

const HttpRequest& HttpConnection::request() const { return impl_->request; }

namespace {

// The blocking form collects into these.
struct SyncTransfer {
  ResponseReader reader;
  std::string body;
  size_t maxBodyBytes = 0;
  bool tooLarge = false;
  ResendGuard resend;
};

size_t syncHeaderCallback(char* data, size_t size, size_t count, void* userp) {
  auto* transfer = static_cast<SyncTransfer*>(userp);
  transfer->resend.answered = true;
  transfer->reader.feed(data, size * count);
  return size * count;
}

// The blocking sends of a thread share one handle, whose connections stay
// open for the next send to the same server. A send made while the
// thread's handle is busy (it cannot be, but nothing relies on it) gets a
// handle of its own.
class SyncHandle {
 public:
  SyncHandle() {
    auto& mine = slot();
    if (!mine.inUse && (mine.easy || (mine.easy.reset(curl_easy_init()), mine.easy))) {
      mine.inUse = true;
      shared_ = &mine;
      curl_easy_reset(mine.easy.get());  // keeps the live connections
      handle_ = mine.easy.get();
    } else {
      own_.reset(curl_easy_init());
      handle_ = own_.get();
    }
  }
  ~SyncHandle() {
    if (shared_) {
      // Nothing may point at this send's buffers any more.
      curl_easy_reset(handle_);
      shared_->inUse = false;
    }
  }
  SyncHandle(const SyncHandle&) = delete;
  SyncHandle& operator=(const SyncHandle&) = delete;
  CURL* get() const { return handle_; }

 private:
  struct Slot {
    Easy easy;
    bool inUse = false;
  };
  static Slot& slot() {
    thread_local Slot mine;
    return mine;
  }
  Slot* shared_ = nullptr;
  Easy own_;
  CURL* handle_ = nullptr;
};

size_t syncBodyCallback(char* data, size_t size, size_t count, void* userp) {
  auto* transfer = static_cast<SyncTransfer*>(userp);
  size_t n = size * count;
  if (n > transfer->maxBodyBytes - std::min(transfer->body.size(), transfer->maxBodyBytes)) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, n);
  return n;
}

}  // namespace

std::optional<std::string> HttpConnection::sendSynchronous(const HttpRequest& given, HttpResponse* response,
                                                           HttpError* error) {
  ensureCurl();
  // The caller's thread is blocked meanwhile: the wait is always bounded.
  // (The request is copied only then: its body may be large.)
  HttpRequest bounded;
  const HttpRequest* use = &given;
  if (!(given.totalTimeout > 0) || !std::isfinite(given.totalTimeout)) {
    bounded = given;
    bounded.totalTimeout = kHttpBlockingDefaultTimeout;
    use = &bounded;
  }
  const HttpRequest& request = *use;
  auto fail = [error](HttpError e) -> std::optional<std::string> {
    if (error) *error = std::move(e);
    return std::nullopt;
  };
  if (!supportedURL(request.url)) return fail(makeError(kHttpErrorUnsupportedURL, "The URL is not supported."));
  Slist headers;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  SyncTransfer transfer;
  transfer.maxBodyBytes = request.maxBodyBytes;
  SyncHandle easy;  // after what it points to, so that it is reset first
  CURL* handle = easy.get();
  if (!handle) return fail(makeError(kHttpErrorUnknown, "Could not create the connection."));
  bool ok = configure(handle, request, headers, errorBuffer, transfer.resend) &&
            curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &syncHeaderCallback) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &syncBodyCallback) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (!ok) return fail(makeError(kHttpErrorUnknown, "Could not create the connection."));
  CURLcode rc = curl_easy_perform(handle);
  if (rc != CURLE_OK)
    return fail(errorFor(rc, errorBuffer, transfer.tooLarge, request.maxBodyBytes, transfer.resend.refused));
  if (!transfer.reader.any()) return fail(makeError(kHttpErrorUnknown, "The server sent no HTTP answer."));
  if (response) {
    *response = transfer.reader.current();
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) response->url = effective;
    else response->url = request.url;
  }
  return std::move(transfer.body);
}

namespace {
// Resolved names, kept for a minute (as curl keeps its own) and forgotten at
// once when the network changes. Failures are not kept.
constexpr Seconds kResolvedLifetime = 60;

struct Resolved {
  std::string address;
  Seconds until = 0;
};

std::mutex& resolvedLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

struct ResolvedCache {
  std::map<std::string, Resolved> entries;
  uint64_t generation = 0;
};

ResolvedCache& resolvedCache() {
  static ResolvedCache* cache = new ResolvedCache;
  return *cache;
}

std::optional<std::string> lookUpIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::optional<std::string> text;
  for (addrinfo* a = found; a && !text; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    char buffer[INET_ADDRSTRLEN] = {};
    auto* address = reinterpret_cast<sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, buffer, sizeof buffer)) text = buffer;
  }
  freeaddrinfo(found);
  return text;
}
}  // namespace

std::optional<std::string> resolveIPv4(const std::string& host) {
  if (host.empty() || host.find('\0') != std::string::npos) return std::nullopt;
  // A dotted address is its own answer.
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    char buffer[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &literal, buffer, sizeof buffer)) return std::string(buffer);
  }
  uint64_t generation = networkStatusGeneration();
  Seconds now = realNow();
  {
    std::lock_guard<std::mutex> guard(resolvedLock());
    auto& cache = resolvedCache();
    if (cache.generation != generation) {
      cache.entries.clear();
      cache.generation = generation;
    }
    if (auto it = cache.entries.find(host); it != cache.entries.end()) {
      if (it->second.until > now) return it->second.address;
      cache.entries.erase(it);
    }
  }
  // The lookup itself runs unlocked: it may take a while.
  auto text = lookUpIPv4(host);
  if (text) {
    std::lock_guard<std::mutex> guard(resolvedLock());
    auto& cache = resolvedCache();
    if (cache.generation == generation) cache.entries[host] = Resolved{*text, now + kResolvedLifetime};
  }
  return text;
}

}  // namespace phone
