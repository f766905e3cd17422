/*
 * Shows the broadband bills as a paged, expandable table with four tabs, a search panel and
 * buttons in the rows. The chosen tab, filters and sort order live in members; loadDataWithPage
 * sends two requests, one for the counts in the title and one for a page of bills, which
 * reloadArrayFormXML turns into records. Rows read these records back through billAt, and a button
 * finds its bill through the row number kept in its cell's tag. Row actions set currentBill_
 * first, then go to one shared BnetBI or to the call confirmation, which dials and records the
 * call.
 */
#include "client/broadband/BnetBillListVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserModel.h"
#include "client/broadband/BnetDetailVC.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/LookupParsers.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {

// One row per tab, tying together the keys that different parts of the screen use for it. The
// model string is what model_ holds, the tag identifies the tab bar item, and the two keys look up
// the title text and the count.
struct Tab {
  const char* model;
  int tag;
  const char* titleKey;
  // Key into billCountArray_, so it has to match the key the count reply uses; a mismatch shows as
  // a count of 0.
  const char* countKey;
  const char* console;
};
// The order here is the order on screen, and the first entry is also the tab selected at start and
// the fallback for an unknown model or tag. Tags do not follow the positions (102 comes before
// 101), so tabs are matched by tag, not by index.
const Tab kTabs[4] = {
    {"comm", 102, "bill_bnet_comm", "IDB_SVR_BUSNAVIGATE_COMM", " model//普通工单"},
    {"bloc", 101, "bill_bnet_bloc", "IDB_SVR_BUSNAVIGATE_BLOC", " model//集团工单"},
    {"hangup", 103, "bill_bnet_hangup", "IDB_SVR_BUSNAVIGATE_HANGUP", " model//挂起工单"},
    {"datebill", 104, "bill_bnet_datebill", "IDB_SVR_BUSNAVIGATE_DATEBILL", " model//当天工单"},
};
// Returns a reference into the static table, so it stays valid; an unknown model gives the "comm"
// tab.
const Tab& tabOf(const std::string& model) {
  for (const auto& t : kTabs)
    if (model == t.model) return t;
  return kTabs[0];
}

constexpr const char* kCallMessage =
    "是否呼叫该用户（直接拨主叫号码，主叫号码不存在则拨联系号码） 注：本次呼叫会被录音！";

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "中1" is four
// bytes but counts as 2.
size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Whether the signed-in user's menu contains the code. With no user the answer is false, so the
// row buttons that depend on it are left out.
bool holds(const char* code) {
  auto user = Global::user();
  return user && MenuBO().getMenu(code, user->userId) != nullptr;
}

}  // namespace

BnetBillListVC::BnetBillListVC() = default;

// The delayed removals of the message view capture a bare this. They are scheduled with this as
// their owner, so cancelling by owner here keeps them from running on a destroyed screen.
BnetBillListVC::~BnetBillListVC() { phone::RunLoop::main().cancelPerforms(this); }

void BnetBillListVC::viewDidLoad() {
  BaseBillListVC::viewDidLoad();
  tabBar_ = std::make_shared<phone::TabBar>(phone::Rect{0, 367, 320, 49});
  // Items are added in table order, so tabItems_[0] below is the "comm" tab.
  for (const auto& t : kTabs)
    tabItems_.push_back(std::make_shared<phone::TabBarItem>(Global::lang(t.titleKey),
                                                            phone::Image::named("sys_tab_icon_search"), t.tag));
  tabBar_->setItems(tabItems_);
  tabBar_->setSelectedItem(tabItems_[0].get());
  tabBar_->setBackgroundImage(SkinEngine::sharedSkinEngine()->getBottomImage());
  tabBar_->setDelegate(phone::WeakRef<phone::TabBarDelegate>(this));
  view()->addSubview(tabBar_);
}

