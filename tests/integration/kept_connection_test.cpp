// The back-office call on kept-alive connections: a connection that the back
// office drops without an answer fails that request once (it is not sent
// again on a new connection, the back office may have acted on it), and the
// next request goes through.
#include <gtest/gtest.h>

#include "KivSDK/core/WsCaller.h"
#include "support/backoffice_fixture.h"

using kiv::SoapResult;
using kiv::Value;
using testsupport::Json;

namespace {

struct Receiver : kiv::SoapTarget {
  std::vector<SoapResult> got;
  Receiver() {
    registerOperation("answer", [this](const SoapResult& r) { got.push_back(r); });
  }
};

constexpr const char* kCode = "iphone_versionItem";

class KeptConnectionCallTest : public testsupport::BackOfficeTest {
 protected:
  Value::Map request() { return {{"lastUpdateTime", Value("")}, {"clientType", Value("IPHONE")}}; }

  std::shared_ptr<Receiver> call() {
    auto r = std::make_shared<Receiver>();
    Value::Map data = request();
    kiv::WsCaller::service()->invokeServer(r, "answer", kCode, data);
    phone::RunLoop::main().runUntil([&] { return !r->got.empty(); }, 30);
    phone::RunLoop::main().runFor(0.05);
    return r;
  }

  std::optional<std::string> blockingCall() {
    Value::Map data = request();
    return kiv::WsCaller::service()->sendSynchronousWithCode(kCode, data);
  }

  size_t received() {
    Json all = Json::parse(server->requests());
    size_t n = 0;
    for (size_t i = 0; i < all["requests"].size(); ++i) n += all["requests"][i]["code"].string == kCode;
    return n;
  }
};

TEST_F(KeptConnectionCallTest, ADroppedKeptConnectionFailsItsRequestOnceInBothForms) {
  // A first call of each form leaves its connection open for the next.
  auto first = call();
  ASSERT_EQ(first->got.size(), 1u);
  ASSERT_TRUE(kiv::replyText(first->got[0]));
  ASSERT_TRUE(blockingCall());
  size_t before = received();

  ASSERT_TRUE(server->control(std::string(R"({"code": ")") + kCode + R"(", "mode": "close", "times": 1})"));
  auto dropped = call();
  ASSERT_EQ(dropped->got.size(), 1u);
  auto error = kiv::errorOf(dropped->got[0]);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, phone::kHttpErrorDomain);
  EXPECT_EQ(error->code, phone::kHttpErrorConnectionLost);
  EXPECT_EQ(received(), before + 1) << "sent once, not again on a new connection";
  auto next = call();
  ASSERT_EQ(next->got.size(), 1u);
  EXPECT_TRUE(kiv::replyText(next->got[0]));

  before = received();
  ASSERT_TRUE(server->control(std::string(R"({"code": ")") + kCode + R"(", "mode": "close", "times": 1})"));
  EXPECT_FALSE(blockingCall());
  EXPECT_EQ(received(), before + 1) << "sent once, not again on a new connection";
  EXPECT_TRUE(blockingCall());
}

}  // namespace
