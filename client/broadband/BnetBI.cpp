/*
 * Carries out the actions on a bill: accept, feedback, revert, response, request, transfer, photo
 * upload and dialling. An action code opens a form or acts at once, and it stays in currentCode_,
 * where confirmPressed() reads it to pick the checks and the request. Form fields are not members
 * but are found again by their tags, while choices from the pickers are stored by their callbacks
 * until the form is sent. The reply comes back to handlerCallback(), which closes the form on
 * success and leaves it open otherwise.
 */
#include "client/broadband/BnetBI.h"

#include <algorithm>

#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/UploadPhotoVC.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr const char* kBusyText = "正在加载数据...";
constexpr const char* kDone = "操作成功";

// An absent value leaves its key out of the request altogether, instead of sending it empty.
void put(Value::Map& map, const std::string& key, const std::optional<std::string>& value) {
  if (value) map[key] = Value(*value);
}
}  // namespace

// The drop-down list reports only an index, so the entries shown and the code looked up must come
// from this one order: index 0 is "REQHANGUP", index 2 "REQCONFIRM".
const std::vector<std::string>& BnetBI::requestTypeOrder() {
  static const std::vector<std::string> order = {"REQHANGUP", "REQDIFFICUTY", "REQCONFIRM"};
  return order;
}

BnetBI::~BnetBI() {
  // The delayed hiding of the overlay is registered under this object and is cancelled with it, so
  // the overlay has to be hidden here directly.
  phone::RunLoop::main().cancelPerforms(this);
  if (overlay_) overlay_->hide(false);
}

phone::View* BnetBI::field(int tag) const { return container_ ? container_->viewWithTag(tag) : nullptr; }

// A missing field, or a view that is no text field, reads as empty text, so the checks before
// sending treat it like a field left blank.
std::string BnetBI::textOf(int tag) const {
  if (auto* f = dynamic_cast<phone::TextField*>(field(tag))) return f->text();
  return {};
}

std::shared_ptr<phone::View> BnetBI::newContent(double height) {
  // Without a parent view the width falls back to 320, which gives a content 275 points wide.
  double w = operView_ ? operView_->frame().width() : 320;
  auto content = std::make_shared<phone::View>(phone::Rect{0, 0, w - 45, height});
  content->setBackgroundColor(phone::Color::white());
  return content;
}

std::shared_ptr<phone::TextField> BnetBI::remarkField(int tag, const phone::Rect& frame,
                                                      const std::string& placeholderKey) {
  auto f = std::make_shared<phone::TextField>();
  f->setFrame(frame);
  f->setTag(tag);
  f->setBorderStyle(phone::TextBorderStyle::RoundedRect);
  f->setBackgroundColor(phone::Color::clear());
  f->setPlaceholder(placeholderKey.empty() ? std::string() : Global::lang(placeholderKey));
  f->setFont(phone::Font::system(Global::fontSize()));
  f->setReturnKeyType(phone::ReturnKeyType::Done);
  // The delegate reference comes from shared_from_this(), so this object must already be owned by
  // a shared_ptr when a form is opened, and never from its constructor.
  f->setDelegate(phone::WeakRef<phone::TextFieldDelegate>(shared_from_this()));
  return f;
}

void BnetBI::showForm(const std::string& title, std::shared_ptr<phone::View> content) {
  // Kept so that dropDownListDidSelect() can add its sub-form to the content later.
  contentView_ = content;
  showPopWithTitle(title, content);
  if (style_ != Style::Plain || !container_ || !card_) return;
  // The list's form: no mask, a 320 × 450 layer, a card 20 points taller.
  if (mask_) mask_->removeFromSuperview();
  mask_.reset();
  container_->setFrame({0, 0, 320, 450});
  // A content 150 high gives a card of 270, placed at y = (450 - 270) / 2 = 90, with its buttons
  // at 270 - 42 = 228. The buttons must move because the card's height has changed.
  double cw = card_->frame().width(), ch = content->frame().height() + 120;
  card_->setFrame({(320 - cw) / 2, (450 - ch) / 2, cw, ch});
  for (auto* b : {confirm_.get(), close_.get()}) {
    phone::Rect r = b->frame();
    r.origin.y = ch - 42;
    b->setFrame(r);
  }
}