void BnetBillListVC::viewDidLayoutSubviews() {
  BaseBillListVC::viewDidLayoutSubviews();
  // At the foot of the view (y 367 of the 416-point view of the smaller
  // screens), the table ending above it.
  double h = view()->bounds().height();
  if (tabBar_) tabBar_->setFrame({0, h - 49, 320, 49});
  if (auto table = baseTableView()) {
    phone::Rect f = table->frame();
    // The table gets what is left between its own top and the tab bar: with a height of 504 and a
    // table at y 44, 504 - 49 - 44 = 411. The lower bound of 0 prevents a negative height when the
    // view is very short.
    f.size.height = std::max(0.0, h - 49 - f.y());
    if (f != table->frame()) table->setFrame(f);
  }
}

// ----- pages

void BnetBillListVC::loadDataWithPage(int page) {
  // The page is stored before either request goes out. The count request and the page request are
  // independent, so their replies may come in either order.
  setCurrentPage(page);
  showMessageView(view(), Global::lang("loadingData"));
  Value::Map counts;
  // Without a signed-in user the key is left out rather than sent empty; loginName below is
  // handled the same way.
  if (auto id = bnet::userField(&UserModel::userId)) counts["USERID"] = *id;
  // The reply can arrive after the screen has gone; the weak reference then yields null and the
  // reply is dropped.
  phone::WeakRef<BnetBillListVC> self(this);
  RequestReceiver::send(kCountCode, counts, [self](const SoapResult& reply) {
    if (auto* s = self.get()) s->handlerCallbackCount(reply);
  });

  Value::Map data;
  if (auto login = bnet::userField(&UserModel::loginName)) data["loginName"] = *login;
  data["PAGESIZE"] = "15";
  data["PAGE"] = std::to_string(page);
  // Filters that are not set go out as empty strings. They hold the values of the last search, so
  // further pages and tab changes keep using them.
  data["SUBNAME"] = subName_.value_or("");
  data["billSn"] = mainSn_.value_or("");
  data["begin"] = "0";
  data["length"] = "15";
  data["orderCode"] = orderCode_;
  getListData(std::move(data), kListCode);
}

void BnetBillListVC::handlerCallbackCount(const SoapResult& reply) {
  // The counts share the page's overlay and its failure box; a failed count
  // keeps the previous counts.
  auto text = answeredReply(reply);
  if (!text) {
    if (overlay_) overlay_->setLabelText(Global::lang("loadFailed"));
    // The failure text stays for 1.5 seconds before the overlay goes.
    phone::RunLoop::main().performAfter(1.5, [this] { removeMessageView(); }, this);
    return;
  }
  // A reply that cannot be parsed also leaves the old counts in place, and the title is then
  // rebuilt from them.
  if (auto p = BaseParser::parse<BillCountParser>(*text)) billCountArray_ = p->DicArray;
  // The counts may answer after the page: the title shows them either way.
  showCountTitle();
  phone::RunLoop::main().performAfter(1.5, [this] { removeMessageView(); }, this);
}

// Reads model_ and billCountArray_ afresh on each call, so it can run after either reply. A tab
// without a count shows 0; a count of "12" makes the title end in "-(12)".
void BnetBillListVC::showCountTitle() {
  const Tab& tab = tabOf(model_);
  auto count = billCountArray_.find(tab.countKey);
  long long n = count == billCountArray_.end() ? 0 : bnet::signedLeadingNumber(count->second);
  setTitle(Global::lang(tab.titleKey) + "-(" + std::to_string(n) + ")");
}

// Turns a page reply into records for the table. A missing or unparsable reply is treated as an
// empty page with a total of 0, which also brings up the box saying there are no bills.
std::optional<std::vector<std::any>> BnetBillListVC::reloadArrayFormXML(const std::optional<std::string>& xml) {
  std::shared_ptr<BnetParser> parser;
  if (xml) parser = BaseParser::parse<BnetParser>(BaseParser::deleteThreeBlanks(*xml));
  std::vector<std::shared_ptr<BnetModel>> bills = parser ? parser->billList : std::vector<std::shared_ptr<BnetModel>>{};
  long long total = parser ? parser->totalCount : 0;
  // Capped at 1073741824 before narrowing, because the parser's total is wider than int: a total
  // of 5000000000 would not fit.
  setTotalCount(int(std::min<long long>(total, 1 << 30)));
  if (total == 0) UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), "没有工单数据!");
  // Each page replaces the list of the tab named by model_, so tabList gives the last page
  // received for a tab, not all pages together. A model other than the three named here goes to
  // the normal list, matching the fallback in tabList.
  if (model_ == "bloc") groupInfoArray_ = bills;
  else if (model_ == "hangup") hangupInfoArray_ = bills;
  else if (model_ == "datebill") currentdayInfoArray_ = bills;
  else normalInfoArray_ = bills;
  showCountTitle();
  phone::RunLoop::main().performAfter(1.5, [this] { removeMessageView(); }, this);
  // Each record must hold exactly a shared_ptr<BnetModel>, since billAt casts to that type and
  // gives null for anything else.
  return std::vector<std::any>(bills.begin(), bills.end());
}

