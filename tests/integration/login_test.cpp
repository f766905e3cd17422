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

// Three accounts of the test back office: the first has many menu entries, the second fewer, and
// the third is refused with code "0" even though its password is given.
constexpr const char* kRich = "zhangwei";
constexpr const char* kRichPassword = "Zw#field2026";
constexpr const char* kFew = "lina";
constexpr const char* kFewPassword = "Ln#field2026";
constexpr const char* kRefused = "wangqiang";
constexpr const char* kRefusedPassword = "Wq#field2026";

// Collects what a sign-in reports to its delegate. Successes and faults are kept apart, and
// count() adds them up so that a wait ends on either.
struct Outcome : kiv::BODelegate {
  int successes = 0;
  std::vector<std::shared_ptr<kiv::ResponseFaultModel>> faults;  // nullptr for "nothing"
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>& f) override { faults.push_back(f); }
  size_t count() const { return successes + faults.size(); }
};

// The hooks are registered as classes, so a test holds no instance it could ask. They report
// through these globals, and SetUp puts both counters back to 0.
int logoutHooks = 0;
int clearHooks = 0;
// The starting value tells a hook that never ran from one that was handed an empty password.
std::string lastHookPassword = "unset";
struct LogoutAccountHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>& user) override {
    ++logoutHooks;
    // A call without a user is recorded as an empty password as well.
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
    // Registered once for the suite under the names by which the hooks are looked up; registering
    // alone does not make them run, as the test of refusals shows.
    kiv::ClassRegistry<kiv::CallbackHook>::registerClass<LogoutAccountHook>("LogoutAccountHook");
    kiv::ClassRegistry<kiv::CallbackHook>::registerClass<ClearAccountHook>("ClearAccountHook");
  }
  void SetUp() override {
    BackOfficeTest::SetUp();
    // Each test starts with a fresh store on the File backend, so passwords kept by an earlier
    // test are gone.
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    // Scheduled notices are shared by the process; leftovers would spoil the counts in the version
    // tests.
    phone::NotificationCenter::shared().reset();
    logoutHooks = clearHooks = 0;
  }
  void TearDown() override {
    phone::CredentialStore::resetShared();
    KivTest::TearDown();
  }

  // "expected" is the number of callbacks to wait for. It is 1 for a normal answer, but a SOAP
  // fault calls back twice, and a test of it passes 2.
  std::shared_ptr<Outcome> signIn(const std::string& login, const std::string& password, size_t expected = 1) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login(login, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();  // the pending request keeps it alive
    phone::RunLoop::main().runUntil([&] { return outcome->count() >= expected; }, 30);
    // Runs on for a moment after the expected callbacks, so that a surplus one is recorded and the
    // exact counts in the tests can catch it.
    phone::RunLoop::main().runFor(0.1);
    return outcome;
  }
  // The offline sign-in answers before it returns, so no loop is run and the outcome can be read
  // at once.
  std::shared_ptr<Outcome> offline(const std::string& login, const std::string& password) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->loginWithoutNetwork(login, password);
    return outcome;
  }
  // Chooses which version information the back office sends with the next sign-ins. A failed
  // ASSERT in here ends this helper only, not the test that called it.
  void versions(const std::string& profile) {
    phone::HttpRequest req;
    req.url = server->url("/control/login");
    req.body = "{\"versionProfile\": \"" + profile + "\"}";
    req.headers = {{"Content-Type", "application/json"}};
    ASSERT_TRUE(phone::HttpConnection::sendSynchronous(req).has_value());
  }
  // Counts the rows in the table itself instead of asking MenuBO, so entries that are stored
  // hidden are included. A failed query counts as 0.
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
  // Kept for comparison: the second sign-in below must neither remove nor add entries for this
  // user.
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
  // Copied now, because the later sign-ins may replace the global user while the menus are still
  // looked up by this id.
  std::string richId = kiv::Global::user()->userId;
  // Without stored menus at the start, finding none at the end would prove nothing.
  ASSERT_GT(menusOf(richId), 0u);

  auto wrong = signIn(kRich, "not-the-password");
  ASSERT_EQ(wrong->faults.size(), 1u);
  ASSERT_TRUE(wrong->faults[0]);
  EXPECT_EQ(wrong->faults[0]->faultCode.value_or(""), "1");
  EXPECT_FALSE(wrong->faults[0]->faultDesc.value_or("").empty());
  // Code "1", a wrong password, leaves the stored menus alone; only code "0" below clears them.
  EXPECT_GT(menusOf(richId), 0u);

  auto refused = signIn(kRefused, kRefusedPassword);
  ASSERT_EQ(refused->faults.size(), 1u);
  EXPECT_EQ(refused->faults[0]->faultCode.value_or(""), "0");
  // The refused account is a different one, so the clearing reaches beyond the user who tried to
  // sign in.
  EXPECT_EQ(menusOf(richId), 0u);
  EXPECT_EQ(clearHooks, 0);  // no registry was synchronised: no hook is known yet
}

