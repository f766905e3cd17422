/*
 * Shows the network-fault tasks page by page, each row opening into sub-rows of details and action
 * buttons. loadDataWithPage sends the query, reloadArrayFormXML turns the reply into records, and
 * the table methods fetch them back by row through billAt. A button carries its bill's row as tag
 * and its action as title; doSomethink reads both and keeps the bill in currentModel_ for the
 * answer that arrives later. Accepting a task changes that record in place, while reverting first
 * queries the causes and opens its form only when there are some.
 */
#include "client/fault/NetfaultBillListVC.h"

#include <cctype>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/NetFeedbackVC.h"
#include "client/fault/NetfaultBillListCell.h"
#include "client/fault/NetfaultBillListParser.h"
#include "client/fault/NetfaultDetailVC.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/LookupParsers.h"
#include "client/workorder/MyDateUtils.h"
#include "platform/foundation/date.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace kiv {

namespace {
// Ends each title in the button sub-row's text: subBillItemData writes it and buttonTitles splits
// at it, so no title may contain this word.
constexpr const char* kButtonWord = "button";
constexpr int kTextTag = 1, kButtonsTag = 2;

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Characters of a UTF-8 text (code points).
size_t characters(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the others gives the code points.
  // "工单" has 6 bytes and counts as 2.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// True when the time is readable and not later than now.
bool passed(const std::optional<std::string>& time) {
  if (!time) return false;
  auto when = phone::parseDateTime(*time);
  return when && *when <= phone::now();
}

std::string userText(std::string UserModel::*field) {
  auto user = Global::user();
  return user ? (*user).*field : std::string();
}

// The non-empty pieces between the words "button".
std::vector<std::string> buttonTitles(const std::string& text) {
  // "接单button反馈button" gives "接单" and "反馈". After the last word start equals the text's length, so
  // one more round finds an empty piece, drops it and ends the loop.
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t at = text.find(kButtonWord, start);
    std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!piece.empty()) out.push_back(piece);
    if (at == std::string::npos) break;
    start = at + std::string(kButtonWord).size();
  }
  return out;
}
}  // namespace

NetfaultBillListVC::NetfaultBillListVC() {
  // The rights are looked up once, when the list is created, and later decide which buttons
  // subBillItemData offers.
  if (auto user = Global::user()) {
    MenuBO menus;
    rightType_ = menus.getMenu(kAcceptRight, user->userId) ? 1 : 0;
    rightType2_ = menus.getMenu(kRevertRight, user->userId) ? 1 : 0;
  }
}

// ----- pages ----------------------------------------------------------------------------------

void NetfaultBillListVC::loadDataWithPage(int page) {
  currentPage_ = page;
  // Pages count from 1 while "begin" is a row offset, so page 1 begins at 0 and page 2 at
  // kPageSize. The empty texts leave the filters unset.
  Value::Map values = {{"loginName", Value(userText(&UserModel::loginName))},
                       {"begin", Value(std::to_string((page - 1) * kPageSize))},
                       {"length", Value(std::to_string(kPageSize))},
                       {"billTitle", Value("")},
                       {"billSn", Value("")},
                       {"taskStatus", Value("")},
                       {"alarmStatus", Value("")}};
  getListData(std::move(values), kListCode);
}

std::optional<std::vector<std::any>> NetfaultBillListVC::reloadArrayFormXML(const std::optional<std::string>& xml) {
  std::optional<std::string> text;
  if (xml) text = BaseParser::deleteThreeBlanks(*xml);
  auto parser = BaseParser::parse<NetfaultBillListParser>(text);
  // The notice depends on the reported total, not on the rows, so an unreadable reply or one
  // without a count shows it too.
  totalCount_ = parser ? parser->totalCount : 0;
  if (totalCount_ == 0) UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), "没有工单数据!");
  // Without "data_info" there is no array at all; with one that holds no tasks the result is an
  // empty array.
  if (!parser || !parser->netBillListArray) return std::nullopt;
  std::vector<std::any> rows;
  // The stored type must stay exactly shared_ptr<NetfaultBillListModel>, because billAt casts to
  // that type and would otherwise find no bill.
  for (const auto& bill : *parser->netBillListArray) rows.emplace_back(bill);
  return rows;
}

// Null when the base has no record for the row, as for the load-more row; callers use this to tell
// it from a bill. The pointer form of any_cast gives null on another type instead of throwing.
std::shared_ptr<NetfaultBillListModel> NetfaultBillListVC::billAt(int row) const {
  const std::any* record = recordAt(row);
  if (!record) return nullptr;
  if (const auto* bill = std::any_cast<std::shared_ptr<NetfaultBillListModel>>(record)) return *bill;
  return nullptr;
}

