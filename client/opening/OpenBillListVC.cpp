/*
 * Shows the open work orders page by page, with expandable detail rows, and sends the user's
 * actions on them. loadDataWithPage or doSearch requests records, reloadArrayFormXML turns the
 * reply into rows, and the table methods fetch them with recordAtRow. rowLayout and subItemData
 * feed both the drawing and the heights, so a change there reaches both. An action notes its
 * record and sets serviceType_ before a request that ends in callback, which has nothing else to
 * tell the replies apart. The stored search terms carry a server search on to its later pages.
 */
#include "client/opening/OpenBillListVC.h"

#include <algorithm>
#include <cctype>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "client/opening/OpenBillRequests.h"
#include "client/opening/OpenListParser.h"
#include "client/opening/OpenReverView2.h"
#include "client/workorder/DictionaryItemBI.h"
#include "platform/ui/application.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"

namespace kiv {

namespace {
constexpr const char* kDefaultWorkTypeImage = "openbill_list_add";
// Ends each title in the text of a button row: subItemData writes it and splitButtons cuts at it,
// so a title must not contain this word.
constexpr const char* kButtonMark = "button";

std::string upper(std::string s) {
  // The cast to unsigned char is needed because the bytes of UTF-8 text can be negative as char,
  // which toupper does not accept.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// Characters, not bytes: the texts are UTF-8.
size_t characters(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped, so a Chinese character of
  // three bytes counts as one.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
// Either status is enough, in any letter case. A suspended record gets the sys_o2 icon and loses
// its accept and revert buttons.
bool isSuspended(const OpenListModel& r) { return upper(r.taskStatus) == "SUSPEND" || upper(r.billStatus) == "SUSPEND"; }
// A time that is empty or not in the minute format counts as not passed; one equal to now counts
// as passed.
bool hasPassed(const std::string& time, phone::Date now) {
  auto when = OpenBillListVC::parseMinuteTime(time);
  return when && *when <= now;
}
// "接单button反馈button" gives "接单" and "反馈". After the last mark the search starts at the end of the
// text, finds nothing, drops the empty piece and stops.
std::vector<std::string> splitButtons(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t next = text.find(kButtonMark, at);
    std::string piece = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (!piece.empty()) out.push_back(piece);
    if (next == std::string::npos) break;
    at = next + std::string(kButtonMark).size();
  }
  return out;
}
}  // namespace

OpenBillListVC::OpenBillListVC() {
  // Both steps belong before the first row is drawn: mainTableSetItem expects its item to be an
  // OpenListCell, and imageForWorkType reads the map.
  TierCellRegistry::registerClass<OpenListCell>("OpenListCell");
  initMap();
}

void OpenBillListVC::initMap() {
  // The keys are compared as text, so a leading zero matters: "7" has the move image while "07"
  // has openbill_list_worktype07. Do not normalise the work types to numbers.
  workType2Img_ = {
      {"1", "openbill_list_add"},           {"2", "openbill_list_remove"},
      {"3", "openbill_list_worktype05"},    {"7", "openbill_list_move"},
      {"17", "openbill_list_remove"},       {"18", "openbill_list_add"},
      {"22", "openbill_list_worktype51"},   {"28", "openbill_list_worktype07"},
      {"100", "openbill_list_move"},        {"7-WXSGC", "openbill_list_move"},
      {"66", "openbill_list_remove"},       {"31", "openbill_list_remove"},
      {"32", "openbill_list_worktype08"},   {"33", "openbill_list_worktype08"},
      {"34", "openbill_list_worktype08"},   {"35", "openbill_list_worktype08"},
      {"36", "openbill_list_worktype08"},   {"37", "openbill_list_worktype08"},
      {"38", "openbill_list_worktype08"},   {"39", "openbill_list_worktype08"},
      {"40", "openbill_list_worktype08"},   {"88", "openbill_list_remove"},
      {"02", "openbill_list_move"},         {"03", "openbill_list_worktype03"},
      {"04", "openbill_list_remove"},       {"05", "openbill_list_worktype05"},
      {"06", "openbill_list_remove"},       {"07", "openbill_list_worktype07"},
      {"08", "openbill_list_worktype08"},   {"102", "openbill_list_worktype102"},
      {"1223", "openbill_list_worktype1223"}, {"1224", "openbill_list_worktype1224"},
      {"1246", "openbill_list_worktype1246"}, {"1259", "openbill_list_worktype1259"},
      {"51", "openbill_list_worktype51"},   {"53", "openbill_list_worktype53"},
      {"73", "openbill_list_worktype73"},   {"74", "openbill_list_worktype74"},
  };
}

// A work type that is not in the map, the empty one included, gets the default image, so a row has
// an image name in any case.
std::string OpenBillListVC::imageForWorkType(const std::string& workType) const {
  auto it = workType2Img_.find(workType);
  return it == workType2Img_.end() ? kDefaultWorkTypeImage : it->second;
}

// ----- paging

void OpenBillListVC::loadDataWithPage(int page) {
  setCurrentPage(page);
  // The first page is the whole list again (an appearance, the refresh);
  // the pages after it continue whatever the first one showed.
  if (page <= 1) searchServiceNo_.clear(), searchBillSn_.clear();
  // Pages count from 1 and records from 0: page 1 begins at 0, page 3 at twice the page size. The
  // stored terms go along so that later pages continue the same search.
  callServiceWidthParameter(searchServiceNo_, searchBillSn_, (page - 1) * openbill::kPageSize);
}

void OpenBillListVC::callServiceWidthParameter(const std::string& serviceNo, const std::string& billSn, int begin) {
  getListData(openbill::listQuery(Global::user().get(), serviceNo, billSn, begin), openbill::kListCode);
}

// The two empty outcomes differ: nothing means that the reply could not be parsed, while an empty
// vector means that it was parsed but held no list, which is a valid empty result.
std::optional<std::vector<std::any>> OpenBillListVC::reloadArrayFormXML(const std::optional<std::string>& xml) {
  std::optional<std::string> text;
  if (xml) text = BaseParser::deleteThreeBlanks(*xml);
  auto parser = BaseParser::parse<OpenListParser>(text);
  setTotalCount(parser ? parser->totalCount : 0);
  tempAllList_.clear();
  if (!parser || !parser->openListArray) {
    // A page that did not come keeps the rows shown.
    if (!parser) return std::nullopt;
    return std::vector<std::any>{};
  }
  // The typed copy is what doSearch filters without a new request. It is replaced with each reply
  // that holds a list and emptied by the others.
  tempAllList_ = *parser->openListArray;
  return std::vector<std::any>(tempAllList_.begin(), tempAllList_.end());
}

// Undoes the wrapping in std::any. The pointer form of any_cast gives null for another type where
// the reference form would throw, so callers have to check for null, as for a row without a
// record.
std::shared_ptr<OpenListModel> OpenBillListVC::recordAtRow(int row) const {
  const std::any* r = recordAt(row);
  if (!r) return nullptr;
  const auto* record = std::any_cast<std::shared_ptr<OpenListModel>>(r);
  return record ? *record : nullptr;
}

// ----- rows

std::optional<phone::Date> OpenBillListVC::parseMinuteTime(const std::string& s) {
  // A "d" stands for one digit and the other characters for themselves. "2024-05-01 08:30" fits
  // its 16 characters; "2024-5-1 08:30" has 14 and is refused.
  static const char shape[] = "dddd-dd-dd dd:dd";
  if (s.size() != sizeof shape - 1) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
    if (shape[i] == 'd' ? !digit : s[i] != shape[i]) return std::nullopt;
  }
  // The shape check has left digits only at these places, so stoi cannot throw. Ranges are not
  // checked here: a month of 13 goes on to makeLocalDate as it is.
  auto num = [&](size_t at, size_t len) { return std::stoi(s.substr(at, len)); };
  return phone::makeLocalDate(num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), 0);
}

