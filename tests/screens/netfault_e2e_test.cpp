// From the login screen to a network-fault task, as a technician goes: the
// splash shows the login form, zhangwei signs in, the home grid opens, the
// fault group's grid, then the network-fault list; he accepts the first
// task from its row and the back office records it.
#include <gtest/gtest.h>

#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "client/ScreenCatalogue.h"
#include "client/fault/NetfaultBillListCell.h"
#include "client/fault/NetfaultBillListVC.h"
#include "platform/foundation/credential_store.h"
#include "support/screen_fixture.h"

namespace {

// Walks one path through the real screens, from the splash to an accepted task, and then asks the
// back office what it recorded. Each step waits for the next controller to appear before it is
// used, because the pointers are taken from whatever is presented or visible at that moment. The
// square() helper finds the grid entries by title; the list row is opened to reach its buttons.
// The credential store is switched to its file backend for the test and reset afterwards.
class NetfaultEndToEnd : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
  }
  void TearDown() override {
    // Boxes left open by a test that stopped halfway are dismissed first, before the store and the
    // base fixture are torn down.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  // The square whose title is the name.
  static kiv::UISquareItem* square(kiv::SquareBaseVC& grid, const std::string& name) {
    // Subviews that are not squares are skipped, the title must match exactly, and the first match
    // wins. Without a match the result is null, which the callers assert on.
    for (const auto& v : grid.scrollView()->subviews())
      if (auto* s = dynamic_cast<kiv::UISquareItem*>(v.get()); s && s->name() && s->name()->text() == name) return s;
    return nullptr;
  }
};

TEST_F(NetfaultEndToEnd, FromTheLoginScreenToAnAcceptedTask) {
  // Set before the root controller exists; the test later expects this very controller as the home
  // screen.
  defaults().setString("IndexModel", "KivMainVC");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  ASSERT_TRUE(phone::RunLoop::main().runUntil(
      [&] { return dynamic_cast<kiv::LoginVC*>(root->presentedViewController()) != nullptr; }, 5));
  ui->settle();
  auto* form = dynamic_cast<kiv::LoginVC*>(root->presentedViewController());
  // Both fields are emptied so that the typed text is all they contain, whatever they were filled
  // with before.
  form->loginNameText()->setText("");
  form->passwordText()->setText("");
  ASSERT_TRUE(ui->typeInto(*form->loginNameText(), "zhangwei"));
  ASSERT_TRUE(ui->typeInto(*form->passwordText(), "Zw#field2026"));
  ui->pressReturn();
  ASSERT_TRUE(ui->tap(*form->loginBtn()));
  // Two presentations follow each other: the form presents the launcher, and the launcher presents
  // the home screen. The times are upper limits; each wait ends as soon as its condition holds.
  ASSERT_TRUE(phone::RunLoop::main().runUntil(
      [&] { return dynamic_cast<kiv::LauncherVC*>(form->presentedViewController()) != nullptr; }, 30));
  auto* launcher = dynamic_cast<kiv::LauncherVC*>(form->presentedViewController());
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return launcher->presentedViewController() != nullptr; }, 60));
  ui->settle();

  auto* home = ui->visible<kiv::KivMainVC>();
  ASSERT_TRUE(home) << ui->dump();
  auto* faults = square(*home, "故障工单");
  ASSERT_TRUE(faults);
  ASSERT_TRUE(ui->tap(*faults));
  ui->settle();
  auto* group = ui->visible<kiv::SquareBaseVC>();
  // The home screen is itself a SquareBaseVC, so the lookup could return it again if the tap had
  // opened nothing; the comparison rules that out.
  ASSERT_TRUE(group && group != home) << ui->dump();
  snapshot("netfault_e2e_fault_group");
  auto* netfault = square(*group, "网络故障");
  ASSERT_TRUE(netfault);
  ASSERT_TRUE(ui->tap(*netfault));
  ui->settle();

  auto* list = ui->visible<kiv::NetfaultBillListVC>();
  ASSERT_TRUE(list) << ui->dump();
  // Rows alone are not enough: the page must also have finished loading, so that the table is not
  // still changing when the row is selected.
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return list->loadedCount() > 0 && !list->isPagePending(); }, 30));
  ui->wait(0.2);
  EXPECT_EQ(ui->navigationTitle(), "网络故障");
  snapshot("netfault_e2e_list");

  // Selecting the row expands it in place, and only then is its inner table used. The buttons are
  // in row 4 of that table, under tag 2.
  ui->selectRow(*list->baseTableView(), {0, 0});
  ui->settle();
  auto* cell = dynamic_cast<kiv::NetfaultBillListCell*>(list->baseTableView()->cellForRow({0, 0}));
  ASSERT_TRUE(cell && cell->isExpanded());
  auto* buttons = cell->subTable()->cellForRow({0, 4})->contentView()->viewWithTag(2);
  ASSERT_TRUE(buttons);
  // The search is limited to this view, so a button with the same title elsewhere on the screen
  // cannot be picked.
  auto* accept = ui->findButton("接单", buttons);
  ASSERT_TRUE(accept);
  ASSERT_TRUE(ui->tap(*accept));
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 30));
  ui->settle();
  EXPECT_EQ(ui->alert()->message(), "接单成功！");
  snapshot("netfault_e2e_accepted");
  ui->pressAlertButton("确定");

  phone::HttpRequest req;
  req.method = "GET";
  // The query narrows the record to accept actions of this module, so exactly one entry shows that
  // the tap was sent once.
  req.url = server->url("/control/bills?module=netfault&action=accept");
  auto state = testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["params"]["taskSn"].string, "NFT-001");
  EXPECT_EQ(state["actions"][0]["params"]["loginName"].string, "zhangwei");
  // The back office's own state after the action, which confirms the change independently of the
  // message on the screen.
  EXPECT_EQ(state["actions"][0]["stateAfter"].string, "REVERT");
}

}  // namespace
