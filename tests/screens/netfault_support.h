// What the network-fault screen tests share: the fixture user zhangwei signed
// in through the sign-in service (so his menus and rights are in the local
// table), the back office's record of what the client did to the tasks, the
// requests it received, and a plain screen under the forms that hears of a
// close-out.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/user/LoginBO.h"
#include "client/ScreenCatalogue.h"
#include "client/fault/NetfaultRevertVC.h"
#include "platform/foundation/credential_store.h"
#include "platform/ui/alert.h"
#include "support/screen_fixture.h"

namespace netfaultsupport {

struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

// The screen a form is pushed from; it counts the close-outs it hears of.
class RevertProbeVC : public kiv::BaseVC, public kiv::NetfaultRevertSuccessTarget {
 public:
  const char* className() const override { return "RevertProbeVC"; }
  void revertSuccess() override { ++successes; }
  int successes = 0;
};

class NetfaultScreenTest : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
    signIn("zhangwei", "Zw#field2026");
  }
  void TearDown() override {
    for (int i = 0; i < 5; ++i)
      for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  void signIn(const std::string& login, const std::string& password) {
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(login, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
    ASSERT_TRUE(kiv::Global::user());
  }
  // Pumps the loop until the condition holds (the back office answers on
  // real time; the overlays' delays run on the virtual clock).
  bool waitFor(const std::function<bool()>& done, double seconds = 30) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  std::string alertMessage() {
    auto* a = ui->alert();
    return a ? a->message() : std::string();
  }
  testsupport::Json control(const std::string& path) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url(path);
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  // What the client did to the network-fault tasks.
  testsupport::Json actions() { return control("/control/bills?module=netfault")["actions"]; }
  // The values of the requests of a code, oldest first.
  testsupport::Json requestsOf(const std::string& code) { return control("/control/requests?code=" + code)["requests"]; }
  // The tasks as the back office holds them, by taskSn.
  std::string taskStatus(const std::string& taskSn) {
    testsupport::Json state = control("/control/bills?module=netfault");
    const auto& list = state["bills"]["netfault"];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]["taskSn"].string == taskSn) return list[i]["taskStatus"].string;
    return "";
  }
  void upsertTasks(const std::string& json) {
    phone::HttpRequest req;
    req.url = server->url("/control/bills");
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    ASSERT_TRUE(phone::HttpConnection::sendSynchronous(req));
  }
};

}  // namespace netfaultsupport