TEST_F(LoginTest, NoNetworkFailsBeforeAnythingIsSent) {
  // With no network the fault comes before login() returns, so the test runs no loop and looks at
  // the outcome directly.
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  auto outcome = std::make_shared<Outcome>();
  auto bo = std::make_shared<kiv::LoginBO>();
  bo->setDelegate(outcome);
  bo->login(kRich, kRichPassword, std::nullopt, "");
  ASSERT_EQ(outcome->faults.size(), 1u);
  EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "networkError");
  EXPECT_EQ(outcome->faults[0]->faultDesc.value_or(""), kiv::Global::lang("netWorkCanNotCheck"));
  // The back office's own log proves that no sign-in request went out.
  EXPECT_EQ(server->requests().find("iphone_login"), std::string::npos);
}

TEST_F(LoginTest, ASoapFaultGivesTheFaultThenNothing) {
  ASSERT_TRUE(server->control("{\"code\": \"iphone_login\", \"mode\": \"fault\"}"));
  // Waits for two callbacks: the fault itself, then the empty delivery that is recorded as
  // nullptr.
  auto outcome = signIn(kRich, kRichPassword, 2);
  ASSERT_EQ(outcome->faults.size(), 2u);
  ASSERT_TRUE(outcome->faults[0]);
  EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "SoapFault");
  EXPECT_EQ(outcome->faults[0]->faultDesc.value_or(""), kiv::Global::lang("loginFailed"));
  EXPECT_EQ(outcome->faults[1], nullptr);
  EXPECT_FALSE(kiv::Global::user());
}

TEST_F(LoginTest, VersionChecksOfTheSignIn) {
  // An empty option means that the setting is absent. "newer" with isAppStore "N" gives one
  // notice, but none when isAppStore is absent. "forced" with autoUpgrade "N" gives neither a
  // notice nor a fault.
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
    // The server is reset before the profile is chosen, so the reset cannot undo the choice.
    server->reset();
    versions(c.profile);
    phone::NotificationCenter::shared().reset();
    // Both settings are removed first; otherwise a value from the previous case would remain where
    // this one means "absent".
    defaults().remove("isAppStore");
    defaults().remove("autoUpgrade");
    if (c.isAppStore) defaults().setString("isAppStore", *c.isAppStore);
    if (c.autoUpgrade) defaults().setString("autoUpgrade", *c.autoUpgrade);
    auto outcome = signIn(kRich, kRichPassword);
    EXPECT_EQ(phone::NotificationCenter::shared().scheduled().size(), c.notices) << label;
    // A forced update is reported as a fault in place of the success, so there is still one
    // callback to wait for.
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
  // Forgets the online user, so that the user found later can only come from the offline sign-in.
  kiv::Global::setUser(nullptr);

  // The online sign-in stored an empty password, so even the right password is refused at this
  // point.
  auto empty = offline(kRich, kRichPassword);  // no check value stored yet
  ASSERT_EQ(empty->faults.size(), 1u);
  EXPECT_EQ(empty->faults[0]->faultDesc.value_or(""), kiv::Global::lang("sysLoginPasswordError"));

  // Stores the check value for this password, against which the offline sign-in compares.
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  auto right = offline(kRich, kRichPassword);
  EXPECT_EQ(right->successes, 1);
  EXPECT_EQ(kiv::Global::isOnlineModel(), "N");
  ASSERT_TRUE(kiv::Global::user());
  // The offline sign-in writes its time into the user's row; the next online request sends it
  // along.
  EXPECT_FALSE(kiv::UserBO().getUserByLoginName(kRich)->lastLoginTime.empty());

  auto wrong = offline(kRich, "guess");
  // at() throws if no fault was recorded, so a missing fault fails the test instead of reading
  // past the end.
  EXPECT_EQ(wrong->faults.at(0)->faultCode.value_or(""), "checkFailt");
  EXPECT_EQ(wrong->faults.at(0)->faultDesc.value_or(""), kiv::Global::lang("sysLoginPasswordError"));
  // With no row for the name the text differs from that for a wrong password.
  auto unknown = offline("nobody", "x");
  EXPECT_EQ(unknown->faults.at(0)->faultDesc.value_or(""), kiv::Global::lang("sysLoginNoLocalAccount"));
}

