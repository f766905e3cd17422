// Signing in and out against the test back office.
#include <gtest/gtest.h>

#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/data/CallbackModel.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/UserBO.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/local_notification.h"
#include "support/backoffice_fixture.h"

namespace {

constexpr const char* kRich = "zhangwei";
constexpr const char* kRichPassword = "Zw#field2026";
constexpr const char* kFew = "lina";
constexpr const char* kFewPassword = "Ln#field2026";
constexpr const char* kRefused = "wangqiang";
constexpr const char* kRefusedPassword = "Wq#field2026";

struct Outcome : kiv::BODelegate {
  int successes = 0;
  std::vector<std::shared_ptr<kiv::ResponseFaultModel>> faults;  // nullptr for "nothing"
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>& f) override { faults.push_back(f); }
  size_t count() const { return successes + faults.size(); }
};

int logoutHooks = 0;
int clearHooks = 0;
std::string lastHookPassword = "unset";
struct LogoutAccountHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>& user) override {
    ++logoutHooks;
    lastHookPassword = user ? user->password : "";
  }
};
struct ClearAccountHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>&) override { ++clearHooks; }
};

class LoginTest : public testsupport::BackOfficeTest {
 protected:
  static void SetUpTestSuite() {
    BackOfficeTest::SetUpTestSuite();
    kiv::ClassRegistry<kiv::CallbackHook>::registerClass<LogoutAccountHook>("LogoutAccountHook");
    kiv::ClassRegistry<kiv::CallbackHook>::registerClass<ClearAccountHook>("ClearAccountHook");
  }
  void SetUp() override {
    BackOfficeTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    phone::NotificationCenter::shared().reset();
    logoutHooks = clearHooks = 0;
  }
  void TearDown() override {
    phone::CredentialStore::resetShared();
    KivTest::TearDown();
  }

  std::shared_ptr<Outcome> signIn(const std::string& login, const std::string& password, size_t expected = 1) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(login, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();  // the pending request keeps it alive
    phone::RunLoop::main().runUntil([&] { return outcome->count() >= expected; }, 30);
    phone::RunLoop::main().runFor(0.1);
    return outcome;
  }
  std::shared_ptr<Outcome> offline(const std::string& login, const std::string& password) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->loginWithoutNetwork(login, password);
    return outcome;
  }
  void versions(const std::string& profile) {
    phone::HttpRequest req;
    req.url = server->url("/control/login");
    req.body = "{\"versionProfile\": \"" + profile + "\"}";
    req.headers = {{"Content-Type", "application/json"}};
    ASSERT_TRUE(phone::HttpConnection::sendSynchronous(req).has_value());
  }
  size_t menusOf(const std::string& userId) {
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query("SELECT menuId FROM KIV_CL_MENU WHERE userId=?", {userId});
    db->close();
    return rows ? rows->size() : 0;
  }
};

TEST_F(LoginTest, AnOnlineSignInStoresTheUserAndExactlyHisMenus) {
  auto outcome = signIn(kRich, kRichPassword);
  ASSERT_EQ(outcome->successes, 1) << (outcome->faults.empty() ? "" : outcome->faults[0]->faultDesc.value_or(""));
  auto user = kiv::Global::user();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->loginName, kRich);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "Y");
  EXPECT_EQ(defaults().stringForKey("LoginState").value_or(""), "Y");
  auto stored = kiv::UserBO().getUserByLoginName(kRich);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->password, "");  // the form writes the check value afterwards
  size_t richMenus = menusOf(user->userId);
  EXPECT_GT(richMenus, 20u);
  EXPECT_TRUE(kiv::MenuBO().getMenu("IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE", user->userId));

  auto few = signIn(kFew, kFewPassword);
  ASSERT_EQ(few->successes, 1);
  auto lina = kiv::Global::user();
  EXPECT_EQ(menusOf(user->userId), richMenus);  // the other user's entries stay
  EXPECT_LT(menusOf(lina->userId), richMenus);
  EXPECT_FALSE(kiv::MenuBO().getMenu("IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE", lina->userId));  // stored hidden
}

TEST_F(LoginTest, RefusalsReportTheBackOfficesCodeAndCodeZeroClearsEveryAccount) {
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  std::string richId = kiv::Global::user()->userId;
  ASSERT_GT(menusOf(richId), 0u);

  auto wrong = signIn(kRich, "not-the-password");
  ASSERT_EQ(wrong->faults.size(), 1u);
  ASSERT_TRUE(wrong->faults[0]);
  EXPECT_EQ(wrong->faults[0]->faultCode.value_or(""), "1");
  EXPECT_FALSE(wrong->faults[0]->faultDesc.value_or("").empty());
  EXPECT_GT(menusOf(richId), 0u);

  auto refused = signIn(kRefused, kRefusedPassword);
  ASSERT_EQ(refused->faults.size(), 1u);
  EXPECT_EQ(refused->faults[0]->faultCode.value_or(""), "0");
  EXPECT_EQ(menusOf(richId), 0u);
  EXPECT_EQ(clearHooks, 0);  // no registry was synchronised: no hook is known yet
}

TEST_F(LoginTest, NoNetworkFailsBeforeAnythingIsSent) {
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  auto outcome = std::make_shared<Outcome>();
  auto bo = std::make_shared<kiv::LoginBO>();
  bo->setDelegate(outcome);
  bo->login(kRich, kRichPassword, std::nullopt, "");
  ASSERT_EQ(outcome->faults.size(), 1u);
  EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "networkError");
  EXPECT_EQ(outcome->faults[0]->faultDesc.value_or(""), kiv::Global::lang("netWorkCanNotCheck"));
  EXPECT_EQ(server->requests().find("iphone_login"), std::string::npos);
}