// Works out which parts a row shows and where, without touching a view. Both the cell and its
// height come from this result, and the time is passed in so that the caller decides what "now"
// is.
OpenRowLayout OpenBillListVC::rowLayout(const OpenListModel& r, phone::Date now) {
  OpenRowLayout out;
  // The order of these tests is the order of the icons in the strip. sys_o0 has to stay last,
  // because its count is drawn in the slot to its right.
  if (isSuspended(r)) out.icons.push_back("sys_o2");
  if (hasPassed(r.billWarnTime, now)) out.icons.push_back("sys_o4");
  if (hasPassed(r.dealLineTime, now)) out.icons.push_back("sys_o5");
  if (upper(r.isReleate) == "Y") out.icons.push_back("sys_o3");
  if (!r.hastenNum.empty()) {
    int hasten = OpenListParser::leadingCount(r.hastenNum);
    if (hasten >= 1) {
      out.icons.push_back("sys_o0");
      out.hastenCount = hasten;
    }
  }
  // n counts the 25-point lines left out so far, and what follows moves up by that many. With a
  // deadline, no icons and a short address, n is 1: the address lands at 75 - 25 = 50 and the
  // terminal at 100 - 25 = 75.
  int n = 0;
  out.showDeadline = !r.dealLineTime.empty();
  out.strip = {40, 55, 250, 20};
  if (!out.showDeadline) {
    // Without a deadline the icon strip moves up into its place and can be wider.
    out.strip = {40, 30, 300, 20};
    n = 1;
  }
  if (out.icons.empty()) ++n;
  if (r.instAddr.empty()) {
    ++n;
  } else {
    // From 25 characters on, the address takes two lines, and n goes down to push the terminal one
    // line lower. If nothing was left out, n becomes -1 and the terminal lands at 100 + 25 = 125,
    // so leftOut can be negative.
    bool twoLines = characters(r.instAddr) >= 25;
    out.address = phone::Rect{40, 75 - 25.0 * n, 250, twoLines ? 50.0 : 25.0};
    if (twoLines) --n;
  }
  if (r.presentDevice.empty()) ++n;
  else out.terminal = phone::Rect{40, 100 - 25.0 * n, 250, 25};
  out.leftOut = n;
  return out;
}

