// The fixture of the customer-fault screen tests: zhangwei signed in against
// the test back office (his menus hold every customer-fault right), the
// module's richer bills added, the module's screens registered, and the
// customer-fault list shown in a navigation controller.
#pragma once

#include <gtest/gtest.h>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/user/LoginBO.h"
#include "client/fault/CusfaultBillListCell.h"
#include "client/fault/CusfaultBillListVC.h"
#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/CusfaultScreens.h"
#include "platform/foundation/credential_store.h"
#include "platform/ui/application.h"
#include "support/cusfault_support.h"
#include "support/screen_fixture.h"

namespace cusfaulttest {

struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

class CusfaultScreenTest : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerCusfaultScreens();
    ASSERT_TRUE(testsupport::addCusfaultBills(*server));
  }
  void TearDown() override {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  void signIn(const std::string& name = "zhangwei", const std::string& password = "Zw#field2026") {
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(name, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
  }
  // Runs the loop until done (or the time is up), then past the overlays' delays.
  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->wait(1.6);
    return ok;
  }
  std::shared_ptr<kiv::CusfaultBillListVC> showList() {
    signIn();
    list = std::make_shared<kiv::CusfaultBillListVC>();
    list->setTitle("客户障碍");
    nav = std::make_shared<kiv::CommonNC>(list);
    ui->show(nav);
    EXPECT_TRUE(waitFor([&] { return list->loadedCount() > 0 && !list->isPagePending(); }));
    return list;
  }
  // The loaded row of a task.
  int rowOf(const std::string& taskId) {
    for (int i = 0; i < list->loadedCount(); ++i)
      if (list->recordOf(i)->taskId == taskId) return i;
    return -1;
  }
  kiv::CusfaultBillListCell* cell(int row) {
    list->baseTableView()->scrollToRow({0, row}, phone::TableViewScrollPosition::Top, false);
    ui->settle();
    return dynamic_cast<kiv::CusfaultBillListCell*>(list->baseTableView()->cellForRow({0, row}));
  }
  // The customer-fault detail of the task, opened with its row's detail button.
  kiv::CusfaultDetailVC* openDetail(const std::string& taskId) {
    showList();
    int row = rowOf(taskId);
    EXPECT_GE(row, 0);
    auto* c = row >= 0 ? cell(row) : nullptr;
    EXPECT_TRUE(c && c->detailBtn() && ui->tap(*c->detailBtn())) << taskId;
    EXPECT_TRUE(waitFor([&] {
      auto* d = ui->visible<kiv::CusfaultDetailVC>();
      return d && d->detailBill();
    }));
    return ui->visible<kiv::CusfaultDetailVC>();
  }
  // Opens a row and answers the action button of that title in its sub-rows.
  phone::Button* actionButton(int row, const std::string& title) {
    auto* c = cell(row);
    if (!c) return nullptr;
    if (!c->isExpanded()) {
      list->baseTableView()->userSelectRow({0, row});
      ui->settle();
      c = cell(row);
    }
    return c ? ui->findButton(title, c) : nullptr;
  }
  testsupport::Json actions(const std::string& action) {
    return testsupport::cusfaultStore(*server, "&action=" + action)["actions"];
  }
  std::shared_ptr<kiv::CusfaultBillListVC> list;
  std::shared_ptr<kiv::CommonNC> nav;
};

}  // namespace cusfaulttest