// Returns a reference to the member, so its content changes when the next page for that tab
// arrives.
const std::vector<std::shared_ptr<BnetModel>>& BnetBillListVC::tabList(const std::string& tab) const {
  if (tab == "bloc") return groupInfoArray_;
  if (tab == "hangup") return hangupInfoArray_;
  if (tab == "datebill") return currentdayInfoArray_;
  return normalInfoArray_;
}

// The pointer form of any_cast returns null on a wrong type instead of throwing. Callers therefore
// have one case to check, covering both a missing row and a foreign record.
std::shared_ptr<BnetModel> BnetBillListVC::billAt(int index) const {
  const std::any* r = recordAt(index);
  if (!r) return nullptr;
  auto* bill = std::any_cast<std::shared_ptr<BnetModel>>(r);
  return bill ? *bill : nullptr;
}

// ----- rows

std::shared_ptr<TierGroupCell> BnetBillListVC::mainTableSetItem(phone::TableView&, std::shared_ptr<TierGroupCell> item,
                                                                phone::IndexPath ip) {
  auto bill = billAt(ip.row);
  auto* cell = dynamic_cast<BnetCell*>(item.get());
  if (!bill || !cell) return item;
  using bnet::text;
  cell->mainSnLabel()->setText(text(bill->mainSn));
  cell->dealLineTimeLabel()->setText(text(bill->billLeftTimeContent));
  cell->clogCodeLabel()->setText(text(bill->clogCode));
  cell->specialtyNameLabel()->setText(text(bill->bigSpecialtyName) + "/" + text(bill->specialtyName));
  // Must come before the buttons and badges are added: this method adds new subviews every time a
  // row is filled.
  cell->clearDecorations();

  // Upper-cased so that the state matches in any letter case. ACCEPT allows accept and feedback,
  // REVERT allows close-out and feedback, HANGUP allows feedback alone; any other state gets no
  // action button and keeps the default call image.
  std::string state = bnet::upper(bill->processFlag);
  const char* statusImage = nullptr;
  const char* callImage = "ic_bill_backbill";
  bool accept = false, revert = false, remark = false;
  if (state == "ACCEPT") statusImage = "bill_daijie", callImage = "ic_bill_receive", accept = remark = true;
  else if (state == "REVERT") statusImage = "bill_return", callImage = "ic_bill_return", revert = remark = true;
  else if (state == "HANGUP") callImage = "ic_bill_hangup", remark = true;

  // The call button is added whatever the state or menu rights are; callLinkMan checks the number
  // when it is pressed.
  auto call = phone::Button::make(phone::ButtonType::Custom, {5, 5, 33, 33});
  call->setImage(phone::Image::named(callImage));
  call->setAlpha(0.75);
  call->setTag(kCallTag);
  call->addTarget(this, &BnetBillListVC::callLinkMan, phone::ControlEvents::TouchUpInside);
  cell->callLeftButton()->addSubview(call);

  auto rowButton = [&](phone::View* holder, const char* title, int tag, void (BnetBillListVC::*action)(phone::Button&)) {
    auto b = phone::Button::make(phone::ButtonType::RoundedRect, {0, 0, 50, 33});
    b->setTitle(title);
    b->setBackgroundColor(phone::Color::clear());
    b->setAlpha(0.75);
    b->setTag(tag);
    b->addTarget(this, action, phone::ControlEvents::TouchUpInside);
    holder->addSubview(b);
  };
  // A button needs both the bill's state and the user's menu right. The state is tested first, so
  // the menu is not looked up for an action the state rules out.
  if (accept && holds(bnetcode::kAccept))
    rowButton(cell->acceptButton(), "接单", kAcceptTag, &BnetBillListVC::actionAcceptButtonEven);
  if (revert && holds(bnetcode::kRevert))
    rowButton(cell->revertButton(), "回单", kRevertTag, &BnetBillListVC::actionRevertButtonEven);
  if (remark && holds(bnetcode::kFeedback))
    rowButton(cell->remarkButton(), "反馈", kRemarkTag, &BnetBillListVC::actionRemarkButtonEven);

  // The badge strip: images 33 × 16 at 35 points a slot, counts beside them.
  phone::View* strip = cell->imgView();
  auto badge = [&](const char* image, int slot) {
    auto v = std::make_shared<phone::ImageView>(phone::Image::named(image));
    v->setFrame({35.0 * slot, 0, 33, 16});
    strip->addSubview(v);
  };
  // The count sits one slot to the right of its badge, which is why a badge with a count takes two
  // slots and one without takes one.
  auto countLabel = [&](long long n, int slot) {
    auto l = std::make_shared<phone::Label>(phone::Rect{35.0 * slot + 35, 0, 20, 16});
    l->setText("(" + std::to_string(n) + ")");
    l->setFont(phone::Font::system(Global::fontSize()));
    l->setBackgroundColor(phone::Color::clear());
    strip->addSubview(l);
  };
  if (statusImage) badge(statusImage, 0);
  int slot = 0;
  long long hangups = bnet::leadingNumber(bill->hangupNum);
  if (hangups >= 1) {
    badge("bill_hangup", slot);
    countLabel(hangups, slot);
    slot += 2;
  }
  if (bnet::upper(bill->alarmFlag) == "Y") {
    badge("bill_alarmflag", slot);
    slot += 1;
  }
  // Positions follow from the badges before it: after a hang-up badge with its count the slot is
  // 2, an alarm badge goes to x 70 and moves it to 3, so the repeat badge lands at x 105 and its
  // count at 140.
  long long repeats = bnet::leadingNumber(bill->repeatNum);
  if (bnet::upper(bill->repeatFlag) == "Y" && !text(bill->repeatNum).empty() && repeats >= 1) {
    badge("bill_repeat", slot);
    countLabel(repeats, slot);
    slot += 2;
  }
  // The last badge of the strip, so the slot is not moved on after it. A new badge placed behind
  // it would need slot += 2 here.
  long long hastens = bnet::leadingNumber(bill->hastenNum);
  if (bnet::upper(bill->hastenFlag) == "Y" && !text(bill->hastenNum).empty() && hastens >= 1) {
    badge("bill_cuixiu", slot);
    countLabel(hastens, slot);
  }

  // billOfButton reads this tag to get from a pressed button back to its bill, so it must be the
  // row's index in the current records.
  cell->setTag(ip.row);
  if (auto* sub = cell->subTable()) sub->setFrame({0, 100, 320, 146});
  phone::Rect f = cell->frame();
  f.size.height = 125;
  cell->setFrame(f);
  return item;
}