void BnetBI::deal(const std::string& code) {
  using namespace bnetcode;
  // An unknown code returns before currentCode_ is touched, so a form that is open keeps its own
  // code. kCall is not in the list: dialling comes in through showDialForm(), which sets the code
  // itself.
  static const std::vector<std::string> known = {kAccept, kFeedback, kRevert, kRequest, kResponse, kChange, kCamera};
  if (std::find(known.begin(), known.end(), code) == known.end()) return;
  currentCode_ = code;
  if (code == kAccept) {
    // Accepting needs no input, so it is sent at once without a form.
    Value::Map data;
    put(data, "DISPSN", listMode_ ? listMode_->dispSn : std::nullopt);
    put(data, "LOGINNAME", bnet::userField(&UserModel::loginName));
    put(data, "MAINSN", listMode_ ? listMode_->mainSn : std::nullopt);
    send("iphone_bnetBill_accept", std::move(data));
  } else if (code == kFeedback) {
    openRemarkForm("bill_feedback", kFeedbackRemark, "bill_feedback_remark");
  } else if (code == kRevert) {
    openRemarkForm("bill_revertBill", kRevertRemark, "bill_remark");
  } else if (code == kResponse) {
    openRemarkForm("bill_response", kResponseRemark, "bill_response_remark");
  } else if (code == kRequest) {
    openRequestForm();
  } else if (code == kChange) {
    openTransferForm();
  } else if (code == kCamera) {
    openCamera();
  }
}

void BnetBI::openRemarkForm(const std::string& titleKey, int tag, const std::string& placeholderKey) {
  auto content = newContent(150);
  double c = content->frame().width();
  // The tag is the link to confirmPressed(), which reads the remark back by the same tag.
  content->addSubview(remarkField(tag, {20, 40, c - 30, 80}, placeholderKey));
  showForm(Global::lang(titleKey), content);
}

void BnetBI::showDialForm(const std::string& number) {
  currentCode_ = bnetcode::kCall;
  auto content = newContent(100);
  double c = content->frame().width();
  auto f = remarkField(kDialNumber, {20, 5, c - 30, 30}, "");
  // The number is only a proposal: confirmPressed() dials what the field holds at that moment, so
  // the user may change it first.
  f->setText(number);
  content->addSubview(f);
  showForm("拨号", content);
}

void BnetBI::openRequestForm() {
  // A new form starts with nothing chosen.
  requestType_.reset();
  faultCause_.reset();
  faultCauseName_.reset();
  faultCauseTreeView_.reset();
  faultBO_.reset();
  auto content = newContent(150);
  double c = content->frame().width();
  content->addSubview(remarkField(kRequestRemark, {20, 5, c - 30, 75}, "bill_request_remark"));
  auto box = std::make_shared<phone::DropDownList>(phone::Rect{20, 80, c - 30, 31});
  box->setTag(kRequestType);
  box->setPlaceholder(Global::lang("bill_request_type"));
  std::vector<std::string> names;
  auto table = DictionaryItemBI::getrequestTypeList();
  // The names are taken in the order of requestTypeOrder(), not in that of the table, to match the
  // index that the selection reports.
  for (const auto& code : requestTypeOrder()) names.push_back(table[code]);
  box->setEntries(names);
  box->setListFrame({33, 150, c - 30, 100});
  box->setDelegate(phone::WeakRef<phone::DropDownListDelegate>(shared_from_this()));
  content->addSubview(box);
  showForm(Global::lang("bill_request"), content);
}

