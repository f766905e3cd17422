/*
 * Queries one fault bill when the view loads and turns the reply into three table pages, which
 * share this object as data source and are told apart by their table's tag. The menu actions send
 * further requests whose answers come back in callbacks, so serviceType_ and dicType_ are set
 * before a call to tell the shared callbacks what is being answered. The overlay goes up with a
 * request and comes down at once or 1.5 seconds after the answer. The close-out form sets
 * successFlag_ through a registered action, and viewDidAppear acts on it once this screen is back
 * in front.
 */
#include "client/fault/CusfaultDetailVC.h"

#include <algorithm>

#include "KivSDK/core/Global.h"
#include "client/fault/CusfaultActions.h"
#include "client/fault/CusfaultBillDetailParser.h"
#include "client/fault/CusfaultRevertVC.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/ChangeDispatchVC.h"
#include "client/workorder/LookupParsers.h"
#include "platform/foundation/run_loop.h"

namespace kiv {

using namespace cusfault;

namespace {
// The title keys of the bill page's 18 rows.
constexpr const char* kBillRowKeys[] = {
    "bill_clogCode",         "bill_detail_mainSn",   "bill_cusfault_subName", "bill_address",
    "bill_specialtyIdLabel", "bill_createInfo",      "bill_callPhone",        "bill_serviceLevelLabel",
    "bill_billOvertimes",    "bill_bookingBeginTime", "bill_declareRemark",   "bill_physicsCode",
    "bill_cusfault_relateCode", "bill_isDepositE8b", "bill_isWirelessItv",    "bill_cn2",
    "bill_userType",         "bill_extInfo",
};
// Indexed by the row within a step's section, so the order must match the switch in rowTexts and
// the count must match the 5 rows given for page 2.
constexpr const char* kStepTitles[] = {"序号：", "处理动作：", "操作人/部门：", "操作时间：", "操作描述："};
}  // namespace

CusfaultDetailVC::CusfaultDetailVC() {
  tabMenus_ = {"工单详情", "线路资料", "动作列表"};
  totalPage_ = int(tabMenus_.size());
  successFlag_ = 0;
  // feedback has two overloads; the cast picks the one without arguments, as the name alone would
  // be ambiguous here.
  registerAction("feedback", this, static_cast<void (CusfaultDetailVC::*)()>(&CusfaultDetailVC::feedback));
  registerAction("changeDispatch", this, &CusfaultDetailVC::changeDispatch);
  registerAction("acceptBill", this, &CusfaultDetailVC::acceptBill);
  registerAction("revertBill", this, &CusfaultDetailVC::revertBill);
  // CusfaultRevertVC performs this action by name on the screen beneath it, so the string must
  // stay the same in both places.
  registerAction("revertSuccess", this, &CusfaultDetailVC::revertSuccess);
}

// Keeps a pointer to the record handed in, not a copy. It may be null, and the uses below test for
// that.
void CusfaultDetailVC::initData(const ScreenInput& input) { listbBill_ = input.record<CusfaultBillListModel>(); }

void CusfaultDetailVC::viewDidLoad() {
  BaseDetailVC::viewDidLoad();
  setTitle(Global::lang("bill_detail"));
  loadDetail();
}

void CusfaultDetailVC::viewDidAppear(bool animated) {
  BaseDetailVC::viewDidAppear(animated);
  // The detail query's overlay stays until its outcome.
  if (!detailPending_) removeActivityView();
  if (successFlag_ == 1 && navigationController()) {
    // Popped after this event, so the screen outlives the call.
    phone::WeakRef<CusfaultDetailVC> self(this);
    // The screen may be gone or covered by the time the block runs. The weak reference and the
    // test for the top controller keep it from popping some other screen.
    phone::RunLoop::main().post([self] {
      if (auto* screen = self.get())
        if (auto* n = screen->navigationController(); n && n->topViewController() == screen) n->popViewController(true);
    });
  }
}

// ----- busy overlay

void CusfaultDetailVC::showActivityView() { showOverlay(overlay_, view(), Global::lang("loadingData")); }

void CusfaultDetailVC::removeActivityView() {
  // The cancel drops a removal queued by removeActivityViewLater, which could otherwise fire later
  // and hide an overlay shown in the meantime.
  hideOverlay(overlay_);
  phone::RunLoop::main().cancelPerforms(this);
}

void CusfaultDetailVC::removeActivityViewLater() {
  phone::WeakRef<CusfaultDetailVC> self(this);
  // The last argument ties the delayed call to this screen, which is how cancelPerforms(this)
  // finds it. The weak reference covers a screen destroyed within the 1.5 seconds.
  phone::RunLoop::main().performAfter(
      1.5,
      [self] {
        if (auto* s = self.get()) s->removeActivityView();
      },
      this);
}

void CusfaultDetailVC::closeMenu() {
  if (menuBar_) menuBar_->dismiss();
}

// ----- the detail

void CusfaultDetailVC::loadDetail() {
  showActivityView();
  Value::Map values;
  if (listbBill_ && listbBill_->taskId) values["taskId"] = Value(*listbBill_->taskId);
  // Set before sending, because viewDidAppear follows the load started in viewDidLoad and would
  // otherwise take the overlay down while the query is still running.
  detailPending_ = true;
  BillOutcome<CusfaultDetailVC> outcome;
  outcome.endBusy = [](CusfaultDetailVC& s) {
    s.detailPending_ = false;
    s.removeActivityViewLater();
  };
  outcome.answered = [](CusfaultDetailVC& s, const std::string& reply) { s.detailReply(reply); };
  outcome.failed = [](CusfaultDetailVC& s) {
    // A failed reload keeps the detail already held and its menu actions; the screen counts as not
    // loaded only if there was none before.
    s.notLoaded_ = !s.detailBill_;
    s.removeActivityView();  // the box says it; no "loading" stays under it
  };
  sendBillRequest(*this, kDetailCode, std::move(values), std::move(outcome));
}

// Replaces the page data from a reply. A null parser leaves the earlier detail, steps and line
// fields untouched, so a bad answer to a reload doesn't empty the screen.
void CusfaultDetailVC::detailReply(const std::string& reply) {
  std::optional<std::string> text = reply;
  auto parser = BaseParser::parse<CusfaultBillDetailParser>(text);
  if (parser) {
    actionListArray_ = parser->actionListArray.value_or(std::vector<std::shared_ptr<ActionVO>>{});
    detailBill_ = parser->billDetailModel;
    initContentView(0);
    initMenu();
    // Cleared first, since the names are appended and a reload would list them twice.
    notNullProperties_.clear();
    // A password the line data carries is never shown.
    for (const std::string& name : parser->notNullProperties.value_or(std::vector<std::string>{}))
      if (lower(name).find("password") == std::string::npos && lower(name).find("pwd") == std::string::npos)
        notNullProperties_.push_back(name);
    // The line names change after initContentView, so tables that exist by now must ask for their
    // rows again. A page not built yet has a null entry.
    for (auto& table : tables_)
      if (table) table->reloadData();
  }
  // Also covers a reply that parses but holds no detail record. If an earlier record survives an
  // unparsed reply, no tip appears.
  notLoaded_ = !detailBill_;
  if (!detailBill_) showSystemTip("没有查询到相应数据！");
}

// Gives null both for an index outside 0 to 2 and for a page whose table hasn't been built.
phone::TableView* CusfaultDetailVC::pageTable(int index) const {
  return index >= 0 && index < 3 ? tables_[index].get() : nullptr;
}

void CusfaultDetailVC::getContentView(phone::View& page, int index) {
  if (index < 0 || index > 2) return;
  phone::Rect b = page.bounds();
  // Leaves 5 points free above and below: on a page 400 points high the table runs from 5 to 395.
  auto table = std::make_shared<phone::TableView>(phone::Rect{0, 5, b.width(), b.height() - 10},
                                                  phone::TableViewStyle::Grouped);
  table->setSeparatorStyle(phone::TableViewCellSeparatorStyle::SingleLine);
  table->setBackgroundColor(phone::Color::clear());
  table->setDelegate(this);
  table->setDataSource(this);
  // The data source methods receive just the table, so the tag is what tells them which page they
  // are filling.
  table->setTag(index);
  page.addSubview(table);
  tables_[index] = table;
}

std::shared_ptr<phone::Label> CusfaultDetailVC::labelFor(SlidingTabsControl&, unsigned index) {
  auto label = std::make_shared<phone::Label>();
  label->setText(index < tabMenus_.size() ? tabMenus_[index] : "");
  label->setFont(phone::Font::system(12));
  label->setNumberOfLines(3);
  label->setLineBreakMode(phone::LineBreakMode::TruncateMiddle);
  label->setTextAlignment(phone::TextAlignment::Center);
  label->setBackgroundColor(phone::Color::clear());
  return label;
}

void CusfaultDetailVC::initloadData(unsigned index) {
  // While no detail is held, page 0 starts no second query beside the one from viewDidLoad.
  if (index == 0 && detailBill_) loadDetail();
}

std::optional<std::vector<std::string>> CusfaultDetailVC::getMenuItemCodes() {
  // A bill whose detail did not load offers no action.
  if (notLoaded_) return std::nullopt;
  // Feedback is offered for a loaded bill even when it is hung up or has no list record; the other
  // actions need a record that isn't hung up.
  std::vector<std::string> codes = {kRightFeedback};
  if (listbBill_ && !isHungUp(*listbBill_)) {
    codes.push_back(kRightDispatch);
    // Accept and close-out exclude each other. After an accept, callback sets the status to
    // kStatusRevert, so codes built from then on offer the close-out instead.
    if (hasStatus(*listbBill_, kStatusReceive))
      codes.push_back(kRightReceive);
    else if (hasStatus(*listbBill_, kStatusRevert))
      codes.push_back(kRightReceipt);
  }
  return codes;
}

// ----- the tables

int CusfaultDetailVC::numberOfSections(phone::TableView& table) {
  // The steps page gives one section to a step and spreads its five texts over the rows; the other
  // two pages are a single section.
  if (table.tag() == 2) return int(actionListArray_.size());
  return 1;
}

int CusfaultDetailVC::numberOfRows(phone::TableView& table, int) {
  switch (table.tag()) {
    // Must equal the length of both kBillRowKeys and the values array in rowTexts, which are read
    // with the same row index.
    case 0: return detailBill_ ? 18 : 0;
    case 1: return detailBill_ ? int(notNullProperties_.size()) : 0;
    case 2: return 5;
    default: return 0;
  }
}

// Turns a page and position into plain texts without touching a view. A position out of range, or
// a bill or line page without a detail, gives two empty strings.
std::pair<std::string, std::string> CusfaultDetailVC::rowTexts(int page, phone::IndexPath indexPath) const {
  auto text = [](const OptionalText& v) { return v.value_or(""); };
  if (page == 0 && detailBill_) {
    const CusBillVO& bill = *detailBill_->cusBillVO;
    const UserInfVO& user = *detailBill_->userInfVO;
    // Parallel to kBillRowKeys: row 3, titled by "bill_address", reads user.installAddr. A new row
    // must go into both lists at the same place and raise the 18 here and in numberOfRows.
    const OptionalText* values[] = {
        &bill.dealCode,          &bill.billSn,        &bill.customerName,      &user.installAddr,
        &bill.specialtyIdLabel,  &bill.createInfo,    &bill.callPhone,         &bill.serviceLevelLabel,
        &bill.billOvertimes,     &bill.bookingBeginTime, &bill.declareRemark,  &user.physicsCode,
        &user.relateCode,        &bill.isDepositE8b,  &bill.isWirelessItv,     &bill.cn2,
        &bill.userType,          &bill.extInfo,
    };
    int row = indexPath.row;
    if (row < 0 || row >= 18) return {};
    return {Global::lang(kBillRowKeys[row]), text(*values[row])};
  }
  if (page == 1 && detailBill_) {
    if (indexPath.row < 0 || indexPath.row >= int(notNullProperties_.size())) return {};
    const std::string& name = notNullProperties_[size_t(indexPath.row)];
    // The names came from the parser as strings, so the member is looked up by name; an unknown
    // name gives null and an empty value.
    const OptionalText* value = CusfaultFieldsOf<LineInfVO>::field(*detailBill_->lineInfVO, name);
    return {Global::lang("bill_line_" + name), value ? text(*value) : ""};
  }
  if (page == 2) {
    if (indexPath.section < 0 || indexPath.section >= int(actionListArray_.size()) || indexPath.row < 0 ||
        indexPath.row >= 5)
      return {};
    const ActionVO& step = *actionListArray_[size_t(indexPath.section)];
    std::string value;
    switch (indexPath.row) {
      // Steps are numbered from 1 for display: section 0 shows "1".
      case 0: value = std::to_string(indexPath.section + 1); break;
      case 1: value = text(step.actionType); break;
      // The slash is written even if one part is absent: operator "A" without a group shows "A/".
      case 2: value = text(step.operatorName) + "/" + text(step.operatorGroup); break;
      case 3: value = text(step.operateEndtime); break;
      case 4: value = text(step.dealInfo); break;
    }
    return {kStepTitles[indexPath.row], value};
  }
  return {};
}

// Fills and lays out a row in one go. Both cellForRow and heightForRow use it, so the height
// reported is the one the labels were measured for.
std::shared_ptr<phone::TableViewCell> CusfaultDetailVC::makeRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) {
    cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
    cell->setFrame({80, 5, 150, 33});
    // The labels are created once per cell and found again by tag on reuse: 1 is the title on one
    // line, 2 the value with unlimited lines.
    for (int tag : {1, 2}) {
      auto label = std::make_shared<phone::Label>(tag == 1 ? phone::Rect{5, 5, 200, 33} : phone::Rect{100, 5, 150, 33});
      label->setTag(tag);
      label->setNumberOfLines(tag == 1 ? 1 : 0);
      label->setBackgroundColor(phone::Color::clear());
      label->setOpaque(false);
      label->setHighlightedTextColor(phone::Color::white());
      cell->contentView()->addSubview(label);
    }
  }
  // A reused cell still holds another row's texts, fonts and frames, so these are set again on
  // each call. Fonts and texts come before the measuring that depends on them.
  auto [title, value] = rowTexts(table.tag(), indexPath);
  auto* titleLabel = cell->contentView()->viewWithTag<phone::Label>(1);
  auto* valueLabel = cell->contentView()->viewWithTag<phone::Label>(2);
  int size = Global::fontSize();
  titleLabel->setFont(phone::Font::boldSystem(size));
  valueLabel->setFont(phone::Font::system(size));
  titleLabel->setText(title);
  valueLabel->setText(value);
  // The value sits 85 points in and keeps 65 points free on the right.
  double width = std::max(table.bounds().width(), 150.0);
  // A title wider than the space before the value pushes the value right
  // rather than running under it.
  double titleWidth = titleLabel->sizeThatFits({200, 33}).width;
  // A title 60 points wide needs 5 + 60 + 6 = 71, so the value stays at 85; one of 120 points
  // moves it to 131.
  double left = std::max(85.0, 5 + titleWidth + 6);
  phone::Rect area{left, 10, width - 45 - left, 35 - 10};
  // The width is fixed and the height practically unbounded, so the text wraps within the area and
  // reports its full height. In a table 320 wide with left at 85 the area is 190 wide.
  phone::Size fitted = valueLabel->sizeThatFits({area.width(), 100000});
  valueLabel->setFrame({area.x(), area.y(), std::min(fitted.width, area.width()), fitted.height});
  // Tall enough for every line of the value: a value of two lines would be cut
  // at a fixed 35 points.
  double height = std::max(35.0, fitted.height + 15);
  // A value 16 points high gives 31 and is raised to 35; one of 40 points gives 55.
  cell->setFrame({20, 5, width, height});
  return cell;
}