TEST_F(LoginTest, LogoutRunsOnlyTheType02HooksWithoutThePassword) {
  // Synchronises the registry of hooks from the back office. Until this has happened no hook is
  // known, and the logout below would run none.
  ASSERT_TRUE(kiv::CallbackBO().upgrade(nullptr, nullptr));
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  // The online sign-in may leave no password on the user; setting one gives the check on the hook
  // something to find.
  kiv::Global::user()->password = "typed";
  auto bo = std::make_shared<kiv::LoginBO>();
  bo->logout();
  EXPECT_EQ(logoutHooks, 1);
  // Empty and no longer "unset": the hook did run, and the typed password did not reach it.
  EXPECT_EQ(lastHookPassword, "");
  EXPECT_FALSE(kiv::Global::user());
  EXPECT_EQ(defaults().stringForKey("LoginState").value_or(""), "N");

  auto refused = signIn(kRefused, kRefusedPassword);  // code "0": every stored account is cleared
  // The same refusal ran no clear hook in the earlier test; now that the registry is loaded it
  // does.
  EXPECT_EQ(clearHooks, 1);
}

TEST_F(LoginTest, NoPasswordIsLeftInTheDataFolder) {
  // Set before the first sign-in, so that whatever is written at this level is covered by the
  // search too.
  kiv::Global::setDebugLevel(3);
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  kiv::Global::setUser(nullptr);
  ASSERT_EQ(offline(kRich, kRichPassword)->successes, 1);
  // A wrong guess is searched for as well, since it may be a slip of a real password.
  offline(kRich, "Wrong#guess77");
  ASSERT_EQ(signIn(kFew, kFewPassword)->successes, 1);
  // Stores a remembered password the way the login form would need it, so this path is part of the
  // search.
  phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, kFewPassword);
  std::filesystem::path credentials;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    // Files named "credentials" and everything below a resources folder are left out of the
    // search.
    if (name == "credentials" || entry.path().string().find("/resources/") != std::string::npos) continue;
    // A file that cannot be read counts as empty.
    std::string bytes = phone::readFile(entry.path()).value_or("");
    // The raw bytes are searched, so binary files such as a database are covered as well as text.
    for (const char* secret : {kRichPassword, kFewPassword, "Wrong#guess77"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
  }
}

// ---- the request as sent, transport errors, what each operation leaves alone ----

class SignInTest : public LoginTest {
 protected:
  // The service children and header fields of the newest sign-in request.
  std::map<std::string, std::string> sentFields() {
    // Flattens the newest request into one map. "Operator" stands beside "service" in the
    // document, not inside it, and is therefore added by hand.
    testsupport::Json req = lastRequest();
    EXPECT_EQ(req["code"].string, "iphone_login");
    EXPECT_TRUE(req["authOk"].boolean);
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : req["request"]["service"].object) out[k] = v.string;
    out["Operator"] = req["request"]["Operator"].string;
    return out;
  }
  // The counterpart of signIn() for the settings' version check, with the same waiting, so the
  // outcomes of both can be compared.
  std::shared_ptr<Outcome> check(const std::string& login, const std::string& password, size_t expected = 1) {
    auto outcome = std::make_shared<Outcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->checkVersionByLogin(login, password, kiv::LoginBO::deviceIdentifier(), "");
    bo.reset();
    phone::RunLoop::main().runUntil([&] { return outcome->count() >= expected; }, 30);
    phone::RunLoop::main().runFor(0.1);
    return outcome;
  }
  size_t userRows() {
    auto users = kiv::UserBO().getAllUsers();
    return users ? users->size() : 0;
  }
};