void OpenBillListVC::addImg(int slot, const std::string& imgName, phone::View& strip) {
  auto icon = std::make_shared<phone::ImageView>(phone::Image::named(imgName));
  // Slots are 35 points apart and icons 33 wide, which leaves a gap of 2.
  icon->setFrame({35.0 * slot, 0, 33, 16});
  icon->setTag(3);
  strip.addSubview(icon);
}

// Fills a cell that may have shown another record before. Each optional part is therefore either
// shown or hidden explicitly, and the old icons are removed; setting a part only when it is
// present would leave the previous record's content in view.
std::shared_ptr<TierGroupCell> OpenBillListVC::mainTableSetItem(phone::TableView&, std::shared_ptr<TierGroupCell> item,
                                                                phone::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<OpenListCell>(item);
  auto record = recordAtRow(indexPath.row);
  // A row without a record, or a cell of another class, is handed back as it came.
  if (!cell || !record) return item;
  OpenRowLayout layout = rowLayout(*record, phone::now());

  cell->mainSnLabel()->setText(record->serviceNo);
  cell->tipsName()->setText(record->instAddr);

  phone::View* strip = cell->imgView();
  while (!strip->subviews().empty()) strip->subviews().back()->removeFromSuperview();
  int slot = 0;
  for (const auto& icon : layout.icons) {
    addImg(slot, icon, *strip);
    if (icon == "sys_o0" && layout.hastenCount) {
      // The count stands one slot after its icon: with sys_o2 in slot 0 and sys_o0 in slot 1, it
      // begins at 35 * 2 = 70.
      auto count = std::make_shared<phone::Label>(phone::Rect{35.0 * (slot + 1), 0, 20, 16});
      count->setTag(4);
      count->setFont(phone::Font::system(Global::fontSize()));
      count->setBackgroundColor(phone::Color::clear());
      count->setText("(" + std::to_string(*layout.hastenCount) + ")");
      strip->addSubview(count);
    }
    ++slot;
  }
  strip->setFrame(layout.strip);

  cell->dealLineTimeLabel()->setHidden(!layout.showDeadline);
  if (layout.showDeadline) cell->dealLineTimeLabel()->setText("截止时间:" + record->dealLineTime);

  cell->tipsName()->setHidden(!layout.address);
  if (layout.address) {
    cell->tipsName()->setNumberOfLines(0);
    cell->tipsName()->setLineBreakMode(phone::LineBreakMode::WordWrap);
    cell->tipsName()->setFrame(*layout.address);
  }
  cell->flagsName()->setHidden(!layout.terminal);
  if (layout.terminal) {
    cell->flagsName()->setText("终端:" + record->presentDevice + record->brandAccessType);
    cell->flagsName()->setFrame(*layout.terminal);
  }

  // The detail table, the bottom line and the cell take their positions from the same layout, so
  // that they move together when lines are left out or added.
  phone::Rect sub = cell->subTable()->frame();
  cell->subTable()->setFrame({0, layout.subTableY(), 320, sub.height()});
  cell->bottomLine()->setFrame({0, layout.height(), 320, 1});
  phone::Rect f = cell->frame();
  cell->setFrame({f.x(), f.y(), f.width(), layout.height()});
  cell->setSingleHeight(int(layout.height()));

  phone::Button* call = cell->expandBtn();
  call->setImage(phone::Image::named(imageForWorkType(record->workType)));
  call->setAlpha(1);
  // callLinkMan finds its record through this tag, so it has to be set again whenever the cell is
  // filled for another row.
  call->setTag(indexPath.row);
  // Clears the action of an earlier filling, so that a reused cell does not gather several for one
  // tap.
  call->removeAllActions();
  call->addTarget(this, &OpenBillListVC::callLinkMan, phone::ControlEvents::TouchUpInside);
  return cell;
}

