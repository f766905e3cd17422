/*
 * Loads one bill, its steps and its circuits by separate queries and shows each in a table on its
 * own page. A query goes through send, which handles the overlay, and its answer through received,
 * which stores the records and rebuilds the page. The table methods then read those records
 * through rowText, with the table's tag as the page number. Menu choices take another path: they
 * become operation codes that dealCode passes to a single action object.
 */
#include "client/broadband/BnetDetailVC.h"

#include <algorithm>

#include "KivSDK/core/Global.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr const char* kNothingFound = "没有查询到相应数据！";

// An absent value leaves its key out of the request instead of sending an empty text.
void put(Value::Map& map, const std::string& key, const std::optional<std::string>& value) {
  if (value) map[key] = Value(*value);
}

// The menu entries' operations of the broadband rights, and their codes.
const std::vector<std::pair<const char*, const char*>>& entryOperations() {
  static const std::vector<std::pair<const char*, const char*>> ops = {
      {"acceptBill", bnetcode::kAccept},       {"feedback", bnetcode::kFeedback},
      {"revertBill", bnetcode::kRevert},       {"requestBill", bnetcode::kRequest},
      {"responseBill", bnetcode::kResponse},   {"changeDispatch", bnetcode::kChange},
      {"uploadPhoto", bnetcode::kCamera},
  };
  return ops;
}
}  // namespace

BnetDetailVC::BnetDetailVC() {
  tabMenus_ = {"工单信息", "步骤信息", "资源信息"};
  setTotalPage(3);
  // A chosen menu entry names its operation; each runs the code it stands for.
  for (const auto& [op, code] : entryOperations()) {
    // The code is copied into a string that the action owns, so it does not depend on the loop
    // variable.
    std::string c = code;
    registerAction(op, [this, c](phone::Trackable*, const phone::Event*) {
      if (menuBar()) menuBar()->dismiss();
      dealCode(c);
    });
  }
}

// The record may be missing; the queries then go out without the bill's keys, and the menu offers
// no action.
void BnetDetailVC::initData(const ScreenInput& input) { listbBill_ = input.record<BnetModel>(); }

void BnetDetailVC::viewDidLoad() {
  BaseDetailVC::viewDidLoad();
  setTitle(Global::lang("bnetMainBillDetail"));
  loadBill();
}

// The page index chooses the query: 0 the bill, 1 the steps in ascending order, 2 the circuits.
// Other indexes load nothing.
void BnetDetailVC::initloadData(unsigned index) {
  if (index == 0) loadBill();
  if (index == 1) loadSteps("ASC");
  if (index == 2) loadCircuits();
}

void BnetDetailVC::loadBill() {
  Value::Map data;
  put(data, "MAINSN", listbBill_ ? listbBill_->mainSn : std::nullopt);
  put(data, "DISPSN", listbBill_ ? listbBill_->dispSn : std::nullopt);
  put(data, "ISHISTORY", listbBill_ ? listbBill_->isHistory : std::nullopt);
  send(Query::Bill, kBillCode, std::move(data));
}

// Asks for the first page of ten steps only. Changing the order is a new query with "ASC" or
// "DESC"; the steps already held are not sorted here.
void BnetDetailVC::loadSteps(const std::string& order) {
  Value::Map data;
  put(data, "MAINSN", listbBill_ ? listbBill_->mainSn : std::nullopt);
  put(data, "DISPSN", listbBill_ ? listbBill_->dispSn : std::nullopt);
  put(data, "ISHISTORY", listbBill_ ? listbBill_->isHistory : std::nullopt);
  data["ORDERFLAG"] = order;
  data["PAGESIZE"] = "10";
  data["PAGE"] = "1";
  send(Query::Steps, kStepCode, std::move(data));
}