TEST_F(LoginTest, ASoapFaultGivesTheFaultThenNothing) {
  ASSERT_TRUE(server->control("{\"code\": \"iphone_login\", \"mode\": \"fault\"}"));
  auto outcome = signIn(kRich, kRichPassword, 2);
  ASSERT_EQ(outcome->faults.size(), 2u);
  ASSERT_TRUE(outcome->faults[0]);
  EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "SoapFault");
  EXPECT_EQ(outcome->faults[0]->faultDesc.value_or(""), kiv::Global::lang("loginFailed"));
  EXPECT_EQ(outcome->faults[1], nullptr);
  EXPECT_FALSE(kiv::Global::user());
}

TEST_F(LoginTest, VersionChecksOfTheSignIn) {
  struct Case {
    std::string profile;
    std::optional<std::string> isAppStore, autoUpgrade;
    size_t notices;
    bool forced;
  };
  const Case cases[] = {
      {"current", "N", std::nullopt, 0, false}, {"newer", "N", std::nullopt, 1, false},
      {"forced", "N", std::nullopt, 1, true},   {"fallback", "N", std::nullopt, 1, false},
      {"none", "N", std::nullopt, 0, false},    {"newer", std::nullopt, std::nullopt, 0, false},
      {"forced", "N", "N", 0, false},           {"newer", "N", "Y", 1, false},
  };
  for (const auto& c : cases) {
    std::string label = c.profile + "/" + c.isAppStore.value_or("-") + "/" + c.autoUpgrade.value_or("-");
    server->reset();
    versions(c.profile);
    phone::NotificationCenter::shared().reset();
    defaults().remove("isAppStore");
    defaults().remove("autoUpgrade");
    if (c.isAppStore) defaults().setString("isAppStore", *c.isAppStore);
    if (c.autoUpgrade) defaults().setString("autoUpgrade", *c.autoUpgrade);
    auto outcome = signIn(kRich, kRichPassword);
    EXPECT_EQ(phone::NotificationCenter::shared().scheduled().size(), c.notices) << label;
    if (c.forced) {
      ASSERT_EQ(outcome->faults.size(), 1u) << label;
      EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "VersionFault") << label;
      EXPECT_TRUE(kiv::Global::user()) << label;  // signed in all the same
    } else {
      EXPECT_EQ(outcome->successes, 1) << label;
    }
    if (c.notices) {
      const auto& n = phone::NotificationCenter::shared().scheduled().front();
      EXPECT_EQ(n.applicationIconBadgeNumber, 1);
      EXPECT_EQ(n.userInfo.at("noticeType"), "version");
      EXPECT_FALSE(n.alertBody.empty()) << label;
    }
  }
}

TEST_F(LoginTest, OfflineSignInAgainstTheCheckValue) {
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  kiv::Global::setUser(nullptr);

  auto empty = offline(kRich, kRichPassword);  // no check value stored yet
  ASSERT_EQ(empty->faults.size(), 1u);
  EXPECT_EQ(empty->faults[0]->faultDesc.value_or(""), kiv::Global::lang("sysLoginPasswordError"));

  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  auto right = offline(kRich, kRichPassword);
  EXPECT_EQ(right->successes, 1);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "N");
  ASSERT_TRUE(kiv::Global::user());
  EXPECT_FALSE(kiv::UserBO().getUserByLoginName(kRich)->lastLoginTime.empty());

  auto wrong = offline(kRich, "guess");
  EXPECT_EQ(wrong->faults.at(0)->faultCode.value_or(""), "checkFailt");
  EXPECT_EQ(wrong->faults.at(0)->faultDesc.value_or(""), kiv::Global::lang("sysLoginPasswordError"));
  auto unknown = offline("nobody", "x");
  EXPECT_EQ(unknown->faults.at(0)->faultDesc.value_or(""), kiv::Global::lang("sysLoginNoLocalAccount"));
}

TEST_F(LoginTest, LogoutRunsOnlyTheType02HooksWithoutThePassword) {
  ASSERT_TRUE(kiv::CallbackBO().upgrade(nullptr, nullptr));
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  kiv::Global::user()->password = "typed";
  auto bo = std::make_shared<kiv::LoginBO>();
  bo->logout();
  EXPECT_EQ(logoutHooks, 1);
  EXPECT_EQ(lastHookPassword, "");
  EXPECT_FALSE(kiv::Global::user());
  EXPECT_EQ(defaults().stringForKey("LoginState").value_or(""), "N");

  auto refused = signIn(kRefused, kRefusedPassword);  // code "0": every stored account is cleared
  EXPECT_EQ(clearHooks, 1);
}

TEST_F(LoginTest, NoPasswordIsLeftInTheDataFolder) {
  kiv::Global::setDebugLevel(3);
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  kiv::Global::setUser(nullptr);
  ASSERT_EQ(offline(kRich, kRichPassword)->successes, 1);
  offline(kRich, "Wrong#guess77");
  ASSERT_EQ(signIn(kFew, kFewPassword)->successes, 1);
  phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, kFewPassword);
  std::filesystem::path credentials;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    if (name == "credentials" || entry.path().string().find("/resources/") != std::string::npos) continue;
    std::string bytes = phone::readFile(entry.path()).value_or("");
    for (const char* secret : {kRichPassword, kFewPassword, "Wrong#guess77"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
  }
}

}  // namespace
