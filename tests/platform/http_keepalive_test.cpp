// Connections are kept alive between transfers and reused; the network status
// is scanned again only when the kernel reports a change.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/http.h"
#include "platform/foundation/network_status.h"
#include "platform/foundation/run_loop.h"
#include "support/http_test_server.h"

using phone::HttpConnection;
using phone::HttpRequest;
using testsupport::HttpTestReply;
using testsupport::HttpTestServer;

namespace {

// A delegate that keeps the joined body and how the transfer ended. Success and failure have
// separate flags so that a wait can stop at either one, and a failed transfer shows at once
// instead of after the 20 second limit.
struct Ending : phone::HttpConnectionDelegate {
  std::string body;
  bool finished = false, failed = false;
  void didReceiveData(HttpConnection&, const std::string& chunk) override { body += chunk; }
  void didFinishLoading(HttpConnection&) override { finished = true; }
  void didFailWithError(HttpConnection&, const phone::HttpError&) override { failed = true; }
};

// The test server serves each connection on a thread of its own: the
// threads that answered tell how many connections were made.
class KeptAliveTest : public ::testing::Test {
 protected:
  // The handler runs on the server's threads while the test reads the set, so it takes the lock
  // before it notes its thread. Several requests on one connection add the same id and count once.
  KeptAliveTest()
      : server([this](const testsupport::HttpTestRequest& request) {
          std::lock_guard<std::mutex> guard(lock);
          threads.insert(std::this_thread::get_id());
          HttpTestReply reply = HttpTestReply::text(200, "answer to " + request.body);
          // Only the body "closing" makes the server end the connection after its answer. Any
          // other body leaves it open for reuse.
          reply.close = request.body == "closing";
          return reply;
        }) {}

  HttpRequest post(const std::string& body) {
    HttpRequest r;
    r.url = server.url("/soap");
    r.body = body;
    r.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    return r;
  }

  size_t connections() {
    std::lock_guard<std::mutex> guard(lock);
    return threads.size();
  }

  std::mutex lock;
  std::set<std::thread::id> threads;
  // Declared last because members are built in order and destroyed in reverse: the lock and the
  // set exist before the handler can run, and go only after the server.
  HttpTestServer server;
};

TEST_F(KeptAliveTest, TransfersOneAfterTheOtherShareOneConnectionInEachForm) {
  ASSERT_TRUE(server.listening());
  phone::RunLoop loop;
  // Each transfer ends before the next one starts, so the connection is idle when it is wanted
  // again. Overlapping transfers would need more than one.
  for (int i = 0; i < 3; ++i) {
    auto ending = std::make_shared<Ending>();
    ASSERT_TRUE(HttpConnection::start(post("async " + std::to_string(i)), ending, loop));
    ASSERT_TRUE(loop.runUntil([&] { return ending->finished || ending->failed; }, 20));
    EXPECT_TRUE(ending->finished);
    EXPECT_EQ(ending->body, "answer to async " + std::to_string(i));
  }
  EXPECT_EQ(connections(), 1u);
  for (int i = 0; i < 3; ++i) {
    phone::HttpError error;
    EXPECT_EQ(HttpConnection::sendSynchronous(post("sync " + std::to_string(i)), nullptr, &error),
              "answer to sync " + std::to_string(i))
        << error.description;
  }
  // The blocking sends have a connection of their own.
  EXPECT_EQ(connections(), 2u);
  // Three transfers on the loop and three blocking sends make six, so no request was repeated on
  // the way.
  EXPECT_EQ(server.requestCount(), 6u);
}

TEST_F(KeptAliveTest, AConnectionTheServerClosesIsNotReusedAndNothingIsSentTwice) {
  ASSERT_TRUE(server.listening());
  phone::RunLoop loop;
  // The first answer closes its connection; the next request needs a new one.
  for (const char* body : {"closing", "after"}) {
    auto ending = std::make_shared<Ending>();
    ASSERT_TRUE(HttpConnection::start(post(body), ending, loop));
    ASSERT_TRUE(loop.runUntil([&] { return ending->finished || ending->failed; }, 20));
    EXPECT_TRUE(ending->finished) << body;
  }
  // Two bodies, two requests: a request first tried on the closed connection and then sent again
  // would raise this count if both arrived.
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(connections(), 2u);
}

// The override and the watch switch belong to the whole process, so the test clears the override
// first and puts both back before it ends. An override left set would hide the real status from
// later tests.
TEST(NetworkStatusWatchTest, TheKeptStatusAnswersAsAFreshScanDoes) {
  phone::setNetworkKindOverride(std::nullopt);
  struct Answers {
    phone::NetworkKind kind;
    bool any, loopback;
  };
  auto ask = [] {
    return Answers{phone::currentNetworkKind(), phone::reachabilityForAddress("0.0.0.0").reachable,
                   phone::reachabilityForAddress("127.0.0.1").reachable};
  };
  Answers kept = ask();
  Answers again = ask();
  // With the watch off there is no kept status to answer from, so the next ask has to scan.
  phone::setNetworkWatchingForTesting(false);
  EXPECT_FALSE(phone::networkStatusWatched());
  Answers scanned = ask();
  phone::setNetworkWatchingForTesting(true);
  for (const Answers& a : {again, scanned}) {
    EXPECT_EQ(a.kind, kept.kind);
    EXPECT_EQ(a.any, kept.any);
    EXPECT_TRUE(a.loopback);
  }
  // The tests' own network kind still wins over the kept status.
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  EXPECT_EQ(phone::currentNetworkKind(), phone::NetworkKind::None);
  EXPECT_FALSE(phone::reachabilityForAddress("0.0.0.0").reachable);
  phone::setNetworkKindOverride(std::nullopt);
  EXPECT_EQ(phone::currentNetworkKind(), kept.kind);
}

TEST(NetworkStatusWatchTest, TurningTheWatchOffOrOnForgetsWhatDependsOnTheNetwork) {
  // Only growth is checked, not the size of the step, because a real network change may raise the
  // generation as well.
  uint64_t before = phone::networkStatusGeneration();
  phone::setNetworkWatchingForTesting(false);
  phone::setNetworkWatchingForTesting(true);
  EXPECT_GT(phone::networkStatusGeneration(), before);
  // Names still resolve afterwards, and failures are never kept.
  EXPECT_EQ(phone::resolveIPv4("localhost"), "127.0.0.1");
  EXPECT_EQ(phone::resolveIPv4("localhost"), "127.0.0.1");
  EXPECT_EQ(phone::resolveIPv4("no-such-host.invalid"), std::nullopt);
}

}  // namespace