void BnetDetailVC::loadCircuits() {
  Value::Map data;
  put(data, "MAINSN", listbBill_ ? listbBill_->mainSn : std::nullopt);
  put(data, "DISPSN", listbBill_ ? listbBill_->dispSn : std::nullopt);
  // The circuit is looked up by the list bill's clogCode, not by a value from the loaded detail.
  put(data, "CIRCUITID", listbBill_ ? listbBill_->clogCode : std::nullopt);
  send(Query::Circuits, kCircuitCode, std::move(data));
}

void BnetDetailVC::send(Query which, const std::string& code, Value::Map data) {
  // The earlier overlay is hidden at once and its pending removal dropped, so that only the newest
  // query's overlay remains. This cancels every delayed call registered under this screen, which
  // matters if another one is added.
  phone::RunLoop::main().cancelPerforms(this);
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(view(), Global::lang("loadingData"), 180);
  BillOutcome<BnetDetailVC> outcome;
  outcome.endBusy = [](BnetDetailVC& s) { s.removeOverlayAfter(1.5); };
  outcome.answered = [which](BnetDetailVC& s, const std::string& reply) { s.received(which, reply); };
  outcome.failed = [which](BnetDetailVC& s) {
    // Only a failed bill query can lock the menu, and only while no detail is held. After one good
    // load, a later failure leaves the actions available.
    if (which == Query::Bill) s.notLoaded_ = !s.detailBill_;
    s.removeOverlayAfter(0);  // the box says it; no "loading" stays under it
  };
  sendBillRequest(*this, code, std::move(data), std::move(outcome));
}

void BnetDetailVC::removeOverlayAfter(double seconds) {
  // The timer remembers the overlay that is current now, not the member. If a new query replaces
  // it meanwhile, the new overlay is not hidden by the old timer, and the weak pointer does not
  // keep the old one alive.
  std::weak_ptr<phone::ActivityOverlay> weak = overlay_;
  phone::RunLoop::main().performAfter(seconds, [weak] {
    if (auto o = weak.lock()) o->hide(true);
  }, this);
}

void BnetDetailVC::received(Query which, const std::string& reply) {
  std::optional<std::string> body = reply;
  bool nothing = false;
  switch (which) {
    case Query::Bill: {
      auto p = BaseParser::parse<BnetDetailParser>(body);
      // A reply without a bill record keeps the detail from an earlier load, so the "nothing
      // found" tip appears only when there has never been one.
      if (p && p->bnetDetailModel) detailBill_ = p->bnetDetailModel;
      initContentView(0);
      nothing = !detailBill_;
      notLoaded_ = !detailBill_;
      break;
    }
    case Query::Steps: {
      auto p = BaseParser::parse<BnetStepDetailsParser>(body);
      // Unlike the bill, the steps are replaced on each answer: an unreadable reply empties the
      // list. The circuits below follow the same rule.
      stepDetailArray_ = p ? p->setpList : std::vector<std::shared_ptr<BnetStepDetailsModel>>{};
      initContentView(1);
      nothing = stepDetailArray_.empty();
      break;
    }
    case Query::Circuits: {
      auto p = BaseParser::parse<ToolsBnetQueryCircuitinfoParser>(body);
      resourceDetailArray_ = p ? p->circuitInfoList : std::vector<std::shared_ptr<ToolsBnetQueryCircuitinfoModel>>{};
      initContentView(2);
      nothing = resourceDetailArray_.empty();
      break;
    }
  }
  // The tip comes last, after the page has been rebuilt from the new records.
  if (nothing) showSystemTip(kNothingFound);
}

void BnetDetailVC::getContentView(phone::View& page, int index) {
  if (index < 0 || index > 2) return;
  auto table = std::make_shared<phone::TableView>(
      phone::Rect{0, 5, page.frame().width(), page.frame().height() - 10}, phone::TableViewStyle::Grouped);
  table->setSeparatorStyle(phone::TableViewCellSeparatorStyle::SingleLine);
  table->setBackgroundColor(phone::Color::clear());
  // The tag carries the page number, and the section, row, text and height methods all select
  // their data by it.
  table->setTag(index);
  table->setDataSource(phone::WeakRef<phone::TableViewDataSource>(this));
  table->setDelegate(phone::WeakRef<phone::TableViewDelegate>(this));
  tables_[index] = table;
  page.addSubview(table);
}

