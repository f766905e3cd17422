/*
 * Runs the transfer form, from its parameters to the result box. initData() stores the parameters
 * and builds an option row for the person and a text row for the remark; setDealobjectMap()
 * supplies the people, before or after that. The choice is kept as an index into people_, so the
 * two must change together. saveBtnPress() checks the input and sends it through a CommonService,
 * which answers at callback() or serviceFailed(); both release the sending_ lock.
 */
#include "client/workorder/ChangeDispatchVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/CommonService.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

ChangeDispatchVC::ChangeDispatchVC() = default;

void ChangeDispatchVC::viewDidLoad() {
  ComFormVC::viewDidLoad();
  setTitle("转派");
}

void ChangeDispatchVC::getContentView(phone::View& page, int) {
  formTable_ = std::make_shared<phone::TableView>(
      phone::Rect{0, 0, page.frame().width(), page.frame().height() - 10}, phone::TableViewStyle::Grouped);
  formTable_->setTag(0);
  // Laid out at the base's starting size, the form follows the page's height.
  formTable_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  page.addSubview(formTable_);
  // The view may load before initData() has run; the rows then wait for it. With parameters
  // present, or rows built before, a new table needs its rows at once.
  if (!params_.empty() || manager_) buildRows();
}

void ChangeDispatchVC::initData(const ScreenInput& input) {
  // Nothing of an earlier input may linger, such as an old task id.
  params_.clear();
  if (const auto* map = input.map()) {
    for (const auto& [key, value] : *map) params_[key] = value.text();
  }
  view();  // lays the form out, which builds the rows
  // Needed when the view was already loaded, because view() then lays nothing out and the rows
  // would still show the earlier parameters.
  buildRows();
}

void ChangeDispatchVC::buildRows() {
  // There is no table until getContentView() has run.
  if (!formTable_) return;
  manager_ = std::make_shared<phone::FormTableManager>(formTable_, this);
  auto section = manager_->addSection();
  std::optional<std::string> first;
  if (auto it = params_.find("firstValue"); it != params_.end()) first = it->second;
  radioItem_ = section->add(std::make_shared<phone::FormOptionRow>("转派人员", first));
  radioItem_->setChoiceHandler([this](phone::FormOptionRow&, int index, const std::string&) {
    if (index >= 0 && size_t(index) < people_.size()) chosen_ = size_t(index);
  });
  remarkTextItem_ = section->add(std::make_shared<phone::FormLongTextRow>(std::nullopt, "请填写备注", 120));
  // Gives the new option row its names and preselection. A choice made in the old row is dropped
  // in favour of "firstValue".
  setDealobjectMap(people_);
  manager_->reloadData();
}

void ChangeDispatchVC::setDealobjectMap(std::vector<Dealobject> people) {
  people_ = std::move(people);
  // An index into the old list could point at a different person in the new one.
  chosen_.reset();
  std::vector<std::string> names;
  for (const auto& p : people_) names.push_back(p.name);
  if (radioItem_) {
    radioItem_->setOptions(names);
    // The preselected name stands for the first person of that name.
    if (const auto& value = radioItem_->value()) {
      // With the names A, B, B and the value B, chosen_ becomes 1. If no name matches it stays
      // empty, and saveBtnPress() asks for a person.
      for (size_t i = 0; i < people_.size(); ++i)
        if (people_[i].name == *value) {
          chosen_ = i;
          break;
        }
    }
  }
}

void ChangeDispatchVC::saveBtnPress() {
  // Further taps are ignored until the running request has ended.
  if (sending_) return;
  std::string remark = remarkTextItem_ ? remarkTextItem_->valueText() : "";
  if (remark.empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "请填写备注！");
    return;
  }
  if (!chosen_ || *chosen_ >= people_.size()) {
    UIMessageShow::showMsgWithTitle("系统提示", "请选择转派人员！");
    return;
  }
  auto type = params_.find("billType");
  // A missing "billType" is refused like any value other than "2".
  if (type == params_.end() || type->second != "2") {
    UIMessageShow::showMsgWithTitle("系统提示", "该类工单不能转派！");
    return;
  }
  auto user = Global::user();
  auto param = [this](const char* key) {
    auto it = params_.find(key);
    return it == params_.end() ? std::string() : it->second;
  };
  Value::Map request;
  request["operateSrc"] = Value(user ? user->mobilePhone : "");
  request["operateWay"] = Value("PDA");
  request["loginName"] = Value(user ? user->loginName : "");
  request["nextOperator"] = Value(people_[*chosen_].id);
  request["remark"] = Value(remark);
  request["taskId"] = Value(param("taskId"));
  request["taskSn"] = Value(param("taskSn"));
  // Lock and overlay are in place before the call, so any outcome finds them to clear.
  sending_ = true;
  overlay_ = phone::ActivityOverlay::showBezel(view(), Global::lang("loadingData"), 180);
  // The local pointer may go out of scope: callService() stores a shared pointer to the service in
  // the request's handler.
  auto service = std::make_shared<CommonService>();
  service->setClassName(this);
  service->callService(std::move(request), kCode);
}

void ChangeDispatchVC::removeActivityView() {
  if (overlay_) {
    overlay_->hide(true);
    overlay_.reset();
  }
  // Drops a removal that callback() has scheduled and that is no longer needed.
  phone::RunLoop::main().cancelPerforms(this);
}

void ChangeDispatchVC::serviceFailed() {
  sending_ = false;
  removeActivityView();
}

void ChangeDispatchVC::callback(bool success, const Value::Map&) {
  sending_ = false;
  // The overlay stays for another 1.5 seconds, while the form can already send again.
  phone::RunLoop::main().performAfter(1.5, [this] { removeActivityView(); }, this);
  if (success) {
    // The button may be tapped after the screen has gone, so its handler holds the screen weakly.
    phone::WeakRef<phone::ViewController> me(static_cast<phone::ViewController*>(this));
    phone::HandlerAlert::show("系统提示", "转派成功！", phone::AlertItem{"确定", [me] {
                                if (auto* screen = me.get())
                                  if (auto* nav = screen->navigationController()) nav->popViewController(true);
                              }});
  } else {
    phone::HandlerAlert::show("系统提示", "转派失败！", phone::AlertItem{"确定", {}});
  }
}

}  // namespace kiv
