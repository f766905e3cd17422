/*
 * Runs the detail screen of a single fault task, from the query by serial number to the two table
 * pages and the action menu. loadData sends the query and handlerCallback stores the parsed
 * record, the shown field names and the steps, which the table methods then read on demand through
 * rowTexts. The menu depends on the status in listbBill_, while the page texts come from
 * detailBill_. Accepting changes that status and rebuilds the menu; closing out first fetches the
 * cause list, then pushes the form. Each request puts up one overlay, and the answer or failure
 * handlers take it down.
 */
#include "client/fault/NetfaultDetailVC.h"

#include <algorithm>
#include <cctype>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultBillDetailParser.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/LookupParsers.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr double kOverlayDelay = 1.5;
// Fields that the detail page never shows.
const std::vector<std::string> kHiddenFields = {"specialty", "specialtyname", "billId", "taskId", "nativenetId"};
// Indexed by row in rowTexts, so the order must match the switch there, and the count must match
// the 5 rows that numberOfRows gives each step.
const char* const kStepCaptions[] = {"序号：", "处理动作：", "操作人/部门：", "操作时间：", "操作描述："};

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Takes a pointer to member so one helper serves both the login name and the phone number; with no
// user it gives an empty string, and the request is still sent.
std::string userText(std::string UserModel::*field) {
  auto user = Global::user();
  return user ? (*user).*field : std::string();
}
}  // namespace

// The page count follows tabMenus_, so a new tab also needs handling in getContentView and in the
// table methods, which know just two tables. The registered strings are the names by which menu
// entries reach these methods.
NetfaultDetailVC::NetfaultDetailVC() {
  tabMenus_ = {"工单详情", "动作列表"};
  totalPage_ = int(tabMenus_.size());
  successFlag_ = 0;
  registerAction("feedback", this, &NetfaultDetailVC::feedback);
  registerAction("acceptBill", this, &NetfaultDetailVC::acceptBill);
  registerAction("revertBill", this, &NetfaultDetailVC::revertBill);
}

// Matches the performAfter calls, which are registered under this object as their owner.
NetfaultDetailVC::~NetfaultDetailVC() { phone::RunLoop::main().cancelPerforms(this); }

// Holds the list's own record, not a copy, so the status written in callback is seen by the list
// too. The record may be missing, hence the null checks wherever it is used.
void NetfaultDetailVC::initData(const ScreenInput& input) { listbBill_ = input.record<NetfaultBillListModel>(); }

void NetfaultDetailVC::viewDidLoad() {
  BaseDetailVC::viewDidLoad();
  setTitle(Global::lang("bill_detail"));
  loadData();
}

// Finishes a close-out. The form calls revertSuccess while it still covers this screen, which just
// sets the flag; the pop waits until this screen has appeared and is on top.
void NetfaultDetailVC::viewDidAppear(bool animated) {
  BaseDetailVC::viewDidAppear(animated);
  if (successFlag_ != 1) return;
  if (auto* nav = navigationController(); nav && nav->topViewController() == this) {
    // The popped pointer may be the last owner of this object, so the empty task holds it until
    // the next turn of the run loop and the method can return on a live object.
    auto keep = nav->popViewController(true);
    phone::RunLoop::main().post([keep] {});
  }
}

// ----- requests -----------------------------------------------------------------------------

void NetfaultDetailVC::showOverlay() {
  // Hides the previous overlay before the pointer is replaced; afterwards nothing here could reach
  // it any more, except a hide already scheduled for it.
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(view(), Global::lang("loadingData"), 180);
}

void NetfaultDetailVC::removeOverlayLater(double seconds) {
  // Binds the delayed hide to the overlay shown now. If a second request replaces overlay_ within
  // the delay, the old timer hides the old overlay and leaves the new one up.
  std::weak_ptr<phone::ActivityOverlay> weak = overlay_;
  phone::RunLoop::main().performAfter(seconds, [weak] {
    if (auto o = weak.lock()) o->hide();
  }, this);
}

void NetfaultDetailVC::closeMenu() {
  if (menuBar_) menuBar_->dismiss();
}