// ----- rows -----------------------------------------------------------------------------------

std::vector<std::string> NetfaultBillListVC::iconsOf(const NetfaultBillListModel& bill) {
  // The first icon looks at the bill's status, in any letter case, not at the task's. The two
  // times are tested independently, so a bill past both shows both icons.
  std::vector<std::string> icons;
  if (bill.billStatus && upper(*bill.billStatus) == "HANGUP") icons.push_back("sys_o2");
  if (passed(bill.billWarnTime)) icons.push_back("sys_o4");
  if (passed(bill.dealLineTime)) icons.push_back("sys_o5");
  return icons;
}

// Must agree with the layout in mainTableSetItem, which uses the same icon test and the same limit
// of 25 characters. A bill with icons and a title of 30 characters gets the base height plus 10,
// 10 and 20, so 40 more.
int NetfaultBillListVC::rowHeightOf(const NetfaultBillListModel& bill) {
  int h = TierGroupCell::getHeight();
  if (!iconsOf(bill).empty()) h += 10;
  if (!isNull(bill.title)) {
    h += 10;
    if (characters(*bill.title) >= 25) h += 20;
  }
  return h;
}

void NetfaultBillListVC::addImg(int slot, const std::string& imgName, phone::View& imgUIView) {
  // Slots are 35 apart and icons 33 wide, which leaves a gap of 2; slot 2 starts at 70.
  auto icon = std::make_shared<phone::ImageView>(phone::Image::named(imgName));
  icon->setFrame({35.0 * slot, 0, 33, 16});
  imgUIView.addSubview(icon);
}

std::shared_ptr<TierGroupCell> NetfaultBillListVC::mainTableSetItem(phone::TableView&,
                                                                   std::shared_ptr<TierGroupCell> item,
                                                                   phone::IndexPath indexPath) {
  // Every part that varies from bill to bill is set again below, because the cell may have shown
  // another bill before.
  auto* cell = dynamic_cast<NetfaultBillListCell*>(item.get());
  auto bill = billAt(indexPath.row);
  if (!cell || !bill) return item;  // the load-more row is the base's

  cell->mainSnLabel()->setText(bill->billSn.value_or(""));

  // A reused row keeps no icon of the bill it showed before.
  phone::View& strip = *cell->imgView();
  while (!strip.subviews().empty()) strip.subviews().back()->removeFromSuperview();
  auto icons = iconsOf(*bill);
  for (size_t slot = 0; slot < icons.size(); ++slot) addImg(int(slot), icons[slot], strip);

  cell->dealLineTimeLabel()->setText(MyDateUtils::compareWithToday(bill->dealLineTime.value_or("")));

  phone::Label* title = cell->titleLable();
  // The hidden state has to be undone in the other branch, or a reused row would keep its title
  // hidden.
  if (isNull(bill->title)) {
    title->setHidden(true);
  } else {
    bool longTitle = characters(*bill->title) >= 25;
    title->setHidden(false);
    title->setNumberOfLines(0);
    // Without icons the title moves up from 75 to 50, where the strip would be; a long title gets
    // the height of two lines.
    title->setFrame({40, icons.empty() ? 50.0 : 75.0, 250, longTitle ? 50.0 : 25.0});
    title->setText(*bill->title);
  }

  // The sub-table starts right below the row's own content, so its top follows the computed
  // height.
  int h = rowHeightOf(*bill);
  cell->setSingleHeight(h);
  cell->subTable()->setFrame({0, double(h), 320, 146});
  cell->bottomLine()->setFrame({0, double(h + 1), 320, 1});
  phone::Rect f = cell->frame();
  cell->setFrame({f.x(), f.y(), f.width(), double(h + 1)});

  // An absent status compares unequal to "REVERT" and gets the second image.
  cell->expandBtn()->setImage(phone::Image::named(bill->taskStatus == "REVERT" ? "icrecive" : "sys_icback"));
  cell->expandBtn()->setTag(indexPath.row);
  return item;
}

int NetfaultBillListVC::mainTableNumberOfSubItemsforItem(phone::TableView&, TierGroupCell&, phone::IndexPath indexPath) {
  // The load-more row comes right after the last loaded bill, so its index equals the loaded
  // count; it has nothing to open.
  if (indexPath.row == loadedCount()) return 0;
  return kSubRows;
}