std::shared_ptr<phone::TableViewCell> CusfaultDetailVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  return makeRow(table, indexPath);
}

std::optional<double> CusfaultDetailVC::heightForRow(phone::TableView& table, phone::IndexPath indexPath) {
  // Builds a whole row just to measure it, so a change to the layout in makeRow needs no second
  // height formula.
  return makeRow(table, indexPath)->frame().height();
}

// ----- actions

void CusfaultDetailVC::acceptBill() {
  // Tells callback that the answer belongs to an accept; 2 stands for feedback.
  serviceType_ = 1;
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(actionValues(listbBill_ ? listbBill_->taskId : std::nullopt), kAcceptCode);
  showActivityView();
  closeMenu();
}

// First half of the feedback: it fetches the reasons, getDicArray opens the dialog with them, and
// the dialog calls the other overload to send.
void CusfaultDetailVC::feedback() {
  closeMenu();
  showActivityView();
  dicType_ = 1;
  auto service = std::make_shared<DictionaryItemService>();
  service->setClassName(this);
  service->callService(reasonQueryValues(), DictionaryItemService::kInterfaceCode);
}

void CusfaultDetailVC::getDicArray(const std::optional<DictionaryItems>& items) {
  removeActivityViewLater();
  // With no reasons the feedback ends here and no dialog opens.
  if (dicType_ == 1 && items && !items->empty()) showDialog(*items);
}

