// The settings root and its screens: the rows and how each screen is closed,
// the server address, the switches, the display with the home-menu chooser,
// the logging (the level in force, the log switch honoured), the skins and
// the version check.
#include <gtest/gtest.h>

#include <chrono>

#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/setting/SettingMainVC.h"
#include "KivSDK/setting/SettingScreensVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/foundation/store_update_checker.h"
#include "platform/foundation/user_defaults.h"
#include "settings_support.h"

using namespace std::chrono_literals;

namespace {

using settingstest::SettingsScreens;

// Opens the settings root and its screens, works their controls as a user would, and checks three
// places afterwards: the user defaults, the values in force in kiv::Global, and what is on the
// screen. Tests that need a known start put it into the defaults, the globals or the test clock
// before pushing the screen under test. Where a stored value must survive, the screen is popped
// and a new one pushed, which has to read it back. stored(), findIn() and cell() are the short
// ways to a default, a control and a row.
class Settings : public SettingsScreens {
 protected:
  // An empty optional means that the key was never written, which several tests tell apart from a
  // stored value.
  std::optional<std::string> stored(const char* key) { return defaults().stringForKey(key); }
  // Gives the first view of type T found under the given one, or null when there is none.
  template <class T>
  T* findIn(phone::View* under) {
    return dynamic_cast<T*>(ui->findIf([](phone::View& v) { return dynamic_cast<T*>(&v) != nullptr; }, under));
  }
  phone::TableViewCell* cell(kiv::TableBaseVC& s, int row, int section = 0) {
    ui->settle();
    return s.baseTableView()->cellForRow(phone::IndexPath::forRow(row, section));
  }
};

TEST_F(Settings, RootListsItsGroupsAndClosesTheWayItWasOpened) {
  auto root = std::make_shared<kiv::SettingMainVC>();
  // Given before the screen is shown; with "Y" the left button dismisses the presented controller,
  // while the root pushed at the end, without this, pops.
  root->initData(kiv::Value::Map{{"isCloseNav", kiv::Value("Y")}});
  EXPECT_TRUE(root->isCloseNav());
  // Presented from another screen, as the login form does.
  auto base = std::make_shared<kiv::BaseVC>();
  // The base screen does the presenting, so its presentedViewController() going back to null later
  // proves the dismissal.
  ui->show(base);
  auto modal = std::make_shared<kiv::CommonNC>(root);
  base->presentViewController(modal, false);
  ui->settle();
  EXPECT_EQ(ui->navigationTitle(), "设置");
  auto* table = root->baseTableView().get();
  ASSERT_EQ(table->numberOfSections(), 7);
  const char* headers[] = {"系统设置", "显示设置", "日志设置", "皮肤管理"};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(root->titleForHeader(*table, s).value_or("<none>"), headers[s]);
  // The last three of the seven sections must have no title at all, not an empty one.
  for (int s = 4; s < 7; ++s) EXPECT_FALSE(root->titleForHeader(*table, s)) << s;
  EXPECT_EQ(kiv::SettingMainVC::versionText(), "v1.0");
  snapshot("settings_root");
  // The version row, at the bottom, shows the package's version.
  table->scrollToRow(phone::IndexPath::forRow(0, 6), phone::TableViewScrollPosition::Bottom, false);
  ui->settle();
  auto* versionCell = table->cellForRow(phone::IndexPath::forRow(0, 6));
  ASSERT_TRUE(versionCell);
  auto* version = ui->findLabel("v1.0", versionCell);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->tag(), 99);
  snapshot("settings_root_bottom");
  // Back to the top, so that the row selected next is in view again.
  table->scrollToRow(phone::IndexPath::forRow(0, 0), phone::TableViewScrollPosition::Top, false);
  ui->settle();

  // A row opens its screen, titled with the row's caption.
  ASSERT_TRUE(ui->selectRow(*table, phone::IndexPath::forRow(1, 0)));
  ui->settle();
  EXPECT_STREQ(ui->visibleController()->className(), "SettingSystemVC");
  EXPECT_EQ(ui->navigationTitle(), "系统参数");
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();