// Must agree with the four entries in itemSetSubItem, the last of which is a blank line.
int BnetBillListVC::mainTableNumberOfSubItemsforItem(phone::TableView&, TierGroupCell&, phone::IndexPath ip) {
  return billAt(ip.row) ? 4 : 0;
}

std::shared_ptr<TierSubCell> BnetBillListVC::itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> sub,
                                                            phone::IndexPath ip) {
  // ip counts lines within the expanded row; the bill itself is found by the row of the enclosing
  // group.
  auto bill = billAt(item.groupIndexPath().row);
  if (!bill) return sub;
  std::pair<std::string, std::string> rows[4] = {{"客户联系人：", bnet::text(bill->contactor)},
                                                 {"客户电话：", bnet::text(bill->contactPhone)},
                                                 {"故障概述：", bnet::text(bill->complCauseName)},
                                                 {"", ""}};
  // Guards the index into the array of four.
  if (ip.row < 0 || ip.row > 3) return sub;
  const auto& [key, value] = rows[ip.row];
  auto name = std::make_shared<phone::Label>(phone::Rect{20, 0, 110, 28});
  // The blank line skips the language lookup and uses its empty key directly.
  name->setText(key.empty() ? key : Global::lang(key));
  name->setFont(phone::Font::system(Global::fontSize()));
  name->setTextColor(phone::Color::rgb255(24, 24, 24));
  name->setBackgroundColor(phone::Color::clear());
  auto text = std::make_shared<phone::Label>(phone::Rect{110, 5, 210, 20});
  text->setFont(phone::Font::system(Global::fontSize()));
  text->setNumberOfLines(0);
  text->setLineBreakMode(phone::LineBreakMode::WordWrap);
  text->setBackgroundColor(phone::Color::clear());
  text->setText(value);
  // Height is measured at the fixed width of 210 once font, wrapping and text are set, so a long
  // fault summary gets as many lines as it needs.
  text->setFrame({110, 5, 210, text->sizeThatFits({210, 1000}).height});
  sub->contentView()->addSubview(name);
  sub->contentView()->addSubview(text);
  return sub;
}