void CusfaultDetailVC::showDialog(const DictionaryItems& items) {
  phone::WeakRef<CusfaultDetailVC> self(this);
  // The dialog's handler may run after the screen has gone, so it holds the screen weakly.
  feedbackView_ = showFeedbackDialog(items, [self](const std::optional<std::string>& code, const std::string& info) {
    if (auto* s = self.get()) s->feedback(code, info);
  });
}

void CusfaultDetailVC::feedback(const std::optional<std::string>& code, const std::string& info) {
  showActivityView();
  serviceType_ = 2;
  Value::Map values = actionValues(listbBill_ ? listbBill_->taskId : std::nullopt);
  values["dialPhone"] = Value("");
  // Without a chosen reason the key is left out, while the entered text is still sent.
  if (code) values["controlCode"] = Value(*code);
  values["controlInfo"] = Value(info);
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(values, kFeedbackCode);
}

// Removes the overlay at once, along with a removal still waiting from an earlier answer.
void CusfaultDetailVC::serviceFailed() { removeActivityView(); }

void CusfaultDetailVC::callback(bool success, const Value::Map&) {
  removeActivityViewLater();
  if (serviceType_ == 1) {
    if (success) {
      // The record is shared with whoever handed it in, so the new status is seen there without
      // another query.
      if (listbBill_) listbBill_->taskStatus = kStatusRevert;
      showSystemTip("已接单！");
    } else {
      showSystemTip("接单失败！");
    }
  } else if (serviceType_ == 2) {
    showSystemTip(success ? "反馈成功！" : "反馈失败！");
  }
}