void BnetBI::dropDownListDidSelect(phone::DropDownList& list, int index) {
  // closePressed() drops contentView_, so a selection that arrives after the form has closed is
  // ignored.
  if (list.tag() != kRequestType || !contentView_) return;
  if (index < 0 || index >= int(requestTypeOrder().size())) return;
  requestType_ = requestTypeOrder()[index];
  // The sub-form of an earlier choice goes.
  for (int tag : {kExpectedTime, kFaultCausePicker})
    if (auto* v = contentView_->viewWithTag(tag)) v->removeFromSuperview();
  // confirmPressed() sends the fault cause whenever one is set, so a cause picked under
  // "REQCONFIRM" must not survive a change to another type.
  faultCause_.reset();
  faultCauseName_.reset();
  double c = contentView_->frame().width();
  // These two types ask for an expected time; the remaining one, "REQCONFIRM", asks for a fault
  // cause from a tree.
  if (*requestType_ == "REQHANGUP" || *requestType_ == "REQDIFFICUTY") {
    auto f = std::make_shared<phone::TextField>();
    f->setFrame({20, 120, c - 30, 31});
    f->setTag(kExpectedTime);
    f->setBorderStyle(phone::TextBorderStyle::RoundedRect);
    f->setPlaceholder(Global::lang("bill_bnet_hopeHangDownTime"));
    f->setReturnKeyType(phone::ReturnKeyType::Done);
    f->setFont(phone::Font::system(Global::fontSize()));
    f->setDelegate(phone::WeakRef<phone::TextFieldDelegate>(shared_from_this()));
    contentView_->addSubview(f);
  } else {
    faultBO_ = std::make_shared<FaultCauseBO>();
    // The delegate is set before the load starts, so the answer finds its receiver. Until then the
    // tree shows its loading text.
    faultBO_->setDelegate(phone::WeakRef<FaultCauseDelegate>(shared_from_this()));
    faultCauseTreeView_ = std::make_shared<UITree>(phone::Rect{20, 120, c - 30, 31});
    faultCauseTreeView_->setTag(kFaultCausePicker);
    faultCauseTreeView_->setLabelText("- 正在加载故障原因 -");
    faultCauseTreeView_->setTitle("故障原因");
    faultCauseTreeView_->setTreeDelegate(phone::WeakRef<UITreeDelegate>(shared_from_this()));
    contentView_->addSubview(faultCauseTreeView_);
    faultBO_->loadFaultCause(bnet::text(listMode_ ? listMode_->specialty : std::nullopt));
  }
}

void BnetBI::faultCaueDidLoad(const FaultCauses&) {
  // The tree may be gone by the time the causes arrive, as opening the request form anew resets
  // it. The causes passed in are not used here: the tree is told to load by name and by the bill's
  // specialty.
  if (!faultCauseTreeView_) return;
  faultCauseTreeView_->loadTree("", "faultCauseTree", {bnet::text(listMode_ ? listMode_->specialty : std::nullopt)},
                                std::nullopt);
}

void BnetBI::faultCaueLoadFailed(const std::optional<std::string>& message) {
  if (faultCauseTreeView_ && message) faultCauseTreeView_->setLabelText(*message);
}

void BnetBI::didConfirmTreeValue(UITree&, const std::vector<std::shared_ptr<TreeNodeModel>>& nodes) {
  // Only the first node counts, and an empty confirmation keeps the earlier choice.
  if (nodes.empty() || !nodes.front()) return;
  faultCause_ = nodes.front()->tid;
  faultCauseName_ = nodes.front()->name;
}

void BnetBI::openTransferForm() {
  // A target picked in an earlier transfer form must not be sent with this one.
  changePostSmallStr_.reset();
  changePostStr_.reset();
  auto content = newContent(150);
  double c = content->frame().width();
  coInterfaceBO_ = std::make_shared<CoInterfaceBO>();
  coInterfaceBO_->setCoDelegate(phone::WeakRef<CoInterfaceDelegate>(shared_from_this()));
  treeView_ = std::make_shared<UITreeLoaclView>(phone::Rect{20, 10, c - 20, 31});
  treeView_->setTag(kTransferPicker);
  treeView_->setLabelText("- 正在加载转派对象 -");
  treeView_->setTitle("转派对象");
  treeView_->setTreeLocalDelegate(phone::WeakRef<UITreeLoaclViewDelegate>(shared_from_this()));
  content->addSubview(treeView_);
  content->addSubview(remarkField(kTransferRemark, {20, 50, c - 20, 80}, "bill_change_remark"));
  showForm(Global::lang("bill_change"), content);
  // Started last, because coInterfaceDidLoad() needs treeView_ in place and does nothing without
  // it.
  coInterfaceBO_->getOrgInfoByNativeNetId(bnet::userField(&UserModel::nativeNetId));
}

