#include "client/fault/CusfaultActions.h"

#include <algorithm>
#include <cctype>

#include "KivSDK/core/Global.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BillRequest.h"

namespace kiv::cusfault {

bool isNull(const std::optional<std::string>& text) { return !text || text->empty(); }

bool isBlank(const std::optional<std::string>& text) { return !text || isBlankRemark(*text); }

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isHungUp(const CusfaultBillListModel& bill) { return upper(bill.subTaskStatus.value_or("")) == "HANGUP"; }

bool hasStatus(const CusfaultBillListModel& bill, const char* status) {
  return bill.taskStatus && lower(*bill.taskStatus) == status;
}

bool holdsRight(const std::string& code) {
  auto user = Global::user();
  if (!user) return false;
  return MenuBO().getMenu(code, user->userId) != nullptr;
}

namespace {
void put(Value::Map& map, const std::string& key, const std::optional<std::string>& value) {
  if (value) map[key] = Value(*value);
}
}  // namespace

Value::Map actionValues(const std::optional<std::string>& taskId) {
  Value::Map values;
  auto user = Global::user();
  put(values, "operateSrc", user ? std::optional<std::string>(user->mobilePhone) : std::nullopt);
  values["operateWay"] = Value("PDA");
  put(values, "loginName", user ? std::optional<std::string>(user->loginName) : std::nullopt);
  put(values, "taskId", taskId);
  return values;
}

Value::Map causeQueryValues(const CusfaultBillListModel& bill) {
  Value::Map values;
  put(values, "specialtyId", bill.specialtyId);
  values["codeType"] = Value("FAULTCAUSE");
  bool epon = bill.line_type && *bill.line_type == "EPON-FTTH";
  values["propertyCode"] = Value(epon ? "ACCT_TYPE" : "WAP");
  values["value"] = Value(epon ? "EPON-FTTH" : "Y");
  values["operateWay"] = Value("PDA");
  return values;
}

Value::Map reasonQueryValues() {
  return {{"dictionaryCode", Value(kFeedbackDictionary)}, {"dictionaryItem", Value("")}};
}

std::string feedbackText(const std::string& reason, const std::string& remark) {
  return "反馈原因：" + reason + ";备注：" + remark;
}

std::shared_ptr<FeedbackView> showFeedbackDialog(const DictionaryItems& items, FeedbackSend send) {
  std::vector<std::string> reasons;
  for (const auto& item : items) reasons.push_back(item ? item->itemName.value_or("") : "");
  auto dialog = std::make_shared<FeedbackView>("反馈", "", phone::AlertItem{"取消", {}}, std::vector<phone::AlertItem>{});
  std::weak_ptr<FeedbackView> weak = dialog;
  DictionaryItems kept = items;
  dialog->addButton("确定", [weak, kept, send] {
    auto view = weak.lock();
    if (!view) return;
    int index = view->combo() ? view->combo()->selectedIndex() : -1;
    std::optional<std::string> remark;
    if (view->remarkField()) remark = view->remarkField()->text();
    if (isBlank(remark)) {
      showSystemTip("备注不能为空");
      return;
    }
    if (index < 0 || index >= int(kept.size()) || !kept[size_t(index)]) return;
    const auto& item = *kept[size_t(index)];
    send(item.itemValue, feedbackText(item.itemName.value_or(""), *remark));
  });
  dialog->setReasonAry(reasons);
  dialog->initAry(reasons);
  dialog->show();
  return dialog;
}

void showOverlay(std::shared_ptr<phone::ActivityOverlay>& overlay, phone::View* over, const std::string& text) {
  if (overlay) overlay->hide(false);
  overlay = phone::ActivityOverlay::showBezel(over, text, 180);
}

void hideOverlay(std::shared_ptr<phone::ActivityOverlay>& overlay) {
  if (overlay) overlay->hide(true);
  overlay.reset();
}

}  // namespace kiv::cusfault
