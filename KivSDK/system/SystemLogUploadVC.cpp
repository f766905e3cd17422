/*
 * Lists the log files and uploads them singly, with clickIndex_ as the state that ties the parts
 * together: it holds the row being sent, or -1 when none is. uploadPressd sets it, cellForRow
 * draws that row as busy, and callbackHandler or handleError clears it and redraws the table.
 * Answers arrive through Relay, which holds the screen weakly. Overlay changes are queued on the
 * main run loop under the screen's address, so that they can be cancelled together.
 */
#include "KivSDK/system/SystemLogUploadVC.h"

#include <algorithm>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

namespace {
phone::RunLoop& loop() { return phone::RunLoop::main(); }
constexpr const char* kFinished = "callbackHandler";
}  // namespace

// Hears the upload for the screen while it lives.
class SystemLogUploadVC::Relay : public SoapTarget {
 public:
  explicit Relay(SystemLogUploadVC* screen) : screen_(screen) {
    registerOperation(kFinished, [this](const SoapResult& r) {
      if (auto* s = screen_.get()) s->callbackHandler(r);
    });
    registerOperation(kHandleError, [this](const SoapResult& r) {
      if (auto* s = screen_.get()) s->handleError(r);
    });
  }

 private:
  phone::WeakRef<SystemLogUploadVC> screen_;
};

SystemLogUploadVC::SystemLogUploadVC() { relay_ = std::make_shared<Relay>(this); }

SystemLogUploadVC::~SystemLogUploadVC() {
  // The queued steps capture this as a plain pointer, so they must be dropped before the screen
  // goes.
  loop().cancelPerforms(this);
  if (uploader_) uploader_->cancel();
  if (overlay_) overlay_->hide(false);
}

void SystemLogUploadVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  files_ = LogUtil::logAllList().value_or(std::vector<std::string>{});
  std::sort(files_.begin(), files_.end());
  clickIndex_ = -1;
  baseTableView_->reloadData();
}

std::shared_ptr<phone::TableViewCell> SystemLogUploadVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "");
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  // A row outside the list gets a bare cell instead of reading past the end of files_.
  if (indexPath.row < 0 || indexPath.row >= int(files_.size())) return cell;
  auto name = std::make_shared<phone::Label>(phone::Rect{30, 5, 180, 30});
  name->setBackgroundColor(phone::Color::clear());
  name->setText(files_[size_t(indexPath.row)]);
  cell->contentView()->addSubview(name);
  bool pending = indexPath.row == clickIndex_;
  auto button = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{240, 8, 55, 25});
  button->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonButtonBg"));
  button->titleLabel()->setFont(phone::Font::system(Global::fontSize()));
  button->setTitle(Global::lang(pending ? "uploading" : "upload"));
  button->setEnabled(!pending);
  // The tag carries the row to uploadPressd, which has only the button to go by. It stays right
  // because the table is reloaded after a file leaves the list.
  button->setTag(indexPath.row);
  button->addTarget(this, &SystemLogUploadVC::uploadPressd, phone::ControlEvents::TouchUpInside);
  cell->contentView()->addSubview(button);
  return cell;
}

void SystemLogUploadVC::uploadPressd(phone::Button& sender) {
  // One upload at a time: the other rows keep enabled buttons, and their taps end here.
  if (clickIndex_ != -1) return;
  int row = sender.tag();
  if (row < 0 || row >= int(files_.size())) return;
  const std::string file = files_[size_t(row)];
  sender.setEnabled(false);
  clickIndex_ = row;
  // clickIndex_ has to be set before this reload, since cellForRow compares against it to show the
  // row as uploading.
  baseTableView_->reloadRows({phone::IndexPath::forRow(row, 0)}, phone::TableViewRowAnimation::None);
  // The file name is captured by value because the step runs after this method has returned.
  loop().performAfter(0, [this, file] { displayActivityView(Global::lang("logUploading") + ":" + file); }, this);
  uploader_ = HttpCaller::create(relay_, std::string(kFinished), {{"tag", "log"}});
  uploader_->setUploadFile((phone::documentsFolder() / "logs" / file).string());
  uploader_->asyncUpload();
}

void SystemLogUploadVC::callbackHandler(const SoapResult&) {
  uploader_.reset();
  if (clickIndex_ < 0 || clickIndex_ >= int(files_.size())) return;
  // The success text comes 0.6 s after the answer, and changeActivityView hides the overlay 1.0 s
  // after that, so it is gone after about 1.6 s.
  loop().performAfter(0.6, [this] { changeActivityView(Global::lang("uploadSuccessed")); }, this);
  // A copy, because the erase below destroys the element while the name may still be needed.
  const std::string file = files_[size_t(clickIndex_)];
  if (LogUtil::removeLogFile(file)) {
    files_.erase(files_.begin() + clickIndex_);
  } else {
    // Sent but still there: the row stays and can be sent again.
    LogUtil::error("the sent log file could not be deleted: " + file, className());
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("logDeleteFailed"));
  }
  // Cleared after the erase, which needs the index, and before the reload, which would otherwise
  // draw the row now at that index as uploading.
  clickIndex_ = -1;
  baseTableView_->reloadData();
}

void SystemLogUploadVC::handleError(const SoapResult&) {
  uploader_.reset();
  if (clickIndex_ < 0) return;
  removeActivityView();
  clickIndex_ = -1;
  baseTableView_->reloadData();
}

void SystemLogUploadVC::displayActivityView(const std::string& text) {
  phone::View* over = nullptr;
  // Takes the widest view at hand: the tab bar's if loaded, else the navigation controller's, else
  // the screen's own.
  if (auto* tabs = tabBarController(); tabs && tabs->isViewLoaded()) over = tabs->view();
  else if (auto* nav = navigationController()) over = nav->view();
  else over = view();
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(over, text, 220);
}

void SystemLogUploadVC::changeActivityView(const std::string& text) {
  if (!overlay_) return;
  overlay_->setLabelText(text);
  loop().performAfter(1.0, [this] {
    if (overlay_) overlay_->hide(true);
    overlay_.reset();
  }, this);
}

void SystemLogUploadVC::removeActivityView() {
  if (overlay_) overlay_->hide(true);
  overlay_.reset();
  // This also drops a display step still queued by uploadPressd, so a failure that comes at once
  // isn't followed by an overlay that nothing would hide.
  loop().cancelPerforms(this);
}

}  // namespace kiv
