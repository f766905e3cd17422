// From the login screen to an accepted customer-fault bill, as a technician
// goes: sign in as zhangwei, open "故障工单" on the home grid and "客户故障"
// in it, open a bill, accept it, and the back office holds the accept.
#include <gtest/gtest.h>

#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "client/ScreenCatalogue.h"
#include "client/fault/CusfaultBillListVC.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/user_defaults.h"
#include "screens/home_support.h"
#include "support/cusfault_support.h"
#include "support/screen_fixture.h"

namespace {

// Takes one technician's path through the whole client, with no screen built by hand except the
// root. Each step waits for the controller that the one before it presents or pushes: login,
// launcher, home grid, bill list. The bill is then accepted from its opened row. The result is
// compared in three places: the box on the screen, the list's record and the back office's store.
// Screens are registered and the fault bills added in SetUp, before the root is shown.
class CusfaultEndToEnd : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
    standIns = std::make_unique<homesupport::StandIns>(std::vector<std::string>{"SystemMainVC", "WebViewVC"});
    ASSERT_TRUE(testsupport::addCusfaultBills(*server));
  }
  // Answers the boxes still open, with the first button, and lets their dismissal run while the
  // screens and the server are still there. The rest is undone before the base class takes down
  // its own part.
  void TearDown() override {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    standIns.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  // Looks for a square that has a label of this name directly among its subviews, and taps the
  // square, not the label. Gives false when there is no such square or the tap fails, so callers
  // can print the view tree.
  bool tapSquare(const std::string& name) {
    phone::View* square = ui->findIf([&](phone::View& v) {
      if (!dynamic_cast<kiv::UISquareItem*>(&v)) return false;
      for (const auto& sub : v.subviews())
        if (auto* label = dynamic_cast<phone::Label*>(sub.get()); label && label->text() == name) return true;
      return false;
    });
    return square && ui->tap(*square);
  }
  std::unique_ptr<homesupport::StandIns> standIns;
};

TEST_F(CusfaultEndToEnd, FromTheLoginToAnAcceptedBill) {
  // Set before the root is shown, as the launcher goes on to the home screen by itself; the test
  // expects KivMainVC at the end of that way.
  phone::UserDefaults::standard().setString("IndexModel", "KivMainVC");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  ASSERT_TRUE(phone::RunLoop::main().runUntil(
      [&] { return dynamic_cast<kiv::LoginVC*>(root->presentedViewController()) != nullptr; }, 5));
  ui->settle();
  auto* form = dynamic_cast<kiv::LoginVC*>(root->presentedViewController());
  // Emptied first, so that text already in the fields cannot become part of what is typed.
  form->loginNameText()->setText("");
  form->passwordText()->setText("");
  ASSERT_TRUE(ui->typeInto(*form->loginNameText(), "zhangwei"));
  ASSERT_TRUE(ui->typeInto(*form->passwordText(), "Zw#field2026"));
  ui->pressReturn();
  ASSERT_TRUE(ui->tap(*form->loginBtn()));
  // The controllers are stacked by presentation: the root presents the login, the login the
  // launcher, the launcher the home screen. Each is therefore looked up on the one before it.
  ASSERT_TRUE(phone::RunLoop::main().runUntil(
      [&] { return dynamic_cast<kiv::LauncherVC*>(form->presentedViewController()) != nullptr; }, 30));
  auto* launcher = dynamic_cast<kiv::LauncherVC*>(form->presentedViewController());
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return launcher->presentedViewController() != nullptr; }, 60));
  ui->settle();
  ASSERT_TRUE(ui->visible<kiv::KivMainVC>()) << (ui->visibleController() ? ui->visibleController()->className() : "none");

  // The second square belongs to what the first one opens, so the order of the two taps matters.
  ASSERT_TRUE(tapSquare("故障工单")) << ui->dump();
  ui->settle();
  ASSERT_TRUE(tapSquare("客户故障")) << ui->dump();
  // Rows are looked up by index below, so the wait lasts until there are bills and no page is
  // still on its way.
  ASSERT_TRUE(phone::RunLoop::main().runUntil(
      [&] {
        auto* l = ui->visible<kiv::CusfaultBillListVC>();
        return l && l->loadedCount() > 0 && !l->isPagePending();
      },
      30));
  ui->wait(0.5);
  auto* list = ui->visible<kiv::CusfaultBillListVC>();
  EXPECT_EQ(ui->navigationTitle(), "客户故障");
  snapshot("cusfault_e2e_list");

  // Stays at -1 if the bill is not among the loaded ones, which the assertion after the loop
  // catches.
  int row = -1;
  for (int i = 0; i < list->loadedCount(); ++i)
    if (list->recordOf(i)->taskId == "CT20261201001") row = i;
  ASSERT_GE(row, 0);
  // Selecting the row opens it, and the accept button is looked for in the opened row. The cell is
  // fetched after settling, so that it is the one now shown.
  list->baseTableView()->userSelectRow({0, row});
  ui->settle();
  auto* cell = list->baseTableView()->cellForRow({0, row});
  // Searched within this cell, since other rows may have a button of the same title.
  phone::Button* accept = ui->findButton("接单", cell);
  ASSERT_TRUE(accept) << ui->dump();
  ASSERT_TRUE(ui->tap(*accept));
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 30));
  EXPECT_EQ(ui->alert()->message(), "接单成功！");
  snapshot("cusfault_e2e_accepted");
  ui->pressAlertButton("确定");
  // The same index is read again: the accept changes the record in the list without moving the
  // row.
  EXPECT_EQ(list->recordOf(row)->taskStatus, "s_repair_revert");

  // Asks for accept actions alone, so the count of one is not disturbed by other kinds of action.
  auto store = testsupport::cusfaultStore(*server, "&action=accept");
  ASSERT_EQ(store["actions"].size(), 1u);
  EXPECT_EQ(store["actions"][0]["billId"].string, "CT20261201001");
  EXPECT_EQ(store["actions"][0]["stateBefore"].string, "s_repair_receive");
  EXPECT_EQ(store["actions"][0]["stateAfter"].string, "s_repair_revert");
  EXPECT_EQ(store["actions"][0]["params"]["loginName"].string, "zhangwei");
  // The bill itself must have the new state too, not just the record of the action.
  for (const auto& bill : store["bills"]["cusfault"].array) {
    if (bill["taskId"].string == "CT20261201001") {
      EXPECT_EQ(bill["taskStatus"].string, "s_repair_revert");
    }
  }
}

}  // namespace
