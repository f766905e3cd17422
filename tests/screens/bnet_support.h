// What the broadband screen tests share: zhangwei signed in through the
// sign-in service against the test back office, a bill as the list reply
// gives it, and the bill store's record of what the client did.
#pragma once

#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/user/LoginBO.h"
#include "client/ScreenCatalogue.h"
#include "client/broadband/BnetRecords.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/credential_store.h"
#include "platform/ui/alert.h"
#include "support/screen_fixture.h"

namespace bnetsupport {

struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

class BnetScreenTest : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login("zhangwei", "Zw#field2026", kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
    ASSERT_TRUE(kiv::Global::user());
  }
  void TearDown() override {
    // Every test answers the boxes it opened while their screens live.
    EXPECT_FALSE(ui->alert()) << "a box was left open: " << alertMessage();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }

  // The bill as the user's list gives it.
  std::shared_ptr<kiv::BnetModel> listedBill(const std::string& mainSn) {
    std::optional<std::string> text;
    bool done = false;
    kiv::Value::Map data{{"loginName", "zhangwei"}, {"PAGESIZE", "15"}, {"PAGE", "1"}, {"billSn", mainSn}};
    kiv::RequestReceiver::send("interfaceBO.saTaskInfoList_iphone", data, [&](const kiv::SoapResult& r) {
      done = true;
      if (auto t = kiv::replyText(r)) text = *t;
    });
    EXPECT_TRUE(phone::RunLoop::main().runUntil([&] { return done; }, 20));
    auto p = kiv::BaseParser::parse<kiv::BnetParser>(text);
    EXPECT_TRUE(p && p->billList.size() == 1);
    return p && !p->billList.empty() ? p->billList[0] : nullptr;
  }

  // The broadband actions recorded by the back office.
  testsupport::Json actions() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills?module=bnet");
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or("{}"))["actions"];
  }
  // Adds or changes bills of the store: {"module": M, "upsert": [...]}.
  bool changeBills(const std::string& json) {
    phone::HttpRequest req;
    req.url = server->url("/control/bills");
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    phone::HttpResponse response;
    return phone::HttpConnection::sendSynchronous(req, &response) && response.status == 200;
  }
  // The service values of the newest request of a code.
  testsupport::Json lastService(const std::string& code) {
    testsupport::Json all = testsupport::Json::parse(server->requests());
    const auto& list = all["requests"];
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]["code"].string == code) return list[i]["request"]["service"];
    return {};
  }
  // Presses the box's first button and lets its dismissal run.
  void dismissAlert() {
    ASSERT_TRUE(ui->alert());
    ui->pressAlertButton(0);
    ui->settle();
  }
  bool waitFor(const std::function<bool()>& condition, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(condition, seconds);
    ui->settle();
    return ok;
  }
  std::string alertMessage() { return ui->alert() ? ui->alert()->message() : std::string("(no alert)"); }
};

}  // namespace bnetsupport
