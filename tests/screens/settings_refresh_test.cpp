// The manual refresh of the reference data: one set, all sets in row order,
// a failing set in the middle of the walk, taps while a refresh runs, an
// empty catalogue and a set whose class is not registered.
#include <gtest/gtest.h>

#include "KivSDK/setting/DataUpdateVC.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Runs the refresh screen by tapping it, letting set times pass, and then comparing what it shows
// with what the back office received and the local database holds. SetUp signs in before any
// screen is opened; a test then takes the screen from open() and its buttons from rowButton().
// overlayText() and stamp() read the two results that change as a refresh goes on. The waits
// within a test add up along the screen's own timetable, so changing one moves the moment at which
// all later checks of that test are made.
class SettingsRefresh : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    ASSERT_TRUE(signIn());
  }
  kiv::DataUpdateVC* open() { return push(std::make_shared<kiv::DataUpdateVC>()); }

  // Settles the layout first and looks the cell up afresh on each call, so callers ask again after
  // a refresh instead of keeping an old pointer. Null means that the row has no cell or its cell
  // holds no button.
  phone::Button* rowButton(kiv::DataUpdateVC& s, int row) {
    ui->settle();
    auto* cell = s.baseTableView()->cellForRow(phone::IndexPath::forRow(row, 0));
    if (!cell) return nullptr;
    return dynamic_cast<phone::Button*>(
        ui->findIf([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; }, cell));
  }
  std::string overlayText(kiv::DataUpdateVC& s) { return s.overlay() ? s.overlay()->labelText() : "<none>"; }
  std::string stamp(const std::string& itemId) {
    auto r = rows("SELECT updateTime FROM KIV_CL_VERSION WHERE itemId = ?", {itemId});
    return r.empty() ? "<none>" : r.front()["updateTime"];
  }
};

TEST_F(SettingsRefresh, OneSetShowsItsProgressStampsItAndTakesTheOverlayAway) {
  auto* screen = open();
  ASSERT_EQ(screen->rows().size(), 5u);
  EXPECT_EQ(ui->navigationTitle(), "数据更新");
  EXPECT_EQ(ui->rowTexts(*screen->baseTableView()).size(), 5u);
  snapshot("settings_refresh_list");

  // The dictionary set (row 2).
  ASSERT_EQ(screen->rows()[2]->itemId.value_or(""), "sys_dictionary");
  // With the old row gone, a stamp found after the refresh must have been written by it.
  sql("DELETE FROM KIV_CL_VERSION WHERE itemId = 'sys_dictionary'");
  auto* button = rowButton(*screen, 2);
  ASSERT_TRUE(button);
  ASSERT_TRUE(ui->tap(*button));
  EXPECT_EQ(screen->selectRow(), 2);
  // Long enough for the overlay to come up, yet far short of the 1.2 s before the fetch, so the
  // request list must still be empty.
  ui->wait(0.01);
  EXPECT_EQ(overlayText(*screen), "正在更新数据字典...");
  EXPECT_FALSE(rowButton(*screen, 2)->isEnabled());
  EXPECT_TRUE(requestsOf("iphone_dictionary").empty()) << "the fetch waits 1.2 s";
  snapshot("settings_refresh_one_running");

  // Brings the total to 1.21 s, just past the delay.
  ui->wait(1.2);
  EXPECT_EQ(requestsOf("iphone_dictionary").size(), 1u);
  EXPECT_NE(stamp("sys_dictionary"), "<none>");
  EXPECT_EQ(screen->selectRow(), -1);
  EXPECT_TRUE(rowButton(*screen, 2)->isEnabled());
  ui->wait(0.1);
  EXPECT_EQ(overlayText(*screen), "更新成功：数据字典...");
  snapshot("settings_refresh_one_done");
  // Outlasts the success message. The overlay is then looked for in two places: the screen's own
  // pointer and the navigation view it was laid over.
  ui->wait(2.0);
  EXPECT_EQ(screen->overlay(), nullptr);
  EXPECT_EQ(phone::ActivityOverlay::shownOver(nav->view()), nullptr);
  EXPECT_TRUE(screen->failedRows().empty());
}