TEST_F(SignInTest, TheRequestDocumentCarriesEveryFieldAndTheLastOfflineTime) {
  // Uses the key of the back office itself; sentFields() expects the request to be accepted as
  // authentic.
  kiv::Global::setAuthorKey(std::string(testsupport::BackOffice::kKey));
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  auto first = sentFields();
  // Comes from the same function that signIn() calls, so both sides compare the same identifier.
  auto imsi = kiv::LoginBO::deviceIdentifier();
  const std::map<std::string, std::string> expected = {
      {"loginName", kRich}, {"password", kRichPassword}, {"Operator", kRich},  {"imsi", imsi.value_or("")},
      {"phoneNum", ""},     {"clientType", "IPHONE"},    {"version", "1"},     {"lastLoginTime", ""},
  };
  // Whole maps are compared, so an additional field fails just as a missing one does.
  EXPECT_EQ(first, expected);
  EXPECT_FALSE(imsi.value_or("").empty());

  // An offline sign-in stamps the row; the next online one sends that time.
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  ASSERT_EQ(offline(kRich, kRichPassword)->successes, 1);
  // Has to be read before the next online sign-in, because that empties the column.
  std::string stamp = kiv::UserBO().getUserByLoginName(kRich)->lastLoginTime;
  ASSERT_FALSE(stamp.empty());
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  auto second = sentFields();
  EXPECT_EQ(second["lastLoginTime"], stamp);
  EXPECT_EQ(kiv::UserBO().getUserByLoginName(kRich)->lastLoginTime, "");  // emptied by the online sign-in
}

TEST_F(SignInTest, ATransportErrorIsReportedOnce) {
  ASSERT_TRUE(server->control("{\"code\": \"iphone_login\", \"mode\": \"close\"}"));
  auto outcome = signIn(kRich, kRichPassword);
  // Waits longer than signIn() already did, to catch a second report that comes late.
  phone::RunLoop::main().runFor(0.3);
  ASSERT_EQ(outcome->count(), 1u);
  ASSERT_EQ(outcome->faults.size(), 1u);
  ASSERT_TRUE(outcome->faults[0]);
  EXPECT_EQ(outcome->faults[0]->faultCode.value_or(""), "NSError");
  EXPECT_EQ(outcome->faults[0]->faultDesc.value_or(""), kiv::Global::lang("netWorkCanNotCheck"));
  EXPECT_FALSE(kiv::Global::user());
  // A failed sign-in must not leave a user row behind.
  EXPECT_EQ(userRows(), 0u);
}

TEST_F(SignInTest, OfflineSignInTwiceKeepsTheCheckValueMenusAndLoginState) {
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  std::string richId = kiv::Global::user()->userId;
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  const std::string checkValue = kiv::UserBO().getUserByLoginName(kRich)->password;
  const size_t menus = menusOf(richId);
  // The online sign-in left "Y" here. Changing it to "N" makes it visible if an offline sign-in
  // writes the setting.
  defaults().setString("LoginState", "N");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Cleared in every round, so the second round cannot pass on the user set by the first.
    kiv::Global::setUser(nullptr);
    auto outcome = offline(kRich, kRichPassword);
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(outcome->faults.empty());
    ASSERT_TRUE(kiv::Global::user());
    EXPECT_EQ(kiv::Global::user()->userId, richId);
    EXPECT_EQ(kiv::Global::isOnlineModel(), "N");
    auto row = kiv::UserBO().getUserByLoginName(kRich);
    EXPECT_EQ(row->password, checkValue);
    EXPECT_FALSE(row->lastLoginTime.empty());
    EXPECT_EQ(menusOf(richId), menus);
    EXPECT_EQ(defaults().stringForKey("LoginState").value_or(""), "N");
  }
  // Signing in again reuses the row instead of adding another.
  EXPECT_EQ(userRows(), 1u);
}

