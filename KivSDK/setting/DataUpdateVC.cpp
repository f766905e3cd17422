/*
 * Shows a table of data sets and refreshes one of them, or the whole list in turn, through a chain
 * of delayed steps on the main run loop. A press sets selectRow_, redraws the row and schedules
 * upgradeDataWithVersion(), which fetches, records the outcome and then either schedules itself
 * for the next row or ends the run. selectRow_ and updateAll_ hold the state of the run and
 * failed_ the outcome per row; cellForRow() draws from them, so they have to be set before a row
 * is reloaded.
 */
#include "KivSDK/setting/DataUpdateVC.h"

#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/data/VersionItemModel.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/date.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

namespace {
phone::RunLoop& loop() { return phone::RunLoop::main(); }
constexpr int kFailedLabelTag = 77;
}  // namespace

DataUpdateVC::DataUpdateVC() = default;

DataUpdateVC::~DataUpdateVC() {
  // The delayed steps capture a bare this and are queued with it as their owner, so they must be
  // cancelled before the object goes.
  loop().cancelPerforms(this);
  // The overlay may sit on the tab bar's or navigation controller's view, which can outlive this
  // screen.
  if (overlay_) overlay_->hide(false);
}

// With a prefix text of "Updating " and a set named "Ports" this gives "Updating Ports...";
// without a record or a name only the prefix and the dots remain.
std::string DataUpdateVC::progressText(const std::string& prefixKey, const std::shared_ptr<VersionModel>& record) {
  return Global::lang(prefixKey) + (record ? record->itemName.value_or("") : std::string()) + "...";
}

void DataUpdateVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  auto user = Global::user();
  rows_.clear();
  // With nobody signed in the list is asked for with an empty user id; when no list comes back the
  // table stays empty.
  if (auto all = VersionBO().getAllItems(user ? user->userId : std::string())) rows_ = *all;
  setTitle(Global::lang("dataUpdate"));
  navigationItem()->setTitle(Global::lang("dataUpdate"));
  putRefreshButton();
  selectRow_ = -1;
  baseTableView_->reloadData();
}

void DataUpdateVC::putRefreshButton() {
  // The refresh item, drawn white so that it shows on the skinned bar.
  auto button = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{0, 0, 32, 32});
  button->setImage(phone::Image::named("dataupdate_refresh"));
  button->addTarget(this, &DataUpdateVC::updateAllPressed, phone::ControlEvents::TouchUpInside);
  refreshButton_ = button;
  navigationItem()->setRightBarButtonItem(std::make_shared<phone::BarButtonItem>(button));
}

// Null for a row outside the list, which callers take as nothing to draw or refresh.
std::shared_ptr<VersionModel> DataUpdateVC::recordAt(int row) const {
  if (row < 0 || row >= int(rows_.size())) return nullptr;
  return rows_[size_t(row)];
}


std::shared_ptr<phone::TableViewCell> DataUpdateVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  // A new cell is built on each call, so no subviews or failure mark of an earlier state have to
  // be cleared.
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  auto record = recordAt(indexPath.row);
  if (!record) return cell;
  phone::View* content = cell->contentView();
  auto icon = std::make_shared<phone::ImageView>(phone::Image::named("dataupdate_list_icon"));
  icon->setFrame({10, 5, 36, 36});
  content->addSubview(icon);
  auto name = std::make_shared<phone::Label>(phone::Rect{50, 5, 200, 36});
  name->setBackgroundColor(phone::Color::clear());
  name->setText(record->itemName.value_or(""));
  content->addSubview(name);
  if (failed_.count(indexPath.row)) {
    // The set kept its old stamp; the row says so until it is refreshed.
    auto mark = std::make_shared<phone::Label>(phone::Rect{170, 28, 76, 14});
    mark->setBackgroundColor(phone::Color::clear());
    mark->setFont(phone::Font::system(10));
    mark->setTextColor(phone::Color::red());
    mark->setText(Global::lang("upgradeFailedMark"));
    mark->setTag(kFailedLabelTag);
    content->addSubview(mark);
  }
  auto button = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{250, 15, 60, 20});
  button->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonButtonBg"));
  button->setTitle(Global::lang("upgrade"));
  button->titleLabel()->setFont(phone::Font::system(12));
  // The tag is how updatePressd() learns which row was pressed.
  button->setTag(indexPath.row);
  // Only the row being refreshed has its button disabled; presses on the others are turned away by
  // isBusy().
  button->setEnabled(indexPath.row != selectRow_);
  button->addTarget(this, &DataUpdateVC::updatePressd, phone::ControlEvents::TouchUpInside);
  content->addSubview(button);
  return cell;
}