std::optional<double> NetfaultBillListVC::heightForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto bill = billAt(indexPath.row);
  int single = bill ? rowHeightOf(*bill) : 50;  // the load-more row
  // A row never opened has no entry and counts as collapsed.
  auto expanded = expandedIndexes_.find(indexPath);
  if (expanded == expandedIndexes_.end() || !expanded->second) return double(single);
  // The recorded number of sub-rows goes before the default. For example, a row of 60 with 5
  // sub-rows of 40 is 60 + 200 + 1 = 261 high.
  auto recorded = subItemsAmt_.find(indexPath);
  int k = recorded != subItemsAmt_.end() ? recorded->second : (bill ? kSubRows : 0);
  return double(single + TierGroupCell::getsubCellHeight() * k + 1);
}

// The order matters: itemSetSubItem takes the last entry as the button row and all earlier ones as
// plain text.
std::vector<std::string> NetfaultBillListVC::subBillItemData(const NetfaultBillListModel& bill) const {
  std::vector<std::string> rows = {"故障类型：" + bill.complaintCausecomplaintcause.value_or(""),
                                   "主专业：" + bill.bigSpecialty.value_or(""),
                                   "子专业：" + bill.specialty.value_or(""),
                                   "告警状态：" + bill.alarmStatus.value_or("")};
  std::string status = upper(bill.taskStatus.value_or(""));
  std::string buttons;
  // A suspended task offers only feedback. An "ACCEPT" task with the accept right gives
  // "接单button反馈button"; without the right it gives "反馈button". Feedback is added in every case, so
  // the row is never without a button.
  if (status != "HANGUP") {
    if (status == "ACCEPT" && rightType_ == 1) buttons += std::string("接单") + kButtonWord;
    else if (status == "REVERT" && rightType2_ == 1) buttons += std::string("回单") + kButtonWord;
  }
  buttons += std::string("反馈") + kButtonWord;
  rows.push_back(buttons);
  return rows;
}

std::shared_ptr<TierSubCell> NetfaultBillListVC::itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                                                phone::IndexPath indexPath) {
  // Two indexes are in play: the group's row selects the bill, and indexPath.row selects the text
  // within it.
  phone::IndexPath group = item.groupIndexPath();
  auto bill = billAt(group.row);
  if (!bill) return subItem;
  auto texts = subBillItemData(*bill);
  if (indexPath.row < 0 || indexPath.row >= int(texts.size())) return subItem;
  const std::string& text = texts[size_t(indexPath.row)];
  phone::View* content = subItem->contentView();
  // Only the last sub-row, which the list builds itself, holds buttons; the
  // texts of a reply are always shown as text, whatever they hold.
  bool buttonRow = indexPath.row == int(texts.size()) - 1;
  if (!buttonRow) {
    // A reused sub-row may have held buttons before; they are removed, while an existing label is
    // found by its tag and used again.
    if (auto* old = content->viewWithTag(kButtonsTag)) old->removeFromSuperview();
    auto* label = dynamic_cast<phone::Label*>(content->viewWithTag(kTextTag));
    if (!label) {
      auto made = std::make_shared<phone::Label>(phone::Rect{36, 6, 250, 28});
      made->setTag(kTextTag);
      made->setFont(phone::Font::system(Global::fontSize() - 1));
      made->setBackgroundColor(phone::Color::clear());
      content->addSubview(made);
      label = made.get();
    }
    label->setHidden(false);
    label->setText(text);
    return subItem;
  }
  // The label is only hidden, so that the sub-row can serve as a text row again.
  if (auto* label = content->viewWithTag(kTextTag)) label->setHidden(true);
  // The buttons are rebuilt on each pass, so their titles and tags match the bill now shown.
  if (auto* old = content->viewWithTag(kButtonsTag)) old->removeFromSuperview();
  auto container = std::make_shared<phone::View>(phone::Rect{31, 0, 300, 38});
  container->setTag(kButtonsTag);
  container->setBackgroundColor(phone::Color::clear());
  auto titles = buttonTitles(text);
  for (size_t k = 0; k < titles.size(); ++k) {
    // Buttons are 60 wide at steps of 65, so the second starts at 65 with a gap of 5.
    auto button = phone::Button::make(phone::ButtonType::RoundedRect, {65.0 * k, 0, 60, 28});
    button->setTitle(titles[k]);
    // The tag is the bill's row in the main table, not the sub-row's; doSomethink looks the bill
    // up with it.
    button->setTag(group.row);
    button->addTarget(this, &NetfaultBillListVC::doSomethink, phone::ControlEvents::TouchUpInside);
    container->addSubview(button);
  }
  content->addSubview(container);
  return subItem;
}