void NetfaultDetailVC::loadData() {
  showOverlay();
  // The serial number from the list row is the query's key; without a row it is sent empty.
  Value::Map values = {{"loginName", Value(userText(&UserModel::loginName))},
                       {"taskSn", Value(listbBill_ ? listbBill_->taskSn.value_or("") : std::string())}};
  BillOutcome<NetfaultDetailVC> outcome;
  outcome.endBusy = [](NetfaultDetailVC& s) { s.removeOverlayLater(kOverlayDelay); };
  outcome.answered = [](NetfaultDetailVC& s, const std::string& reply) { s.handlerCallback(reply); };
  // A failed reload keeps a record loaded earlier, so notLoaded_ turns true only if there has
  // never been one.
  outcome.failed = [](NetfaultDetailVC& s) {
    s.notLoaded_ = !s.detailBill_;
    s.removeOverlayLater(0);  // the box says it; no "loading" stays under it
  };
  sendBillRequest(*this, kDetailCode, std::move(values), std::move(outcome));
}

void NetfaultDetailVC::handlerCallback(const std::string& reply) {
  std::optional<std::string> text = reply;
  auto parser = BaseParser::parse<NetfaultBillDetailParser>(text);
  // Cleared before the parse result is checked, so steps of an earlier answer never remain beside
  // a new one that brings none.
  actionListArray_.clear();
  if (parser && parser->actionListArray) actionListArray_ = *parser->actionListArray;
  if (parser) {
    detailBill_ = parser->billDetailModel;
    notNullProperties_ = parser->notNullProperties;
    initContentView(0);
    initMenu();
  }
  notLoaded_ = !detailBill_;
  if (!detailBill_) UIMessageShow::showMsgWithTitle("系统提示", "没有查询到相应数据！");
}

std::optional<std::vector<std::string>> NetfaultDetailVC::getMenuItemCodes() {
  // A bill whose detail did not load offers no action.
  if (notLoaded_) return std::nullopt;
  // Feedback is offered in every state once the detail is loaded; at most one more code joins it.
  // A status of "accept" in any letter case gives feedback and accept, REVERT gives feedback and
  // close-out, and HANGUP, an unknown or a missing status gives feedback alone.
  std::vector<std::string> codes = {kFeedbackRight};
  if (listbBill_ && listbBill_->taskStatus) {
    std::string status = upper(*listbBill_->taskStatus);
    if (status != "HANGUP") {
      if (status == "ACCEPT") codes.push_back(kAcceptRight);
      else if (status == "REVERT") codes.push_back(kRevertRight);
    }
  }
  return codes;
}

// Both pages are filled by the one query, so only index 0 triggers it.
void NetfaultDetailVC::initloadData(unsigned index) {
  if (index == 0) loadData();
}

void NetfaultDetailVC::feedback() {
  closeMenu();
  auto form = std::make_shared<NetFeedbackVC>();
  form->setTaskSn(listbBill_ ? listbBill_->taskSn.value_or("") : std::string());
  form->pushViewControllerFromSuperVC(*this, true);
}

void NetfaultDetailVC::acceptBill() {
  // Tells callback which call is being answered; it ignores an answer when this is not 1.
  serviceType_ = 1;
  // The serial number comes from the loaded detail here, not from the list row as in loadData and
  // feedback.
  Value::Map values = {{"operateSrc", Value(userText(&UserModel::mobilePhone))},
                       {"operateWay", Value("PDA")},
                       {"loginName", Value(userText(&UserModel::loginName))},
                       {"taskId", Value("")},
                       {"taskSn", Value(detailBill_ ? detailBill_->taskSn.value_or("") : std::string())}};
  auto service = std::make_shared<CommonService>();
  // Registers this screen, by weak reference, as the receiver of callback and serviceFailed.
  service->setClassName(phone::WeakRef<CommonServiceTarget>(this));
  service->callService(std::move(values), kAcceptCode);
  showOverlay();
  closeMenu();
}

void NetfaultDetailVC::serviceFailed() { removeOverlayLater(0); }

void NetfaultDetailVC::callback(bool success, const Value::Map&) {
  removeOverlayLater(kOverlayDelay);
  if (serviceType_ != 1) return;
  if (success) {
    UIMessageShow::showMsgWithTitle("系统提示", "已接单！");
    // The status names the step that is due next: after accepting, that is the close-out, so
    // getMenuItemCodes now yields kRevertRight in place of kAcceptRight.
    if (listbBill_) listbBill_->taskStatus = "REVERT";
    // The bar offers what the bill's new state allows (the menu follows the record).
    initMenu();
  } else {
    UIMessageShow::showMsgWithTitle("系统提示", "接单失败！");
  }
}