std::shared_ptr<phone::Label> BnetDetailVC::labelFor(SlidingTabsControl&, unsigned index) {
  auto label = std::make_shared<phone::Label>();
  // An index past the last tab gives an empty label instead of reading outside the list.
  label->setText(index < tabMenus_.size() ? tabMenus_[index] : std::string());
  label->setFont(phone::Font::system(12));
  label->setNumberOfLines(3);
  label->setLineBreakMode(phone::LineBreakMode::TruncateMiddle);
  return label;
}

// Nothing and an empty list are different answers here: nothing means the detail failed to load,
// while an empty list means the bill is missing or its history flag is not exactly "N".
std::optional<std::vector<std::string>> BnetDetailVC::getMenuItemCodes() {
  // A bill whose detail did not load offers no action.
  if (notLoaded_) return std::nullopt;
  std::vector<std::string> codes;
  if (!listbBill_ || listbBill_->isHistory != std::optional<std::string>("N")) return codes;
  codes = {bnetcode::kFeedback, bnetcode::kRequest, bnetcode::kResponse, bnetcode::kChange, bnetcode::kCamera};
  // The state-dependent code goes at the end, so the first five keep their places. An open bill
  // with flag "ACCEPT" has six codes, with accept at index 5.
  if (listbBill_->processFlag == std::optional<std::string>("ACCEPT")) codes.push_back(bnetcode::kAccept);
  if (listbBill_->processFlag == std::optional<std::string>("REVERT")) codes.push_back(bnetcode::kRevert);
  return codes;
}

void BnetDetailVC::menuButtonPressed(int index) {
  // The sheet reports the index in the full code list.
  auto codes = getMenuItemCodes().value_or(std::vector<std::string>{});
  // The list is built again for each press, so the index is right only if the bill's flags have
  // not changed since the menu was shown. An index outside the list does nothing.
  if (index >= 0 && index < int(codes.size())) dealCode(codes[index]);
}

void BnetDetailVC::dealCode(const std::string& code) {
  // The action object is made once and keeps serving this screen, so it works on the bill that was
  // set at the first call.
  if (!bi_) {
    bi_ = std::make_shared<BnetBI>();
    bi_->setOperView(view());
    bi_->setListMode(listbBill_);
    bi_->setViewCtrl(this);
    bi_->setBiDelegate(phone::WeakRef<BIDelegate>(this));
  }
  bi_->deal(code);
}

// The code of the finished action is ignored; whichever it was, the screen is left if there is a
// navigation controller.
void BnetDetailVC::resultCallback(const std::optional<std::string>&) {
  // Leaving may release this screen; it stays until the call returns.
  auto keep = shared_from_this();
  if (auto* nav = navigationController()) nav->popViewController(true);
}

// The tag names the order to ask for, 1 for descending and 2 for ascending; cellForRow sets it.
void BnetDetailVC::sortButtonPress(phone::Button& sender) {
  if (sender.tag() == 1) loadSteps("DESC");
  if (sender.tag() == 2) loadSteps("ASC");
}

// ----- the page tables

int BnetDetailVC::numberOfSections(phone::TableView& table) {
  // The bill is one section, while each step or circuit has a section of its own. An empty list
  // therefore shows no rows at all.
  switch (table.tag()) {
    case 0: return 1;
    case 1: return int(stepDetailArray_.size());
    case 2: return int(resourceDetailArray_.size());
  }
  return 0;
}

int BnetDetailVC::numberOfRows(phone::TableView& table, int) {
  switch (table.tag()) {
    case 0: return kBillRows;
    case 1: return kStepRows;
    case 2: return kCircuitRows;
  }
  return 0;
}

