// The fixture of the tests that talk to the test back office: one server per
// suite, reset before each test, the client configured and its database
// open, the server as its address and a Wi-Fi network.
#pragma once

#include "KivSDK/core/ConfigInitialize.h"
#include "support/backoffice.h"
#include "support/json.h"
#include "support/kiv_fixture.h"

namespace testsupport {

class BackOfficeTest : public KivTest {
 protected:
  static void SetUpTestSuite() { server = new BackOffice(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    KivTest::SetUp();
    ASSERT_TRUE(server->running()) << "the test back office did not start";
    server->reset();
    kiv::ConfigInitialize config;
    config.initGlobalData(1);
    config.initDatabase(1);
    kiv::Global::setServiceIP(server->address());
    phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
  }

  // The newest request the server received.
  Json lastRequest() {
    Json all = Json::parse(server->requests());
    const Json& list = all["requests"];
    return list.size() ? list[list.size() - 1] : Json();
  }

  static inline BackOffice* server = nullptr;
};

}  // namespace testsupport