// An index path stored with false counts as collapsed, so the stored value is tested as well as
// its presence. Collapsed rows and rows without a bill keep the base height.
std::optional<double> BnetBillListVC::heightForRow(phone::TableView& table, phone::IndexPath ip) {
  auto h = BaseBillListVC::heightForRow(table, ip);
  auto expanded = expandedIndexes().find(ip);
  if (billAt(ip.row) && expanded != expandedIndexes().end() && expanded->second) return kExpandedHeight;
  return h;
}

void BnetBillListVC::gotoNextWithIndexPath(phone::IndexPath ip) {
  auto bill = billAt(ip.row);
  if (!bill || !navigationController()) return;
  auto detail = std::make_shared<BnetDetailVC>();
  // The bill is handed over before the push, so the detail screen has its data when it appears.
  detail->initData(ScreenInput(bill));
  navigationController()->pushViewController(detail, true);
}

// ----- tabs

void BnetBillListVC::tabBarDidSelectItem(phone::TabBar&, phone::TabBarItem& item) {
  const Tab* chosen = &kTabs[0];
  for (const auto& t : kTabs)
    if (t.tag == item.tag()) chosen = &t;
  std::fprintf(stderr, "%s\n", chosen->console);
  // Set before loading, because the title and the list that receives the page are both chosen by
  // model_.
  model_ = chosen->model;
  // The old tab's records go before the table reloads, so its rows are not shown under the new tab
  // while the request runs.
  tableArray().clear();
  if (baseTableView()) baseTableView()->reloadData();
  showMessageView(view(), Global::lang("loadingData"));
  loadDataWithPage(1);
}

// ----- search

void BnetBillListVC::showSearchButtonPressed(phone::SegmentedControl* control) {
  BaseBillListVC::showSearchButtonPressed(control);
  if (searchShown_ && billSearchBar()) {
    // doSearch does nothing until this is set, and it stays set once the search bar has been
    // shown.
    searchBarShownOnce_ = true;
    billSearchBar()->setPlaceholder(Global::lang("bnet_clogCode"));
  }
}