  ASSERT_TRUE(ui->tap(*root->leftButton()));
  ui->settle();
  EXPECT_EQ(base->presentedViewController(), nullptr);

  // Opened from a menu it pops.
  auto pushed = push(std::make_shared<kiv::SettingMainVC>());
  // The presented root had its own navigation controller, so nav was still empty and push() first
  // laid a plain base screen: two controllers, and one after the pop.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_TRUE(ui->tap(*pushed->leftButton()));
  ui->settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Settings, ServerAddressIsTrimmedAndOnlyAnHttpAddressIsStored) {
  kiv::Global::setServiceIP(std::string("http://10.0.0.1:8080"));
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: nothing stored
    bool message;
  } cases[] = {
      {"  https://kiv.example.com:8443 \n", "https://kiv.example.com:8443", false},
      {"http://127.0.0.1:18080", "http://127.0.0.1:18080", false},
      {"", nullptr, false},
      {"   ", nullptr, false},
      {"ftp://kiv.example.com", nullptr, true},
      {"javascript:alert(1)", nullptr, true},
      {"127.0.0.1:8080", nullptr, true},
      {"http://", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    // Each case starts from no stored address and a known one in force, so the result of an
    // earlier case cannot pass for its own.
    defaults().remove("serviceIP");
    kiv::Global::setServiceIP(std::string("http://10.0.0.1:8080"));
    auto* screen = push(std::make_shared<kiv::SettingServerVC>());
    EXPECT_EQ(screen->textField()->text(), "http://10.0.0.1:8080");
    screen->textField()->setText(c.typed);
    ASSERT_TRUE(ui->tap(*screen->confirmButton()));
    ui->settle();
    if (c.stored) {
      EXPECT_EQ(stored("serviceIP").value_or("<none>"), c.stored);
      EXPECT_EQ(kiv::Global::serviceIP().value_or(""), c.stored);
      // An accepted address closes the screen, which may be destroyed by now; only the pointer is
      // compared and it must not be followed.
      EXPECT_NE(ui->visibleController(), screen);
    } else {
      EXPECT_FALSE(stored("serviceIP"));
      EXPECT_EQ(kiv::Global::serviceIP().value_or(""), "http://10.0.0.1:8080");
      EXPECT_EQ(ui->visibleController(), screen);
      EXPECT_EQ(alertMessage(), c.message ? "服务器地址须以 http:// 或 https:// 开头" : "");
      if (c.message && std::string(c.typed) == "ftp://kiv.example.com") snapshot("settings_server_refused");
      dismissBoxes();
      // A refused address leaves the screen open, so the test pops it to give the next case the
      // same stack.
      nav->popViewController(false);
      ui->settle();
    }
  }
}

TEST_F(Settings, SwitchesShowOnUntilChangedAndStoreYOrN) {
  auto* screen = push(std::make_shared<kiv::SettingSystemVC>());
  snapshot("settings_switches");
  const char* keys[] = {"canPush", "autoUpgrade", "autoLogin"};
  for (int row = 0; row < 3; ++row) {
    auto* sw = findIn<phone::Switch>(cell(*screen, row));
    ASSERT_TRUE(sw) << row;
    // A key that is not stored reads as on, and showing the switch does not write it.
    EXPECT_TRUE(sw->isOn()) << keys[row];
    EXPECT_FALSE(stored(keys[row])) << keys[row];
  }
  auto* push = findIn<phone::Switch>(cell(*screen, 0));
  ASSERT_TRUE(ui->tap(*push));
  EXPECT_EQ(stored("canPush").value_or(""), "N");
  // A tap writes the key of its own row and leaves the others unset.
  EXPECT_FALSE(stored("autoUpgrade"));
  ASSERT_TRUE(ui->tap(*push));
  EXPECT_EQ(stored("canPush").value_or(""), "Y");
  // Written behind the back of the open screen; only the screen made next has to show it.
  defaults().setString("autoLogin", "N");
  nav->popViewController(false);
  // The local variable push hides the fixture's method, hence this->.
  auto* again = this->push(std::make_shared<kiv::SettingSystemVC>());
  EXPECT_FALSE(findIn<phone::Switch>(cell(*again, 2))->isOn());
}