// ----- actions --------------------------------------------------------------------------------

void NetfaultBillListVC::doSomethink(phone::Button& sender) {
  // The button is held weakly, since redrawing its sub-row replaces it; the bill is held strongly,
  // so the answer still reaches the record it was sent for.
  currentBtn_ = phone::WeakRef<phone::Button>(&sender);
  currentModel_ = billAt(sender.tag());
  if (!currentModel_) return;
  // The title selects the action, so a changed title in subBillItemData or callback needs the same
  // change here.
  const std::string title = sender.currentTitle();
  if (title == "反馈") {
    auto form = std::make_shared<NetFeedbackVC>();
    form->setTaskSn(currentModel_->taskSn.value_or(""));
    form->pushViewControllerFromSuperVC(*this, true);
  } else if (title == "接单") {
    showMessageView(view(), "系统处理中...");
    // Marks the request as an acceptance; callback reports a result only for this value.
    serviceType_ = 2;
    Value::Map values = {{"operateSrc", Value(userText(&UserModel::mobilePhone))},
                         {"operateWay", Value("PDA")},
                         {"loginName", Value(userText(&UserModel::loginName))},
                         {"taskId", Value("")},
                         {"taskSn", Value(currentModel_->taskSn.value_or(""))}};
    auto service = std::make_shared<CommonService>();
    service->setClassName(phone::WeakRef<CommonServiceTarget>(this));
    service->callService(std::move(values), kAcceptCode);
  } else if (title == "回单") {
    loadCodeExtension();
  }
}

void NetfaultBillListVC::serviceFailed() { removeMessageView(); }

void NetfaultBillListVC::callback(bool success, const Value::Map&) {
  // The busy view goes first, before the type is checked, so no answer leaves it standing.
  removeMessageView();
  if (serviceType_ != 2) return;
  if (success) {
    // Changing the title makes the next tap on this button open the revert flow; if the button is
    // gone, nothing is lost, as the record carries the new status.
    if (auto* button = currentBtn_.get()) button->setTitle("回单");
    // The record is shared with the list, so a redrawn row shows the new image and buttons without
    // a new query.
    if (currentModel_) currentModel_->taskStatus = "REVERT";
    UIMessageShow::showMsgWithTitle("系统提示", "接单成功！");
  } else {
    UIMessageShow::showMsgWithTitle("系统提示", "接单失败！");
  }
}

void NetfaultBillListVC::loadCodeExtension() {
  showMessageView(view(), Global::lang("loadingData"));
  // Without a current bill the query is built from an empty record.
  Value::Map values = NetfaultRevertVC::causeQueryValues(currentModel_ ? *currentModel_ : NetfaultBillListModel());
  BillOutcome<NetfaultBillListVC> outcome;
  // The handlers capture nothing and receive the list as an argument, so they do not keep it
  // alive.
  outcome.endBusy = [](NetfaultBillListVC& list) { list.removeMessageView(); };
  outcome.answered = [](NetfaultBillListVC& list, const std::string& reply) { list.handlerCallbackCodeExtension(reply); };
  sendBillRequest(*this, NetfaultRevertVC::kCauseCode, std::move(values), std::move(outcome));
}

void NetfaultBillListVC::handlerCallbackCodeExtension(const std::string& reply) {
  auto parser = BaseParser::parse<CodeExtParser>(reply);
  // An unreadable reply, a missing list and an empty one are treated alike: the user is told and
  // no form opens.
  if (!parser || !parser->codeExtList || parser->codeExtList->empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "未查到到修复原因，请联系综调管理员！");
    return;
  }
  auto form = std::make_shared<NetfaultRevertVC>();
  // The causes and the bill are handed over before the content is built, and both steps come
  // before the form is shown.
  form->initRevertData(*parser->codeExtList, currentModel_);
  form->initContentView(0);
  form->pushViewControllerFromSuperVC(*this, true);
}

void NetfaultBillListVC::gotoNextWithIndexPath(phone::IndexPath indexPath) {
  // The load-more row has no bill, so tapping it opens no detail.
  auto bill = billAt(indexPath.row);
  if (!bill) return;
  // The detail receives the shared record itself, not a copy of its fields.
  auto detail = BaseVC::initWithData<NetfaultDetailVC>(ScreenInput(bill));
  detail->pushViewControllerFromSuperVC(*this, true);
}

}  // namespace kiv
