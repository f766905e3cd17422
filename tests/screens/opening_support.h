// What the service-opening screen tests share: the fixture user zhangwei
// signed in against the test back office, the call-relay number set, the
// list shown in its navigation controller, and the back office's record of
// what the client did to the opening bills.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/user/LoginBO.h"
#include "client/opening/OpenBillListVC.h"
#include "client/opening/OpenBillRequests.h"
#include "client/opening/OpeningScreens.h"
#include "client/workorder/DictionaryItemBI.h"
#include "platform/foundation/credential_store.h"
#include "support/json.h"
#include "support/screen_fixture.h"

namespace openingtest {

struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

class OpeningScreenTest : public testsupport::BackOfficeScreenTest {
 protected:
  static constexpr const char* kRelay = "95000";

  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerOpeningScreens();
    defaults().setString(kiv::DictionaryItemBI::kCallRelayKey, kRelay);
    signIn();
  }
  void TearDown() override {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    list.reset();
    nav.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  void signIn() {
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login("zhangwei", "Zw#field2026", kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
    ASSERT_TRUE(kiv::Global::user());
  }
  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->wait(0.2);  // the busy overlay goes 0.1 s after a page
    return ok;
  }
  bool post(const std::string& path, const std::string& json) {
    phone::HttpRequest req;
    req.url = server->url(path);
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    phone::HttpResponse response;
    return phone::HttpConnection::sendSynchronous(req, &response) && response.status / 100 == 2;
  }
  testsupport::Json get(const std::string& path) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url(path);
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  testsupport::Json openBills() { return get("/control/bills?module=open"); }
  testsupport::Json requestsOf(const std::string& code) { return get("/control/requests?code=" + code)["requests"]; }
  // The service values of the newest request of the code.
  testsupport::Json lastSent(const std::string& code) {
    testsupport::Json all = requestsOf(code);
    return all.size() ? all[all.size() - 1]["request"]["service"] : testsupport::Json();
  }
  std::shared_ptr<kiv::OpenBillListVC> showList() {
    list = std::make_shared<kiv::OpenBillListVC>();
    list->setTitle("开通工单");
    nav = std::make_shared<kiv::CommonNC>(list);
    ui->show(nav);
    EXPECT_TRUE(waitFor([&] { return !list->isPagePending() && !list->tempAllList().empty(); }));
    return list;
  }
  // The row of a bill, by its id (-1 when not shown).
  int rowOf(const std::string& billId) {
    for (int i = 0; i < list->loadedCount(); ++i)
      if (list->recordAtRow(i)->billId == billId) return i;
    return -1;
  }
  kiv::OpenListCell* cellAt(int row) {
    list->baseTableView()->scrollToRow({0, row}, phone::TableViewScrollPosition::Top, false);
    ui->settle();
    return dynamic_cast<kiv::OpenListCell*>(list->baseTableView()->cellForRow({0, row}));
  }
  // Opens the row and answers the button of its last sub-row with that title.
  phone::Button* rowButton(int row, const std::string& title) {
    if (!list->expandedIndexes()[{0, row}]) list->baseTableView()->userSelectRow({0, row});
    ui->settle();
    auto* cell = cellAt(row);
    if (!cell) return nullptr;
    ui->settle();
    return ui->findButton(title, cell);
  }
  std::shared_ptr<kiv::OpenBillListVC> list;
  std::shared_ptr<kiv::CommonNC> nav;
};

}  // namespace openingtest
