/*
 * Builds the close-out form for a fault task, sends what was entered and returns to the screen
 * below. The caller hands over causes and task through initRevertData before the page is built,
 * because getContentView takes its options from those tables. Rows hold display labels; codeOf
 * turns them into codes only when send assembles the request. The path to the server is
 * revertButtonPressed, a confirmation, then send, and the answer comes back in callback or
 * serviceFailed. On success the screen below is told first, then the form is popped.
 */
#include "client/fault/NetfaultRevertVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr double kOverlayDelay = 1.5;

std::string userText(std::string UserModel::*field) {
  auto user = Global::user();
  return user ? (*user).*field : std::string();
}

// Keeps the table's order, so the options appear in the order the table lists them.
std::vector<std::string> labelsOf(const NetfaultOptionTable& table) {
  std::vector<std::string> out;
  for (const auto& [label, code] : table) out.push_back(label);
  return out;
}
}  // namespace

NetfaultRevertVC::NetfaultRevertVC() { totalPage_ = 1; }

// Drops the delayed overlay hides that removeOverlayLater registered under this object.
NetfaultRevertVC::~NetfaultRevertVC() { phone::RunLoop::main().cancelPerforms(this); }

// Static so that the screen opening the form can ask for the causes before a form exists. Only the
// specialty varies by task; if it is missing, an empty string is sent.
Value::Map NetfaultRevertVC::causeQueryValues(const NetfaultBillListModel& task) {
  return {{"specialtyId", Value(task.specialty.value_or(""))},
          {"codeType", Value("FAULTCAUSE")},
          {"propertyCode", Value("WAP")},
          {"value", Value("Y")},
          {"operateWay", Value("PDA")}};
}

// Pairs of shown label and sent code. The labels double as lookup keys in codeOf, so a changed
// label must also be changed where getContentView preselects it.
const NetfaultOptionTable& NetfaultRevertVC::dealwithResultTable() {
  static const NetfaultOptionTable t = {{"正常处理完毕", "IDI_MON_DEALRESULT_01"},
                                        {"测试引起", "IDI_MON_DEALRESULT_02"},
                                        {"作业或调测引起", "IDI_MON_DEALRESULT_03"},
                                        {"非本处障碍", "IDI_MON_DEALRESULT_04"}};
  return t;
}

const NetfaultOptionTable& NetfaultRevertVC::faultReasonTable() {
  static const NetfaultOptionTable t = {{"更换设备故障", "01"}, {"其他故障原因", "02"}};
  return t;
}

// accurateChanged preselects one of these labels by its text, so the two must stay in step.
const NetfaultOptionTable& NetfaultRevertVC::notTrueTable() {
  static const NetfaultOptionTable t = {
      {"告警自复", "1"}, {"接单转派", "2"}, {"无需处理", "3"}, {"重复告警", "4"}, {"其他情况", "5"}};
  return t;
}

void NetfaultRevertVC::initRevertData(std::vector<std::shared_ptr<CodeExtModel>> codeList,
                                      std::shared_ptr<NetfaultBillListModel> billModel) {
  codeList_ = std::move(codeList);
  billModel_ = std::move(billModel);
  // One option per distinct cause name, in the order the names first come;
  // a later cause of the same name gives its code. A cause without a name
  // cannot be offered (the option is its name) and is left out.
  reasonMap_.clear();
  // With the causes (A, 1), (B, 2), (A, 3) the result is A with code 3, then B with code 2. The
  // linear search keeps the order of first appearance, which a sorted map would lose.
  for (const auto& cause : codeList_) {
    if (!cause || !cause->name || cause->name->empty()) continue;
    std::string code = cause->code.value_or("");
    bool found = false;
    for (auto& [label, c] : reasonMap_)
      if (label == *cause->name) c = code, found = true;
    if (!found) reasonMap_.emplace_back(*cause->name, code);
  }
  dealwithResultMap_ = dealwithResultTable();
  reasonMap2_ = faultReasonTable();
  notTrueMap_ = notTrueTable();
}

void NetfaultRevertVC::viewDidLoad() {
  BaseRevertVC::viewDidLoad();
  setTitle("网络障碍单");
}