TEST_F(SignInTest, LogoutDeleteAccountAndDeleteDataLeaveTheRestAlone) {
  ASSERT_EQ(signIn(kFew, kFewPassword)->successes, 1);
  std::string linaId = kiv::Global::user()->userId;
  // Signed in last, so this is the user that the logout below takes away, while the other account
  // is only stored.
  ASSERT_EQ(signIn(kRich, kRichPassword)->successes, 1);
  // Keeps the user object beyond the logout, which clears the global one; its id is needed for the
  // later counts.
  auto rich = kiv::Global::user();
  ASSERT_TRUE(kiv::UserBO().updatePassword(kRichPassword, kRich));
  ASSERT_TRUE(kiv::UserBO().updatePassword(kFewPassword, kFew));
  defaults().setString("autoLogin", "Y");
  const size_t richMenus = menusOf(rich->userId), linaMenus = menusOf(linaId);
  // Both counts must start above 0, or the later comparisons would hold for empty tables as well.
  ASSERT_GT(richMenus, 0u);
  ASSERT_GT(linaMenus, 0u);
  const std::string richCheck = kiv::UserBO().getUserByLoginName(kRich)->password;

  // Logout: the signed-in user goes, rows, menus and "autoLogin" stay.
  kiv::LoginBO().logout();
  EXPECT_FALSE(kiv::Global::user());
  EXPECT_EQ(userRows(), 2u);
  EXPECT_EQ(kiv::UserBO().getUserByLoginName(kRich)->password, richCheck);
  EXPECT_EQ(menusOf(rich->userId), richMenus);
  EXPECT_EQ(menusOf(linaId), linaMenus);
  EXPECT_EQ(defaults().stringForKey("autoLogin").value_or(""), "Y");

  // Clearing one account: only that user's menus go; the row and the other user stay.
  kiv::LoginBO().deleteAccount(*kiv::UserBO().getUserByLoginName(kRich));
  EXPECT_EQ(menusOf(rich->userId), 0u);
  EXPECT_EQ(menusOf(linaId), linaMenus);
  EXPECT_EQ(userRows(), 2u);
  EXPECT_EQ(kiv::UserBO().getUserByLoginName(kRich)->password, richCheck);
  // The password item is kept apart from the check value in the row; clearing an account touches
  // neither.
  EXPECT_EQ(kiv::UserBO::storedPassword(kRich).value_or(""), kRichPassword);

  // Deleting a user's row: its password item goes too; its menus and the other user stay.
  ASSERT_TRUE(kiv::UserBO().deleteData(linaId));
  EXPECT_FALSE(kiv::UserBO().getUserByLoginName(kFew));
  EXPECT_FALSE(kiv::UserBO::storedPassword(kFew));
  EXPECT_EQ(menusOf(linaId), linaMenus);
  // Deleting one user leaves the other's row and password item in place, although that one's menus
  // were cleared before.
  EXPECT_TRUE(kiv::UserBO().getUserByLoginName(kRich));
  EXPECT_EQ(kiv::UserBO::storedPassword(kRich).value_or(""), kRichPassword);
}

// ---- the settings' version check ----

TEST_F(SignInTest, TheVersionCheckStoresNothingAndAlwaysAnswersTheHandler) {
  // No network test of its own: the transport's error comes instead.
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  auto offlineCheck = check(kRich, kRichPassword);
  ASSERT_EQ(offlineCheck->faults.size(), 1u);
  EXPECT_EQ(offlineCheck->faults[0]->faultCode.value_or(""), "NSError");
  // The override stays in force until it is changed, so the network has to be back before the next
  // check.
  phone::setNetworkKindOverride(phone::NetworkKind::WiFi);

  versions("newer");
  auto ok = check(kRich, kRichPassword);
  EXPECT_EQ(ok->successes, 1);
  EXPECT_TRUE(ok->faults.empty());
  EXPECT_EQ(phone::NotificationCenter::shared().scheduled().size(), 1u);  // "isAppStore" absent: notified
  // Shows that the check does send a full sign-in request, although it stores nothing of the
  // answer.
  EXPECT_EQ(lastRequest()["request"]["service"]["loginName"].string, kRich);
  // Nothing is stored: no user row, no menus, no signed-in user, no "LoginState".
  EXPECT_EQ(userRows(), 0u);
  // The id is written out because no user is signed in who could be asked for it.
  EXPECT_EQ(menusOf("U1001"), 0u);
  EXPECT_FALSE(kiv::Global::user());
  EXPECT_FALSE(defaults().stringForKey("LoginState"));

  // A refused sign-in still answers the handler.
  auto refused = check(kRich, "not-the-password");
  // The handler's call only means that the check is over, not that the password was accepted.
  EXPECT_EQ(refused->successes, 1);
  EXPECT_TRUE(refused->faults.empty());

  // A SOAP fault: the fault, then the handler for the empty delivery.
  ASSERT_TRUE(server->control("{\"code\": \"iphone_login\", \"mode\": \"fault\", \"times\": 1}"));
  // Two callbacks are awaited: one fault and one call of the handler. The fault mode is set for a
  // single request.
  auto fault = check(kRich, kRichPassword, 2);
  ASSERT_EQ(fault->faults.size(), 1u);
  EXPECT_EQ(fault->faults[0]->faultCode.value_or(""), "SoapFault");
  EXPECT_EQ(fault->successes, 1);
  EXPECT_EQ(userRows(), 0u);
}

