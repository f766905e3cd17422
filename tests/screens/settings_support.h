// What the settings and system screen tests share: the test back office, the
// fixture user zhangwei signed in through the sign-in service, screens shown
// in a navigation controller, the requests the back office received, and the
// local database.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/UserBO.h"
#include "KivSDK/user/UserModel.h"
#include "client/ScreenCatalogue.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "support/screen_fixture.h"

namespace settingstest {

inline constexpr const char* kUser = "zhangwei";
inline constexpr const char* kPassword = "Zw#field2026";

class SettingsScreens : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    kiv::registerAllScreens();
  }
  void TearDown() override {
    dismissBoxes();
    nav.reset();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }

  struct Outcome : kiv::BODelegate {
    bool done = false, ok = false;
    std::shared_ptr<kiv::ResponseFaultModel> fault;
    void handleCallback(const std::any&) override { done = ok = true; }
    void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>& f) override {
      done = true;
      fault = f;
    }
  };

  // Signs in online through the sign-in service, as the login form does
  // (the password's check value and the user's stored password kept).
  bool signIn(const std::string& name = kUser, const std::string& password = kPassword) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(name, password, kiv::LoginBO::deviceIdentifier(), "");
    waitFor([&] { return outcome->done; });
    if (outcome->ok) kiv::UserBO().updatePassword(password, name);
    return outcome->ok && kiv::Global::user();
  }

  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }

  // The screen as the root of a navigation controller in the window.
  template <class T>
  T* show(std::shared_ptr<T> screen) {
    nav = std::make_shared<kiv::CommonNC>(screen);
    ui->show(nav);
    return screen.get();
  }
  // The screen pushed over a root screen (so that it has a back button).
  template <class T>
  T* push(std::shared_ptr<T> screen) {
    if (!nav) show(std::make_shared<kiv::BaseVC>());
    nav->pushViewController(screen, false);
    ui->settle();
    return screen.get();
  }

  // The message of the alert shown, or "".
  std::string alertMessage() {
    auto* a = ui->alert();
    return a ? a->message() : std::string();
  }
  void dismissBoxes() {
    for (int guard = 0; guard < 20; ++guard) {
      auto shown = phone::ModalBox::visibleBoxes();
      if (shown.empty()) break;
      shown.back()->pressButton(0);
      phone::RunLoop::main().drain();
    }
  }

  // The requests of one interface code that the back office received.
  std::vector<testsupport::Json> requestsOf(const std::string& code) {
    testsupport::Json all = testsupport::Json::parse(server->requests());
    std::vector<testsupport::Json> out;
    const testsupport::Json& list = all["requests"];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]["code"].string == code) out.push_back(list[i]);
    return out;
  }

  // A statement on the local database.
  bool sql(const std::string& statement, const std::vector<std::string>& params = {}) {
    auto db = kiv::Global::DB();
    if (!db || !db->open()) return false;
    bool ok = db->execute(statement, params);
    db->close();
    return ok;
  }
  std::vector<kiv::Row> rows(const std::string& query, const std::vector<std::string>& params = {}) {
    auto db = kiv::Global::DB();
    if (!db || !db->open()) return {};
    auto r = db->query(query, params);
    db->close();
    return r.value_or(std::vector<kiv::Row>{});
  }

  std::shared_ptr<kiv::CommonNC> nav;
};

}  // namespace settingstest
