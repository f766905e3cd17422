/*
 * Builds a form of one fixed feedback type and a note, and sends the note for the task set by
 * setTaskSn. getContentView creates the rows that saveBtnPress later reads, so a save before it
 * does nothing. A filled note goes out under a busy overlay, which also blocks a second send. The
 * answer returns through callback, which reports the result in an alert, or through serviceFailed,
 * which only takes the overlay down.
 */
#include "client/fault/NetFeedbackVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr double kOverlayDelay = 1.5;
constexpr const char* kGeneralFeedback = "一般反馈";
}  // namespace

NetFeedbackVC::NetFeedbackVC() { totalPage_ = 1; }

// The delayed hide in callback is registered under this object, so it is cancelled before the
// object goes.
NetFeedbackVC::~NetFeedbackVC() { phone::RunLoop::main().cancelPerforms(this); }

void NetFeedbackVC::viewDidLoad() {
  ComFormVC::viewDidLoad();
  setTitle("反馈");
}

void NetFeedbackVC::getContentView(phone::View& page, int) {
  phone::Rect b = page.bounds();
  tableView0_ = std::make_shared<phone::TableView>(phone::Rect{0, 0, b.width(), b.height() - 10},
                                                   phone::TableViewStyle::Grouped);
  tableView0_->setTag(0);
  // Laid out at the base's starting size, the form follows the page's height.
  tableView0_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  manager_ = std::make_shared<phone::FormTableManager>(tableView0_, this);
  auto section = manager_->addSection();
  typeRow_ = section->add(std::make_shared<phone::FormOptionRow>("反馈类型", kGeneralFeedback,
                                                                 std::vector<std::string>{kGeneralFeedback}));
  remarkTextItem_ = section->add(std::make_shared<phone::FormLongTextRow>(kGeneralFeedback, "请填写备注", 120));
  page.addSubview(tableView0_);
  manager_->reloadData();
}

void NetFeedbackVC::saveBtnPress() {
  if (!remarkTextItem_) return;
  // Only a completely empty note is refused; one made of blanks is sent.
  if (remarkTextItem_->valueText().empty()) {
    UIMessageShow::showMsgWithTitle("系统提示", "请填写备注！");
    return;
  }
  if (overlay_ && overlay_->isShown()) return;  // one note at a time
  overlay_ = phone::ActivityOverlay::showBezel(view(), Global::lang("loadingData"), 180);
  auto user = Global::user();
  Value::Map values = {
      {"operateSrc", Value(user ? user->mobilePhone : std::string())},
      {"operateWay", Value("PDA")},
      {"loginName", Value(user ? user->loginName : std::string())},
      {"taskSn", Value(taskSn_)},
      {"feedbackContent", Value(remarkTextItem_->valueText())},
  };
  auto service = std::make_shared<CommonService>();
  // The service gets a weak reference to this screen as its target.
  service->setClassName(phone::WeakRef<CommonServiceTarget>(this));
  service->callService(std::move(values), kInterfaceCode);
}

void NetFeedbackVC::serviceFailed() {
  if (overlay_) overlay_->hide();
}

void NetFeedbackVC::callback(bool success, const Value::Map&) {
  // The overlay outlives the answer by the delay, on success and failure alike, and saving stays
  // blocked meanwhile. The task holds it weakly, so a replaced or released overlay is not kept
  // alive.
  std::weak_ptr<phone::ActivityOverlay> weak = overlay_;
  phone::RunLoop::main().performAfter(kOverlayDelay, [weak] {
    if (auto o = weak.lock()) o->hide();
  }, this);
  if (!success) {
    phone::HandlerAlert::show("系统提示", "反馈失败！", phone::AlertItem{"确定", {}});
    return;
  }
  // The alert can outlast the screen, so its button checks through a weak reference that the
  // screen still exists and is still in a navigation stack.
  phone::WeakRef<NetFeedbackVC> me(this);
  phone::HandlerAlert::show("系统提示", "反馈成功！", phone::AlertItem{"确定", [me] {
                              auto* s = me.get();
                              if (!s || !s->navigationController()) return;
                              // The popped screen is held until the posted empty task has run, so
                              // it is not destroyed in the middle of this handler.
                              auto keep = s->navigationController()->popViewController(true);
                              phone::RunLoop::main().post([keep] {});
                            }});
}

}  // namespace kiv