// A collapsed row has the height of its layout; an expanded one adds a sub-cell height for each
// text of subItemData. The load-more row has no record and gets a fixed 50; other rows without one
// are left to the base class.
std::optional<double> OpenBillListVC::heightForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto record = recordAtRow(indexPath.row);
  if (!record) return isLoadMoreRow(indexPath) ? std::optional<double>(50) : BaseBillListVC::heightForRow(table, indexPath);
  double height = rowLayout(*record, phone::now()).height();
  auto expanded = expandedIndexes_.find(indexPath);
  if (expanded == expandedIndexes_.end() || !expanded->second) return height;
  return height + double(TierGroupCell::getsubCellHeight()) * double(subItemData(*record).size());
}

// Builds the detail texts of a record, leaving out optional ones that are empty. The row count,
// the expanded height and the sub-row contents come from this list, so they agree. The button text
// must stay last, as itemSetSubItem knows it by its position.
std::vector<std::string> OpenBillListVC::subItemData(const OpenListModel& r) {
  std::vector<std::string> rows;
  rows.push_back("联系电话：" + r.linkPhone);
  rows.push_back("联系人：" + r.linkMan);
  rows.push_back("工单状态：" + r.billStatusName);
  // The status decides whether the line appears, but its name is what is shown.
  if (!r.disFlowStatus.empty()) rows.push_back("所处环节：" + r.disFlowStatusName);
  rows.push_back("专业类型：" + r.specialtyName);
  if (!r.brandAccessType.empty()) rows.push_back("PON类型：" + r.brandAccessType);
  if (!r.workActionName.empty()) rows.push_back("工程性质/标志：" + r.workTypeName + "/" + r.workActionName);
  if (!r.bookStartTime.empty()) rows.push_back("预约开始时间：" + r.bookStartTime);
  if (!r.bookEndTime.empty()) rows.push_back("预约结束时间：" + r.bookEndTime);
  std::string buttons;
  // A task status of "accept" gives "接单button反馈button" and "revert" gives "回单button反馈button". For
  // a suspended record or another status just the feedback button remains, so the last row is not
  // empty.
  if (!isSuspended(r) && !r.taskStatus.empty()) {
    std::string status = lower(r.taskStatus);
    if (status == "accept") buttons += std::string("接单") + kButtonMark;
    else if (status == "revert") buttons += std::string("回单") + kButtonMark;
  }
  buttons += std::string("反馈") + kButtonMark;
  rows.push_back(buttons);
  return rows;
}

int OpenBillListVC::mainTableNumberOfSubItemsforItem(phone::TableView&, TierGroupCell&, phone::IndexPath indexPath) {
  if (isLoadMoreRow(indexPath)) return 0;
  auto record = recordAtRow(indexPath.row);
  return record ? int(subItemData(*record).size()) : 0;
}