// Works as a toggle. The panel is built anew on each opening, so typed text is not carried over,
// while the sort choice is restored from orderCode_.
void BnetBillListVC::searchMoreView() {
  if (panelOpen_) {
    hideMoreView();
    return;
  }
  std::fprintf(stderr, "搜索 p运行了\n");
  panel_ = std::make_shared<phone::View>(phone::Rect{0, 50, 320, 330});
  panel_->setTag(kPanelTag);
  panel_->setBackgroundColor(phone::Color::rgb255(198, 222, 235));
  auto line = std::make_shared<phone::View>(phone::Rect{0, 329, 320, 1});
  line->setBackgroundColor(phone::Color::rgb255(192, 192, 192));
  panel_->addSubview(line);
  auto caption = [&](const std::string& key, double y, int tag) {
    auto l = std::make_shared<phone::Label>(phone::Rect{5, y, 310, 20});
    l->setText(Global::lang(key));
    l->setFont(phone::Font::system(14));
    l->setBackgroundColor(phone::Color::clear());
    l->setTag(tag);
    panel_->addSubview(l);
  };
  auto field = [&](double y, int tag) {
    auto f = std::make_shared<phone::TextField>();
    f->setFrame({5, y, 310, 30});
    f->setTag(tag);
    f->setBorderStyle(phone::TextBorderStyle::RoundedRect);
    f->setFont(phone::Font::system(Global::fontSize()));
    f->setContentVerticalAlignment(phone::ContentVerticalAlignment::Center);
    f->setReturnKeyType(phone::ReturnKeyType::Done);
    f->setDelegate(phone::WeakRef<phone::TextFieldDelegate>(this));
    panel_->addSubview(f);
  };
  caption("bnet_clogCode", 0, 609);
  field(20, kClogField);
  caption("bill_mainSn", 50, 610);
  field(70, kMainSnField);
  caption("bill_bnet_subName", 100, 611);
  field(120, kSubNameField);
  caption("sortWaySelect", 150, 612);
  auto box = std::make_shared<phone::DropDownList>(phone::Rect{5, 170, 310, 30});
  box->setTag(kSortBox);
  // dropDownListDidSelect holds the same codes and maps an index back to one of them: index 1 is
  // "hastenNum" in both. The two arrays must keep the same order.
  static const char* order[3] = {"firstrecepttime", "hastenNum", "hangupnum"};
  auto names = DictionaryItemBI::getStateList();
  std::vector<std::string> entries;
  // Stays -1 when orderCode_ is none of the three codes; the box then shows its placeholder.
  int current = -1;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(names[order[i]]);
    if (orderCode_ == order[i]) current = i;
  }
  box->setEntries(entries);
  box->setPlaceholder(Global::lang("sortWaySelect"));
  if (current >= 0) {
    box->setSelectedIndexQuietly(current);
    box->setLabelText(entries[current]);
  }
  box->setListFrame({5, 120, 310, 100});
  box->setDelegate(phone::WeakRef<phone::DropDownListDelegate>(this));
  panel_->addSubview(box);
  view()->addSubview(panel_);
  panelOpen_ = true;
}

// May be called with no panel open, as doSearch does after a plain search.
void BnetBillListVC::hideMoreView() {
  if (panel_) panel_->removeFromSuperview();
  panel_.reset();
  panelOpen_ = false;
}

void BnetBillListVC::dropDownListDidSelect(phone::DropDownList& list, int index) {
  static const char* order[3] = {"firstrecepttime", "hastenNum", "hangupnum"};
  // Stores the choice without reloading; it takes effect with the next page request.
  if (list.tag() == kSortBox && index >= 0 && index < 3) orderCode_ = order[index];
}

