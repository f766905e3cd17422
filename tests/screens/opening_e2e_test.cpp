// From the login screen to a service-opening bill accepted, as a technician
// goes: zhangwei signs in on the login form, the tab home opens, the
// broadband and opening tab's grid opens the opening list, and a row's
// accept button changes the bill in the back office.
#include <gtest/gtest.h>

#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "screens/home_support.h"
#include "screens/signin_support.h"
#include "screens/opening_support.h"

namespace {

class OpeningEndToEnd : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    standIns = std::make_unique<homesupport::StandIns>(homesupport::kMenuScreens);
  }
  void TearDown() override {
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    standIns.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  testsupport::Json openBills() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills?module=open");
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  std::unique_ptr<homesupport::StandIns> standIns;
};

TEST_F(OpeningEndToEnd, SignInOpenTheListFromTheMenuAndAcceptABill) {
  defaults().setString("IndexModel", "TAB");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  phone::ViewController* home = signinsupport::signInFromSplash(*ui, *root, "zhangwei", "Zw#field2026");
  ASSERT_TRUE(home);
  auto* tabs = dynamic_cast<phone::TabBarController*>(home);
  ASSERT_TRUE(tabs);

  // The broadband and opening tab, then its grid's entry of the opening bills.
  int tab = -1;
  for (size_t i = 0; i < tabs->viewControllers().size(); ++i)
    if (tabs->viewControllers()[i]->tabBarItem()->title() == "宽带开通") tab = int(i);
  ASSERT_GE(tab, 0);
  ASSERT_TRUE(ui->selectTab(tab));
  ui->settle();
  auto* square = ui->findIf([](phone::View& v) {
    auto* item = dynamic_cast<kiv::UISquareItem*>(&v);
    return item && item->name() && item->name()->text() == "开通工单";
  });
  ASSERT_TRUE(square) << ui->dump();
  snapshot("opening_e2e_menu");
  ASSERT_TRUE(ui->tap(*square));
  ui->settle();
  auto* list = ui->visible<kiv::OpenBillListVC>();
  ASSERT_TRUE(list) << ui->dump();
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return list->loadedCount() == 5 && !list->isPagePending(); }, 20));
  ui->wait(0.2);
  EXPECT_EQ(ui->navigationTitle(), "开通工单");
  snapshot("opening_e2e_list");

  // The first bill's accept button.
  list->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  auto* accept = ui->findButton("接单", list->baseTableView()->cellForRow({0, 0}));
  ASSERT_TRUE(accept);
  ASSERT_TRUE(ui->tap(*accept));
  ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return ui->alert() != nullptr; }, 20));
  EXPECT_EQ(ui->alert()->message(), "接单成功！");
  snapshot("opening_e2e_accepted");
  auto state = openBills();
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["action"].string, "accept");
  EXPECT_EQ(state["actions"][0]["billId"].string, "OP20261201003");
  EXPECT_EQ(state["actions"][0]["params"]["loginName"].string, "zhangwei");
}

}  // namespace