void NetfaultDetailVC::revertBill() {
  closeMenu();
  showOverlay();
  // Without a list row an empty record stands in, which makes the specialty in the query empty.
  // The answer goes to handlerCallbackCodeExtension and not to callback, so serviceType_ is left
  // alone.
  Value::Map values = NetfaultRevertVC::causeQueryValues(listbBill_ ? *listbBill_ : NetfaultBillListModel());
  BillOutcome<NetfaultDetailVC> outcome;
  outcome.endBusy = [](NetfaultDetailVC& s) { s.removeOverlayLater(kOverlayDelay); };
  outcome.answered = [](NetfaultDetailVC& s, const std::string& reply) { s.handlerCallbackCodeExtension(reply); };
  outcome.failed = [](NetfaultDetailVC& s) { s.removeOverlayLater(0); };
  sendBillRequest(*this, NetfaultRevertVC::kCauseCode, std::move(values), std::move(outcome));
}

void NetfaultDetailVC::handlerCallbackCodeExtension(const std::string& reply) {
  auto parser = BaseParser::parse<CodeExtParser>(reply);
  // The form is not opened without causes to choose from; the user gets a message and stays on the
  // detail.
  if (!parser || !parser->codeExtList || parser->codeExtList->empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "没有查询到相应数据！");
    return;
  }
  auto form = std::make_shared<NetfaultRevertVC>();
  // Must come before initContentView: the form's getContentView builds its option rows from the
  // tables filled here.
  form->initRevertData(*parser->codeExtList, listbBill_);
  form->initContentView(0);
  form->pushViewControllerFromSuperVC(*this, true);
  closeMenu();
}

// ----- pages ----------------------------------------------------------------------------------

void NetfaultDetailVC::getContentView(phone::View& page, int index) {
  phone::Rect b = page.bounds();
  // Leaves 5 points free above and below: a page 400 high gets a table from 5 to 395.
  auto table = std::make_shared<phone::TableView>(phone::Rect{0, 5, b.width(), b.height() - 10},
                                                  phone::TableViewStyle::Grouped);
  table->setSeparatorStyle(phone::TableViewCellSeparatorStyle::SingleLine);
  table->setBackgroundColor(phone::Color::clear());
  table->setBackgroundView(nullptr);
  table->setDataSource(this);
  table->setDelegate(this);
  table->setTag(index);
  page.addSubview(table);
  (index == 0 ? tableView0_ : tableView1_) = table;
}

std::shared_ptr<phone::Label> NetfaultDetailVC::labelFor(SlidingTabsControl&, unsigned index) {
  auto label = std::make_shared<phone::Label>();
  label->setFont(phone::Font::system(12));
  label->setNumberOfLines(3);
  label->setLineBreakMode(phone::LineBreakMode::TruncateMiddle);
  label->setText(index < tabMenus_.size() ? tabMenus_[index] : std::string());
  return label;
}

// Row numbers of page 0 are positions in this filtered list, not in notNullProperties_. With the
// names taskId, A, billId, B the result is A, B, and row 1 is B. numberOfRows and rowTexts both
// use it, so they agree.
std::vector<std::string> NetfaultDetailVC::detailRowNames() const {
  std::vector<std::string> out;
  if (!notNullProperties_) return out;
  for (const auto& name : *notNullProperties_)
    if (std::find(kHiddenFields.begin(), kHiddenFields.end(), name) == kHiddenFields.end()) out.push_back(name);
  return out;
}

// On the step page each step is a section of its own; the field page is a single section.
int NetfaultDetailVC::numberOfSections(phone::TableView& table) {
  if (&table == tableView1_.get()) return int(actionListArray_.size());
  return 1;
}

int NetfaultDetailVC::numberOfRows(phone::TableView& table, int section) {
  if (&table == tableView1_.get()) return section < int(actionListArray_.size()) ? 5 : 0;
  return int(detailRowNames().size());
}