bool BnetBillListVC::textFieldShouldReturn(phone::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void BnetBillListVC::doSearch(const std::string& text) {
  if (!searchBarShownOnce_) return;
  setCurrentPage(1);
  setTotalCount(0);
  // An absent panel or field gives no value, which is distinct from a field left empty, though
  // mainSn_ and subName_ are sent as "" in both cases.
  auto fieldText = [&](int tag) -> std::optional<std::string> {
    auto* f = panel_ ? dynamic_cast<phone::TextField*>(panel_->viewWithTag(tag)) : nullptr;
    if (!f) return std::nullopt;
    return f->text();
  };
  // With the panel open its fields decide and the search bar's text is ignored. Without it,
  // mainSn_ and subName_ are cleared so that an earlier panel search does not narrow this one.
  if (panelOpen_) {
    clogCode_ = fieldText(kClogField);
    mainSn_ = fieldText(kMainSnField);
    subName_ = fieldText(kSubNameField);
  } else {
    clogCode_ = text;
    mainSn_.reset();
    subName_.reset();
  }
  // The search bar goes, and the panel with it.
  searchShown_ = false;
  // The fields have to be read before this point, because it drops the panel that holds them.
  hideMoreView();
  slideToolbar();
  if (rightControl()) rightControl()->setImage(phone::Image::named("search_icon"), 0);
  startOver();
  showMessageView(view(), Global::lang("loadingData"));
  loadDataWithPage(1);
}

// ----- row actions

std::shared_ptr<BnetModel> BnetBillListVC::billOfButton(phone::Button& sender) {
  // Climbs from the button to the cell around it, however deep the button is nested. Null means no
  // cell was found or its row has no bill, and the handlers then stop.
  for (phone::View* v = sender.superview(); v; v = v->superview())
    if (auto* cell = dynamic_cast<BnetCell*>(v)) return billAt(cell->tag());
  return nullptr;
}

// Creates the action object on first use and keeps it for all rows. The bill is set on every call,
// since each press may concern another row.
BnetBI& BnetBillListVC::actions() {
  if (!bi_) {
    bi_ = std::make_shared<BnetBI>();
    bi_->setStyle(BnetBI::Style::Plain);
    bi_->setOperView(view());
    // The screen owns bi_ and bi_ owns the handler, so a strong reference here would keep both
    // alive for good.
    phone::WeakRef<BnetBillListVC> self(this);
    bi_->setDialHandler([self](const std::string& number) {
      if (auto* s = self.get()) {
        s->telNo_ = number;
        s->askBeforeCalling();
      }
    });
  }
  bi_->setListMode(currentBill_);
  return *bi_;
}

void BnetBillListVC::actionAcceptButtonEven(phone::Button& sender) {
  // The assignment is part of the test: a button without a bill also clears currentBill_, so no
  // earlier bill stays selected.
  if (!(currentBill_ = billOfButton(sender))) return;
  actions().deal(bnetcode::kAccept);
}

void BnetBillListVC::actionRevertButtonEven(phone::Button& sender) {
  if (!(currentBill_ = billOfButton(sender))) return;
  actions().deal(bnetcode::kRevert);
}

void BnetBillListVC::actionRemarkButtonEven(phone::Button& sender) {
  if (!(currentBill_ = billOfButton(sender))) return;
  actions().deal(bnetcode::kFeedback);
}

void BnetBillListVC::callLinkMan(phone::Button& sender) {
  if (!(currentBill_ = billOfButton(sender))) return;
  telNo_ = currentBill_->contactPhone;
  if (!telNo_ || telNo_->empty()) {
    showSystemTip("未找到该联系人号码！");
    return;
  }
  // Counts characters, not digits, so a hyphen adds to the length. Eleven characters go straight
  // to the confirmation; twelve open the dial form, where the number can be edited before it
  // returns through the dial handler.
  size_t n = characters(*telNo_);
  if (n >= 7 && n <= 11) {
    askBeforeCalling();
    return;
  }
  actions().showDialForm(*telNo_);
}

void BnetBillListVC::askBeforeCalling() {
  UIMessageShow::showMsgConfirmStr(phone::WeakRef<phone::AlertViewDelegate>(this), Global::lang("systemTip"),
                                   kCallMessage, kCallConfirmTag, Global::lang("Cancel"), Global::lang("confirm"));
}

void BnetBillListVC::alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) {
  if (alert.tag() != kCallConfirmTag) return;
  // Index 1 is the confirm button, the second of the two titles passed in askBeforeCalling.
  if (index != 1) {
    std::fprintf(stderr, "Cancel Button Pressed\n");
    return;
  }
  std::fprintf(stderr, "Button 1 Pressed\n");
  // Both are members set before the box was shown, so they are checked again when the answer
  // comes.
  if (!telNo_ || !currentBill_) return;
  // A number the platform was not asked to dial leaves no record of a call.
  if (!DictionaryItemBI::CallPhone(*telNo_)) return;
  DictionaryItemBI::interfaceRecord(bnet::userField(&UserModel::loginName), currentBill_->mainSn,
                                    currentBill_->dispSn, std::string("ONE_CALL"), std::string("IPHONE客户端记录"));
}

}  // namespace kiv