// Both the cell and its height come from this one lookup, so they cannot disagree about a row's
// text. The order of the entries is the order on screen.
std::optional<std::pair<std::string, std::string>> BnetDetailVC::rowText(int page, phone::IndexPath ip) const {
  auto t = [](const OptionalText& v) { return bnet::text(v); };
  if (page == 0) {
    // The table still reports its twelve rows before the bill is loaded; they stay blank until
    // then.
    if (!detailBill_) return std::nullopt;
    const auto& d = *detailBill_;
    const std::pair<std::string, std::string> rows[kBillRows] = {
        {Global::lang("bill_mainSn"), t(d.mainSn)},
        {Global::lang("bill_dispatchsn"), t(d.dispSn)},
        {Global::lang("bnet_clogCode"), t(d.clogCode)},
        {"故障大类：", t(d.bigSpecialtyName)},
        {"故障小类：", t(d.specialtyName)},
        {"联系人：", t(d.contactor)},
        {"客户电话：", t(d.contactPhone)},
        {"故障概述：", t(d.complCauseName)},
        {"故障说明：", t(d.predetailInfo)},
        {"障碍地址：", t(d.faultAddr)},
        {"申告来源：", t(d.complaintSrc)},
        {"剩余时间：", t(d.billLeftTimeContent)},
    };
    if (ip.row < 0 || ip.row >= kBillRows) return std::nullopt;
    return rows[ip.row];
  }
  if (page == 1) {
    // The section picks the step and the row picks its field: section 2, row 1 is the third step's
    // procOperName.
    if (ip.section < 0 || ip.section >= int(stepDetailArray_.size())) return std::nullopt;
    const auto& s = *stepDetailArray_[ip.section];
    // The array takes its size from the row constant. A further entry without a larger constant
    // does not compile, and a larger constant without an entry gives a row with empty texts.
    const std::pair<std::string, std::string> rows[kStepRows] = {
        {Global::lang("bill_bnet_stepRowSn"), t(s.stepId)},
        {Global::lang("bill_bnet_stepProcoperName"), t(s.procOperName)},
        {Global::lang("bill_bnet_stepProcTime"), t(s.procTime)},
        {Global::lang("bill_bnet_stepName"), t(s.stepName)},
        {Global::lang("bill_bnet_stepProcDesc"), t(s.procDesc)},
    };
    if (ip.row < 0 || ip.row >= kStepRows) return std::nullopt;
    return rows[ip.row];
  }
  if (page == 2) {
    if (ip.section < 0 || ip.section >= int(resourceDetailArray_.size())) return std::nullopt;
    const auto& c = *resourceDetailArray_[ip.section];
    const std::pair<std::string, std::string> rows[kCircuitRows] = {
        {"电路名称：", t(c.circuitName)},       {"业务代号：", t(c.serviceNumber)},
        {"资源路由ID：", t(c.rmsCirId)},        {"电路类型：", t(c.circuitType)},
        {"A端联系人：", t(c.cUserLinkmanA)},    {"Z端联系人：", t(c.cUserLinkmanZ)},
        {"A端联系电话：", t(c.cUserLinkmanPhoneA)}, {"Z端联系电话：", t(c.cUserLinkmanPhoneZ)},
        {"A端地址：", t(c.stationA)},           {"Z端地址：", t(c.stationB)},
        {"长途电路编：", t(c.longServiceNo)},   {"路由类型：", t(c.circuitRoute)},
        {"速率：", t(c.nRate)},                 {"IP地址段：", t(c.cipsegment)},
        {"电路文本：", t(c.cirText)},           {"光路编码：", t(c.opticalText)},
    };
    if (ip.row < 0 || ip.row >= kCircuitRows) return std::nullopt;
    return rows[ip.row];
  }
  return std::nullopt;
}