// Two indexes meet here: the item's group row picks the record, and indexPath.row picks the text
// within it. The sub-cell may be a reused one, so it can hold a label (tag 1), a button holder
// (tag 2) or both.
std::shared_ptr<TierSubCell> OpenBillListVC::itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                                            phone::IndexPath indexPath) {
  int row = item.groupIndexPath().row;
  auto record = recordAtRow(row);
  if (!record || !subItem) return subItem;
  auto texts = subItemData(*record);
  if (indexPath.row < 0 || indexPath.row >= int(texts.size())) return subItem;
  const std::string& text = texts[size_t(indexPath.row)];
  // The last sub-row is the button row; a record's text never makes buttons.
  bool buttonRow = indexPath.row == int(texts.size()) - 1;
  phone::View* content = subItem->contentView();
  // Removed before the label is looked up: the buttons in the holder carry record rows as tags, so
  // a button of row 1 cannot be taken for the label.
  if (auto* old = content->viewWithTag(2)) old->removeFromSuperview();
  if (!buttonRow) {
    auto* label = content->viewWithTag<phone::Label>(1);
    if (!label) {
      auto made = std::make_shared<phone::Label>(phone::Rect{36, 6, 250, 28});
      made->setTag(1);
      made->setFont(phone::Font::system(Global::fontSize() - 1));
      made->setBackgroundColor(phone::Color::clear());
      content->addSubview(made);
      label = made.get();
    }
    label->setHidden(false);
    label->setText(text);
    return subItem;
  }
  // Hidden, not removed, so that the label can serve again when this cell next shows a text.
  if (auto* label = content->viewWithTag(1)) label->setHidden(true);
  auto holder = std::make_shared<phone::View>(phone::Rect{31, 0, 300, 38});
  holder->setTag(2);
  holder->setBackgroundColor(phone::Color::clear());
  int k = 0;
  for (const auto& title : splitButtons(text)) {
    // Buttons are 60 wide and 65 apart, so the second one begins at x = 65.
    auto button = phone::Button::make(phone::ButtonType::RoundedRect, {65.0 * k, 0, 60, 28});
    button->setTitle(title);
    button->setBackgroundColor(phone::Color::clear());
    // The record's row, not the sub-row: doSomethink passes it to recordAtRow.
    button->setTag(row);
    button->addTarget(this, &OpenBillListVC::doSomethink, phone::ControlEvents::TouchUpInside);
    holder->addSubview(button);
    ++k;
  }
  content->addSubview(holder);
  return subItem;
}

// ----- actions

void OpenBillListVC::showTip(const std::string& message) { UIMessageShow::showMsgWithTitle("系统提示", message); }

void OpenBillListVC::callLinkMan(phone::Button& sender) {
  auto record = recordAtRow(sender.tag());
  // Numbers of fewer than 7 characters are ignored without a message; longer ones that cannot be
  // dialled get the tip below.
  if (!record || record->linkPhone.empty() || characters(record->linkPhone) < 7) return;
  std::string relay = DictionaryItemBI::callRelayNumber();
  if (!openbill::isDialable(record->linkPhone) || relay.empty() || !openbill::isDialable(relay)) {
    showTip("电话号码无效，不能拨打！");
    return;
  }
  // Kept for callback, which dials only after the trace has succeeded and is given no record.
  linkPhoneTemp_ = record->linkPhone;
  phone::WeakRef<phone::Trackable> self(this);
  phone::HandlerAlert::show("系统提示", "是否呼叫该用户？", phone::AlertItem{"取消", {}},
                            {{"确定", [this, self, record, relay] {
                                // The alert can outlive this screen, so the captured this may be
                                // used only after the weak reference has been checked.
                                if (!self.get()) return;
                                showMessageView(view(), kTraceText);
                                // Has to be set before the request goes out, since callback
                                // chooses its branch by it.
                                serviceType_ = kCallTrace;
                                auto service = std::make_shared<CommonService>();
                                service->setClassName(this);
                                service->callService(openbill::callTraceValues(Global::user().get(), *record, relay),
                                                     openbill::kCallTraceCode);
                              }}});
}