TEST_F(Settings, DisplayStoresTheFontSizeAndColumnsAndTheHomeMenuChoiceWritesNoMenuRow) {
  ASSERT_TRUE(signIn());
  const phone::Date start = phone::Date(std::chrono::seconds(1'800'000'000));
  // The clock stands still and the reload date is put 10 s earlier, so a date moved to the present
  // equals start exactly.
  phone::setNowForTesting(start);
  kiv::Global::setForceLoadViewDate(start - 10s);
  auto* screen = push(std::make_shared<kiv::SettingShowVC>());
  ASSERT_EQ(screen->items().size(), 3u) << "a signed-in user has the home-menu row";
  // No font size stored: 14, the middle button marked.
  EXPECT_EQ(stored("fontSize").value_or(""), "14");
  EXPECT_EQ(kiv::Global::fontSize(), 14);
  ASSERT_EQ(screen->sizeButtons().size(), 3u);
  EXPECT_EQ(screen->sizeButtons()[1]->backgroundColor(), phone::Color::blue());
  EXPECT_TRUE(ui->isShown("(默认首页)"));
  snapshot("settings_display");

  ASSERT_TRUE(ui->tap(*screen->sizeButtons()[2]));
  EXPECT_EQ(stored("fontSize").value_or(""), "16");
  EXPECT_EQ(kiv::Global::fontSize(), 16);
  EXPECT_EQ(screen->sizeButtons()[2]->backgroundColor(), phone::Color::blue());
  EXPECT_EQ(screen->sizeButtons()[1]->backgroundColor(), phone::Color::white());
  // Choosing a size moves the reload date from start - 10 s to start.
  EXPECT_EQ(kiv::Global::forceLoadViewDate(), start);

  auto* slider = findIn<phone::Slider>(cell(*screen, 2));
  ASSERT_TRUE(slider);
  struct Move {
    double to;
    const char* stored;
  } moves[] = {{4.49, "4"}, {4.5, "5"}, {3, "3"}, {6, "6"}};
  for (const auto& m : moves) {
    slider->slideTo(m.to);
    EXPECT_EQ(stored("SquareItemCoumn").value_or(""), m.stored) << m.to;
    EXPECT_EQ(screen->columnCaption()->text(), std::string("图标列数(") + m.stored + "列)");
  }

  // The home-menu chooser: nothing chosen does nothing; a choice stores its
  // code and leaves the user's menus as they were.
  const size_t menuRows = rows("SELECT menuId FROM KIV_CL_MENU").size();
  ASSERT_TRUE(ui->selectRow(*screen->baseTableView(), phone::IndexPath::forRow(1, 0)));
  ui->settle();
  auto* chooser = ui->visible<kiv::IndexModelSelectVC>();
  ASSERT_TRUE(chooser);
  ASSERT_GE(chooser->menus().size(), 2u);
  ASSERT_TRUE(chooser->rightButton());
  ASSERT_TRUE(ui->tap(*chooser->rightButton()));
  ui->settle();
  EXPECT_EQ(ui->visibleController(), chooser);
  // The row is found by its menu code, as its place depends on the menu data; -1 left over means
  // that the menu is absent and stops the test.
  int systemRow = -1;
  for (size_t i = 0; i < chooser->menus().size(); ++i)
    if (chooser->menus()[i]->menuCode.value_or("") == "IDM_PDA_IPHONE_SYSTEM") systemRow = int(i);
  ASSERT_GE(systemRow, 0);
  ASSERT_TRUE(ui->selectRow(*chooser->baseTableView(), phone::IndexPath::forRow(systemRow, 0)));
  EXPECT_EQ(chooser->selectedIndex(), systemRow);
  snapshot("settings_home_menu_chosen");
  ASSERT_TRUE(ui->tap(*chooser->rightButton()));
  ui->settle();
  EXPECT_EQ(stored("indexModelCode").value_or(""), "IDM_PDA_IPHONE_SYSTEM");
  // The count taken before the chooser was opened must still hold, and no row may have gained the
  // parent -1.
  EXPECT_EQ(rows("SELECT menuId FROM KIV_CL_MENU").size(), menuRows);
  EXPECT_TRUE(rows("SELECT menuId FROM KIV_CL_MENU WHERE parentId = '-1'").empty());
  EXPECT_EQ(ui->visibleController(), screen);
  // The name of the chosen menu has replaced the default text on the display screen.
  EXPECT_TRUE(ui->isShown("(系统)"));
  snapshot("settings_display_home_menu");
}

// The chooser's button is dressed again at every refresh; a tap after two
// refreshes still saves once and closes the chooser alone.
TEST_F(Settings, TheHomeMenuChooserSavesOnceAfterEveryRefresh) {
  ASSERT_TRUE(signIn());
  auto* display = push(std::make_shared<kiv::SettingShowVC>());
  // Row 1 is the home menu only for a signed-in user; otherwise the column slider would be there.
  ASSERT_TRUE(ui->selectRow(*display->baseTableView(), phone::IndexPath::forRow(1, 0)));
  ui->settle();
  auto* chooser = ui->visible<kiv::IndexModelSelectVC>();
  ASSERT_TRUE(chooser);
  // Twice the user leaves the chooser for a screen where the font size is
  // chosen and comes back, so the chooser refreshes each time.
  for (int i = 0; i < 2; ++i) {
    auto* other = push(std::make_shared<kiv::SettingShowVC>());
    // The display screen starts at the middle size, so tapping the first button and then the
    // middle one changes the size on both passes.
    ASSERT_TRUE(ui->tap(*other->sizeButtons()[i]));
    ASSERT_TRUE(ui->tapBackButton());
    ui->settle();
    ASSERT_EQ(ui->visibleController(), chooser);
  }
  const size_t depth = nav->viewControllers().size();
  // The stack holds at least the base, the display and the chooser. From a depth of 3 one save
  // leaves 2, while a second pop would leave 1 and be noticed.
  ASSERT_GE(depth, 3u);
  // Cleared so that the code read at the end can come only from the tap below.
  phone::UserDefaults::standard().setString("indexModelCode", "");
  ASSERT_TRUE(ui->selectRow(*chooser->baseTableView(), phone::IndexPath::forRow(0, 0)));
  snapshot("settings_home_menu_refreshed");
  // Copied before the tap, because saving closes the chooser and may destroy it together with its
  // menus.
  const std::string code = chooser->menus()[0]->menuCode.value_or("");
  ASSERT_TRUE(ui->tap(*chooser->rightButton()));
  ui->settle();
  EXPECT_EQ(nav->viewControllers().size(), depth - 1) << "one screen popped";
  EXPECT_EQ(ui->visibleController(), display);
  EXPECT_EQ(stored("indexModelCode").value_or(""), code);
}

TEST_F(Settings, WithoutAUserTheDisplayHasNoHomeMenuRow) {
  auto* screen = push(std::make_shared<kiv::SettingShowVC>());
  ASSERT_EQ(screen->items().size(), 2u);
  // The home-menu row is left out, not just hidden, so the slider moves up from index 2 to 1. Code
  // that addresses rows by number has to allow for both layouts.
  EXPECT_EQ(screen->items()[1].cellType, "Slider");
}

TEST_F(Settings, LogScreenShowsTheLevelInForceAndTheSwitchStopsTheLogFile) {
  // Set in the globals, not in the defaults, so the caption and slider have to take the level from
  // what is in force.
  kiv::Global::setDebugLevel(1);
  auto* screen = push(std::make_shared<kiv::SettingLogVC>());
  EXPECT_EQ(screen->levelCaption()->text(), "日志级别(错误)");
  EXPECT_EQ(screen->daysCaption()->text(), "保存天数(7天)");
  auto* levelSlider = findIn<phone::Slider>(cell(*screen, 2));
  ASSERT_TRUE(levelSlider);
  EXPECT_EQ(levelSlider->value(), 1);
  snapshot("settings_log");

  // 2.6 rounds to 3, which is stored as text and takes effect at once.
  levelSlider->slideTo(2.6);
  EXPECT_EQ(stored("logLevel").value_or(""), "3");
  EXPECT_EQ(kiv::Global::debugLevel(), 3);
  EXPECT_EQ(screen->levelCaption()->text(), "日志级别(信息)");
  findIn<phone::Slider>(cell(*screen, 1))->slideTo(14.2);
  EXPECT_EQ(stored("logSaveDays").value_or(""), "14");

  // Off: nothing reaches a file.
  auto* sw = findIn<phone::Switch>(cell(*screen, 0));
  ASSERT_TRUE(sw && sw->isOn());
  // The log is reset and its folder removed, so that lines written earlier cannot be mistaken for
  // ones written while the switch is off.
  kiv::LogUtil::resetForTesting();
  std::filesystem::remove_all(data.path() / "Documents" / "logs");
  ASSERT_TRUE(ui->tap(*sw));
  EXPECT_EQ(stored("isWriteLog").value_or(""), "N");
  EXPECT_FALSE(kiv::Global::isWriteLog());
  kiv::LogUtil::error("while the log is off", "test");
  EXPECT_EQ(logText(), "");
  auto files = kiv::LogUtil::logAllList();
  // No list and an empty list both count as no log files.
  EXPECT_TRUE(!files || files->empty());
  ASSERT_TRUE(ui->tap(*sw));
  kiv::LogUtil::error("once the log is on again", "test");
  EXPECT_NE(logText().find("once the log is on again"), std::string::npos);
  // The line sent while the log was off is dropped, not held back and written once it is on.
  EXPECT_EQ(logText().find("while the log is off"), std::string::npos);

  // A stored level is what the slider shows next time.
  nav->popViewController(false);
  // The slider left level 3 in force, so the caption of the next screen can come only from this
  // stored 2.
  defaults().setString("logLevel", "2");
  auto* again = push(std::make_shared<kiv::SettingLogVC>());
  EXPECT_EQ(again->levelCaption()->text(), "日志级别(调试)");
}

TEST_F(Settings, SkinsListTwoASquareAndOnlyAnotherSkinChangesAnything) {
  const phone::Date start = phone::Date(std::chrono::seconds(1'800'000'000));
  phone::setNowForTesting(start);
  // As the clock is fixed, this older date shows whether a tap asked for the views to be loaded
  // again.
  kiv::Global::setForceLoadViewDate(start - 10s);
  auto* screen = push(std::make_shared<kiv::SettingSkinVC>());
  ASSERT_EQ(screen->skins().size(), 2u);
  EXPECT_EQ(screen->skinKey(), "default");
  // Two skins share one row, so both squares are looked for inside the single cell.
  EXPECT_EQ(screen->baseTableView()->numberOfRows(0), 1);
  snapshot("settings_skins");
  auto squares = ui->findAll([](phone::View& v) { return dynamic_cast<kiv::UISquareItem*>(&v) != nullptr; },
                             cell(*screen, 0));
  ASSERT_EQ(squares.size(), 2u);
  auto* current = dynamic_cast<kiv::UISquareItem*>(squares[0]);
  auto* other = dynamic_cast<kiv::UISquareItem*>(squares[1]);
  EXPECT_TRUE(current->currentBackgroundImage());
  ASSERT_TRUE(ui->tap(*current));
  // Tapping the skin already in use stores nothing and leaves the reload date at start - 10 s; the
  // other skin changes both.
  EXPECT_FALSE(stored("skinUsed"));
  EXPECT_EQ(kiv::Global::forceLoadViewDate(), start - 10s);
  ASSERT_TRUE(ui->tap(*other));
  EXPECT_EQ(stored("skinUsed").value_or(""), "fresh");
  EXPECT_EQ(screen->skinKey(), "fresh");
  EXPECT_EQ(kiv::Global::forceLoadViewDate(), start);
  snapshot("settings_skins_fresh");
}

TEST_F(Settings, VersionCheckGoesOnlyWithANameAndItsPasswordAndMasksIt) {
  // At this level the request reaches the log, without which the search for the password there
  // would prove nothing.
  kiv::Global::setDebugLevel(3);
  defaults().setString("loginName", "zhangwei");
  // A stored name without a remembered password: no request, a message.
  auto* root = push(std::make_shared<kiv::SettingMainVC>());
  // An ASSERT inside the lambda leaves only the lambda, so a failed selection is recorded but the
  // test goes on.
  auto tapCheck = [&] {
    ASSERT_TRUE(ui->selectRow(*root->baseTableView(), phone::IndexPath::forRow(0, 5)));
    ui->settle();
  };
  tapCheck();
  ASSERT_TRUE(root->spinner());
  EXPECT_FALSE(root->spinner()->isAnimating());
  EXPECT_EQ(alertMessage(), kiv::Global::lang("versionCheckNeedsLogin"));
  snapshot("settings_version_needs_login");
  dismissBoxes();
  // Gives a request time to arrive, so that the empty list means none was sent.
  ui->wait(0.5);
  EXPECT_TRUE(requestsOf("iphone_login").empty());

  // While a check runs its spinner turns.
  ASSERT_TRUE(server->control(R"({"code": "iphone_login", "mode": "delay", "seconds": 1, "times": 1})"));
  phone::CredentialStore::shared().put(kiv::UserBO::kRememberedPasswordItem, settingstest::kPassword);
  tapCheck();
  EXPECT_TRUE(root->spinner()->isAnimating());
  snapshot("settings_version_checking");
  ASSERT_TRUE(waitFor([&] { return !root->spinner()->isAnimating(); }));
  auto checks = requestsOf("iphone_login");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["request"]["service"]["loginName"].string, "zhangwei");
  EXPECT_EQ(checks[0]["request"]["service"]["password"].string, settingstest::kPassword);
  // Removed before the sign-in, so the next check has to get its password from that sign-in.
  phone::CredentialStore::shared().remove(kiv::UserBO::kRememberedPasswordItem);

  ASSERT_TRUE(signIn());
  tapCheck();
  ASSERT_TRUE(waitFor([&] { return !root->spinner()->isAnimating(); }));
  // Signed in: the password of that sign-in.
  checks = requestsOf("iphone_login");
  // The first check, the sign-in and the second check make three requests, and index 2 is the one
  // just made.
  ASSERT_EQ(checks.size(), 3u);  // the sign-in, then the check
  EXPECT_EQ(checks[2]["request"]["service"]["password"].string, settingstest::kPassword);
  EXPECT_EQ(logText().find(settingstest::kPassword), std::string::npos);
  // The mask shows that the password field was logged, so its absence above is not for want of a
  // log line.
  EXPECT_NE(logText().find("******"), std::string::npos);
  EXPECT_FALSE(ui->alert());

  // A fault: the spinner stops and the failure is told.
  ASSERT_TRUE(server->control(R"({"code": "iphone_login", "mode": "fault", "times": 1})"));
  tapCheck();
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  // The alert may appear before the spinner has stopped, so a little more time passes before it is
  // looked at.
  ui->wait(0.2);
  EXPECT_FALSE(root->spinner()->isAnimating());
  EXPECT_EQ(alertMessage(), "检查更新失败！");
  snapshot("settings_version_failed");
  dismissBoxes();

  // A store build asks the store, not the back office.
  defaults().setString("isAppStore", "Y");
  // The checker is shared, so its count is compared with the one before the tap and not with a
  // fixed number.
  const int storeChecks = phone::StoreUpdateChecker::shared().checkCount();
  tapCheck();
  ui->wait(0.6);
  EXPECT_EQ(phone::StoreUpdateChecker::shared().checkCount(), storeChecks + 1);
  EXPECT_FALSE(root->spinner()->isAnimating());
  // Three requests from before and the failed check make four; the store check has added none.
  EXPECT_EQ(requestsOf("iphone_login").size(), 4u);
}

}  // namespace
