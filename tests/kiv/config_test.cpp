/*
 * Checks how the launch configuration ends up in Global: a parameter resource and the stored user
 * defaults go in, ConfigInitialize().initGlobalData(1) merges them, and the Global getters and the
 * store update checker show the outcome. Global, the update checker and the main bundle are
 * reached through static calls, so their state outlives a single call; table-driven tests
 * therefore reset them and clear the defaults before each row. Inputs must be written before
 * initGlobalData runs, because the checks look at what that one call made of them. The closing
 * tests cover small helpers for values, versions, dates and network kinds and need no fixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/Utility/Network/CheckNetwork.h"
#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/Global.h"
#include "platform/foundation/store_update_checker.h"
#include "support/kiv_fixture.h"

using kiv::Global;

namespace {

// Adds two things to the common fixture: a fresh store checker for each test, and a way to swap in
// a hand-made parameter resource.
class ConfigTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    // The checker is one shared object whose check count survives a test, so it is cleared here
    // before the test body can trigger a check.
    phone::StoreUpdateChecker::shared().resetForTesting();
  }
  // Replaces the shipped "sys_parameter" with the given elements.
  void writeParameters(const std::string& elements) {
    // Call this before initGlobalData; the elements go in as raw XML, so a test decides which are
    // missing, empty or repeated.
    auto folder = ownResources();
    phone::writeFileAtomically(folder / "sys_parameter.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><parameters>" + elements + "</parameters>",
                               std::filesystem::perms::owner_all);
  }
};

TEST_F(ConfigTest, TheShippedResourceFillsGlobalAndReplacesTheLaunchDefaults) {
  // Both defaults start with values that differ from the resource, so the "N" and "KivMainVC"
  // found below can only have come from the resource.
  defaults().setString("onlyOnline", "Y");
  defaults().setString("IndexModel", "TAB");
  kiv::ConfigInitialize().initGlobalData(1);
  EXPECT_EQ(Global::version(), 1);
  EXPECT_EQ(Global::getWsdlUrl(), "http://127.0.0.1:18080/kiv/services/KivService");
  EXPECT_EQ(Global::getUploadUrl(), "http://127.0.0.1:18080/kiv/upload");
  EXPECT_EQ(Global::authorKey().value_or(""), "kiv-dev-key-2026");
  EXPECT_EQ(defaults().stringForKey("onlyOnline").value_or(""), "N");
  EXPECT_EQ(defaults().stringForKey("IndexModel").value_or(""), "KivMainVC");
  // Stays "Y" although the stored onlyOnline is now "N": the two are separate values.
  EXPECT_EQ(Global::isOnlineModel(), "Y");
}

TEST_F(ConfigTest, TheServerAddressOfTheUserDefaultsWins) {
  defaults().setString("serviceIP", "http://10.0.0.9:9000");
  kiv::ConfigInitialize().initGlobalData(1);
  EXPECT_EQ(Global::getWsdlUrl(), "http://10.0.0.9:9000/kiv/services/KivService");
}

TEST_F(ConfigTest, AMissingElementLeavesItsValueUnsetAndItsDefaultRemoved) {
  // One element given twice and no others, so a single resource covers both the duplicate and the
  // missing case.
  writeParameters("<sysServiceIP>http://h</sysServiceIP><sysServiceIP>http://last</sysServiceIP>");
  defaults().setString("IndexModel", "TAB");
  kiv::ConfigInitialize().initGlobalData(1);
  EXPECT_EQ(Global::serviceIP().value_or(""), "http://last");  // the last element of a name counts
  EXPECT_FALSE(Global::authorKey().has_value());
  // The old "TAB" is removed, not kept: a readable resource that lacks an element clears the
  // default belonging to it.
  EXPECT_FALSE(defaults().hasKey("IndexModel"));
}

TEST_F(ConfigTest, AMissingOrBrokenResourceChangesNothingButTheDefaultsStillApply) {
  // Empty, not XML, and well-formed XML under a different root. The last one does contain
  // sysServiceIP, so finding the element name alone must not be enough.
  for (const char* body : {"", "not xml at all", "<other><sysServiceIP>x</sysServiceIP></other>"}) {
    auto folder = ownResources();
    phone::writeFileAtomically(folder / "sys_parameter.xml", body, std::filesystem::perms::owner_all);
    // Without the reset, a value left in Global by an earlier pass could decide the checks below.
    Global::reset();
    // 2 differs from the level 1 used when the key is absent, so it proves the defaults were still
    // read after the resource failed.
    defaults().setString("logLevel", "2");
    kiv::ConfigInitialize().initGlobalData(1);
    EXPECT_FALSE(Global::serviceIP().has_value()) << body;
    EXPECT_EQ(Global::debugLevel(), 2) << body;
    std::filesystem::remove_all(folder);
  }
}

TEST_F(ConfigTest, LaunchValuesFromTheUserDefaults) {
  // One default is set per row; the four expected values show that it changes its own setting and
  // leaves the other three at their fallbacks.
  struct Case {
    const char* key;
    std::optional<std::string> value;
    int level;
    bool writeLog;
    int font;
    std::string language;
  };
  // Absent and empty both mean the fallback: level 1, log on, size 14, Chinese. For isWriteLog a
  // stored value must be exactly "Y" to keep the log on, so "y" turns it off just as "N" does.
  const Case cases[] = {
      {"logLevel", std::nullopt, 1, true, 14, "Chinese"},
      {"logLevel", "", 1, true, 14, "Chinese"},
      {"logLevel", "3", 3, true, 14, "Chinese"},
      {"isWriteLog", "N", 1, false, 14, "Chinese"},
      {"isWriteLog", "y", 1, false, 14, "Chinese"},
      {"isWriteLog", "Y", 1, true, 14, "Chinese"},
      {"fontSize", "16", 1, true, 16, "Chinese"},
      {"fontSize", "", 1, true, 14, "Chinese"},
      {"localizedLanguage", "", 1, true, 14, "Chinese"},
      {"localizedLanguage", "English", 1, true, 14, "English"},
  };
  for (const auto& c : cases) {
    Global::reset();
    // All four keys are removed, not just the row's own; otherwise logLevel "3" would still be
    // stored when the isWriteLog rows expect level 1.
    for (const char* k : {"logLevel", "isWriteLog", "fontSize", "localizedLanguage"}) defaults().remove(k);
    if (c.value) defaults().setString(c.key, *c.value);
    kiv::ConfigInitialize().initGlobalData(1);
    std::string label = std::string(c.key) + "=" + c.value.value_or("(absent)");
    EXPECT_EQ(Global::debugLevel(), c.level) << label;
    EXPECT_EQ(Global::isWriteLog(), c.writeLog) << label;
    EXPECT_EQ(Global::fontSize(), c.font) << label;
    EXPECT_EQ(Global::localizedKey(), c.language) << label;
  }
}

TEST_F(ConfigTest, TheStoreCheckRunsOnlyForStoreBuildsWithUpgradesAllowed) {
  struct Case {
    const char* appStore;
    std::optional<std::string> autoUpgrade;
    int checks;
  };
  // A check needs isAppStore to be "Y" and autoUpgrade to be anything but "N". Absent and empty
  // autoUpgrade count as allowed, while an empty isAppStore counts as no store build.
  const Case cases[] = {{"Y", std::nullopt, 1}, {"Y", "", 1}, {"Y", "Y", 1}, {"Y", "N", 0}, {"N", "Y", 0}, {"", "Y", 0}};
  for (const auto& c : cases) {
    writeParameters(std::string("<isAppStore>") + c.appStore + "</isAppStore>");
    // The expected counts are per row, so the count must restart before each initGlobalData.
    phone::StoreUpdateChecker::shared().resetForTesting();
    defaults().remove("autoUpgrade");
    if (c.autoUpgrade) defaults().setString("autoUpgrade", *c.autoUpgrade);
    kiv::ConfigInitialize().initGlobalData(1);
    EXPECT_EQ(phone::StoreUpdateChecker::shared().checkCount(), c.checks)
        << c.appStore << "/" << c.autoUpgrade.value_or("(absent)");
    std::filesystem::remove_all(data.path() / "resources");
  }
}

TEST_F(ConfigTest, TheStoreCheckerGetsThePackagesVersionAndItsTexts) {
  kiv::ConfigInitialize::configureStoreUpdateChecker();
  const auto& s = phone::StoreUpdateChecker::shared().settings();
  EXPECT_EQ(s.applicationVersion, "1.0");
  EXPECT_EQ(s.applicationBundleID, phone::Bundle::main().identifier());
  EXPECT_TRUE(s.checkAtLaunch);
  EXPECT_FALSE(s.showOnFirstLaunch);
  EXPECT_EQ(s.remindPeriodDays, 1);
  EXPECT_EQ(s.texts.updateButton, "下载");
  EXPECT_FALSE(phone::StoreUpdateChecker::shared().checkForNewVersion());
}

TEST_F(ConfigTest, DownloadLinkAndDefaults) {
  EXPECT_EQ(Global::fontSize(), 14);
  EXPECT_EQ(Global::version(), 1);
  EXPECT_FALSE(Global::ipaDownloadUrl().has_value());
  Global::setServiceIP("http://h:1");
  // A link that carries its own scheme comes back unchanged, even though a server address is set.
  Global::setIpaDownloadUrl("itms-services://?action=download-manifest&url=x");
  EXPECT_EQ(Global::ipaDownloadUrl().value_or(""), "itms-services://?action=download-manifest&url=x");
  Global::setIpaDownloadUrl("/dl/app.ipa");
  EXPECT_EQ(Global::ipaDownloadUrl().value_or(""), "http://h:1/dl/app.ipa");
  // A second reader on the same file shows that the link reached the disk, and that it is stored
  // as given, without the server address.
  phone::UserDefaults again(defaults().file());
  EXPECT_EQ(again.stringForKey("ipaDownloadUrl").value_or(""), "/dl/app.ipa");
}

TEST_F(ConfigTest, TrafficCounters) {
  Global::addtoUpTraffic(10);
  Global::addtoUpTraffic(5);
  Global::addtoDownTraffic(7);
  EXPECT_EQ(Global::upTrafficdata(), 15);
  EXPECT_EQ(Global::downTrafficdata(), 7);
  Global::resetTraffic();
  EXPECT_EQ(Global::upTrafficdata() + Global::downTrafficdata(), 0);
}

TEST_F(ConfigTest, TextsByKeyFallBackToTheKey) {
  EXPECT_EQ(Global::lang("systemTip"), "系统提示");
  EXPECT_EQ(Global::lang("noSuchKey"), "noSuchKey");
  // The language changes between two lookups of the same key, so a text remembered from the first
  // lookup would fail the last check.
  phone::Bundle::main().setLocalization("en");
  EXPECT_EQ(Global::lang("systemTip"), "Notice");
}

// An absent value is stored as empty text, or as the fourth argument when one is given. Map::at
// throws for a missing key, so the lookups also prove that the key is there.
TEST(ValueTest, SetItemNeverLosesAKey) {
  kiv::Value::Map map;
  kiv::setItem(map, std::nullopt, "loginName");
  kiv::setItem(map, std::string("42"), "taskId");
  kiv::setItem(map, std::nullopt, "operateWay", "PDA");
  EXPECT_EQ(map.at("loginName").text(), "");
  EXPECT_EQ(map.at("taskId").text(), "42");
  EXPECT_EQ(map.at("operateWay").text(), "PDA");
}

TEST(CommonUtilTest, VersionsEmptinessAndUuids) {
  EXPECT_DOUBLE_EQ(kiv::CommonUtil::systemVersion(), 8.0);
  // Reading stops where the text no longer forms a number: "6.1.3" gives 6.1 at the second dot,
  // and "beta" gives 0.
  EXPECT_DOUBLE_EQ(kiv::CommonUtil::leadingNumber("6.1.3"), 6.1);
  EXPECT_DOUBLE_EQ(kiv::CommonUtil::leadingNumber("7"), 7.0);
  EXPECT_DOUBLE_EQ(kiv::CommonUtil::leadingNumber("beta"), 0.0);
  EXPECT_TRUE(kiv::CommonUtil::isEmpty(std::nullopt));
  EXPECT_TRUE(kiv::CommonUtil::isEmpty(std::string()));
  EXPECT_FALSE(kiv::CommonUtil::isEmpty(std::string(" ")));
  EXPECT_NE(kiv::CommonUtil::makeUUID(), kiv::CommonUtil::makeUUID());
}

TEST(FormatUtilTest, DateTextsRoundTripAndADateAloneIsNoTime) {
  auto d = kiv::FormatUtil::stringToDate("2013-05-01 08:09:10");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(kiv::FormatUtil::dateToString(*d), "2013-05-01 08:09:10");
  // A text without a time part yields no value instead of midnight of that day.
  EXPECT_FALSE(kiv::FormatUtil::stringToDate("2013-05-01").has_value());
}

TEST(CheckNetworkTest, KindsOfNetwork) {
  struct Case {
    phone::NetworkKind kind;
    bool exists;
    int type;
  };
  for (const auto& c : {Case{phone::NetworkKind::None, false, 0}, Case{phone::NetworkKind::Cellular, true, 1},
                        Case{phone::NetworkKind::WiFi, true, 2}}) {
    phone::setNetworkKindOverride(c.kind);
    EXPECT_EQ(kiv::CheckNetwork::isExistenceNetwork(), c.exists);
    EXPECT_EQ(kiv::CheckNetwork::getNetworkType(), c.type);
  }
  // The override is global, so it is lifted here to keep the last kind, WiFi, from reaching later
  // tests.
  phone::setNetworkKindOverride(std::nullopt);
}

}  // namespace