void BnetBI::coInterfaceDidLoad(const Organisations& organisations) {
  if (!treeView_) return;
  UITreeLoaclView::Nodes nodes;
  for (const auto& org : organisations) {
    // Null entries are skipped. The others go into a flat list in which parentId carries the
    // hierarchy, and each is marked as a selectable leaf.
    if (!org) continue;
    auto n = std::make_shared<UITreeLoaclModel>();
    n->tid = bnet::text(org->orgId);
    n->name = bnet::text(org->orgName);
    n->type = bnet::text(org->orgType);
    n->parentId = bnet::text(org->parentOrgId);
    n->isLeaf = "Y";
    n->isSelected = false;
    n->selectAble = true;
    nodes.push_back(n);
  }
  treeView_->loadTreeArray(bnet::text(bnet::userField(&UserModel::nativeNetId)), "dictionaryTree",
                           {"IDD_ZUR_CSALARM_TYPE"}, std::vector<std::string>{"Y"}, nodes);
}

void BnetBI::coInterfaceLoadFailed(const std::optional<std::string>&) {}

void BnetBI::didConfirmTreeLoaclValue(UITreeLoaclView& tree, const std::vector<std::shared_ptr<UITreeLoaclModel>>& nodes) {
  if (tree.tag() != kTransferPicker || nodes.empty() || !nodes.front()) return;
  // The first node's id is what confirmPressed() sends as "CHANGEPOST".
  changePostSmallStr_ = nodes.front()->tid;
  changePostStr_ = nodes.front()->parentId;
}

void BnetBI::openCamera() {
  // The view controller may be gone or stand outside a navigation controller; there is then
  // nowhere to push the screen, and nothing happens.
  auto* vc = viewCtrl_.get();
  if (!vc || !vc->navigationController()) return;
  auto upload = std::make_shared<UploadPhotoVC>();
  // The input is given before the push, so the screen has its bill when it appears.
  upload->initData(ScreenInput(listMode_));
  vc->navigationController()->pushViewController(upload, true);
}

// ----- the date panel

bool BnetBI::textFieldShouldBeginEditing(phone::TextField& field) {
  // Returning false keeps the keyboard away from the time field; its text comes from the date
  // panel instead.
  if (field.tag() == kExpectedTime) {
    showDatePanel();
    return false;
  }
  return true;
}

// The form moves up 60 points while a field is edited; textFieldShouldReturn() moves it back to 0.
void BnetBI::textFieldDidBeginEditing(phone::TextField&) { slideContainer(-60); }

bool BnetBI::textFieldShouldReturn(phone::TextField& field) {
  field.resignFirstResponder();
  slideContainer(0);
  return true;
}

void BnetBI::slideContainer(double y) {
  if (!container_) return;
  double w = operView_ ? operView_->frame().width() : 320;
  // The animation holds its own reference to the container, so the view outlives a form that
  // closes within the half second.
  auto keep = container_;
  phone::Animator::animate(0.5, [keep, w, y] { keep->setFrame({0, y, w, 480}); });
}

void BnetBI::showDatePanel() {
  // The tag lookup keeps a second tap on the time field from stacking another panel on the first.
  if (!container_ || container_->viewWithTag(kDatePanel)) return;
  if (auto* f = field(kExpectedTime)) f->resignFirstResponder();
  double w = operView_ ? operView_->frame().width() : 320;
  auto panel = std::make_shared<phone::View>(phone::Rect{0, 160, w, 260});
  panel->setTag(kDatePanel);
  panel->setBackgroundColor(phone::Color::white(0.85));
  auto button = [&](const std::string& key, double x, std::function<void()> action) {
    auto b = phone::Button::make(phone::ButtonType::Custom, {x, 5, 80, 30});
    b->setBackgroundImage(phone::Image::named("common_btn_bg"), phone::ControlState::Normal);
    b->setTitle(Global::lang(key));
    b->setTitleColor(phone::Color::black());
    b->addAction(std::move(action), phone::ControlEvents::TouchUpInside);
    panel->addSubview(b);
  };
  // The buttons belong to a panel inside this object's own container; a strong reference in their
  // actions would form a cycle and keep the object alive.
  phone::WeakRef<BnetBI> self(shared_from_this());
  button("confirm", 10, [self] { if (auto* s = self.get()) s->dateConfirmed(); });
  button("Cancel", 230, [self] { if (auto* s = self.get()) s->dateCancelled(); });
  auto picker = std::make_shared<phone::DatePicker>(phone::Rect{0, 45, w, 215});
  picker->setTag(kDatePicker);
  picker->setMode(phone::DatePickerMode::DateAndTime);
  picker->setMinuteInterval(1);
  picker->setMinimumDate(FormatUtil::stringToDate("2010-01-01 00:00:00"));
  picker->setMaximumDate(FormatUtil::stringToDate("2050-01-01 00:00:00"));
  picker->setLocale("zh_CN");
  panel->addSubview(picker);
  container_->addSubview(panel);
}

