/*
 * Runs the paged bill list: asks for a page, turns the reply into row records, draws rows and
 * sub-rows from them and starts the actions behind the buttons. Buttons carry their bill's row
 * number as tag, and the tap handlers look the record up again from it. Accepting, feedback and
 * the call trace all answer in callback(), which tells them apart by serviceType_ alone, so that
 * field is set before each of these calls. The record of the last tapped action button stays in
 * currentModel_ while dialogs and replies are pending.
 */
#include "client/fault/CusfaultBillListVC.h"

#include <cstdlib>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/CusfaultActions.h"
#include "client/fault/CusfaultBillListCell.h"
#include "client/fault/CusfaultBillListParser.h"
#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/CusfaultRevertVC.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/LookupParsers.h"
#include "client/workorder/MyDateUtils.h"
#include "platform/foundation/date.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace kiv {

using namespace cusfault;

namespace {


// A time of the form "yyyy-MM-dd HH:mm:ss" not later than now.
bool isDue(const OptionalText& time) {
  // A missing or unreadable time counts as not due, so it yields no icon and adds no height.
  if (!time) return false;
  auto date = phone::parseDateTime(*time);
  return date && *date <= phone::now();
}

// Text without leading digits gives 0. A negative number passes through, which is why callers test
// for at least 1.
int positive(const OptionalText& text) { return isNull(text) ? 0 : std::atoi(text->c_str()); }

// The number of characters of a UTF-8 text.
size_t characters(const std::string& text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped: "街道" is 6 bytes long but
  // counts as 2.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool isDialable(const std::string& number) {
  if (number.empty()) return false;
  // Spaces, letters and hyphens are refused: "*5550123" passes, "555-0123" does not.
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',')) return false;
  return true;
}

}  // namespace

CusfaultBillListVC::CusfaultBillListVC() {
  // Kept as 1 or 0; subBillItemData compares them with 1 before it offers the accept or close-out
  // button.
  rightType_ = holdsRight(kRightReceive) ? 1 : 0;
  rightType2_ = holdsRight(kRightReceipt) ? 1 : 0;
  registerAction("revertSuccess", this, &CusfaultBillListVC::revertSuccess);
}

std::shared_ptr<CusfaultBillListModel> CusfaultBillListVC::recordOf(int row) const {
  const std::any* r = recordAt(row);
  if (!r) return nullptr;
  // The pointer form of any_cast gives null instead of throwing when the entry holds another type.
  // The result shares the record with the list, so a status written through it changes the row's
  // own data.
  auto* p = std::any_cast<std::shared_ptr<CusfaultBillListModel>>(r);
  return p ? *p : nullptr;
}

// ----- pages

void CusfaultBillListVC::loadDataWithPage(int page) {
  setCurrentPage(page);
  Value::Map values;
  if (auto user = Global::user()) values["loginName"] = Value(user->loginName);
  values["scope"] = Value("all");
  // The offset counts bills from 0: page 1 begins at 0, page 3 at 30.
  values["begin"] = Value(std::to_string((page - 1) * kPageSize));
  values["length"] = Value(std::to_string(kPageSize));
  values["dealCode"] = Value(dealCode_);
  values["billSn"] = Value(mainSn_);
  values["orderCode"] = Value(orderCode_);
  getListData(values, kListCode);
}

std::optional<std::vector<std::any>> CusfaultBillListVC::reloadArrayFormXML(const std::optional<std::string>& xml) {
  std::optional<std::string> text;
  if (xml) text = BaseParser::deleteThreeBlanks(*xml);
  // The result is always present: without a parser or a bill array it is an empty page and the
  // total is 0, which also brings up the message.
  auto parser = BaseParser::parse<CusfaultBillListParser>(text);
  int total = parser ? parser->totalCount : 0;
  setTotalCount(total);
  if (total == 0) UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), "没有工单数据!");
  std::vector<std::any> out;
  // Each entry is stored as the very shared_ptr type that recordOf casts back to; with another
  // type here, every row would lose its record.
  if (parser && parser->cusBillListArray)
    for (const auto& bill : *parser->cusBillListArray) out.emplace_back(bill);
  return out;
}