// An atIndex below 1 means append, not insert at the top, so the calls here that pass 0 add their
// rows in call order. A type other than 1 adds nothing and gives null.
std::shared_ptr<phone::FormOptionRow> NetfaultRevertVC::addRetableItem(phone::FormSection& section, int type,
                                                                       const std::string& title,
                                                                       const std::string& invalue,
                                                                       const NetfaultOptionTable& dataMap,
                                                                       int atIndex) {
  if (type != 1) return nullptr;
  auto row = std::make_shared<phone::FormOptionRow>(title, invalue, labelsOf(dataMap));
  if (atIndex < 1)
    section.add(row);
  else
    section.insert(row, atIndex);
  return row;
}

void NetfaultRevertVC::getContentView(phone::View& page, int) {
  phone::Rect b = page.bounds();
  tableView0_ = std::make_shared<phone::TableView>(phone::Rect{0, 0, b.width(), b.height()},
                                                   phone::TableViewStyle::Grouped);
  tableView0_->setTag(0);
  // Laid out at the base's starting size, the form follows the page's height.
  tableView0_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  manager_ = std::make_shared<phone::FormTableManager>(tableView0_, this);

  section1_ = manager_->addSection();
  remarkRow_ = section1_->add(std::make_shared<phone::FormLongTextRow>(std::nullopt, "描述", 80));
  distanceRow_ = section1_->add(std::make_shared<phone::FormNumberRow>("里程数", "0", "XXXXXXXXXXXXX"));
  // The first cause is preselected; if none had a name, the row starts empty and codeOf later
  // yields an empty code.
  std::string firstCause = reasonMap_.empty() ? std::string() : reasonMap_.front().first;
  reasonRow_ = addRetableItem(*section1_, 1, "修复原因", firstCause, reasonMap_, 0);
  // The preselected texts here and in the next row must equal labels of their tables exactly. Left
  // untouched, they are sent as IDI_MON_DEALRESULT_01 and 01.
  dealResultRow_ = addRetableItem(*section1_, 1, "处理结果", "正常处理完毕", dealwithResultMap_, 0);
  faultReasonRow_ = addRetableItem(*section1_, 1, "故障原因", "更换设备故障", reasonMap2_, 0);
  // The handlers below are kept by rows this form owns, so they hold it weakly: a strong reference
  // would form a cycle, and a late call finds null and does nothing.
  phone::WeakRef<NetfaultRevertVC> me(this);
  accurateRow_ = section1_->add(std::make_shared<phone::FormSwitchRow>("派单是否准确", true, [me](phone::FormSwitchRow&, bool on) {
    if (auto* s = me.get()) s->accurateChanged(on);
  }));

  auto section2 = manager_->addSection();
  auto revert = section2->add(std::make_shared<phone::FormRowItem>("回单"));
  revert->setTextAlignment(phone::TextAlignment::Center);
  revert->setAccessory(phone::TableViewCellAccessory::None);
  revert->setSelectionHandler([me](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) {
    m.deselectRow(item);
    if (auto* s = me.get()) s->revertButtonPressed();
  });
  page.addSubview(tableView0_);
  manager_->reloadData();
}

// notTrueRow_ doubles as the record of whether the reason row is present, so a repeated "off" does
// not add a second one. Switching on discards the row with its choice; switching off again starts
// from the preset label, whose code is 4.
void NetfaultRevertVC::accurateChanged(bool on) {
  if (!on) {
    if (!notTrueRow_) notTrueRow_ = addRetableItem(*section1_, 1, "派单不准确原因", "重复告警", notTrueMap_, 0);
  } else if (notTrueRow_) {
    // The section is asked to remove the row while the pointer still identifies it; the reset
    // comes after.
    section1_->remove(notTrueRow_.get());
    notTrueRow_.reset();
  }
  // Section 0 is section1_, the first one added to the manager.
  manager_->reloadSection(0, phone::TableViewRowAnimation::None);
}

// An exact match on the label; no choice or an unknown label gives an empty code, and the request
// is still sent with it.
std::string NetfaultRevertVC::codeOf(const NetfaultOptionTable& table, const std::optional<std::string>& label) {
  if (label)
    for (const auto& [l, code] : table)
      if (l == *label) return code;
  return "";
}