void BnetBI::dateConfirmed() {
  if (!container_) return;
  auto* panel = container_->viewWithTag(kDatePanel);
  // The picker is found by its tag and must be read before the panel that contains it is removed.
  // Cancelling removes the panel without touching the field.
  auto* picker = dynamic_cast<phone::DatePicker*>(container_->viewWithTag(kDatePicker));
  if (picker) {
    std::string text = FormatUtil::dateToString(picker->date());
    if (auto* f = dynamic_cast<phone::TextField*>(field(kExpectedTime))) f->setText(text);
    suspendBeginTime_ = text;
  }
  if (panel) panel->removeFromSuperview();
}

void BnetBI::dateCancelled() {
  if (auto* panel = container_ ? container_->viewWithTag(kDatePanel) : nullptr) panel->removeFromSuperview();
}

// ----- check and send

void BnetBI::confirmPressed(phone::Button*) {
  using namespace bnetcode;
  if (!currentCode_) return;
  // A copy, because closing the form can clear currentCode_ while this method is still running.
  const std::string code = *currentCode_;
  std::optional<std::string> login = bnet::userField(&UserModel::loginName);
  std::optional<std::string> mainSn = listMode_ ? listMode_->mainSn : std::nullopt;
  std::optional<std::string> dispSn = listMode_ ? listMode_->dispSn : std::nullopt;
  // A blank remark shows a tip and ends the confirmation before anything is sent, so the form
  // stays open for the user to complete.
  auto needRemark = [&](int tag) {
    if (!textOf(tag).empty()) return true;
    showSystemTip("请输入内容！");
    return false;
  };
  Value::Map data;
  if (code == kCall) {
    // The number is read before the form closes, since textOf() finds the field only while the
    // form is there.
    std::string number = textOf(kDialNumber);
    closePressed(nullptr);
    if (number.empty()) {
      showSystemTip("请输入内容！");
      return;
    }
    if (dialHandler_) dialHandler_(number);
    return;
  }
  if (code == kFeedback) {
    if (!needRemark(kFeedbackRemark)) return;
    put(data, "LOGINNAME", login);
    put(data, "MAINSN", mainSn);
    data["REMARK"] = textOf(kFeedbackRemark);
    send("iphone_bnetBill_feedBack", std::move(data));
  } else if (code == kRevert) {
    if (!needRemark(kRevertRemark)) return;
    put(data, "DISPSN", dispSn);
    put(data, "LOGINNAME", login);
    put(data, "MAINSN", mainSn);
    data["REMARK"] = textOf(kRevertRemark);
    send("iphone_bnetBill_revert", std::move(data));
  } else if (code == kResponse) {
    if (!needRemark(kResponseRemark)) return;
    put(data, "LOGINNAME", login);
    put(data, "MAINSN", mainSn);
    data["PROCDESC"] = textOf(kResponseRemark);
    send("iphone_bnetBill_response", std::move(data));
  } else if (code == kChange) {
    if (!needRemark(kTransferRemark)) return;
    put(data, "LOGINNAME", login);
    put(data, "MAINSN", mainSn);
    put(data, "DISPSN", dispSn);
    data["REMARK"] = textOf(kTransferRemark);
    put(data, "CHANGEPOST", changePostSmallStr_);
    send("iphone_bnetBill_changeDis", std::move(data));
  } else if (code == kRequest) {
    // The time field exists only under "REQHANGUP" and "REQDIFFICUTY". Its presence decides
    // whether "REQHUNGDOWNTIME" goes into the request, so a confirmation request carries no such
    // key.
    bool hasTime = field(kExpectedTime) != nullptr;
    // The check that belongs to the type comes first and the remark last; each failure returns at
    // once, so the user sees one tip at a time.
    if (requestType_ && *requestType_ != "REQCONFIRM" && textOf(kExpectedTime).empty()) {
      showSystemTip("期望解挂时间不能为空！");
      return;
    }
    if (requestType_ && *requestType_ == "REQCONFIRM" && faultCause_.value_or("").empty()) {
      showSystemTip("故障原因不能为空！");
      return;
    }
    if (textOf(kRequestRemark).empty()) {
      showSystemTip("处理描述不能为空！");
      return;
    }
    put(data, "LOGINNAME", login);
    put(data, "MAINSN", mainSn);
    put(data, "DISPSN", dispSn);
    put(data, "REQUIRETYPE", requestType_);
    if (hasTime) data["REQHUNGDOWNTIME"] = textOf(kExpectedTime);
    put(data, "FAULTCAUSE", faultCause_);
    put(data, "FAULTCAUSENAME", faultCauseName_);
    data["REMARK"] = textOf(kRequestRemark);
    send("iphone_bnetBill_request", std::move(data));
  }
}

