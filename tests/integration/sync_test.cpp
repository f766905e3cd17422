// The synchronisation of the reference-data sets against the test back office.
#include <gtest/gtest.h>

#include <algorithm>

#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/user/UserModel.h"
#include "support/backoffice_fixture.h"

using testsupport::Json;

namespace {

// Runs the synchronisation through DataManager::initData against the test back office and checks
// the rows it leaves in the version tables and the requests it sent. A test pins the clock before
// each run, so the stamp a set receives is a known text. The stamp left by one run is the
// lastUpdateTime the next run sends, and that link is what the tests with several runs follow.
// server->reset() between runs clears the recorded requests and any failure set up earlier, so
// counts and modes belong to one run only.
class SyncTest : public testsupport::BackOfficeTest {
 protected:
  // The stamps by set id.
  std::map<std::string, std::string> stamps() {
    // The rows are read after close(), so they must not depend on the open connection.
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query("SELECT itemId, updateTime, userId FROM KIV_CL_VERSION WHERE itemId LIKE 'sys_%' OR itemId LIKE 'test_%'");
    db->close();
    std::map<std::string, std::string> out;
    // One text per set, such as "2026-01-02 10:00:00|01", lets a test check time and user in a
    // single comparison.
    for (auto& r : rows.value()) out[r["itemId"]] = r["updateTime"] + "|" + r["userId"];
    return out;
  }
  // Takes the first column of the first row, so sql should select a single number. A failed query
  // or an empty result gives -1, which no count(*) can return and so cannot be mistaken for an
  // expected count.
  int count(const std::string& sql) {
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query(sql);
    db->close();
    return rows && !rows->empty() ? std::stoi(rows->front().begin()->second) : -1;
  }
  // The "lastUpdateTime" each code was last asked with.
  std::map<std::string, std::string> askedWith() {
    // A set asked twice in a run appears once here, because the later request overwrites the
    // earlier one.
    std::map<std::string, std::string> out;
    Json all = Json::parse(server->requests());
    for (const auto& r : all["requests"].array) out[r["code"].string] = r["request"]["service"]["lastUpdateTime"].string;
    return out;
  }
  // The clock has to be set before initData(), since the stamps are compared with this very time.
  // The tables can be read as soon as this returns.
  void run(const std::string& at) {
    phone::setNowForTesting(phone::parseDateTime(at));
    kiv::DataManager().initData();
  }
  // Edits the back office's own data over plain HTTP, bypassing the SDK. Callers assert the
  // result, because a change that did not arrive would leave the next run testing unchanged data.
  bool change(const std::string& json) {
    phone::HttpRequest req;
    req.url = server->url("/control/data");
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    phone::HttpResponse response;
    return phone::HttpConnection::sendSynchronous(req, &response).has_value() && response.status == 200;
  }
};

TEST_F(SyncTest, AFirstRunFillsAndStampsEverySetAndASecondChangesNothing) {
  run("2026-01-02 10:00:00");
  auto first = stamps();
  // A set without a stamp reads as empty text through operator[] and fails the comparison under
  // its own id.
  for (const char* id : {"sys_versionItem", "sys_interfaceItem", "sys_dictionary", "sys_outSystem", "sys_callbackItem"})
    EXPECT_EQ(first[id], "2026-01-02 10:00:00|01") << id;
  int dictionaries = count("SELECT count(*) FROM KIV_CL_DIC_ITEM");
  EXPECT_GT(dictionaries, 0);
  for (const auto& [code, asked] : askedWith()) EXPECT_EQ(asked, "") << code;

  server->reset();
  run("2026-01-03 10:00:00");
  for (const auto& [code, asked] : askedWith()) EXPECT_EQ(asked, "2026-01-02 10:00:00") << code;
  // The second run sends the earlier stamp and must neither duplicate nor drop items. The stamps
  // still move on to the time of that run.
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_DIC_ITEM"), dictionaries);
  for (const auto& [id, stamp] : stamps()) EXPECT_EQ(stamp, "2026-01-03 10:00:00|01") << id;
}

TEST_F(SyncTest, AWithdrawnSetIsRemovedWithItsStamps) {
  run("2026-01-02 10:00:00");
  // The first run has to come before the withdrawal, otherwise there would be no stamp whose
  // removal could be seen.
  ASSERT_TRUE(change("{\"code\": \"iphone_versionItem\", \"withdraw\": [\"sys_outSystem\"]}"));
  run("2026-01-03 10:00:00");
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION_ITEM WHERE itemId='sys_outSystem'"), 0);
  EXPECT_FALSE(stamps().count("sys_outSystem"));
}

TEST_F(SyncTest, ASetFailingInBothPassesKeepsItsStampAndIsAskedAgain) {
  run("2026-01-02 10:00:00");
  server->reset();
  // Without "times" the fault lasts until the next reset, so the second pass meets it too.
  ASSERT_TRUE(server->control("{\"code\": \"iphone_dictionary\", \"mode\": \"fault\"}"));
  run("2026-01-03 10:00:00");
  EXPECT_EQ(stamps()["sys_dictionary"], "2026-01-02 10:00:00|01");
  Json all = Json::parse(server->requests());
  int asked = 0;
  for (const auto& r : all["requests"].array) asked += r["code"].string == "iphone_dictionary";
  EXPECT_EQ(asked, 2);  // both passes
  server->reset();
  run("2026-01-04 10:00:00");
  // The failed run of 3 January left the stamp at 2 January, so this run asks from there and
  // misses nothing that changed in between.
  EXPECT_EQ(askedWith()["iphone_dictionary"], "2026-01-02 10:00:00");
  EXPECT_EQ(stamps()["sys_dictionary"], "2026-01-04 10:00:00|01");
}

// The first stamp of a set gets a new record id; later runs update that row.
TEST_F(SyncTest, AStampRowIsReusedAcrossRuns) {
  auto recordIds = [&] {
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query("SELECT recordId, itemId FROM KIV_CL_VERSION WHERE itemId LIKE 'sys_%' ORDER BY itemId");
    db->close();
    std::map<std::string, std::string> out;
    for (auto& r : rows.value()) out[r["itemId"]] = r["recordId"];
    return out;
  };
  // The table may hold other rows already, so the test checks for five more than before instead of
  // a fixed total.
  const int before = count("SELECT count(*) FROM KIV_CL_VERSION");
  run("2026-01-02 10:00:00");
  auto first = recordIds();
  ASSERT_EQ(first.size(), 5u);
  for (const auto& [id, recordId] : first) EXPECT_EQ(recordId.size(), 36u) << id;
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION"), before + 5);
  for (const char* at : {"2026-01-03 10:00:00", "2026-01-04 10:00:00"}) {
    server->reset();
    run(at);
    // Comparing whole maps catches a replaced record id as well as a set that appeared or
    // vanished.
    EXPECT_EQ(recordIds(), first) << at;
    EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION"), before + 5) << at;
    for (const auto& [id, stamp] : stamps()) EXPECT_EQ(stamp, std::string(at) + "|01") << id;
  }
}

// A set that fails in the first pass is tried again in the second and, when
// that succeeds, stamped with the run's stamp.
TEST_F(SyncTest, ASetFailingInTheFirstPassSucceedsInTheSecond) {
  // "bad_payload" answers a return text that decodes to no reply document.
  for (const char* mode : {"fault", "reply_fault", "nonxml", "empty", "close", "bad_payload"}) {
    SCOPED_TRACE(mode);
    server->reset();
    ASSERT_TRUE(server->control(std::string("{\"code\": \"iphone_outSystem\", \"mode\": \"") + mode +
                                "\", \"times\": 1}"));
    auto db = kiv::Global::DB();
    db->open();
    // Clears stamps and rows left by the previous mode. Every mode runs at the same pinned time,
    // so an old stamp would look just like a fresh one and hide a failed retry.
    db->execute("DELETE FROM KIV_CL_VERSION WHERE itemId LIKE 'sys_%'");
    db->execute("DELETE FROM KIV_CL_OUTSYSTEM");
    db->close();
    run("2026-01-05 10:00:00");
    Json all = Json::parse(server->requests());
    int asked = 0;
    for (const auto& r : all["requests"].array) asked += r["code"].string == "iphone_outSystem";
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stamps()["sys_outSystem"], "2026-01-05 10:00:00|01");
    EXPECT_GT(count("SELECT count(*) FROM KIV_CL_OUTSYSTEM"), 0);
  }
}