// Acts on the button's title, which makes the title part of the logic: once callback has changed
// it from "接单" to "回单", the next tap on the same button opens the revert form.
void OpenBillListVC::doSomethink(phone::Button& sender) {
  // Held weakly because the button row can be rebuilt before the reply comes.
  currentBtn_ = phone::WeakRef<phone::Button>(&sender);
  currentModel_ = recordAtRow(sender.tag());
  if (!currentModel_) return;
  std::string title = sender.currentTitle();
  if (title == "接单") {
    showMessageView(view(), kBusyText);
    serviceType_ = kAccept;
    auto service = std::make_shared<CommonService>();
    service->setClassName(this);
    service->callService(openbill::acceptValues(Global::user().get(), *currentModel_), openbill::kAcceptCode);
  } else if (title == "回单") {
    revert();
  } else if (title == "反馈") {
    // The reasons are requested until a non-empty list has arrived, then taken from memory.
    // serviceType_ is left alone here; feedback sets it once the dialog is confirmed.
    if (feedbackDic_) {
      showDialog(*feedbackDic_);
      return;
    }
    showMessageView(view(), kBusyText);
    auto service = std::make_shared<DictionaryItemService>();
    service->setClassName(this);
    service->callService({{"dictionaryCode", Value(openbill::kFeedbackDictionary)}, {"dictionaryItem", Value("")}},
                         DictionaryItemService::kInterfaceCode);
  }
}

void OpenBillListVC::revert() {
  if (!currentModel_) return;
  auto form = std::make_shared<OpenReverView2>();
  // The form is given its parameters before it is presented.
  form->reverParams() = openbill::revertPreset(Global::user().get(), *currentModel_);
  presentViewController(form, true);
}

void OpenBillListVC::serviceFailed() { removeMessageView(); }

void OpenBillListVC::getDicArray(const std::optional<DictionaryItems>& items) {
  removeMessageView();
  // Nothing means that loading failed, an empty list that there are no reasons. Neither is stored,
  // so the next tap asks again.
  if (!items || items->empty()) {
    showTip(items ? "没有可选的反馈原因！" : "反馈原因加载失败！");
    return;
  }
  feedbackDic_ = *items;
  showDialog(*feedbackDic_);
}

void OpenBillListVC::showDialog(const DictionaryItems& reasons) {
  std::vector<std::string> names;
  // A reason without a name still adds an empty entry, because the selected index of the combo is
  // used directly as an index into the reasons.
  for (const auto& r : reasons) names.push_back(r->itemName.value_or(""));
  phone::WeakRef<phone::Trackable> self(this);
  auto kept = reasons;
  feedbackView_ = std::make_shared<FeedbackView>(
      "反馈", "", phone::AlertItem{"取消", [this, self] {
        if (self.get()) feedbackView_.reset();
      }},
      std::vector<phone::AlertItem>{{"确定", [this, self, kept] {
        if (!self.get() || !feedbackView_) return;
        // A second reference, so that the dialog outlives the reset of feedbackView_ below.
        auto dialog = feedbackView_;
        int index = dialog->combo()->selectedIndex();
        std::string remark = dialog->remarkField()->text();
        feedbackView_.reset();
        // An index outside the list, such as -1, ends the dialog without a message or a request.
        if (index < 0 || index >= int(kept.size())) return;
        // The dialog has already been released at this point, so after the tip the user starts
        // again from the feedback button.
        if (isBlankRemark(remark)) {
          showTip("备注不能为空");
          return;
        }
        const auto& reason = *kept[size_t(index)];
        feedback(reason.itemValue.value_or(""), "反馈原因：" + reason.itemName.value_or("") + ";备注：" + remark);
      }}});
  feedbackView_->setReasonAry(names);
  feedbackView_->initAry(names);
  feedbackView_->show();
}

void OpenBillListVC::feedback(const std::string& reasonValue, const std::string& remarkValue) {
  if (!currentModel_) return;
  showMessageView(view(), kBusyText);
  serviceType_ = kFeedback;
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(openbill::feedbackValues(Global::user().get(), *currentModel_, reasonValue, remarkValue),
                       openbill::kFeedbackCode);
}