// Measures with the same fonts and line settings that cellForRow uses; if one side changes alone,
// values are cut off or rows get the wrong height.
phone::Rect BnetDetailVC::valueFrame(const std::string& title, const std::string& value, double rowWidth) const {
  phone::Label titleProbe;
  titleProbe.setFont(phone::Font::boldSystem(Global::fontSize()));
  titleProbe.setNumberOfLines(1);
  titleProbe.setText(title);
  // A title wider than the space before the value pushes the value right
  // rather than running under it.
  double left = std::max(80.0, 5 + titleProbe.sizeThatFits({200, 33}).width + 6);
  // In a 320-point row, a title 60 wide keeps the value at 80 with a width of 200; a title 100
  // wide moves it to 111 with a width of 169. The width never falls below 40, however long the
  // title.
  double width = std::max(rowWidth - 40 - left, 40.0);
  phone::Label probe;
  probe.setFont(phone::Font::system(Global::fontSize()));
  probe.setNumberOfLines(0);
  probe.setLineBreakMode(phone::LineBreakMode::WordWrap);
  probe.setText(value);
  return {left, 10, width, probe.sizeThatFits({width, 10000}).height};
}

// Makes a new cell on each call, so no labels or sort button from another row need clearing.
std::shared_ptr<phone::TableViewCell> BnetDetailVC::cellForRow(phone::TableView& table, phone::IndexPath ip) {
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
  auto text = rowText(table.tag(), ip);
  if (!text) return cell;
  double width = table.frame().width();
  auto title = std::make_shared<phone::Label>(phone::Rect{5, 5, 200, 33});
  title->setNumberOfLines(1);
  title->setFont(phone::Font::boldSystem(Global::fontSize()));
  title->setBackgroundColor(phone::Color::clear());
  title->setHighlightedTextColor(phone::Color::white());
  title->setText(text->first);
  auto value = std::make_shared<phone::Label>();
  value->setFont(phone::Font::system(Global::fontSize()));
  value->setNumberOfLines(0);
  value->setLineBreakMode(phone::LineBreakMode::WordWrap);
  value->setBackgroundColor(phone::Color::clear());
  value->setHighlightedTextColor(phone::Color::white());
  value->setText(text->second);
  value->setFrame(valueFrame(text->first, text->second, width));
  cell->contentView()->addSubview(title);
  cell->contentView()->addSubview(value);
  if (table.tag() == 1 && ip.row == 0) {
    // The section is known to be in range, because rowText returned a text for it.
    long long id = bnet::leadingNumber(stepDetailArray_[ip.section]->stepId);
    if (id == 0 || id == 1) {
      auto sort = phone::Button::make(phone::ButtonType::Custom, {260, 5, 200, 33});
      sort->setImage(phone::Image::named("sys_sort"));
      sort->setContentHorizontalAlignment(phone::ContentHorizontalAlignment::Left);
      sort->setTitleColor(phone::Color::black());
      // Step id 1 gives tag 1, which asks for descending order; id 0 gives tag 2, which asks for
      // ascending.
      sort->setTag(id == 0 ? 2 : 1);
      // The button holds the screen weakly, so a press after the screen is gone does nothing.
      phone::WeakRef<BnetDetailVC> self(this);
      sort->addAction([self](phone::Trackable* sender, const phone::Event*) {
        auto* b = dynamic_cast<phone::Button*>(sender);
        if (auto* s = self.get(); s && b) s->sortButtonPress(*b);
      }, phone::ControlEvents::TouchUpInside);
      cell->contentView()->addSubview(sort);
    }
  }
  return cell;
}

std::optional<double> BnetDetailVC::heightForRow(phone::TableView& table, phone::IndexPath ip) {
  auto text = rowText(table.tag(), ip);
  if (!text) return 35;
  double h = valueFrame(text->first, text->second, table.frame().width()).height();
  // A value 60 points high makes a row of 75, the 10 above it from valueFrame and 5 below. Values
  // up to 35 high, and rows without data, use the standard 35.
  return h > 35 ? h + 15 : 35;
}

}  // namespace kiv