TEST_F(SettingsRefresh, AllSetsWalkOnPastAFailureWhichKeepsItsStampAndSaysSo) {
  auto* screen = open();
  // Kept for two comparisons: equal after the failed walk, different after the later refresh that
  // succeeds.
  const std::string before = stamp("sys_dictionary");
  // The fault is set without a count and is lifted below by the "normal" mode.
  ASSERT_TRUE(server->control(R"({"code": "iphone_dictionary", "mode": "fault"})"));
  ASSERT_TRUE(screen->refreshButton());
  ASSERT_TRUE(ui->tap(*screen->refreshButton()));
  EXPECT_TRUE(screen->updateAll());
  // The refresh button is a spinner while the walk runs.
  EXPECT_TRUE(dynamic_cast<phone::ActivityIndicatorView*>(
      screen->navigationItem()->rightBarButtonItem()->customView().get()));
  ui->wait(0.01);
  EXPECT_EQ(overlayText(*screen), "正在更新数据版本...");
  snapshot("settings_refresh_all_running");

  // Row 0 after 0.2 s, each next row 1.2 s after the one before.
  ui->wait(0.2);
  EXPECT_EQ(screen->selectRow(), 1);
  // Row 0 was due at 0.2 s and rows 1 to 4 at 1.4, 2.6, 3.8 and 5.0 s. The waits come to 0.01 +
  // 0.2 + 4 x 1.2 = 5.01 s, so the walk has only just ended here.
  for (int row = 1; row < 5; ++row) ui->wait(1.2);
  EXPECT_FALSE(screen->updateAll());
  EXPECT_EQ(screen->selectRow(), -1);
  // The last two codes belong to rows after the failing one, so their requests prove that the walk
  // did not stop at row 2.
  for (const char* code : {"iphone_versionItem", "iphone_interfaceItem", "iphone_dictionary", "iphone_outSystem",
                           "iphone_callbackItem"})
    EXPECT_GE(requestsOf(code).size(), 1u) << code;
  EXPECT_EQ(stamp("sys_dictionary"), before);
  EXPECT_EQ(screen->failedRows(), (std::set<int>{2}));
  auto* cell = screen->baseTableView()->cellForRow(phone::IndexPath::forRow(2, 0));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(ui->findLabel("更新失败", cell));
  auto right = screen->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(right);
  // The very same button object comes back in place of the spinner.
  EXPECT_EQ(right->customView().get(), screen->refreshButton());
  snapshot("settings_refresh_all_done_one_failed");
  ui->wait(2.1);
  EXPECT_EQ(screen->overlay(), nullptr);

  // Refreshed again with the back office well, the row no longer says so.
  ASSERT_TRUE(server->control(R"({"code": "iphone_dictionary", "mode": "normal"})"));
  ASSERT_TRUE(rowButton(*screen, 2));
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 2)));
  // 1.3 s covers the delay before the fetch, and the next 2.1 s the message that follows it.
  ui->wait(1.3);
  ui->wait(2.1);
  EXPECT_TRUE(screen->failedRows().empty());
  EXPECT_NE(stamp("sys_dictionary"), before);
}

TEST_F(SettingsRefresh, TapsWhileARefreshRunsAreIgnored) {
  auto* screen = open();
  ASSERT_TRUE(rowButton(*screen, 1) && rowButton(*screen, 3));
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 1)));
  // The overlay takes the touches once it is up; a tap that reaches a
  // button before that, and the refresh-all button, do nothing.
  screen->updatePressd(*rowButton(*screen, 3));
  screen->updateAllPressed();
  ui->wait(0.01);
  EXPECT_FALSE(ui->tap(*rowButton(*screen, 3)));
  EXPECT_EQ(screen->selectRow(), 1);
  EXPECT_FALSE(screen->updateAll());
  ui->wait(1.2);
  // One request for row 1 and none for row 3: the ignored taps neither repeated the running set
  // nor started another.
  EXPECT_EQ(requestsOf("iphone_interfaceItem").size(), 1u);
  EXPECT_TRUE(requestsOf("iphone_outSystem").empty());
  ui->wait(2.2);
  EXPECT_EQ(screen->overlay(), nullptr);
  EXPECT_FALSE(screen->isBusy());
}

TEST_F(SettingsRefresh, AnEmptyCatalogueAndAnUnknownClassFailSafely) {
  // Changed before the screen is opened, so that the rows it loads already carry the unknown
  // class.
  ASSERT_TRUE(sql("UPDATE KIV_CL_VERSION_ITEM SET className = 'NoSuchBO' WHERE itemId = 'sys_outSystem'"));
  auto* screen = open();
  ASSERT_TRUE(rowButton(*screen, 3));
  ASSERT_TRUE(ui->tap(*rowButton(*screen, 3)));
  ui->wait(1.3);
  EXPECT_EQ(screen->failedRows(), (std::set<int>{3}));
  EXPECT_NE(logText().find("no reference-data class named NoSuchBO"), std::string::npos);
  ui->wait(2.1);

  ASSERT_TRUE(sql("DELETE FROM KIV_CL_VERSION_ITEM"));
  // The old screen still has its five rows, so it is popped and a new one opened on the emptied
  // table.
  nav->popViewController(false);
  ui->settle();
  auto* empty = open();
  EXPECT_TRUE(empty->rows().empty());
  ASSERT_TRUE(ui->tap(*empty->refreshButton()));
  // With no row to walk, the refresh must still come to an end: not busy, and no overlay left
  // behind.
  ui->wait(3);
  EXPECT_FALSE(empty->isBusy());
  EXPECT_EQ(empty->overlay(), nullptr);
  snapshot("settings_refresh_empty");
}

}  // namespace
