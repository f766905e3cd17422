/*
 * Draws the root table of the settings from a fixed list of sections and acts on a tapped row by
 * its cellType: "nav" rows push the screen named in their uri, the "flush" row starts a version
 * check, and the "version" row just shows a label. The check runs from didSelectRow() through
 * checkVersion() and ends in stopAnimating(), reached by a timer, at once when the login data is
 * incomplete, or through the relay when the answer or fault arrives. The spinner and the cell that
 * holds it are shared between drawing and tapping, since either may come first.
 */
#include "KivSDK/setting/SettingMainVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/UserBO.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/store_update_checker.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

// Hears the version check for the screen while it lives; an answer for a
// screen that has gone is dropped.
class SettingMainVC::Relay : public BODelegate {
 public:
  explicit Relay(SettingMainVC* screen) : screen_(screen) {}
  void handleCallback(const std::any& result) override {
    // The weak reference gives null once the screen is destroyed, so a late answer ends here.
    if (auto* s = screen_.get()) s->handleCallback(result);
  }
  void handleFault(const std::shared_ptr<ResponseFaultModel>& fault) override {
    if (auto* s = screen_.get()) s->handleFault(fault);
  }

 private:
  phone::WeakRef<SettingMainVC> screen_;
};

SettingMainVC::SettingMainVC() : TableBaseVC(1) { relay_ = std::make_shared<Relay>(this); }

// Drops the delayed spinner stop that checkVersion() may have queued, as it captures a bare this.
SettingMainVC::~SettingMainVC() { phone::RunLoop::main().cancelPerforms(this); }

void SettingMainVC::initData(const ScreenInput& input) {
  if (const auto* map = input.map()) {
    auto it = map->find("isCloseNav");
    // Any text other than "Y" sets the flag to false; a missing or non-text entry leaves it as it
    // was.
    if (it != map->end() && it->second.isText()) isCloseNav_ = it->second.text() == "Y";
  }
}

// A short version of "2.1" gives "v2.1"; the bundle version stands in only when the short one is
// empty.
std::string SettingMainVC::versionText() {
  std::string v = phone::Bundle::main().shortVersion();
  if (v.empty()) v = phone::Bundle::main().bundleVersion();
  return "v" + v;
}

void SettingMainVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  setTitle(Global::lang("settings"));
  auto L = [](const char* key) { return Global::lang(key); };
  // Captions are looked up once, when the view loads. Tags are not unique (2 occurs twice), so
  // they can't serve as row keys; the only one tested is 6, on the "flush" row. A new "nav" row
  // needs a uri that createScreen() can resolve, or tapping it does nothing.
  sections_ = {
      SettingSection(L("settingSystem"),
                     {SettingItem(L("settingServer"), "nav", "SettingServerVC", 0),
                      SettingItem(L("settingSysParmeter"), "nav", "SettingSystemVC", 1)},
                     true),
      SettingSection(L("settingShow"), {SettingItem(L("settingShow"), "nav", "SettingShowVC", 2)}, true),
      SettingSection(L("settingLog"), {SettingItem(L("settingLog"), "nav", "SettingLogVC", 2)}, true),
      SettingSection(L("skinManager"), {SettingItem(L("skinManager"), "nav", "SettingSkinVC", 3)}, true),
      SettingSection(L("feedbackTit"), {SettingItem(L("feedbackTit"), "nav", "FeedBackVC", 5)}, false),
      SettingSection(L("versionUpdate"), {SettingItem(L("versionUpdate"), "flush", "", 6)}, false),
      SettingSection(L("Current Version"), {SettingItem(L("Current Version"), "version", "", 7)}, false),
  };
  auto background = std::make_shared<phone::ImageView>(phone::Image::named("background"));
  baseTableView_->setBackgroundView(background);
  baseTableView_->setRowHeight(42);
  baseTableView_->reloadData();
}

int SettingMainVC::numberOfSections(phone::TableView&) { return int(sections_.size()); }

int SettingMainVC::numberOfRows(phone::TableView&, int section) {
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[size_t(section)].itemArray.size());
}

std::optional<std::string> SettingMainVC::titleForHeader(phone::TableView&, int section) {
  if (section < 0 || section >= int(sections_.size())) return std::nullopt;
  const auto& s = sections_[size_t(section)];
  // A section can carry a title and still show no header; the flag decides, not the text.
  if (!s.isShowTitle) return std::nullopt;
  return s.labelTitle;
}