TEST_F(SyncTest, ASetTheCatalogueAddsIsFetchedInTheSecondPassAndAnUnknownClassIsSkipped) {
  // Adds two sets to the catalogue: one whose class cannot be found, and a private one that uses
  // the known DictionaryBO.
  ASSERT_TRUE(change(
      "{\"code\": \"iphone_versionItem\", \"upsert\": [{\"itemId\": \"test_unknown\", \"itemCode\": \"x\", "
      "\"itemName\": \"未知\", \"isSystem\": \"1\", \"isPrivate\": \"0\", \"className\": \"NoSuchBO\", \"isValid\": \"1\"}, "
      "{\"itemId\": \"test_private\", \"itemCode\": \"iphone_dictionary\", \"itemName\": \"私有字典\", \"isSystem\": \"1\", "
      "\"isPrivate\": \"1\", \"className\": \"DictionaryBO\", \"isValid\": \"1\"}]}"));
  // A private set is stamped with the signed-in user's id, here u42, where the system sets carry
  // 01.
  auto user = std::make_shared<kiv::UserModel>();
  user->userId = "u42";
  user->loginName = "zhang3";
  kiv::Global::setUser(user);
  run("2026-01-02 10:00:00");
  auto s = stamps();
  EXPECT_FALSE(s.count("test_unknown"));
  EXPECT_EQ(s["test_private"], "2026-01-02 10:00:00|u42");
  EXPECT_NE(logText().find("NoSuchBO"), std::string::npos);
  // Skipping the set leaves its catalogue row in place; only the stamp is absent.
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION_ITEM WHERE itemId='test_unknown'"), 1);
}

