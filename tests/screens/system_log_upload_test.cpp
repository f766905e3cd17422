// The log upload: one file at a time, deleted only after the upload service
// took it; a refused or failed upload keeps the file and offers it again; a
// sent file that cannot be deleted stays listed, clears its pending mark and
// says so.
#include <gtest/gtest.h>

#include <filesystem>

#include "KivSDK/log/LogUtil.h"
#include "KivSDK/system/SystemLogUploadVC.h"
#include "platform/foundation/files.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Each test starts from a log directory holding exactly two files, opens the screen and drives it
// through the row buttons. The screen's clickIndex() is the signal the tests follow: it holds the
// row being sent and falls back to -1 when that upload has ended, well or badly. Only after that
// are the directory, files() and the overlay compared, because they may change up to that moment.
class LogUpload : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    kiv::Global::setIsWriteLog(false);  // the test's own log must not add files
    logs = kiv::LogUtil::getLogPath();
    // remove_all takes the directory itself away with its contents, so it is created again before
    // the two files are written. Anything left from an earlier run would shift the row numbers the
    // tests use.
    std::filesystem::remove_all(logs);
    std::filesystem::create_directories(logs);
    phone::appendToFile(logs / "2026-12-17.log", "1※first day\n");
    phone::appendToFile(logs / "2026-12-18.log", "1※second day\n");
  }
  kiv::SystemLogUploadVC* open() { return push(std::make_shared<kiv::SystemLogUploadVC>()); }
  // Settles first so the table has its cells, then searches inside that one cell for its button. A
  // row without a cell gives null. The tests ask again after each change of state instead of
  // keeping the pointer, as a reload may put another button in the row.
  phone::Button* rowButton(kiv::SystemLogUploadVC& s, int row) {
    ui->settle();
    auto* cell = s.baseTableView()->cellForRow(phone::IndexPath::forRow(row, 0));
    if (!cell) return nullptr;
    return dynamic_cast<phone::Button*>(
        ui->findIf([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; }, cell));
  }
  std::string overlayText(kiv::SystemLogUploadVC& s) { return s.overlay() ? s.overlay()->labelText() : "<none>"; }
  bool exists(const std::string& name) { return std::filesystem::exists(logs / name); }

  std::filesystem::path logs;
};

TEST_F(LogUpload, ASentFileIsDeletedAndItsRowGoesWhileASecondTapWaits) {
  auto* screen = open();
  ASSERT_EQ(screen->files(), (std::vector<std::string>{"2026-12-17.log", "2026-12-18.log"}));
  snapshot("system_log_list");
  auto* first = rowButton(*screen, 0);
  ASSERT_TRUE(first);
  ASSERT_TRUE(ui->tap(*first));
  EXPECT_EQ(screen->clickIndex(), 0);
  auto* pending = rowButton(*screen, 0);
  EXPECT_EQ(pending->currentTitle(), "上传中");
  EXPECT_FALSE(pending->isEnabled());
  // A second tap while one runs does nothing.
  screen->uploadPressd(*rowButton(*screen, 1));
  // The handler was called directly, so this checks the handler's own guard and not a disabled
  // button. Had the second row been taken, the index would now be 1.
  EXPECT_EQ(screen->clickIndex(), 0);
  ui->settle();
  EXPECT_EQ(overlayText(*screen), "正在上传日志:2026-12-17.log");
  snapshot("system_log_uploading");

  ASSERT_TRUE(waitFor([&] { return screen->clickIndex() == -1; }));
  EXPECT_FALSE(exists("2026-12-17.log"));
  EXPECT_TRUE(exists("2026-12-18.log"));
  EXPECT_EQ(screen->files(), (std::vector<std::string>{"2026-12-18.log"}));
  auto uploads = requestsOf("upload");
  // Exactly one request also proves that the second tap sent nothing, and it must hold before
  // uploads[0] is read.
  ASSERT_EQ(uploads.size(), 1u);
  const auto& form = uploads[0]["upload"];
  std::string tag = "<none>";
  for (size_t i = 0; i < form["fields"].size(); ++i)
    if (form["fields"][i]["name"].string == "tag") tag = form["fields"][i]["value"].string;
  EXPECT_EQ(tag, "log");
  EXPECT_EQ(form["files"][0]["name"].string, "file");
  EXPECT_NE(form["files"][0]["filename"].string.find("2026-12-17.log"), std::string::npos);
  ui->wait(0.6);
  // The success text is up 0.6 s after the end and gone after 1.0 s more, so a change to the
  // overlay's delay has to stay within that span.
  EXPECT_EQ(overlayText(*screen), "上传成功！");
  snapshot("system_log_uploaded");
  ui->wait(1.0);
  EXPECT_EQ(screen->overlay(), nullptr);
  // The remaining file has moved up to row 0, and its button must not inherit the pending title of
  // the row that went.
  EXPECT_EQ(rowButton(*screen, 0)->currentTitle(), "上传");
}

