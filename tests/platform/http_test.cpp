/*
 * Runs HTTP transfers against a test server in the same process and checks what the delegate is
 * told, what the server received and how failures are reported. A test queues a reply or sets a
 * handler, starts a transfer on the fixture's run loop, and turns that loop until the recorder's
 * trace shows an end. The trace then tells the order of the callbacks, and the server's list of
 * requests tells what was really sent. The blocking form is checked without loop or delegate,
 * through its return value and the response and error it fills in. Each test gets a fresh fixture,
 * but cases in a table often share its server, so they count requests from a mark taken before the
 * send.
 */
#include "platform/foundation/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "support/http_test_server.h"

using phone::AuthChallenge;
using phone::HttpConnection;
using phone::HttpError;
using phone::HttpHeaders;
using phone::HttpRequest;
using phone::HttpResponse;
using phone::RunLoop;
using testsupport::HttpTestReply;
using testsupport::HttpTestRequest;
using testsupport::HttpTestServer;

namespace {

// Records every callback as one letter: A authentication challenge,
// R response, D data, F finished, E failed.
struct Recorder : phone::HttpConnectionDelegate {
  std::string trace;
  HttpResponse response;
  std::string body;
  std::optional<HttpError> error;
  std::vector<AuthChallenge> challenges;
  // One answer per challenge: a user and password, or nothing to refuse.
  std::deque<std::optional<std::pair<std::string, std::string>>> answers;
  std::function<void(HttpConnection&)> afterEach;  // runs after every callback

  // Looks at the last letter only. A stray callback after the end, as in "RDFD", would turn this
  // false again, which is why runToEnd compares whole traces.
  bool ended() const { return !trace.empty() && (trace.back() == 'F' || trace.back() == 'E'); }

  void didReceiveResponse(HttpConnection& c, const HttpResponse& r) override {
    trace += 'R';
    response = r;
    // The body belongs to the latest response. Without this, data of an earlier response would
    // stay in front of it.
    body.clear();
    // The hook runs after the letter is added, so it can read from the last letter of the trace
    // which callback it is in. It may cancel this connection or start another.
    if (afterEach) afterEach(c);
  }
  void didReceiveData(HttpConnection& c, const std::string& chunk) override {
    trace += 'D';
    body += chunk;
    if (afterEach) afterEach(c);
  }
  void didFailWithError(HttpConnection& c, const HttpError& e) override {
    trace += 'E';
    error = e;
    if (afterEach) afterEach(c);
  }
  void didFinishLoading(HttpConnection& c) override {
    trace += 'F';
    if (afterEach) afterEach(c);
  }
  // Takes the next queued answer. An empty queue and a queued nullopt both refuse the challenge,
  // so a test without answers refuses by default. The user and password are written only when the
  // result is true.
  bool didReceiveAuthenticationChallenge(HttpConnection& c, const AuthChallenge& challenge, std::string& user,
                                         std::string& password) override {
    trace += 'A';
    challenges.push_back(challenge);
    std::optional<std::pair<std::string, std::string>> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (afterEach) afterEach(c);
    if (!answer) return false;
    user = answer->first;
    password = answer->second;
    return true;
  }
};

// Challenges, then at most one response and its data, then exactly one end.
bool wellOrdered(const std::string& trace) {
  // The whole trace has to match: "AARDF", "AE" and "RF" pass, while "RDFD" and "RRF" do not. The
  // group is optional because a connection can fail before any response came.
  static const std::regex shape("A*(RD*)?[FE]");
  return std::regex_match(trace, shape);
}

// Finds a port on which a connect is refused. The address starts zeroed, so bind sees port 0 and
// the kernel picks a free one, which getsockname then reads back. The socket never listens and is
// closed before the port is returned.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Makes text in which lost or misplaced pieces show. The letters step by 7 through the alphabet,
// so it begins "ahovc" and repeats only after 26 characters, since 7 and 26 share no factor. The
// same size gives the same text, so an expected body can be built again.
std::string pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

class HttpTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test has to check the server for
  // itself.
  void SetUp() override { ASSERT_TRUE(server.listening()); }
  // Ends what a test left running, for instance after a failed assertion. The test's locals are
  // gone by now, and a recorder's hook may refer to them, so no more callbacks may come. The loop
  // and the server still exist at this point.
  void TearDown() override {
    for (auto& weak : started)
      if (auto c = weak.lock()) c->cancel();
  }