TEST_F(SignInTest, TheStoreBuildGateOfTheVersionCheck) {
  // The check is silent only for "Y" or "y". Absent, empty and "N" all give a notice, whereas the
  // sign-in gives none when the setting is absent.
  struct Case {
    std::optional<std::string> isAppStore;
    size_t notices;
  };
  const Case cases[] = {{std::nullopt, 1}, {"", 1}, {"N", 1}, {"Y", 0}, {"y", 0}};
  // Set once for all cases, since nothing in the loop resets the server.
  versions("newer");
  defaults().setString("autoUpgrade", "N");  // not consulted by the check
  for (const auto& c : cases) {
    std::string label = c.isAppStore ? "\"" + *c.isAppStore + "\"" : "absent";
    phone::NotificationCenter::shared().reset();
    defaults().remove("isAppStore");
    if (c.isAppStore) defaults().setString("isAppStore", *c.isAppStore);
    auto outcome = check(kRich, kRichPassword);
    EXPECT_EQ(outcome->successes, 1) << label;
    EXPECT_EQ(phone::NotificationCenter::shared().scheduled().size(), c.notices) << label;
  }
}

// Which version entry is taken: the application's own, then the maker's
// product, then (at sign-in only) the maker's, then the user's fields.
TEST_F(SignInTest, TheVersionEntryIsChosenByKeyInOrder) {
  // Both paths run for each profile, because they do not try the same keys: "maker" gives a notice
  // at sign-in but none from the check.
  struct Case {
    std::string profile;
    std::string signInNotice;  // the notice's text, "" for none
    std::string checkNotice;
  };
  const Case cases[] = {
      {"newer", "新版本 2 已发布：工单列表支持按时限排序", "新版本 2 已发布：工单列表支持按时限排序"},
      {"product", "产品版本 2", "产品版本 2"},
      {"maker", "厂商版本 2", ""},  // the check does not try the maker's key: the user's fields say 1
      {"makerKeys", "产品版本 2", "产品版本 2"},
      {"allKeys", "", ""},
      {"fallback", "新版本 2 已发布（用户版本信息）", "新版本 2 已发布（用户版本信息）"},
  };
  // Gives the text of the newest notice, or an empty string when there is none, which matches the
  // "" in the table.
  auto notice = [] {
    const auto& all = phone::NotificationCenter::shared().scheduled();
    return all.empty() ? std::string() : all.back().alertBody;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    versions(c.profile);
    // Needed for the sign-in half, which gives no notice while this setting is absent.
    defaults().setString("isAppStore", "N");
    phone::NotificationCenter::shared().reset();
    auto signedIn = signIn(kRich, kRichPassword);
    EXPECT_EQ(signedIn->successes, 1);  // none of these is a forced update
    EXPECT_EQ(notice(), c.signInNotice);
    // The first matching entry wins, so even a profile with several entries may not produce
    // several notices.
    EXPECT_LE(phone::NotificationCenter::shared().scheduled().size(), 1u);
    // Removes the sign-in's notice, so that the text read next can only come from the check.
    phone::NotificationCenter::shared().reset();
    EXPECT_EQ(check(kRich, kRichPassword)->successes, 1);
    EXPECT_EQ(notice(), c.checkNotice);
  }
}

}  // namespace