// ----- rows

int CusfaultBillListVC::iconCount(const CusfaultBillListModel& b) {
  // These conditions must stay the same as those in mainTableSetItem, which draws the icons. The
  // row height rests on this count, so a change in one place only would make the strip and the
  // height disagree.
  int n = 0;
  if (isHungUp(b)) ++n;
  if (isDue(b.billWarnTime)) ++n;
  if (isDue(b.billDeallineTime)) ++n;
  if (positive(b.hurryNum) >= 1) ++n;
  if (positive(b.repeatFaultNum) >= 1) ++n;
  if (b.isNewInstall && (*b.isNewInstall == "是" || *b.isNewInstall == "Y")) ++n;
  return n;
}

int CusfaultBillListVC::singleHeightFor(const CusfaultBillListModel* b) {
  if (!b) return 0;
  bool icons = iconCount(*b) > 0;
  // Icons add 10 to the height in each case. An address of 24 characters without icons gives 90;
  // one of 25 characters with icons gives 120. The limit of 25 is also the one at which
  // mainTableSetItem doubles the label's height.
  if (isNull(b->faultAddress)) return icons ? 90 : 80;
  if (characters(*b->faultAddress) < 25) return icons ? 100 : 90;
  return icons ? 120 : 110;
}

void CusfaultBillListVC::addImg(int slot, const std::string& imgName, phone::View& imgUIView) {
  auto icon = std::make_shared<phone::ImageView>(phone::Image::named(imgName));
  // Slots are 35 apart and an icon is 33 wide, which leaves a gap of 2: slot 2 starts at 70.
  icon->setFrame({slot * 35.0, 0, 33, 16});
  icon->setTag(3);
  imgUIView.addSubview(icon);
}

std::shared_ptr<TierGroupCell> CusfaultBillListVC::mainTableSetItem(phone::TableView&, std::shared_ptr<TierGroupCell> item,
                                                                    phone::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<CusfaultBillListCell>(item);
  auto bill = recordOf(indexPath.row);
  if (!cell || !bill) return item;
  cell->mainSnLabel()->setText(bill->dealCode.value_or(""));

  // The strip shows this bill's icons only, also in a reused row.
  phone::View& strip = *cell->imgView();
  // The loop walks a copy of the subview list, so removing views cannot disturb it.
  for (auto sub : std::vector<std::shared_ptr<phone::View>>(strip.subviews())) sub->removeFromSuperview();
  // Goes up only for icons really shown, so they sit side by side: a bill with just the warning
  // and deadline icons uses slots 0 and 1.
  int slot = 0;
  if (isHungUp(*bill)) addImg(slot++, "sys_o2", strip);
  if (isDue(bill->billWarnTime)) addImg(slot++, "sys_o4", strip);
  if (isDue(bill->billDeallineTime)) addImg(slot++, "sys_o5", strip);
  if (positive(bill->hurryNum) >= 1) addImg(slot++, "sys_o1", strip);
  if (int n = positive(bill->repeatFaultNum); n >= 1) {
    addImg(slot++, "sys_o7", strip);
    auto count = std::make_shared<phone::Label>(phone::Rect{slot * 35.0, 0, 20, 16});
    count->setTag(4);
    count->setBackgroundColor(phone::Color::clear());
    count->setFont(phone::Font::system(Global::fontSize()));
    count->setText("(" + std::to_string(n) + ")");
    strip.addSubview(count);
  }
  if (bill->isNewInstall && (*bill->isNewInstall == "是" || *bill->isNewInstall == "Y")) addImg(slot++, "sys_o10", strip);

  cell->dealLineTimeLabel()->setText(MyDateUtils::compareWithToday(bill->billDeallineTime.value_or("")));

  phone::Label& tips = *cell->tipsName();
  if (isNull(bill->faultAddress)) {
    tips.setHidden(true);
  } else {
    tips.setHidden(false);
    bool longText = characters(*bill->faultAddress) >= 25;
    // At this point slot is above 0 exactly when an icon was drawn. The strip ends at 75, so the
    // address then starts there; without icons it moves up to 50.
    tips.setFrame({40, slot > 0 ? 75.0 : 50.0, 250, longText ? 50.0 : 25.0});
    tips.setText(*bill->faultAddress);
  }

  // The same function feeds heightForRow, which keeps the cell's layout in step with the table's
  // row height. With 120, the sub-table starts at 120, the line lies at 121 and the closed cell is
  // 121 high.
  int h = singleHeightFor(bill.get());
  cell->setSingleHeight(h);
  cell->subTable()->setFrame({0, double(h), 320, 146});
  cell->bottomLine()->setFrame({0, h + 1.0, 320, 1});
  phone::Rect f = cell->frame();
  cell->setFrame({f.x(), f.y(), f.width(), h + 1.0});

  phone::Button& call = *cell->expandBtn();
  call.setImage(phone::Image::named(bill->taskStatus && *bill->taskStatus == kStatusRevert ? "icrecive" : "sys_icback"));
  // A reused cell still carries its former row number, so the tag is set anew each time;
  // callLinkMan finds the bill by it.
  call.setTag(indexPath.row);
  // The button may already hold this list as target from an earlier use; removing it first keeps a
  // single registration.
  call.removeTarget(this);
  call.addTarget(this, &CusfaultBillListVC::callLinkMan, phone::ControlEvents::TouchUpInside);
  return cell;
}