  HttpRequest request(const std::string& path, const std::string& method = "GET") {
    HttpRequest r;
    r.url = server.url(path);
    r.method = method;
    return r;
  }

  // Tests start their connections through this so that TearDown can find them. Only a weak pointer
  // is kept: a shared one would hold ended connections alive and break the tests that expect them
  // to be gone. A refused start stores an empty pointer, which TearDown skips.
  std::shared_ptr<HttpConnection> start(HttpRequest r, const std::shared_ptr<Recorder>& recorder) {
    auto c = HttpConnection::start(std::move(r), recorder, loop);
    started.push_back(c);
    return c;
  }

  // Runs until the last callback, then a few more turns in which a stray
  // callback would show.
  void runToEnd(const Recorder& recorder) {
    // A fatal assertion in a helper leaves only the helper. After a time-out the test goes on with
    // its own checks, and the trace printed here tells how far the transfer came.
    ASSERT_TRUE(loop.runUntil([&] { return recorder.ended(); }, 20)) << recorder.trace;
    std::string seen = recorder.trace;
    loop.runFor(0.05);
    EXPECT_EQ(recorder.trace, seen) << "a callback came after the connection ended";
    EXPECT_TRUE(wellOrdered(recorder.trace)) << recorder.trace;
  }

  RunLoop loop;
  HttpTestServer server;
  std::vector<std::weak_ptr<HttpConnection>> started;
};

TEST(HttpResponseTest, HeaderAnswersTheFirstValueWithoutCase) {
  HttpResponse r;
  // The stored names differ in case from the ones asked for, and Set-Cookie appears twice, so both
  // the comparison and the choice of the first value are put to the test.
  r.headers = {{"Set-Cookie", "a=1"}, {"content-TYPE", "text/xml"}, {"Set-Cookie", "b=2"}};
  EXPECT_EQ(r.header("set-cookie"), "a=1");
  EXPECT_EQ(r.header("Content-Type"), "text/xml");
  EXPECT_EQ(r.header("Content-Length"), std::nullopt);
}

TEST_F(HttpTest, ResponseThenDataThenFinishWithStatusAndHeadersAsSent) {
  server.enqueue(HttpTestReply::text(201, "hello world",
                                     {{"X-Trace", "abc"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}));
  auto recorder = std::make_shared<Recorder>();
  auto c = start(request("/greeting"), recorder);
  ASSERT_TRUE(c);
  // The connection counts as running as soon as start returns, before the loop has turned once.
  EXPECT_TRUE(c->running());
  EXPECT_EQ(c->request().url, server.url("/greeting"));
  runToEnd(*recorder);

  // The number of data callbacks depends on how the bytes arrive, so one or more are accepted.
  EXPECT_TRUE(std::regex_match(recorder->trace, std::regex("RD+F"))) << recorder->trace;
  EXPECT_FALSE(c->running());
  EXPECT_EQ(recorder->response.status, 201);
  EXPECT_EQ(recorder->response.header("x-trace"), "abc");
  EXPECT_EQ(recorder->response.header("set-cookie"), "a=1");
  // The headers are compared as a list: repeated names stay separate and keep the order in which
  // they were sent. The server adds Content-Length itself, 11 for "hello world".
  HttpHeaders expected = {{"X-Trace", "abc"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"Content-Length", "11"}};
  EXPECT_EQ(recorder->response.headers, expected);
  EXPECT_EQ(recorder->body, "hello world");
}

TEST_F(HttpTest, RequestArrivesExactlyAsGiven) {
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    HttpHeaders headers;
    std::string body;
  };
  // The cases aim at what libcurl does unasked. A large body makes it add an Expect header, and a
  // header with nothing after the colon is taken as an order to leave it out, so X-Empty needs
  // special handling to arrive. The %20 must reach the server undecoded.
  const std::vector<Case> cases = {
      {"SOAP POST with a large body", "POST", "/kiv/services/KivService?wsdl",
       {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"\""}, {"X-Empty", ""}, {"X-Last", "z"}},
       pattern(1536 * 1024)},
      {"POST without a body or headers", "POST", "/empty", {}, ""},
      {"GET with a query", "GET", "/items?id=7&x=%20", {{"Accept", "text/xml"}, {"User-Agent", "kiv/1.0"}}, ""},
      {"PUT with a body", "PUT", "/put", {{"Content-Type", "application/octet-stream"}}, "abc"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A server for each case makes its list of requests hold just this one, and its address is the
    // Host to expect.
    HttpTestServer here;
    here.enqueue(HttpTestReply::text(200, "ok"));
    HttpRequest r;
    r.url = here.url(k.path);
    r.method = k.method;
    r.headers = k.headers;
    r.body = k.body;
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(start(r, recorder));
    runToEnd(*recorder);
    EXPECT_EQ(recorder->trace.back(), 'F');

    auto seen = here.requests();
    ASSERT_EQ(seen.size(), 1u);
    const HttpTestRequest& got = seen[0];
    EXPECT_EQ(got.method, k.method);
    EXPECT_EQ(got.target, k.path);
    EXPECT_EQ(got.body, k.body);
    EXPECT_EQ(got.header("Host"), here.address());
    // A POST with an empty body still has to declare its length, as "0", whereas a GET must not
    // send the header at all.
    bool sendsBody = k.method != "GET";
    if (sendsBody) {
      EXPECT_EQ(got.header("Content-Length"), std::to_string(k.body.size()));
    } else {
      EXPECT_EQ(got.header("Content-Length"), std::nullopt);
    }
    // Besides Host and the framing, exactly the given headers in their order:
    // no Expect, no Accept, no form Content-Type of curl's own.
    HttpHeaders rest;
    for (auto& h : got.headers)
      if (!testsupport::httpTestEqualsNoCase(h.first, "Host") &&
          !testsupport::httpTestEqualsNoCase(h.first, "Content-Length"))
        rest.push_back(h);
    EXPECT_EQ(rest, k.headers);
  }
}