void NetfaultRevertVC::revertButtonPressed() {
  // No remark row means the form has not been built. send reads the rows without checking them, so
  // it relies on being reached through here.
  if (!remarkRow_) return;
  // The description is the one entry the user must supply; the other rows have presets or a
  // fallback.
  if (remarkRow_->valueText().empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "请填写描述！");
    return;
  }
  phone::WeakRef<NetfaultRevertVC> me(this);
  phone::HandlerAlert::show("系统提示", "确认回单？", phone::AlertItem{"取消", {}},
                            {phone::AlertItem{"确定", [me] {
                               if (auto* s = me.get()) s->send();
                             }}});
}

void NetfaultRevertVC::send() {
  // The visible overlay serves as the busy mark, so send can run again only once
  // removeOverlayLater has hidden it.
  if (overlay_ && overlay_->isShown()) return;  // one close-out at a time
  overlay_ = phone::ActivityOverlay::showBezel(view(), Global::lang("loadingData"), 180);
  bool accurate = accurateRow_->isOn();
  std::string distance = distanceRow_->valueText();
  // Labels become codes here. An emptied distance is sent as "0", and the reason code goes along
  // only while the switch is off; otherwise it is empty.
  Value::Map values = {
      {"loginName", Value(userText(&UserModel::loginName))},
      {"operateWay", Value("PDA")},
      {"operateSrc", Value(userText(&UserModel::mobilePhone))},
      {"taskSn", Value(billModel_ ? billModel_->taskSn.value_or("") : std::string())},
      {"taskId", Value("")},
      {"faultCause", Value(codeOf(reasonMap_, reasonRow_->value()))},
      {"dealResult", Value(codeOf(dealwithResultMap_, dealResultRow_->value()))},
      {"distance", Value(distance.empty() ? std::string("0") : distance)},
      {"remark", Value(remarkRow_->valueText())},
      {"dispInaccurate", Value(accurate ? "Y" : "N")},
      {"dispInaccurateReason", Value(!accurate && notTrueRow_ ? codeOf(notTrueMap_, notTrueRow_->value()) : "")},
      {"faultReason", Value(codeOf(reasonMap2_, faultReasonRow_->value()))},
  };
  auto service = std::make_shared<CommonService>();
  service->setClassName(phone::WeakRef<CommonServiceTarget>(this));
  service->callService(std::move(values), kInterfaceCode);
}

void NetfaultRevertVC::removeOverlayLater(double seconds) {
  // Holds the overlay weakly, so a pending hide neither prolongs its life nor touches one shown
  // later.
  std::weak_ptr<phone::ActivityOverlay> weak = overlay_;
  phone::RunLoop::main().performAfter(seconds, [weak] {
    if (auto o = weak.lock()) o->hide();
  }, this);
}

// Hides the overlay without the usual delay and leaves the form open with its entries, so the user
// can send again.
void NetfaultRevertVC::serviceFailed() { removeOverlayLater(0); }

void NetfaultRevertVC::callback(bool success, const Value::Map&) {
  removeOverlayLater(kOverlayDelay);
  if (!success) {
    // A refused close-out also keeps the form and its entries; the screen below is not told.
    phone::HandlerAlert::show("系统提示", "回单失败！", phone::AlertItem{"确定", {}});
    return;
  }
  phone::NavigationController* nav = navigationController();
  if (!nav) return;
  const auto& stack = nav->viewControllers();
  // Looks for the screen directly below this one, before the pop changes the stack. In list,
  // detail, form the match is at 2 and the detail at 1 gets revertSuccess, which makes it leave
  // too when it appears. The search starts at 1 because the bottom screen has nothing under it,
  // and the cast skips a screen that does not take this message.
  for (size_t i = 1; i < stack.size(); ++i)
    if (stack[i].get() == this) {
      if (auto* below = dynamic_cast<NetfaultRevertSuccessTarget*>(stack[i - 1].get())) below->revertSuccess();
      break;
    }
  // The form may be the last owner of itself: keep it to the next turn.
  auto keep = nav->popViewController(true);
  phone::RunLoop::main().post([keep] {});
}

}  // namespace kiv