void BnetBI::send(const std::string& code, Value::Map data) {
  // What is left of an earlier request, its overlay and the timed removal of it, goes first, so
  // only one overlay is up at a time.
  phone::RunLoop::main().cancelPerforms(this);
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(operView_.get(), kBusyText, 180);
  // The reply may come after this object has gone; the weak pointer then drops it instead of
  // calling into a destroyed object.
  std::weak_ptr<BnetBI> weak = shared_from_this();
  RequestReceiver::send(code, data, [weak](const SoapResult& reply) {
    if (auto s = weak.lock()) s->handlerCallback(reply);
  });
}

void BnetBI::removeOverlayAfter(double seconds) {
  // The overlay of this moment is captured, not the member, so a newer one is not hidden by an
  // older delay. Passing this as the target lets send() and the destructor cancel the call.
  std::weak_ptr<phone::ActivityOverlay> weak = overlay_;
  phone::RunLoop::main().performAfter(seconds, [weak] {
    if (auto o = weak.lock()) o->hide(true);
  }, this);
}

void BnetBI::handlerCallback(const SoapResult& reply) {
  // A failure, also an answer without a reply document, is told in the overlay.
  auto text = answeredReply(reply);
  if (!text) {
    // The form is not closed here, so the user can confirm again with the same input. The failure
    // text stays for 1.5 seconds, against 1 second after an answered request.
    if (overlay_) overlay_->setLabelText(Global::lang("loadFailed"));
    removeOverlayAfter(1.5);
    return;
  }
  std::optional<std::string> cleaned = BaseParser::deleteThreeBlanks(*text);
  auto parser = BaseParser::parse<BaseParser>(cleaned);
  // Only the expected status counts as success and closes the form. Any other status, or a reply
  // that cannot be parsed, shows the server's message, or a general failure text when that is
  // empty, and the form stays open.
  if (parser && parser->returned(kStatusLookupOK)) {
    if (overlay_) overlay_->setLabelText(kDone);
    UIMessageShow::showMsgConfirm(phone::WeakRef<phone::AlertViewDelegate>(shared_from_this()),
                                  Global::lang("systemTip"), kDone, 1);
    closePressed(nullptr);
  } else {
    std::string message = parser ? parser->message().value_or("") : std::string();
    showSystemTip(message.empty() ? "操作失败！" : message);
  }
  removeOverlayAfter(1.0);
}

void BnetBI::alertViewDidDismiss(phone::AlertView& alert, int index) {
  // The base handling may release the last outside owner of this object; the local reference keeps
  // it alive until the call has returned.
  auto keep = shared_from_this();
  BaseBI::alertViewDidDismiss(alert, index);
}

void BnetBI::closePressed(phone::Button* sender) {
  // The masked form keeps its code for the result callback that follows; the
  // list's form forgets it.
  auto code = currentCode_;
  BaseBI::closePressed(sender);
  if (style_ == Style::Masked) currentCode_ = code;
  // Without the content, a late drop-down selection finds no form to change.
  contentView_.reset();
}

}  // namespace kiv
