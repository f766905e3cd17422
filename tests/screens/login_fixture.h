// What the tests of the way in share: the application launched through its
// real delegate into the driver's window, against the test back office, and
// steps a user takes on the login form.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/RootVC.h"
#include "KivSDK/user/UserBO.h"
#include "client/KivClientAppDelegate.h"
#include "client/ScreenCatalogue.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/http.h"
#include "platform/foundation/local_notification.h"
#include "platform/foundation/network_status.h"
#include "platform/foundation/password_check.h"
#include "platform/ui/application.h"
#include "support/screen_fixture.h"

namespace logintest {

// The fixture users of the test back office.
inline constexpr const char* kRich = "zhangwei";
inline constexpr const char* kRichPassword = "Zw#field2026";
inline constexpr const char* kFew = "lina";
inline constexpr const char* kFewPassword = "Ln#field2026";

class LoginScreens : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    phone::NotificationCenter::shared().reset();
    phone::Application::resetForTesting();
    kiv::registerAllScreens();
  }
  void TearDown() override {
    dismissBoxes();
    phone::Application::resetForTesting();
    phone::NotificationCenter::shared().reset();
    delegate.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }

  // The application's launch and first activation, with its root in the
  // driver's window; the test back office stays the server.
  void launch(std::optional<std::string> handOverURL = std::nullopt) {
    delegate = std::make_shared<kiv::KivClientAppDelegate>();
    delegate->useWindow(std::static_pointer_cast<phone::Window>(ui->window().self()));
    phone::Application::shared().setDelegate(delegate);
    phone::Application::shared().launch();
    kiv::Global::setServiceIP(server->address());
    if (handOverURL) phone::Application::shared().handleOpenURL(*handOverURL);
  }

  // A later start of the application on the same data folder: a new
  // process's state, a new window.
  void restart() {
    dismissBoxes();
    phone::Application::resetForTesting();
    phone::NotificationCenter::shared().reset();
    delegate.reset();
    ui.reset();
    phone::RunLoop::main().reset();
    kiv::Global::reset();
    phone::UserDefaults::resetStandard();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    ui = std::make_unique<phone::UiDriver>();
  }

  kiv::RootVC* root() { return dynamic_cast<kiv::RootVC*>(ui->window().rootViewController()); }
  // The login form on top, if that is what is seen.
  kiv::LoginVC* form() { return dynamic_cast<kiv::LoginVC*>(ui->window().topPresentedController()); }

  bool waitFor(const std::function<bool()>& done, double seconds = 30) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  // Launched with nothing to sign in automatically: the form comes after a second.
  kiv::LoginVC* launchToForm() {
    launch();
    EXPECT_TRUE(waitFor([&] { return form() != nullptr; }, 5)) << ui->dump();
    return form();
  }

  // Types into the form as a user would: the fields are emptied first.
  void fill(kiv::LoginVC& f, const std::string& name, const std::string& password) {
    f.loginNameText()->setText("");
    f.passwordText()->setText("");
    ASSERT_TRUE(ui->typeInto(*f.loginNameText(), name));
    ASSERT_TRUE(ui->typeInto(*f.passwordText(), password));
    ui->pressReturn();
    ui->settle();
  }

  // The login button tapped; waits until the form shows an outcome.
  void tapLogin(kiv::LoginVC& f) {
    ASSERT_TRUE(ui->tap(*f.loginBtn())) << ui->dump();
    waitFor([&] { return !f.isLogging() || launcherAsked(); });
    // The empty second delivery after a SOAP fault comes on a later turn.
    ui->wait(0.2);
  }

  // Whether the launcher was asked for by name after a sign-in: shown
  // where it is registered, else the registry's refusal logged.
  bool launcherAsked() {
    if (kiv::ScreenRegistry::isRegistered("LauncherVC")) {
      for (phone::ViewController* c = ui->window().rootViewController(); c; c = c->presentedViewController())
        if (std::string(c->className()) == "LauncherVC") return true;
      return false;
    }
    return logText().find("no screen is registered under the name \"LauncherVC\"") != std::string::npos;
  }

  // Every alert still up is answered with its first button, so that none
  // outlives the test.
  void dismissBoxes() {
    for (int guard = 0; guard < 20; ++guard) {
      auto shown = phone::ModalBox::visibleBoxes();
      if (shown.empty()) break;
      shown.back()->pressButton(0);
      phone::RunLoop::main().drain();
    }
  }

  std::vector<phone::ModalBox*> boxes() { return phone::ModalBox::visibleBoxes(); }
  phone::AlertView* topAlert() { return ui->alert(); }
  void closeAlerts() {
    while (ui->alert()) {
      if (!ui->pressAlertButton(0)) break;
      ui->settle();
    }
  }

  // Every file of the data folder that holds one of the texts.
  std::vector<std::string> filesHolding(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const auto& t : texts)
        if (bytes.find(t) != std::string::npos) found.push_back(entry.path().string() + " holds " + t);
    }
    return found;
  }

  // The sign-in requests the back office received, and the login name of each.
  std::vector<std::string> signInRequests() {
    testsupport::Json all = testsupport::Json::parse(server->requests());
    std::vector<std::string> names;
    const testsupport::Json& list = all["requests"];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]["code"].string == "iphone_login") names.push_back(list[i]["request"]["service"]["loginName"].string);
    return names;
  }

  // Every sign-in answers this version profile (null: the fixture's own).
  bool versionProfile(const std::string& name) {
    phone::HttpRequest req;
    req.url = server->url("/control/login");
    req.headers = {{"Content-Type", "application/json"}};
    req.body = name.empty() ? "{\"versionProfile\": null}" : "{\"versionProfile\": \"" + name + "\"}";
    phone::HttpResponse response;
    auto body = phone::HttpConnection::sendSynchronous(req, &response);
    return body && response.status / 100 == 2;
  }

  std::shared_ptr<kiv::KivClientAppDelegate> delegate;
};

}  // namespace logintest