int CusfaultBillListVC::mainTableNumberOfSubItemsforItem(phone::TableView&, TierGroupCell&, phone::IndexPath indexPath) {
  // Eight is the number of texts subBillItemData returns and also the fallback in heightForRow;
  // the three must change together.
  return recordOf(indexPath.row) ? 8 : 0;
}

std::optional<double> CusfaultBillListVC::heightForRow(phone::TableView&, phone::IndexPath indexPath) {
  int h = singleHeightFor(recordOf(indexPath.row).get());
  // A height of 0 means the row has no record; it gets a plain 50 and is not looked up among the
  // open rows.
  if (h == 0) return 50.0;
  auto expanded = expandedIndexes_.find(indexPath);
  if (expanded == expandedIndexes_.end() || !expanded->second) return double(h);
  // An open row adds its sub-rows and 1 for the bottom line. With a closed height of 110, 8
  // sub-rows and a sub-row height of, say, 40, that is 110 + 320 + 1 = 431.
  auto amount = subItemsAmt_.find(indexPath);
  int n = amount != subItemsAmt_.end() ? amount->second : 8;
  return double(h + TierGroupCell::getsubCellHeight() * n + 1);
}

std::vector<std::string> CusfaultBillListVC::subBillItemData(const CusfaultBillListModel& b) const {
  auto t = [](const OptionalText& v) { return v.value_or(""); };
  std::string buttons;
  // A hung-up bill offers feedback only. Otherwise the status selects at most one of accept and
  // close-out, and only if the matching right is held. A bill that can be accepted yields
  // "接单button反馈button", which itemSetSubItem cuts into two buttons.
  if (!isHungUp(b)) {
    if (hasStatus(b, kStatusReceive) && rightType_ == 1)
      buttons += "接单button";
    else if (hasStatus(b, kStatusRevert) && rightType2_ == 1)
      buttons += "回单button";
  }
  buttons += "反馈button";
  return {"联系电话：" + t(b.userLinkPhone),      "工单状态：" + t(b.taskStatusLabel),
          "接入方式：" + t(b.line_type),          "用户类型：" + t(b.userType),
          "服务等级名：" + t(b.serviceLevelLabel), "预约开始时间：" + t(b.bookBeginTime),
          "预约结束时间：" + t(b.bookEndTime),     buttons};
}