TEST_F(HttpTest, ChunkedBodyArrivesWhole) {
  HttpTestReply reply;
  std::string whole;
  // The sizes run from a single byte to 64 KiB, so the pieces the delegate gets need not line up
  // with the chunks. Only the joined text is compared, 99755 bytes in all.
  for (size_t size : {1, 2, 100, 4096, 17, 65536, 3, 30000}) {
    reply.chunks.push_back(pattern(size));
    whole += reply.chunks.back();
  }
  server.enqueue(reply);
  auto recorder = std::make_shared<Recorder>();
  ASSERT_TRUE(start(request("/chunked"), recorder));
  runToEnd(*recorder);
  EXPECT_TRUE(std::regex_match(recorder->trace, std::regex("RD+F"))) << recorder->trace;
  EXPECT_EQ(recorder->response.header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(recorder->body, whole);
}

TEST_F(HttpTest, InterimAnswersAreNotDelivered) {
  HttpTestReply reply = HttpTestReply::text(200, "final");
  // Both are sent ahead of the final answer. If one were passed on, the trace would hold a second
  // R and the recorded status could be 100 or 103.
  reply.interim = {100, 103};
  server.enqueue(reply);
  auto recorder = std::make_shared<Recorder>();
  ASSERT_TRUE(start(request("/interim", "POST"), recorder));
  runToEnd(*recorder);
  EXPECT_EQ(recorder->trace, "RDF");
  EXPECT_EQ(recorder->response.status, 200);
  EXPECT_EQ(recorder->body, "final");
}

TEST_F(HttpTest, BodyOverTheCapFailsTheConnection) {
  struct Case {
    const char* name;
    HttpTestReply reply;
    size_t cap;
    bool fails;
  };
  // 40 chunks of 1000 bytes make 40000, with no length declared in advance. The cap of 10000 can
  // therefore only be noticed by counting what arrives, when the eleventh chunk goes past it.
  HttpTestReply chunked;
  for (int i = 0; i < 40; ++i) chunked.chunks.push_back(pattern(1000));
  // The cap is inclusive: 5000 bytes pass with a cap of 5000 and fail with 4999.
  const std::vector<Case> cases = {
      {"declared length over the cap", HttpTestReply::text(200, pattern(5000)), 4999, true},
      {"chunked body over the cap", chunked, 10000, true},
      {"exactly the cap", HttpTestReply::text(200, pattern(5000)), 5000, false},
      {"chunked body within the cap", chunked, 40000, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    server.enqueue(k.reply);
    HttpRequest r = request("/big");
    r.maxBodyBytes = k.cap;
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(start(r, recorder));
    runToEnd(*recorder);
    // This holds for failed transfers too: the delegate may have got part of the body, but never
    // more than the cap.
    EXPECT_LE(recorder->body.size(), k.cap);
    if (k.fails) {
      EXPECT_EQ(recorder->trace.back(), 'E');
      ASSERT_TRUE(recorder->error);
      EXPECT_EQ(recorder->error->code, phone::kHttpErrorBodyTooLarge);
    } else {
      EXPECT_EQ(recorder->trace.back(), 'F');
      EXPECT_EQ(recorder->body.size(), k.cap);
    }
  }
}

TEST_F(HttpTest, FailuresCarryTheirCodes) {
  struct Case {
    const char* name;
    // A function rather than a finished request, because making it also queues the reply. If the
    // table did that while it was being built, the replies of later cases would already be waiting
    // in the server.
    std::function<HttpRequest()> make;
    int code;
  };
  const std::vector<Case> cases = {
      {"no answer within the total time-out",
       [&] {
         HttpTestReply slow = HttpTestReply::text(200, "late");
         slow.delayMs = 10000;
         server.enqueue(slow);
         HttpRequest r = request("/slow");
         // The reply comes after 10 seconds and the request allows 0.2, so the time-out ends the
         // transfer long before the 20 second limit in runToEnd.
         r.totalTimeout = 0.2;
         return r;
       },
       phone::kHttpErrorTimedOut},
      {"nobody listens on the port",
       [&] {
         HttpRequest r;
         r.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
         return r;
       },
       phone::kHttpErrorCannotConnect},
      {"the host does not exist",
       [&] {
         HttpRequest r;
         // The top-level domain "invalid" is reserved and never resolves, so the failure comes
         // from the name lookup and not from a connect.
         r.url = "http://no-such-host.invalid/";
         return r;
       },
       phone::kHttpErrorCannotFindHost},
      {"the server closes in the middle of the body",
       [&] {
         HttpTestReply cut = HttpTestReply::text(200, pattern(10000));
         // The reply declares 10000 bytes and stops after 2500. The missing rest is what tells a
         // lost connection from a finished body.
         cut.closeAfterBodyBytes = 2500;
         server.enqueue(cut);
         return request("/cut");
       },
       phone::kHttpErrorConnectionLost},
      {"https to a server that does not speak TLS",
       [&] {
         HttpRequest r;
         // The port accepts the connection and only the TLS handshake fails, so the code must
         // differ from the one for a port where nobody listens.
         r.url = "https://" + server.address() + "/";
         return r;
       },
       phone::kHttpErrorSecureConnectionFailed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(start(k.make(), recorder));
    runToEnd(*recorder);
    EXPECT_EQ(recorder->trace.back(), 'E');
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain, phone::kHttpErrorDomain);
    EXPECT_EQ(recorder->error->code, k.code) << recorder->error->description;
    EXPECT_FALSE(recorder->error->description.empty());
  }
}

TEST_F(HttpTest, UrlThatIsNotHttpGivesNoConnection) {
  for (const char* url : {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "not a url", "http://", "mailto:a@b.c",
                          "//127.0.0.1/path", "127.0.0.1:80/path"}) {
    SCOPED_TRACE(url);
    HttpRequest r;
    r.url = url;
    auto recorder = std::make_shared<Recorder>();
    EXPECT_EQ(HttpConnection::start(r, recorder, loop), nullptr);
    // The recorder is held only by the test again: a refused start must not keep the delegate,
    // which would get no callback to end with.
    EXPECT_EQ(recorder.use_count(), 1);
    HttpError error;
    // The blocking form has no null connection to return, so it reports the same refusal through
    // the error.
    EXPECT_EQ(HttpConnection::sendSynchronous(r, nullptr, &error), std::nullopt);
    EXPECT_EQ(error.code, phone::kHttpErrorUnsupportedURL);
  }
  loop.runFor(0.02);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpTest, CancelStopsEveryCallback) {
  struct Case {
    const char* name;
    char cancelAfter;  // cancel in the callback of this letter; 0: right after start
    std::string trace;
  };
  for (const Case& k : {Case{"right after start", 0, ""}, Case{"in the response", 'R', "R"},
                        Case{"in the first data", 'D', "RD"}}) {
    SCOPED_TRACE(k.name);
    // 64 chunks of 4096 bytes make 256 KiB, so much of the body is still to come when the first
    // data callback cancels. Without the cancel more letters would follow "RD".
    HttpTestReply reply;
    for (int i = 0; i < 64; ++i) reply.chunks.push_back(pattern(4096));
    server.enqueue(reply);
    auto recorder = std::make_shared<Recorder>();
    bool cancelled = false;
    recorder->afterEach = [&](HttpConnection& c) {
      // Cancels from inside a callback, while the connection is still delivering. The flag keeps
      // it to one call, and with 0 as the letter this never matches, since the trace holds only
      // letters.
      if (!cancelled && recorder->trace.back() == k.cancelAfter) cancelled = c.cancel();
    };
    // The shared pointer that start returns is dropped at once, so from here only the connection
    // itself and its loop can keep it alive. That makes the expiry check below meaningful.
    std::weak_ptr<HttpConnection> weak = start(request("/stream"), recorder);
    if (k.cancelAfter == 0) cancelled = weak.lock()->cancel();
    loop.runUntil([&] { return cancelled; }, 20);
    ASSERT_TRUE(cancelled) << recorder->trace;
    std::string seen = recorder->trace;
    loop.runFor(0.1);
    EXPECT_EQ(recorder->trace, seen);
    EXPECT_EQ(seen, k.trace);
    EXPECT_EQ(recorder.use_count(), 1) << "the delegate is let go";
    EXPECT_TRUE(weak.expired()) << "nothing keeps a cancelled connection";
  }
}

TEST_F(HttpTest, ALoopDestroyedWhileATransferRunsLeavesTheConnectionSafeToCancel) {
  HttpTestReply reply;
  // The answer takes 500 ms and the inner loop runs for 50, so the transfer is still under way
  // when that loop is destroyed.
  reply.delayMs = 500;
  server.enqueue(reply);
  auto recorder = std::make_shared<Recorder>();
  std::shared_ptr<HttpConnection> connection;
  {
    RunLoop local;
    connection = HttpConnection::start(request("/slow"), recorder, local);
    ASSERT_TRUE(connection);
    local.runFor(0.05);
  }
  // The end of the loop does not count as an end of the connection: it can still be cancelled, and
  // the delegate was told nothing.
  EXPECT_TRUE(connection->cancel());
  EXPECT_EQ(recorder->trace, "");
  // Another loop still works.
  server.enqueue(HttpTestReply{});
  auto next = std::make_shared<Recorder>();
  start(request("/next"), next);
  runToEnd(*next);
  EXPECT_EQ(next->trace.back(), 'F');
}

TEST_F(HttpTest, CancelOfAnEndedConnectionAnswersFalse) {
  server.enqueue(HttpTestReply::text(200, "done"));
  auto recorder = std::make_shared<Recorder>();
  auto c = start(request("/"), recorder);
  runToEnd(*recorder);
  EXPECT_FALSE(c->running());
  // The result tells whether there was something to stop. The test still holds the connection, so
  // it can be asked after its end.
  EXPECT_FALSE(c->cancel());
}

TEST_F(HttpTest, RunningConnectionKeepsItselfAndItsDelegateAlive) {
  server.enqueue(HttpTestReply::text(200, "kept"));
  auto outcome = std::make_shared<std::string>();
  // Writes the trace and body out when it is destroyed, so the outcome shows both that the
  // delegate was let go and what it had received by then.
  struct Owned : Recorder {
    std::shared_ptr<std::string> out;
    ~Owned() override { *out = trace + ":" + body; }
  };
  std::weak_ptr<HttpConnection> weak;
  {
    auto owned = std::make_shared<Owned>();
    owned->out = outcome;
    weak = start(request("/"), owned);
  }
  // The test gave up its own pointers to the connection and the delegate when the block ended, yet
  // the connection is still there because it is running.
  ASSERT_FALSE(weak.expired());
  EXPECT_TRUE(loop.runUntil([&] { return !outcome->empty(); }, 20));
  // A delegate released too early would have left a shorter text, just ":" if no callback had
  // reached it.
  EXPECT_EQ(*outcome, "RDF:kept");
  EXPECT_TRUE(weak.expired());
}

TEST_F(HttpTest, AuthenticationChallenge) {
  const std::string good = "Basic dXNlcjpzZWNyZXQ=";  // user:secret
  const std::string wrong = "Basic dXNlcjp3cm9uZw==";  // user:wrong
  // The handler decides from the Authorization header alone, so every request without the right
  // one is challenged, including the first request of each case.
  server.setHandler([&](const HttpTestRequest& r) {
    if (r.header("Authorization") == good) return HttpTestReply::text(200, "welcome");
    return HttpTestReply::basicChallenge("kiv back office", "denied");
  });
  using Answer = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::string trace;
    std::vector<std::optional<std::string>> authorizations;  // per request received
  };
  // Each A stands for one 401 answer with a challenge. Such an answer is not delivered as a
  // response, so "AARDF" means two challenges and then the welcome, over three requests. The first
  // request carries no credentials because none have been asked for yet.
  const std::vector<Case> cases = {
      {"refused at once", {std::nullopt}, "AE", {std::nullopt}},
      {"a wrong password, then refused", {Answer({"user", "wrong"}), std::nullopt}, "AAE", {std::nullopt, wrong}},
      {"the right password", {Answer({"user", "secret"})}, "ARDF", {std::nullopt, good}},
      {"wrong, then right", {Answer({"user", "wrong"}), Answer({"user", "secret"})}, "AARDF",
       {std::nullopt, wrong, good}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The server is shared by the cases, so the requests of this case are those after this mark.
    size_t before = server.requestCount();
    HttpRequest r = request("/secure", "POST");
    r.headers = {{"Content-Type", "text/xml"}};
    r.body = "<call/>";
    auto recorder = std::make_shared<Recorder>();
    recorder->answers.assign(k.answers.begin(), k.answers.end());
    ASSERT_TRUE(start(r, recorder));
    runToEnd(*recorder);
    EXPECT_EQ(recorder->trace, k.trace);
    for (size_t i = 0; i < recorder->challenges.size(); ++i) {
      // The first challenge counts no failures. After "user" and "wrong" were turned down, the
      // second one reports 1.
      EXPECT_EQ(recorder->challenges[i].previousFailureCount, static_cast<int>(i));
      EXPECT_EQ(recorder->challenges[i].scheme, "Basic");
      EXPECT_EQ(recorder->challenges[i].realm, "kiv back office");
    }
    if (k.trace.back() == 'E') {
      EXPECT_EQ(recorder->error->code, phone::kHttpErrorCancelledAuthentication);
    } else {
      EXPECT_EQ(recorder->response.status, 200);
      EXPECT_EQ(recorder->body, "welcome");
    }
    auto seen = server.requests();
    ASSERT_EQ(seen.size() - before, k.authorizations.size());
    for (size_t i = 0; i < k.authorizations.size(); ++i) {
      const auto& got = seen[before + i];
      EXPECT_EQ(got.header("Authorization"), k.authorizations[i]) << "request " << i;
      // Each repeated request has to carry the method and body again, not only the new
      // credentials.
      EXPECT_EQ(got.method, "POST");
      EXPECT_EQ(got.body, "<call/>") << "request " << i;
    }
  }
}

TEST_F(HttpTest, UnauthorizedWithoutChallengeIsAnOrdinaryAnswer) {
  // A 401 that names no scheme gives the delegate nothing to answer. It therefore arrives as R, D
  // and F, without an A, and does not fail.
  server.enqueue(HttpTestReply::text(401, "go away"));
  auto recorder = std::make_shared<Recorder>();
  ASSERT_TRUE(start(request("/"), recorder));
  runToEnd(*recorder);
  EXPECT_EQ(recorder->trace, "RDF");
  EXPECT_EQ(recorder->response.status, 401);
  EXPECT_EQ(recorder->body, "go away");
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyWhenAskedAndNeverForPost) {
  server.setHandler([](const HttpTestRequest& r) {
    if (r.target == "/from") return HttpTestReply::redirect(302, "/to", "moved");
    return HttpTestReply::text(200, "arrived");
  });
  struct Case {
    const char* name;
    std::string method;
    bool follow;
    int status;
    std::string body;
    size_t requests;
  };
  // Following needs both the wish and a method other than POST. The count tells the cases apart on
  // the server's side: 1 when the 302 itself is the answer, 2 when /from led on to /to.
  const std::vector<Case> cases = {
      {"POST asking to follow", "POST", true, 302, "moved", 1},
      {"GET not asking", "GET", false, 302, "moved", 1},
      {"GET asking to follow", "GET", true, 200, "arrived", 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    size_t before = server.requestCount();
    HttpRequest r = request("/from", k.method);
    r.followRedirects = k.follow;
    auto recorder = std::make_shared<Recorder>();
    ASSERT_TRUE(start(r, recorder));
    runToEnd(*recorder);
    // A followed redirect gives one response as well: the 302 and its body "moved" are not shown
    // to the delegate.
    EXPECT_EQ(recorder->trace, "RDF");
    EXPECT_EQ(recorder->response.status, k.status);
    EXPECT_EQ(recorder->body, k.body);
    if (k.status == 302) {
      EXPECT_EQ(recorder->response.header("Location"), "/to");
    }
    // The address that answered.
    EXPECT_EQ(recorder->response.url, server.url(k.status == 302 ? "/from" : "/to"));
    EXPECT_EQ(server.requestCount() - before, k.requests);
  }
}

TEST_F(HttpTest, SeveralConnectionsRunAtOnceOnOneLoop) {
  constexpr size_t kCount = 6;
  // Each answer waits until every request has arrived, which only happens
  // when the transfers really run side by side.
  server.setHandler([&](const HttpTestRequest& r) {
    // The wait of 10 seconds is shorter than the loop's 20. If the transfers ran one after the
    // other, the first answer would come back as "/n0 alone" and fail the comparison, rather than
    // the test hanging.
    bool together = server.waitForRequests(kCount, std::chrono::seconds(10));
    return HttpTestReply::text(200, r.target + (together ? "" : " alone"));
  });
  std::vector<std::shared_ptr<Recorder>> recorders;
  for (size_t i = 0; i < kCount; ++i) {
    recorders.push_back(std::make_shared<Recorder>());
    // All six are started before the loop is turned, so none can end before the last one has
    // begun.
    ASSERT_TRUE(start(request("/n" + std::to_string(i)), recorders.back()));
  }
  EXPECT_TRUE(loop.runUntil(
      [&] { return std::all_of(recorders.begin(), recorders.end(), [](auto& r) { return r->ended(); }); }, 20));
  for (size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(recorders[i]->trace, "RDF");
    EXPECT_EQ(recorders[i]->body, "/n" + std::to_string(i));
  }
}

TEST_F(HttpTest, AConnectionMayStartTheNextOneFromItsLastCallback) {
  server.setHandler([](const HttpTestRequest& r) { return HttpTestReply::text(200, r.target); });
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  // Starts the second transfer while the first is still inside its final callback, so the loop and
  // the connection code are entered again from within. The second recorder has no hook, so the
  // chain stops there.
  first->afterEach = [&](HttpConnection&) {
    if (first->trace.back() == 'F') {
      EXPECT_TRUE(start(request("/second"), second));
    }
  };
  ASSERT_TRUE(start(request("/first"), first));
  runToEnd(*first);
  // The second transfer may already have ended during the extra turns of the first wait. The
  // condition then holds at once and only the check for stray callbacks remains.
  runToEnd(*second);
  EXPECT_EQ(first->body, "/first");
  EXPECT_EQ(second->trace, "RDF");
  EXPECT_EQ(second->body, "/second");
}

TEST_F(HttpTest, VirtualClockWaitsForTransfersInRealTime) {
  HttpTestReply slow = HttpTestReply::text(200, "worth the wait");
  slow.delayMs = 300;
  server.enqueue(slow);
  loop.setVirtualClock(true);
  auto recorder = std::make_shared<Recorder>();
  ASSERT_TRUE(start(request("/"), recorder));
  // The virtual clock would jump over these 20 s at once if it did not see
  // the transfer in flight.
  EXPECT_TRUE(loop.runUntil([&] { return recorder->ended(); }, 20));
  EXPECT_EQ(recorder->trace, "RDF");
}

TEST_F(HttpTest, SendSynchronous) {
  struct Case {
    const char* name;
    std::function<HttpRequest()> make;
    std::optional<std::string> answer;
    int status;  // with an answer
    int code;    // without one
  };
  // An HTTP status, even 500 or 401, gives an answer, and only a transfer that could not be
  // completed gives none. With no delegate to ask, a challenge is returned like any other reply.
  // As with the failure table above, each case queues its reply only when its request is made.
  const std::vector<Case> cases = {
      {"an answer",
       [&] {
         server.enqueue(HttpTestReply::text(200, "pong", {{"X-Reply", "1"}}));
         return request("/ping", "POST");
       },
       "pong", 200, 0},
      {"an HTTP error status is an answer",
       [&] {
         server.enqueue(HttpTestReply::text(500, "oops"));
         return request("/ping", "POST");
       },
       "oops", 500, 0},
      {"a challenge with nobody to answer it is an answer",
       [&] {
         server.enqueue(HttpTestReply::basicChallenge("kiv", "denied"));
         return request("/ping", "POST");
       },
       "denied", 401, 0},
      {"nobody listens",
       [&] {
         HttpRequest r;
         r.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
         return r;
       },
       std::nullopt, 0, phone::kHttpErrorCannotConnect},
      {"a body over the cap",
       [&] {
         HttpTestReply big;
         for (int i = 0; i < 8; ++i) big.chunks.push_back(pattern(1000));
         server.enqueue(big);
         HttpRequest r = request("/ping", "POST");
         // 8 chunks of 1000 bytes make 8000, one more than the cap, so the failure comes only with
         // the last chunk. The part received before it must not be returned as an answer.
         r.maxBodyBytes = 7999;
         return r;
       },
       std::nullopt, 0, phone::kHttpErrorBodyTooLarge},
      {"no answer within the time-out",
       [&] {
         HttpTestReply slow = HttpTestReply::text(200, "late");
         slow.delayMs = 10000;
         server.enqueue(slow);
         HttpRequest r = request("/ping", "POST");
         r.totalTimeout = 0.2;
         return r;
       },
       std::nullopt, 0, phone::kHttpErrorTimedOut},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HttpRequest r = k.make();
    r.body = "ping";
    r.headers = {{"Content-Type", "text/plain"}};
    // Taken after the case has queued its reply and before the send, so exactly one more request
    // is expected below.
    size_t before = server.requestCount();
    HttpResponse response;
    HttpError error;
    auto answer = HttpConnection::sendSynchronous(r, &response, &error);
    EXPECT_EQ(answer, k.answer);
    if (answer) {
      EXPECT_EQ(response.status, k.status);
      EXPECT_EQ(response.header("Content-Length"), std::to_string(answer->size()));
      auto seen = server.requests();
      ASSERT_EQ(seen.size(), before + 1);
      EXPECT_EQ(seen.back().body, "ping");
      // The full list is compared, so a header added by libcurl would show. The length 4 is that
      // of "ping".
      EXPECT_EQ(seen.back().headers,
                (testsupport::HttpTestHeaders{{"Host", server.address()}, {"Content-Type", "text/plain"},
                                              {"Content-Length", "4"}}));
    } else {
      EXPECT_EQ(error.domain, phone::kHttpErrorDomain);
      EXPECT_EQ(error.code, k.code) << error.description;
    }
  }
}

TEST(HttpResolveTest, FirstIPv4AddressOfAName) {
  auto local = phone::resolveIPv4("localhost");
  ASSERT_TRUE(local);
  EXPECT_EQ(*local, "127.0.0.1");
  // A dotted address answers itself, so callers can pass a host without checking which kind it is.
  EXPECT_EQ(phone::resolveIPv4("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(phone::resolveIPv4("no-such-host.invalid"), std::nullopt);
  EXPECT_EQ(phone::resolveIPv4(""), std::nullopt);
}

}  // namespace

// The blocking send's time-out is the request's own: the same slow answer is
// waited for by one call and given up on by the next.
TEST_F(HttpTest, BlockingSendTimeOutIsGivenPerCall) {
  // The answer takes 300 ms, so 5 seconds are enough and 0.1 is not. The longer limit comes first:
  // if it stuck to a connection kept for reuse, the second send would wait as well and get its
  // answer.
  for (double limit : {5.0, 0.1}) {
    SCOPED_TRACE(limit);
    HttpTestReply slow = HttpTestReply::text(200, "late");
    slow.delayMs = 300;
    server.enqueue(slow);
    HttpRequest r = request("/slow", "POST");
    r.body = "x";
    r.totalTimeout = limit;
    HttpError error;
    auto answer = HttpConnection::sendSynchronous(r, nullptr, &error);
    if (limit > 1) {
      EXPECT_EQ(answer, "late");
    } else {
      EXPECT_FALSE(answer);
      EXPECT_EQ(error.code, phone::kHttpErrorTimedOut);
    }
  }
}