// Takes the outcome of the accept, feedback and call trace requests. The busy view goes first,
// whatever the result, and then serviceType_ selects what to do.
void OpenBillListVC::callback(bool success, const Value::Map&) {
  removeMessageView();
  switch (serviceType_) {
    case kAccept:
      if (success) {
        // The button may be gone by now, in which case just the tip appears.
        if (auto* button = currentBtn_.get()) button->setTitle("回单");
        showTip("接单成功！");
      } else {
        showTip("接单失败！");
      }
      break;
    case kFeedback:
      showTip(success ? "反馈成功！" : "反馈失败！");
      break;
    case kCallTrace:
    default:
      if (success) {
        // The phone call is started here, not in callLinkMan, so that no call is made without its
        // trace.
        phone::Application::shared().openURL(openbill::dialURL(DictionaryItemBI::callRelayNumber(), linkPhoneTemp_));
      } else {
        showTip("留痕失败！");
      }
      break;
  }
}

// ----- search

void OpenBillListVC::closeSearchBar() {
  if (billSearchBar()) billSearchBar()->resignFirstResponder();
  if (searchShown_) showSearchButtonPressed(nullptr);
  else hideMoreView();
}

// Searches in two ways. With the panel closed it filters the records already loaded by a part of
// their service number; with the panel open it sends the two panel fields to the server and starts
// the list over.
void OpenBillListVC::doSearch(const std::string& text) {
  if (!billSearchBar()) return;
  if (!showSearchMore_) {
    closeSearchBar();
    if (text.empty()) {
      showTip("请输入业务号码！");
      return;
    }
    std::vector<std::any> shown;
    for (const auto& r : tempAllList_)
      if (r->serviceNo.find(text) != std::string::npos) shown.emplace_back(r);
    tableArray_ = std::move(shown);
    // The total follows the filtered rows, so that it does not go on counting records that are no
    // longer in the table.
    setTotalCount(int(tableArray_.size()));
    if (baseTableView_) baseTableView_->reloadData();
    return;
  }
  // The fields are read before closeSearchBar, which can remove the panel and them with it.
  std::string serviceNo, billSn;
  if (moreView_) {
    if (auto* f = moreView_->viewWithTag<phone::TextField>(kPanelServiceNoTag)) serviceNo = f->text();
    if (auto* f = moreView_->viewWithTag<phone::TextField>(kPanelBillSnTag)) billSn = f->text();
  }
  closeSearchBar();
  startOver();
  // Stored for loadDataWithPage, which repeats the terms for page 2 onwards. The first page is
  // requested directly because loadDataWithPage(1) would clear them.
  searchServiceNo_ = serviceNo;
  searchBillSn_ = billSn;
  callServiceWidthParameter(serviceNo, billSn, 0);
}

// Works as a switch: a call while the panel is open closes it.
void OpenBillListVC::searchMoreView() {
  if (showSearchMore_) {
    hideMoreView();
    return;
  }
  showSearchMore_ = true;
  moreView_ = std::make_shared<phone::View>(phone::Rect{0, 50, 320, 100});
  moreView_->setTag(kPanelTag);
  moreView_->setBackgroundColor(phone::Color::rgb255(198, 222, 235));
  auto line = std::make_shared<phone::View>(phone::Rect{0, 99, 320, 1});
  line->setBackgroundColor(phone::Color::rgb255(192, 192, 192));
  moreView_->addSubview(line);
  // The tags are how doSearch finds the two fields again, as no member keeps them.
  auto field = [&](const phone::Rect& frame, const std::string& placeholder, int tag) {
    auto f = std::make_shared<phone::TextField>();
    f->setFrame(frame);
    f->setBorderStyle(phone::TextBorderStyle::RoundedRect);
    f->setFont(phone::Font::system(Global::fontSize() - 1));
    f->setPlaceholder(placeholder);
    f->setTag(tag);
    moreView_->addSubview(f);
  };
  field({5, 10, 200, 31}, "业务号码", kPanelServiceNoTag);
  field({5, 50, 250, 31}, "工单编号", kPanelBillSnTag);
  view()->addSubview(moreView_);
}

// May be called with no panel open. The panel is dropped and not just hidden, so the next one
// opens with empty fields.
void OpenBillListVC::hideMoreView() {
  if (moreView_) moreView_->removeFromSuperview();
  moreView_.reset();
  showSearchMore_ = false;
}

}  // namespace kiv
