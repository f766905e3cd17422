#include "KivSDK/user/RootVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/LoginVC.h"
#include "KivSDK/user/UserBO.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/password_check.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/font.h"

namespace kiv {

namespace {
// Overwrites a secret before its memory goes back.
void wipe(std::string& s) {
  for (auto& c : s) c = '\0';
  s.clear();
}
}  // namespace

RootVC::RootVC() = default;

RootVC::~RootVC() {
  phone::RunLoop::main().cancelPerforms(this);
  wipe(password_);
}

void RootVC::initData(const ScreenInput& input) {
  if (const Value::Map* map = input.map()) accountInfo_ = *map;
}

void RootVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  double width = v->frame().width();
  // The skin's background image, put beneath everything at the first
  // appearance, covers the red where the skin has one.
  v->setBackgroundColor(phone::Color::red());

  headerView_ = std::make_shared<phone::ImageView>(phone::Rect{30, 42, 260, 100});
  headerView_->setImage(SkinEngine::sharedSkinEngine()->getLoadingHeaderImage());
  v->addSubview(headerView_);

  loadingView_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::White);
  loadingView_->setFrame({width / 2 - 20, 280, 40, 40});
  loadingView_->setHidesWhenStopped(true);
  loadingView_->startAnimating();
  v->addSubview(loadingView_);

  loadingLabel_ = std::make_shared<phone::Label>(phone::Rect{width / 2 - 90, 330, 180, 30});
  loadingLabel_->setBackgroundColor(phone::Color::clear());
  loadingLabel_->setTextColor(phone::Color::white());
  loadingLabel_->setTextAlignment(phone::TextAlignment::Center);
  loadingLabel_->setFont(phone::Font::system(12));
  loadingLabel_->setText(Global::lang("dataIniting"));
  v->addSubview(loadingLabel_);

  phone::WeakRef<RootVC> me(this);
  phone::RunLoop::main().performAfter(0, [me] {
    if (auto* s = me.get()) s->autuLogin();
  }, this);
}

void RootVC::autuLogin() {
  if (decided_) return;
  decided_ = true;
  auto& defaults = phone::UserDefaults::standard();
  auto autoLogin = defaults.stringForKey("autoLogin");
  bool automatic = Global::isOuterLogin() || (autoLogin && *autoLogin == "Y");

  std::optional<std::string> name, password;
  if (automatic) {
    name = defaults.stringForKey("loginName");
    password = phone::CredentialStore::shared().get(UserBO::kRememberedPasswordItem);
    // Credentials that another application handed over come before the
    // stored ones.
    if (auto user = Global::user()) {
      handOver_ = user;
      name = user->loginName;
      password = user->password;
    }
  }
  // An empty name or password counts as absent.
  if (!automatic || !name || name->empty() || !password || password->empty()) {
    if (password) wipe(*password);
    signOutHandOver();
    loadLoginView();
    return;
  }

  loginName_ = *name;
  password_ = *password;
  wipe(*password);
  signingIn_ = true;
  respondsToDelegate(Global::lang("autoLogging"));
  auto bo = std::make_shared<LoginBO>();
  bo->setDelegate(std::shared_ptr<BODelegate>(self(), static_cast<BODelegate*>(this)));
  bo->login(loginName_, password_, LoginBO::deviceIdentifier(), "");
}

void RootVC::loadLoginView() {
  if (loginScheduled_) return;
  loginScheduled_ = true;
  phone::WeakRef<RootVC> me(this);
  phone::RunLoop::main().performAfter(kLoginFormDelay, [me] {
    auto* s = me.get();
    if (!s || s->loginPresented_) return;
    s->loginPresented_ = true;
    s->presentViewController(std::make_shared<LoginVC>("LoginVC"), true);
  }, this);
}

void RootVC::handleCallback(const std::any&) {
  if (!signingIn_) return;
  signingIn_ = false;
  // The check value of the password, as the login form stores it, so that
  // this user can sign in offline later. A handed-over password stays in
  // memory: only its one-way check value is written.
  if (handOver_) {
    UserBO users;
    if (users.dao()->open()) {
      users.dao()->updatePassword(phone::makePasswordCheck(password_), loginName_);
      users.dao()->close();
    }
    handOver_->password.clear();
    handOver_.reset();
  } else {
    UserBO().updatePassword(password_, loginName_);
  }
  wipe(password_);
  auto launcher = createScreen("LauncherVC");
  if (!launcher) {
    LogUtil::error("the launcher screen is missing: nothing to open after the sign-in", className());
    return;
  }
  UIAnimations::presentWithPush(*this, launcher);
}

void RootVC::handleFault(const std::shared_ptr<ResponseFaultModel>& fault) {
  // A SOAP fault or an unreadable answer is reported twice, the second time
  // with nothing: the first report is the one shown.
  if (!signingIn_) {
    LogUtil::debug("a further failure report of the automatic sign-in was dropped", className());
    return;
  }
  signingIn_ = false;
  failed_ = true;
  wipe(password_);
  // A refused forced update leaves the reply's user signed in: nobody is
  // signed in while the login form is shown.
  if (fault && fault->faultCode.value_or("") == kLoginVersionFault) LoginBO().logout();
  signOutHandOver();
  loadLoginView();
  std::string description = fault ? fault->faultDesc.value_or("") : "";
  LogUtil::error(description, "NSError");
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), description);
}

void RootVC::respondsToDelegate(const std::string& text) {
  if (loadingLabel_) loadingLabel_->setText(text);
}

void RootVC::signOutHandOver() {
  if (!handOver_) return;
  // The handed-over record is no signed-in user: it goes with its password.
  if (Global::user() == handOver_) Global::setUser(nullptr);
  handOver_->password.clear();
  handOver_.reset();
  Global::setOuterLogin(false);
}

}  // namespace kiv