// Supplies caption and value for both pages, for drawing as well as measuring. A position outside
// the data gives two empty strings instead of an index error.
std::pair<std::string, std::string> NetfaultDetailVC::rowTexts(phone::TableView& table,
                                                               phone::IndexPath indexPath) const {
  if (&table == tableView1_.get()) {
    if (indexPath.section < 0 || indexPath.section >= int(actionListArray_.size()) || indexPath.row < 0 ||
        indexPath.row > 4)
      return {};
    const ActionVO& step = *actionListArray_[size_t(indexPath.section)];
    std::string value;
    switch (indexPath.row) {
      // Steps are numbered by position, so section 0 shows "1".
      case 0: value = std::to_string(indexPath.section + 1); break;
      case 1: value = step.actionType.value_or(""); break;
      // The slash is always written: a step with neither operator nor group shows just "/".
      case 2: value = step.operatorName.value_or("") + "/" + step.operatorGroup.value_or(""); break;
      case 3: value = step.operateEndtime.value_or(""); break;
      default: value = step.dealInfo.value_or(""); break;
    }
    return {kStepCaptions[indexPath.row], value};
  }
  auto names = detailRowNames();
  if (indexPath.row < 0 || indexPath.row >= int(names.size()) || !detailBill_) return {};
  const std::string& name = names[size_t(indexPath.row)];
  // field answers a pointer that may be null; that case and an empty value both show as an empty
  // text beside the caption.
  const OptionalText* value = detailBill_->field(name);
  return {Global::lang(name), value ? value->value_or("") : std::string()};
}

// Tags 1 and 2 are how layoutRow finds the labels again in a reused cell. Texts, fonts and the
// value's frame are left to layoutRow, which sets them anew for each use.
std::shared_ptr<phone::TableViewCell> NetfaultDetailVC::rowCell(phone::TableView* table) {
  if (table)
    if (auto cell = table->dequeueReusableCell("Cell")) return cell;
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
  auto name = std::make_shared<phone::Label>(phone::Rect{5, 5, 200, 33});
  name->setTag(1);
  name->setNumberOfLines(1);
  name->setBackgroundColor(phone::Color::clear());
  cell->contentView()->addSubview(name);
  auto value = std::make_shared<phone::Label>();
  value->setTag(2);
  value->setNumberOfLines(0);
  value->setBackgroundColor(phone::Color::clear());
  cell->contentView()->addSubview(value);
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  return cell;
}

double NetfaultDetailVC::layoutRow(phone::TableViewCell& cell, const std::string& name, const std::string& value,
                                   double width) {
  auto* nameLabel = dynamic_cast<phone::Label*>(cell.contentView()->viewWithTag(1));
  auto* valueLabel = dynamic_cast<phone::Label*>(cell.contentView()->viewWithTag(2));
  if (!nameLabel || !valueLabel) return 35;
  double size = Global::fontSize();
  nameLabel->setFont(phone::Font::boldSystem(size));
  nameLabel->setText(name);
  valueLabel->setFont(phone::Font::system(size));
  valueLabel->setText(value);
  // At a width of 320 the value may take 190 points before it wraps; the lower bound of 0 keeps a
  // very narrow table from giving a negative width.
  double valueWidth = std::max(0.0, width - 130);
  phone::Size fitted = valueLabel->sizeThatFits({valueWidth, 100000});
  valueLabel->setFrame({85, 10, std::min(fitted.width, valueWidth), fitted.height});
  // A value taller than the row's own height makes the row grow with it.
  double height = std::max(35.0, fitted.height + 15);
  phone::Rect f = cell.frame();
  cell.setFrame({f.x(), f.y(), width, height});
  return height;
}

std::shared_ptr<phone::TableViewCell> NetfaultDetailVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = rowCell(&table);
  auto [name, value] = rowTexts(table, indexPath);
  layoutRow(*cell, name, value, table.bounds().width());
  return cell;
}

// Runs the same layout as cellForRow with the same texts and width, so the reported height fits
// the drawn row. Measuring on a new cell leaves the table's reuse pool untouched.
std::optional<double> NetfaultDetailVC::heightForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = rowCell(nullptr);  // a fresh row to measure with
  auto [name, value] = rowTexts(table, indexPath);
  return layoutRow(*cell, name, value, table.bounds().width());
}

}  // namespace kiv