void CusfaultDetailVC::changeDispatch() {
  closeMenu();
  // Without the detail there is no dealing group whose members could be offered.
  std::optional<std::string> group = detailBill_ ? detailBill_->cusTaskVO->dealObjectGroup : std::nullopt;
  // Tested before use: past this point the group is dereferenced for the request.
  if (isNull(group)) {
    showSystemTip("未能获取转派成员名单！");
    return;
  }
  showActivityView();
  auto service = std::make_shared<ComListService>();
  service->setListNodeName("userVOs/userVO");
  service->callService({{"orgId", Value(*group)}}, kMembersCode, this);
}

void CusfaultDetailVC::callback4List(const std::optional<std::vector<Row>>& rows,
                                     const std::optional<std::string>& returnCode) {
  // Removed without the usual delay, as a dispatch form may be pushed straight after.
  removeActivityView();
  // One member per name: a later row of a name gives that name its id.
  std::vector<Dealobject> members;
  // A return code marks a failed query; its rows are ignored and the empty member list leads to
  // the tip below.
  if (!returnCode && rows) {
    for (const Row& row : *rows) {
      auto name = row.find("userName");
      auto id = row.find("userId");
      // A member without a name or an id cannot be chosen or sent.
      if (name == row.end() || id == row.end() || name->second.empty() || id->second.empty()) continue;
      // Rows (A, 7), (B, 8), (A, 9) give A with 9 and B with 8, in order of first appearance.
      auto same = std::find_if(members.begin(), members.end(), [&](const Dealobject& d) { return d.name == name->second; });
      if (same != members.end())
        same->id = id->second;
      else
        members.push_back({id->second, name->second});
    }
  }
  if (members.empty()) {
    showSystemTip("未能获取转派成员名单！");
    return;
  }
  // Safe to take the front here because an empty list has returned above; its name becomes the
  // form's preset choice.
  std::optional<std::string> first = members.front().name;
  Value::Map params = {{"firstValue", Value(*first)}, {"billType", Value("2")}};
  if (listbBill_ && listbBill_->taskId) params["taskId"] = Value(*listbBill_->taskId);
  if (listbBill_ && listbBill_->taskSn) params["taskSn"] = Value(*listbBill_->taskSn);
  auto form = std::make_shared<ChangeDispatchVC>();
  form->initData(ScreenInput(params));
  form->setDealobjectMap(members);
  form->pushViewControllerFromSuperVC(*this, true);
}