TEST_F(LogUpload, ARefusedOrFailedUploadKeepsTheFileAndOffersItAgain) {
  struct Case {
    const char* name;
    const char* rule;
    bool unreachable;
  } cases[] = {
      {"HTTP 500", R"({"code": "upload", "mode": "http_error", "status": 500, "times": 1})", false},
      {"connection dropped", R"({"code": "upload", "mode": "close", "times": 1})", false},
      {"no server", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty rule leaves the server as it is. The rules carry "times": 1, so each is used up by
    // its own case and the last upload meets a normal server.
    if (*c.rule) {
      ASSERT_TRUE(server->control(c.rule));
    }
    if (c.unreachable) kiv::Global::setServiceIP(std::string("http://127.0.0.1:1"));
    auto* screen = open();
    ASSERT_TRUE(ui->tap(*rowButton(*screen, 0)));
    ASSERT_TRUE(waitFor([&] { return screen->clickIndex() == -1; }));
    EXPECT_TRUE(exists("2026-12-17.log"));
    EXPECT_EQ(screen->files().size(), 2u);
    EXPECT_EQ(screen->overlay(), nullptr);
    // The first check asks the screen for its overlay, this one looks in the view tree, where an
    // overlay the screen no longer points to would still be found.
    EXPECT_EQ(phone::ActivityOverlay::shownOver(nav->view()), nullptr);
    auto* again = rowButton(*screen, 0);
    EXPECT_EQ(again->currentTitle(), "上传");
    EXPECT_TRUE(again->isEnabled());
    if (std::string(c.name) == "HTTP 500") snapshot("system_log_refused");
    // Longer than the 1.6 s in which the success test sees its overlay come and go, so a delayed
    // step left over from the failure would have run by now.
    ui->wait(2);
    EXPECT_EQ(screen->overlay(), nullptr) << "no delayed step brings the overlay back";
    nav->popViewController(false);
    ui->settle();
    // Put back before the next round; otherwise the final upload would go to the unreachable
    // address too.
    kiv::Global::setServiceIP(server->address());
  }
  // Offered again, it goes.
  auto* screen = open();
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 0)));
  ASSERT_TRUE(waitFor([&] { return screen->clickIndex() == -1; }));
  EXPECT_FALSE(exists("2026-12-17.log"));
}

TEST_F(LogUpload, ASentFileThatCannotBeDeletedStaysAndTheScreenSaysSo) {
  auto* screen = open();
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 0)));
  // Sent already; in its place now something that cannot be removed.
  std::filesystem::remove(logs / "2026-12-17.log");
  // The "held" entry keeps the directory from being empty, and a plain remove fails on a directory
  // with contents. The name still exists, so the list goes on showing two entries.
  std::filesystem::create_directories(logs / "2026-12-17.log" / "held");
  ASSERT_TRUE(waitFor([&] { return screen->clickIndex() == -1; }));
  EXPECT_EQ(screen->files().size(), 2u);
  EXPECT_EQ(alertMessage(), "日志已上传，但无法删除该文件");
  dismissBoxes();
  EXPECT_EQ(rowButton(*screen, 0)->currentTitle(), "上传");
  // Other rows can be sent.
  ui->wait(2);
  // Works only if the failed delete cleared the pending index; a row still marked as running would
  // block this tap as in the first test.
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 1)));
  ASSERT_TRUE(waitFor([&] { return screen->clickIndex() == -1; }));
  EXPECT_FALSE(exists("2026-12-18.log"));
}

}  // namespace