void DataUpdateVC::reloadRow(int row, phone::TableViewRowAnimation animation) {
  if (row < 0 || row >= int(rows_.size())) return;
  baseTableView_->reloadRows({phone::IndexPath::forRow(row, 0)}, animation);
}

void DataUpdateVC::updatePressd(phone::Button& sender) {
  if (isBusy()) return;
  auto record = recordAt(sender.tag());
  if (!record) return;
  // Set before the reload, so that the rebuilt cell comes up with its button disabled too.
  selectRow_ = sender.tag();
  sender.setEnabled(false);
  reloadRow(selectRow_, phone::TableViewRowAnimation::Left);
  loop().performAfter(0, [this, record] { displayActivityView(progressText("showUpgradingMessage", record)); }, this);
  // The pause lets the run loop draw the row and the overlay before the fetch blocks it.
  loop().performAfter(1.2, [this, record] { upgradeDataWithVersion(record); }, this);
}

void DataUpdateVC::updateAllPressed() {
  if (isBusy() || rows_.empty()) return;
  // This flag makes upgradeDataWithVersion() go on to the next row instead of stopping after the
  // first.
  updateAll_ = true;
  selectRow_ = 0;
  reloadRow(0, phone::TableViewRowAnimation::Left);
  auto spinner = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::WhiteLarge);
  spinner->setFrame({0, 0, 32, 32});
  spinner->startAnimating();
  // The spinner takes the place of the refresh button until the last row is done and
  // putRefreshButton() brings it back.
  navigationItem()->setRightBarButtonItem(std::make_shared<phone::BarButtonItem>(spinner));
  auto record = rows_.front();
  loop().performAfter(0, [this, record] { displayActivityView(progressText("showUpgradingMessage", record)); }, this);
  loop().performAfter(0.2, [this, record] { upgradeDataWithVersion(record); }, this);
}

void DataUpdateVC::upgradeDataWithVersion(const std::shared_ptr<VersionModel>& record) {
  DataManager manager;
  bool ok = manager.upgradeData(record);
  // Kept apart because selectRow_ moves on below, while the row just handled still has to be
  // redrawn at the end.
  int refreshed = selectRow_;
  if (ok) {
    // The new stamp is written only after a successful fetch; a failed set is marked and logged
    // instead, and a run over all rows carries on past it.
    manager.saveOrUpdateVersion(record, FormatUtil::dateToString(phone::now()));
    failed_.erase(refreshed);
    loop().performAfter(0.1, [this, record] { changeActivityView(progressText("upgradeSuccessed", record)); }, this);
  } else {
    failed_.insert(refreshed);
    LogUtil::error("the set " + record->itemName.value_or("") + " was not brought up to date", className());
  }
  // With three rows the run goes 0, 1, 2 and ends there, since 2 + 1 is not below 3.
  if (updateAll_ && refreshed + 1 < int(rows_.size())) {
    selectRow_ = refreshed + 1;
    reloadRow(selectRow_, phone::TableViewRowAnimation::Left);
    auto next = rows_[size_t(selectRow_)];
    loop().performAfter(0, [this, next] { changeActivityView(progressText("showUpgradingMessage", next)); }, this);
    loop().performAfter(1.2, [this, next] { upgradeDataWithVersion(next); }, this);
  } else {
    if (updateAll_) {
      updateAll_ = false;
      putRefreshButton();
    }
    selectRow_ = -1;
    loop().performAfter(2.0, [this] { removeActivityView(); }, this);
  }
  // Comes after selectRow_ has changed, so the finished row is drawn with its button enabled and
  // its failure mark up to date.
  reloadRow(refreshed, phone::TableViewRowAnimation::Right);
}

void DataUpdateVC::displayActivityView(const std::string& text) {
  phone::View* over = nullptr;
  // Takes the outermost view available: the tab bar controller's if loaded, else the navigation
  // controller's, else this screen's own.
  if (auto* tabs = tabBarController(); tabs && tabs->isViewLoaded()) over = tabs->view();
  else if (auto* nav = navigationController()) over = nav->view();
  else over = view();
  // Only one overlay is tracked, so an earlier one is taken down before its pointer is replaced.
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(over, text, 180);
}

void DataUpdateVC::changeActivityView(const std::string& text) {
  if (overlay_) overlay_->setLabelText(text);
}

void DataUpdateVC::removeActivityView() {
  if (overlay_) overlay_->hide(true);
  overlay_.reset();
  loop().cancelPerforms(this);
}

}  // namespace kiv