void CusfaultDetailVC::revertBill() {
  showActivityView();
  // Without a list record the query goes out with no values. Its answer arrives through the
  // outcome's own handlers, so serviceType_ is not involved.
  Value::Map values = listbBill_ ? causeQueryValues(*listbBill_) : Value::Map{};
  BillOutcome<CusfaultDetailVC> outcome;
  outcome.endBusy = [](CusfaultDetailVC& s) { s.removeActivityViewLater(); };
  outcome.answered = [](CusfaultDetailVC& s, const std::string& reply) { s.causesReply(reply); };
  outcome.failed = [](CusfaultDetailVC& s) { s.removeActivityView(); };
  sendBillRequest(*this, kCausesCode, std::move(values), std::move(outcome));
}

void CusfaultDetailVC::causesReply(const std::string& reply) {
  auto parser = BaseParser::parse<CodeExtParser>(reply);
  // The close-out form is built only when there is at least one cause to choose from; otherwise
  // the menu stays as it is.
  if (!parser || !parser->codeExtList || parser->codeExtList->empty()) {
    showSystemTip("没有查询到相应数据！");
    return;
  }
  auto form = std::make_shared<CusfaultRevertVC>();
  // Must precede initContentView: the form's rows are built from the causes and from the bill's
  // isHd.
  form->initRevertData(*parser->codeExtList, listbBill_);
  form->initContentView(0);
  form->pushViewControllerFromSuperVC(*this, true);
  closeMenu();
}

}  // namespace kiv