std::shared_ptr<phone::TableViewCell> SettingMainVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "");
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  if (indexPath.section < 0 || indexPath.section >= int(sections_.size())) return cell;
  const auto& items = sections_[size_t(indexPath.section)].itemArray;
  if (indexPath.row < 0 || indexPath.row >= int(items.size())) return cell;
  const SettingItem& item = items[size_t(indexPath.row)];
  cell->textLabel()->setText(item.cellTitle);
  if (item.cellType == "nav") {
    cell->setAccessoryType(phone::TableViewCellAccessory::DisclosureIndicator);
  } else if (item.cellType == "flush") {
    // Remembered so that a later tap can put the spinner here. If the table rebuilds the row after
    // the spinner exists, the next line places it in the new cell, so a running check stays
    // visible.
    flushCell_ = cell;
    if (spinner_) cell->contentView()->addSubview(spinner_);
  } else if (item.cellType == "version") {
    auto label = std::make_shared<phone::Label>(phone::Rect{250, 10, 50, 25});
    label->setBackgroundColor(phone::Color::clear());
    label->setFont(phone::Font::system(12));
    label->setText(versionText());
    label->setTag(99);
    cell->contentView()->addSubview(label);
  }
  return cell;
}

void SettingMainVC::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  if (indexPath.section < 0 || indexPath.section >= int(sections_.size())) return;
  const auto& items = sections_[size_t(indexPath.section)].itemArray;
  if (indexPath.row < 0 || indexPath.row >= int(items.size())) return;
  const SettingItem item = items[size_t(indexPath.row)];
  if (item.cellType == "nav") {
    auto screen = createScreen(item.uri);
    if (!screen) return;
    screen->setTitle(item.cellTitle);
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
  } else if (item.cellType == "flush" && item.tag == 6) {
    // Made at the first tap and kept; hiding when stopped lets the same spinner serve later
    // checks.
    if (!spinner_) {
      spinner_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::Gray);
      spinner_->setFrame({265, 5, 30, 30});
      spinner_->setHidesWhenStopped(true);
      if (flushCell_) flushCell_->contentView()->addSubview(spinner_);
    }
    // Started before the check, because checkVersion() can stop it again before it returns.
    spinner_->startAnimating();
    checkVersion();
  }
}

void SettingMainVC::checkVersion() {
  auto& defaults = phone::UserDefaults::standard();
  auto appStore = defaults.stringForKey("isAppStore");
  // Only the exact text "Y" selects the store check; an unset value goes on to the login-based
  // one.
  if (appStore && *appStore == "Y") {
    phone::StoreUpdateChecker::shared().checkForNewVersion();
    // The store check reports nothing back to this screen, so the spinner simply stops after half
    // a second, whatever the outcome.
    phone::RunLoop::main().performAfter(0.5, [this] { stopAnimating(); }, this);
    return;
  }
  // The user signed in now checks with the password of that sign-in; before
  // any sign-in (the settings opened from the login form) the check goes
  // with the login name the form stored and its remembered password.
  std::string loginName;
  std::optional<std::string> password;
  if (auto user = Global::user(); user && !user->loginName.empty()) {
    loginName = user->loginName;
    password = UserBO::storedPassword(loginName);
  } else {
    loginName = defaults.stringForKey("loginName").value_or("");
    // Without a login name no password is looked up, and the test below ends the check.
    if (!loginName.empty()) {
      password = phone::CredentialStore::shared().get(UserBO::kRememberedPasswordItem);
      // The remembered password comes first; the one stored under the login name is used when that
      // is missing or empty.
      if (!password || password->empty()) password = UserBO::storedPassword(loginName);
    }
  }
  // The back office finds no version for a check without both: say so
  // rather than send a request that must fail.
  if (loginName.empty() || !password || password->empty()) {
    if (password) std::fill(password->begin(), password->end(), '\0');
    stopAnimating();
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("versionCheckNeedsLogin"));
    return;
  }
  auto bo = std::make_shared<LoginBO>();
  // The relay is the delegate rather than the screen, which may be closed while the request is
  // under way.
  bo->setDelegate(relay_);
  bo->checkVersionByLogin(loginName, *password, LoginBO::deviceIdentifier(), "");
  // Overwrites the local copy with zeros, keeping its length; moved above the call, it would make
  // the check go out with the zeros as the password.
  std::fill(password->begin(), password->end(), '\0');
}

void SettingMainVC::stopAnimating() {
  // Does nothing without a spinner or when it is already still, so each way out of the check can
  // call it freely.
  if (spinner_ && spinner_->isAnimating()) spinner_->stopAnimating();
}

// The result itself is not read here; its arrival only ends the spinner.
void SettingMainVC::handleCallback(const std::any&) { stopAnimating(); }

void SettingMainVC::handleFault(const std::shared_ptr<ResponseFaultModel>& fault) {
  stopAnimating();
  // The detailed description goes to the log, empty when there is no fault object, while the user
  // sees a general message.
  LogUtil::error(fault ? fault->faultDesc.value_or("") : std::string(), "ResponseError");
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("Update failed"));
}

void SettingMainVC::backPressed(phone::Button& sender) {
  // When opened with isCloseNav set to "Y", back dismisses the screen instead of taking the base
  // class's way back.
  if (isCloseNav_) {
    dismissViewController(true);
    return;
  }
  TableBaseVC::backPressed(sender);
}

}  // namespace kiv
