// A technician's walk through the whole client: from the splash through the
// login form to the home grid, then into every menu entry the richest
// fixture user holds, as a person taps them; each screen reached is the one
// its entry names, and each is written as a picture.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/LauncherVC.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "client/ScreenCatalogue.h"
#include "client/knowledge/KnowledgeSupport.h"
#include "client/workorder/UploadPhotoVC.h"
#include "platform/foundation/credential_store.h"
#include "screens/home_support.h"
#include "screens/signin_support.h"
#include "support/screen_fixture.h"

namespace {

class Walkthrough : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
    // Every server the screens reach is the test back office.
    kiv::KnowledgeSettings::setServerAddress(server->address());
    kiv::KnowledgeSettings::setPortalAddress(server->address());
    defaults().setString(kiv::UploadPhotoVC::kServerKey, server->address());
  }
  void TearDown() override {
    kiv::KnowledgeSettings::reset();
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  void pause(double seconds) {
    phone::RunLoop::main().runUntil([] { return false; }, seconds);
    ui->wait(0.2);
  }
  void closeAlerts() {
    for (int i = 0; i < 5 && !phone::ModalBox::visibleBoxes().empty(); ++i) {
      phone::ModalBox::visibleBoxes().back()->pressButton(0);
      ui->settle();
    }
  }
  kiv::UISquareItem* square(const std::string& name) {
    return dynamic_cast<kiv::UISquareItem*>(ui->findIf([&](phone::View& v) {
      auto* s = dynamic_cast<kiv::UISquareItem*>(&v);
      return s && s->name() && s->name()->text() == name && !s->isHidden();
    }));
  }
  // Taps every square of the grid on top of `nav`, going one level down into
  // grids; collects the screen names reached.
  void walk(phone::NavigationController& nav, const std::string& path, int depth) {
    auto* grid = dynamic_cast<kiv::MenuSquareBaseVC*>(nav.topViewController());
    ASSERT_TRUE(grid) << path;
    std::vector<kiv::UISquareItemData> items = grid->squareItems();
    for (size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      SCOPED_TRACE(path + "/" + item.itemName);
      // Squares past the first page: scroll the grid there first.
      kiv::UISquareItem* button = nullptr;
      for (int page = 0; page < 4 && !(button = square(item.itemName)); ++page) {
        ui->swipe(*grid->scrollView(), phone::SwipeDirection::Left);
        ui->settle();
      }
      ASSERT_TRUE(button) << "no square for " << item.itemName;
      size_t before = nav.viewControllers().size();
      ui->tap(*button);
      pause(0.5);
      phone::ViewController* screen = nav.topViewController();
      if (nav.viewControllers().size() == before + 1) {
        EXPECT_STREQ(screen->className(), item.linkUri.c_str());
      } else {
        // An entry may open its page over everything (the knowledge portal's
        // browser) and leave the stack as it was.
        ASSERT_TRUE(nav.presentedViewController()) << item.linkUri << " did not open";
        screen = nav.presentedViewController();
      }
      reached.push_back(item.linkUri);
      pause(1.0);  // its first requests
      snapshot("walk_" + std::to_string(reached.size()) + "_" + item.linkUri);
      closeAlerts();
      if (depth == 0 && dynamic_cast<kiv::MenuSquareBaseVC*>(screen)) walk(nav, path + "/" + item.itemName, 1);
      // Back as the user would.
      while (nav.presentedViewController()) {
        nav.presentedViewController()->dismissViewController(false);
        ui->settle();
      }
      nav.popToViewController(grid, false);
      ui->settle();
      closeAlerts();
    }
  }
  std::vector<std::string> reached;
};

TEST_F(Walkthrough, EveryMenuEntryOfTheRichUserOpensItsScreen) {
  defaults().setString("IndexModel", "KivMainVC");
  auto root = std::make_shared<kiv::RootVC>();
  ui->show(root);
  phone::ViewController* home = signinsupport::signInFromSplash(*ui, *root, "zhangwei", "Zw#field2026");
  ASSERT_TRUE(home);
  auto* nav = dynamic_cast<kiv::CommonNC*>(home);
  ASSERT_TRUE(nav);
  snapshot("walk_0_home");
  walk(*nav, "", 0);
  // Every screen the menus name is built.
  for (const std::string& name : homesupport::kMenuScreens) {
    EXPECT_TRUE(kiv::ScreenRegistry::isRegistered(name)) << name << " is not built";
  }
}

}  // namespace