std::shared_ptr<TierSubCell> CusfaultBillListVC::itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                                                phone::IndexPath indexPath) {
  // The bill belongs to the group's row; indexPath here counts the sub-rows inside that group.
  int row = item.groupIndexPath().row;
  auto bill = recordOf(row);
  if (!bill) return subItem;
  auto texts = subBillItemData(*bill);
  if (indexPath.row < 0 || indexPath.row >= int(texts.size())) return subItem;
  const std::string& text = texts[size_t(indexPath.row)];
  phone::View& content = *subItem->contentView();
  const std::string marker = "button";
  // Only the last sub-row, which the list builds itself, holds buttons; the
  // texts of a reply are always shown as text, whatever they hold.
  bool buttonRow = indexPath.row == int(texts.size()) - 1;
  if (!buttonRow) {
    // A sub-cell may have served as the other kind before. Tag 1 marks the text label and tag 2
    // the button box, so a text row drops the box and the button row hides the label.
    if (auto* box = content.viewWithTag(2)) box->removeFromSuperview();
    auto* label = content.viewWithTag<phone::Label>(1);
    if (!label) {
      auto made = std::make_shared<phone::Label>(phone::Rect{36, 6, 250, 28});
      made->setTag(1);
      made->setBackgroundColor(phone::Color::clear());
      made->setFont(phone::Font::system(Global::fontSize() - 1));
      content.addSubview(made);
      label = made.get();
    }
    label->setHidden(false);
    label->setText(text);
    return subItem;
  }
  if (auto* label = content.viewWithTag(1)) label->setHidden(true);
  phone::View* box = content.viewWithTag(2);
  if (!box) {
    auto made = std::make_shared<phone::View>(phone::Rect{31, 0, 300, 38});
    made->setTag(2);
    made->setBackgroundColor(phone::Color::clear());
    content.addSubview(made);
    box = made.get();
  }
  // The box may still hold another bill's buttons, or this bill's from an earlier status, so they
  // are built afresh.
  for (auto sub : std::vector<std::shared_ptr<phone::View>>(box->subviews())) sub->removeFromSuperview();
  int k = 0;
  size_t start = 0;
  // Cuts the text at each marker. "接单button反馈button" is 24 bytes: the first piece is "接单", the
  // search resumes at 12 and gives "反馈", then at 24 the rest is empty, makes no button and ends
  // the loop. Starting at exactly the text's size is allowed for find and substr, hence the "<=".
  while (start <= text.size()) {
    size_t at = text.find(marker, start);
    std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!piece.empty()) {
      auto button = phone::Button::make(phone::ButtonType::RoundedRect, {k * 65.0, 0, 60, 28});
      button->setBackgroundColor(phone::Color::clear());
      button->setTitle(piece);
      // The tag is the bill's row, not the sub-row, because doSomethink looks the record up by it.
      button->setTag(row);
      button->addTarget(this, &CusfaultBillListVC::doSomethink, phone::ControlEvents::TouchUpInside);
      box->addSubview(button);
      ++k;
    }
    if (at == std::string::npos) break;
    start = at + marker.size();
  }
  return subItem;
}

void CusfaultBillListVC::gotoNextWithIndexPath(phone::IndexPath indexPath) {
  auto bill = recordOf(indexPath.row);
  if (!bill) return;
  auto detail = std::make_shared<CusfaultDetailVC>();
  detail->initData(ScreenInput(bill));
  detail->pushViewControllerFromSuperVC(*this, true);
}

// ----- the row actions

void CusfaultBillListVC::doSomethink(phone::Button& button) {
  // The button is held weakly, as its cell may be gone before the reply comes. The record is held
  // strongly, so the reply can still update it.
  currentBtn_ = phone::WeakRef<phone::Button>(&button);
  currentModel_ = recordOf(button.tag());
  // accept() and loadCodeExtension() use currentModel_ without a check of their own and rely on
  // this return.
  if (!currentModel_) return;
  const std::string title = button.currentTitle();
  // The title alone selects the action, so these strings must equal the pieces built in
  // subBillItemData and the title that callback() sets after an acceptance.
  if (title == "接单")
    accept();
  else if (title == "回单")
    loadCodeExtension();
  else if (title == "反馈")
    startFeedback();
}