TEST_F(SyncTest, ProgressTextsNameEachSetAsItIsLoaded) {
  struct Progress : kiv::DataManagerDelegate {
    std::vector<std::string> texts;
    void respondsToDelegate(const std::string& message) override { texts.push_back(message); }
  };
  auto progress = std::make_shared<Progress>();
  // run() builds a DataManager of its own that would have no delegate, so this test sets the clock
  // and calls initData() itself.
  kiv::DataManager manager;
  manager.setDelegate(progress);
  phone::setNowForTesting(phone::parseDateTime("2026-01-02 10:00:00"));
  manager.initData();
  ASSERT_EQ(progress->texts.size(), 5u);  // every set once: none failed, so no second pass
  EXPECT_NE(std::find(progress->texts.begin(), progress->texts.end(), "正在加载数据字典..."), progress->texts.end());
}

TEST_F(SyncTest, TheApplicationsOwnVersionRow) {
  kiv::ConfigInitialize config;
  std::string id = phone::Bundle::main().identifier();
  config.updateVersion(1);
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION WHERE recordId='" + id + "' AND version='1' AND userId='01'"), 1);
  auto db = kiv::Global::DB();
  db->open();
  // Puts the row back to an older version, so the next call has something to update. The call
  // after that finds the row current and must not add a second one.
  db->execute("UPDATE KIV_CL_VERSION SET version='0' WHERE recordId=?", {id});
  db->close();
  config.updateVersion(1);
  config.updateVersion(1);
  EXPECT_EQ(count("SELECT count(*) FROM KIV_CL_VERSION WHERE recordId='" + id + "' AND version='1'"), 1);
}

}  // namespace