void CusfaultBillListVC::accept() {
  showMessageView(view(), "系统处理中...");
  serviceType_ = 2;
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(actionValues(currentModel_->taskId), kAcceptCode);
}

void CusfaultBillListVC::serviceFailed() { removeMessageView(); }

void CusfaultBillListVC::callback(bool success, const Value::Map&) {
  removeMessageView();
  // 2 is an acceptance, 1 a feedback and 0 a call trace; the initial -1 falls through to the
  // default.
  switch (serviceType_) {
    case 2:
      if (success) {
        // Nothing here redraws the row, so a button that still exists is retitled directly and its
        // next tap starts the close-out. If it is gone, the record kept at the tap takes the new
        // status, and later drawing picks the button from that.
        if (auto* button = currentBtn_.get()) {
          button->setTitle("回单");
          if (auto bill = recordOf(button->tag())) bill->taskStatus = kStatusRevert;
        } else if (currentModel_) {
          currentModel_->taskStatus = kStatusRevert;
        }
        showSystemTip("接单成功！");
      } else {
        showSystemTip("接单失败！");
      }
      break;
    case 1:
      showSystemTip(success ? "反馈成功！" : "反馈失败！");
      break;
    case 0:
      if (success) {
        std::string relay = DictionaryItemBI::callRelayNumber();
        phone::Application::shared().openURL("tel://" + relay + ",,6," + linkPhoneTemp_ + "#");
      } else {
        showSystemTip("留痕失败！");
      }
      break;
    default:
      break;
  }
}

void CusfaultBillListVC::loadCodeExtension() {
  showMessageView(view(), Global::lang("loadingData"));
  // This query bypasses callback() and leaves serviceType_ alone. Its handlers capture nothing and
  // get the list as an argument, so holding on to them does not keep the list alive.
  BillOutcome<CusfaultBillListVC> outcome;
  outcome.endBusy = [](CusfaultBillListVC& list) { list.removeMessageView(); };
  outcome.answered = [](CusfaultBillListVC& list, const std::string& reply) { list.handlerCallbackCodeExtension(reply); };
  outcome.reportFailure = [](CusfaultBillListVC& list) { list.showCauseQueryFailure(); };
  sendBillRequest(*this, kCausesCode, causeQueryValues(*currentModel_), std::move(outcome));
}

void CusfaultBillListVC::showCauseQueryFailure() {
  if (!overlay_) return;
  // The failure stays up long enough to be read, as on the detail; a later
  // overlay of the list is not taken down with it.
  overlay_->setLabelText(Global::lang("loadFailed"));
  // The delayed block keeps neither the list nor the overlay alive. A destroyed overlay locks to
  // null, which cannot equal the non-null overlay_, so nothing is removed then.
  phone::WeakRef<CusfaultBillListVC> self(this);
  std::weak_ptr<phone::ActivityOverlay> shown = overlay_;
  phone::RunLoop::main().performAfter(
      kFailureShownSeconds,
      [self, shown] {
        auto* s = self.get();
        if (s && s->overlay_ && s->overlay_ == shown.lock()) s->removeMessageView();
      },
      this);
}

void CusfaultBillListVC::handlerCallbackCodeExtension(const std::string& reply) {
  auto parser = BaseParser::parse<CodeExtParser>(reply);
  // An unreadable reply, a missing list and an empty one all end here, so the form is opened only
  // with at least one cause.
  if (!parser || !parser->codeExtList || parser->codeExtList->empty()) {
    showSystemTip("没有查询到相应数据！");
    return;
  }
  auto form = std::make_shared<CusfaultRevertVC>();
  form->initRevertData(*parser->codeExtList, currentModel_);
  form->initContentView(0);
  form->pushViewControllerFromSuperVC(*this, true);
}

void CusfaultBillListVC::startFeedback() {
  // The reasons are fetched until one non-empty answer arrives; from then on the dialog opens at
  // once from the stored copy. The answer to the fetch comes in getDicArray, not in callback().
  if (feedbackDic_) {
    showDialog(*feedbackDic_);
    return;
  }
  showMessageView(view(), "系统处理中...");
  auto service = std::make_shared<DictionaryItemService>();
  service->setClassName(this);
  service->callService(reasonQueryValues(), DictionaryItemService::kInterfaceCode);
}

void CusfaultBillListVC::getDicArray(const std::optional<DictionaryItems>& items) {
  removeMessageView();
  if (items && !items->empty()) {
    // Only a usable answer is stored, so after a failed or empty one the next tap asks again.
    feedbackDic_ = *items;
    showDialog(*items);
  } else {
    showSystemTip("获取反馈原因失败！");
  }
}

void CusfaultBillListVC::showDialog(const DictionaryItems& items) {
  phone::WeakRef<CusfaultBillListVC> self(this);
  // The list owns the dialog through feedbackView_, so the block refers back weakly; a strong
  // reference could keep both alive for good.
  feedbackView_ = showFeedbackDialog(items, [self](const std::optional<std::string>& code, const std::string& info) {
    if (auto* s = self.get()) s->feedback(code, info);
  });
}

void CusfaultBillListVC::feedback(const std::optional<std::string>& code, const std::string& info) {
  showMessageView(view(), "系统处理中...");
  serviceType_ = 1;
  // The bill is that of the last tapped action button. Without a chosen code, "controlCode" is
  // left out altogether, whereas "dialPhone" is sent as empty text.
  Value::Map values = actionValues(currentModel_ ? currentModel_->taskId : std::nullopt);
  values["dialPhone"] = Value("");
  if (code) values["controlCode"] = Value(*code);
  values["controlInfo"] = Value(info);
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(values, kFeedbackCode);
}

void CusfaultBillListVC::callLinkMan(phone::Button& button) {
  auto bill = recordOf(button.tag());
  // A missing or very short number ends the tap silently: "123456" does nothing, while "555-0123"
  // is long enough to go on and is turned down below with a tip.
  if (!bill || isNull(bill->userLinkPhone) || characters(*bill->userLinkPhone) < 7) return;
  std::string number = *bill->userLinkPhone;
  // Only dial characters go into a telephone address.
  std::string relay = DictionaryItemBI::callRelayNumber();
  if (!isDialable(number) || relay.empty() || !isDialable(relay)) {
    showSystemTip("电话号码无效，不能拨打！");
    return;
  }
  // Kept in the list because callback() dials it after the trace is answered, long after this
  // function has returned.
  linkPhoneTemp_ = number;
  phone::WeakRef<CusfaultBillListVC> self(this);
  phone::HandlerAlert::show("系统提示", "是否呼叫该用户？", phone::AlertItem{"取消", {}},
                            {phone::AlertItem{"确定", [self, bill] {
                                                auto* s = self.get();
                                                if (!s) return;
                                                s->showMessageView(s->view(), "电话留迹记录中...");
                                                s->serviceType_ = 0;
                                                Value::Map values;
                                                if (auto user = Global::user()) values["loginName"] = Value(user->loginName);
                                                // Ids the bill lacks are omitted rather than sent
                                                // empty; likewise, without a user the login name and
                                                // both phone entries are left out.
                                                if (bill->billId) values["billId"] = Value(*bill->billId);
                                                if (bill->taskId) values["taskId"] = Value(*bill->taskId);
                                                values["actionType"] = Value("op_dial_up");
                                                values["operateWay"] = Value("PDA");
                                                if (auto user = Global::user()) {
                                                  values["operateSrc"] = Value(user->mobilePhone);
                                                  values["operateMachineIp"] = Value(user->mobilePhone);
                                                }
                                                values["controlInfo"] = Value("(IPHONE)通过" + DictionaryItemBI::callRelayNumber() + "拨过电话" +
                                                                              s->linkPhoneTemp_);
                                                auto service = std::make_shared<CommonService>();
                                                service->setClassName(s);
                                                service->callService(values, kTraceCode);
                                              }}});
}

}  // namespace kiv
