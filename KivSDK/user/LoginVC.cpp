/*
 * Runs the login form from loading to the launcher or an error message, and the logout that brings
 * a new form up. viewDidLoad() has to run before the sign-in, skin and editing methods, since they
 * use the views that connectLayout() finds or builds. A sign-in goes from loginAction() to LoginBO
 * with an Attempt as delegate; the Attempt reports to attemptFinished(), which passes the outcome
 * of the current one to handleCallback() or handleFault(). User defaults and the credential store
 * carry the remembered choices from one form to the next. users_ and the rows of the drop-down
 * share their indexes and must change together.
 */
#include "KivSDK/user/LoginVC.h"

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/UserBO.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace kiv {

namespace {
constexpr const char* kSettingsScreen = "SettingMainVC";
constexpr const char* kLauncherScreen = "LauncherVC";
constexpr const char* kWifiSettingsURL = "prefs:root=WIFI";

// clear() by itself resets the length and leaves the characters in the buffer, so they are
// overwritten first. Copies held elsewhere are not touched.
void wipe(std::string& s) {
  for (auto& c : s) c = '\0';
  s.clear();
}

// A setting that was not stored yet counts as yes; a stored value counts as yes only if it is
// exactly "Y", so "N", "y" and an empty string all mean no.
bool absentOrYes(const std::optional<std::string>& v) { return !v || *v == "Y"; }
}  // namespace

// One sign-in: its typed credentials (in memory only, until the outcome) and
// the first outcome it reports; a later report of the same sign-in (the
// empty delivery after a SOAP fault) and reports of a sign-in the form has
// given up are dropped.
class LoginVC::Attempt : public BODelegate {
 public:
  Attempt(LoginVC* owner, std::string name, std::string password)
      : owner(owner), loginName(std::move(name)), password(std::move(password)) {}
  ~Attempt() override { wipe(password); }
  void handleCallback(const std::any&) override { finish(true, nullptr); }
  void handleFault(const std::shared_ptr<ResponseFaultModel>& fault) override { finish(false, fault); }

  // Weak, because the form owns the attempt through attempt_ and may be gone when the answer
  // arrives; the outcome then goes nowhere.
  phone::WeakRef<LoginVC> owner;
  std::string loginName, password;
  bool reported = false;

 private:
  // The flag is set before the form is told, so a second report that arrives while the form still
  // handles the first is dropped too.
  void finish(bool ok, const std::shared_ptr<ResponseFaultModel>& fault) {
    if (reported) {
      LogUtil::debug("a further outcome of the same sign-in was dropped", "LoginVC");
      return;
    }
    reported = true;
    if (auto* o = owner.get()) o->attemptFinished(*this, ok, fault);
  }
};

LoginVC::LoginVC() : LoginVC(kLayoutName) {}

// An empty layout name falls back to kLayoutName. The action names are tied to their methods here,
// before viewDidLoad() looks up the parts of the layout.
LoginVC::LoginVC(const std::string& nibName) : BaseVC(nibName.empty() ? std::string(kLayoutName) : nibName) {
  registerAction("loginAction:", this, &LoginVC::loginAction);
  registerAction("settingPressed:", this, &LoginVC::settingPressed);
  registerAction("netConfig:", this, &LoginVC::netConfig);
  registerAction("textFieldDoneEditing:", this, &LoginVC::textFieldDoneEditing);
  registerAction("checkBoxChange:", this, &LoginVC::checkBoxChange);
  registerAction("doMaskEvent:", this, &LoginVC::doMaskEvent);
}

// The field can be null if the view was not loaded. It is emptied explicitly because other holders
// of the shared field may outlive the form.
LoginVC::~LoginVC() {
  if (passwordText_) passwordText_->setText("");
}

// Looks up each part by its name in the layout and builds a plain replacement for a missing one.
// The tool bar and the network item get no replacement, so they may stay null afterwards.
void LoginVC::connectLayout() {
  loginHeaderView_ = outlet<phone::ImageView>("loginHeaderView");
  loginBgView_ = outlet<phone::View>("loginBgView");
  toolBar_ = outlet<phone::Toolbar>("toolBar");
  loginBtn_ = outlet<phone::Button>("loginBtn");
  loginNameText_ = outlet<phone::TextField>("loginNameText");
  passwordText_ = outlet<phone::TextField>("passwordText");
  indicatorView_ = outlet<phone::ActivityIndicatorView>("indicatorView");
  netBtnItem_ = outlet<phone::BarButtonItem>("netBtnItem");
  // A layout that lacks a part still gives a usable form.
  phone::View* v = view();
  auto missing = [this](const char* name) { LogUtil::error(std::string("the layout has no ") + name, className()); };
  // The background comes before the text fields, as their replacements are added to it and use its
  // coordinates.
  if (!loginBgView_) {
    missing("loginBgView");
    loginBgView_ = std::make_shared<phone::View>(phone::Rect{20, 185, 280, 175});
    loginBgView_->setBackgroundColor(phone::Color::white());
    v->addSubview(loginBgView_);
  }
  if (!loginHeaderView_) {
    missing("loginHeaderView");
    loginHeaderView_ = std::make_shared<phone::ImageView>();
    v->addSubview(loginHeaderView_);
  }
  if (!loginNameText_) {
    missing("loginNameText");
    loginNameText_ = std::make_shared<phone::TextField>(phone::Rect{12, 18, 212, 38});
    // The tags 1 and 2 of the two fields matter: the mask button takes over the tag of the edited
    // field, and doMaskEvent() ends editing for these two values only.
    loginNameText_->setTag(1);
    loginBgView_->addSubview(loginNameText_);
  }
  if (!passwordText_) {
    missing("passwordText");
    passwordText_ = std::make_shared<phone::TextField>(phone::Rect{12, 70, 256, 38});
    passwordText_->setTag(2);
    loginBgView_->addSubview(passwordText_);
  }
  if (!loginBtn_) {
    missing("loginBtn");
    loginBtn_ = phone::Button::make(phone::ButtonType::Custom, {20, 380, 280, 44});
    loginBtn_->setTitle("登录");
    v->addSubview(loginBtn_);
  }
  if (!indicatorView_) {
    missing("indicatorView");
    indicatorView_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::Gray);
    indicatorView_->setFrame({150, 434, 20, 20});
    v->addSubview(indicatorView_);
  }
  // A delegate set by the layout is kept. Otherwise the form takes the role, which is how it
  // learns when to lift and lower its view.
  for (auto* field : {loginNameText_.get(), passwordText_.get()})
    if (!field->delegate()) field->setDelegate(phone::WeakRef<phone::TextFieldDelegate>(this));
}

// The tag decides what a tap does, since both boxes share checkBoxChange(). The frame is relative
// to loginBgView_, so connectLayout() must have run.
std::shared_ptr<UICheckBox> LoginVC::makeCheckBox(const phone::Rect& frame, int tag) {
  auto box = std::make_shared<UICheckBox>(frame);
  box->setTag(tag);
  box->addTarget(this, &LoginVC::checkBoxChange, phone::ControlEvents::TouchUpInside);
  loginBgView_->addSubview(box);
  return box;
}

std::shared_ptr<phone::Label> LoginVC::makeBoxLabel(const phone::Rect& frame, const std::string& text) {
  auto label = std::make_shared<phone::Label>(frame);
  label->setBackgroundColor(phone::Color::clear());
  label->setFont(phone::Font::system(14));
  label->setText(text);
  loginBgView_->addSubview(label);
  return label;
}

void LoginVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  connectLayout();
  auto& defaults = phone::UserDefaults::standard();

  indicatorView_->setHidesWhenStopped(true);
  indicatorView_->stopAnimating();
  indicatorView_->setHidden(true);
  loginBgView_->layer().setCornerRadius(6);
  loginBgView_->setClipsToBounds(true);
  // What is typed into the password field is never shown.
  passwordText_->setSecureTextEntry(true);
  // The text starts clear of the fields' rounded edge.
  for (auto* field : {loginNameText_.get(), passwordText_.get()}) {
    // An empty view 10 wide and as high as the field, 10 by 38 for a replacement field, pushes the
    // text to the right. It takes no touches of its own.
    auto inset = std::make_shared<phone::View>(phone::Rect{0, 0, 10, field->frame().height()});
    inset->setBackgroundColor(phone::Color::clear());
    inset->setUserInteractionEnabled(false);
    field->setLeftView(inset, phone::TextFieldViewMode::Always);
  }

  checkBoxAutoLogin_ = makeCheckBox({12, 132, 30, 30}, kAutoLoginBoxTag);
  autoLabel_ = makeBoxLabel({42, 130, 60, 36}, Global::lang("autoLogin"));

  // The box with kRememberBoxTag has two meanings. With "onlyOnline" stored as "N" it switches
  // between online and offline and starts checked, matching checkOnline_; with "Y" or no value it
  // is the remember-password box and sign-in stays online.
  checkOnline_ = true;
  auto onlyOnline = defaults.stringForKey("onlyOnline");
  offlineAllowed_ = onlyOnline && *onlyOnline != "Y";
  checkBoxRem_ = makeCheckBox({175, 132, 30, 30}, kRememberBoxTag);
  if (offlineAllowed_) {
    remLabel_ = makeBoxLabel({205, 130, 60, 36}, Global::lang("onlineLoginMode"));
    checkBoxRem_->setChecked(true);
  } else {
    remLabel_ = makeBoxLabel({205, 130, 60, 36}, Global::lang("rememberPassword", "Localizable"));
    checkBoxRem_->setChecked(absentOrYes(defaults.stringForKey("rememberPassword")));
  }

  // This reads the stored setting and not the box, because in the online/offline case the box says
  // nothing about remembering.
  if (absentOrYes(defaults.stringForKey("rememberPassword"))) {
    if (auto name = defaults.stringForKey("loginName")) loginNameText_->setText(*name);
    if (auto password = phone::CredentialStore::shared().get(UserBO::kRememberedPasswordItem)) {
      passwordText_->setText(*password);
      // The local copy is overwritten as soon as the field has its text.
      wipe(*password);
    }
  }

  loginBtn_->addTarget(this, &LoginVC::loginAction, phone::ControlEvents::TouchUpInside);

  // A failed query gives an empty list. The rows are built in the order of users_, so a row index
  // reported by the drop-down can be used on users_ directly: row 2 is users_[2].
  users_ = UserBO().getAllUsers().value_or(std::vector<std::shared_ptr<UserModel>>{});
  std::vector<UISelection::Entry> rows;
  for (const auto& u : users_) rows.emplace_back(u->userId, u->loginName);

  selection_ = std::make_shared<UISelection>(phone::Rect{230, 22, 30, 30});
  selection_->setSelectionArray(std::move(rows));
  // The x, width and height given here last, but UISelection::show() computes a new y at each
  // opening, so 230 is just a starting value.
  selection_->setTableFrame({35, 230, 250, 120});
  selection_->setSelectDelegate(phone::WeakRef<UISelectionDelegate>(this));
  loginBgView_->addSubview(selection_);
}

void LoginVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  auto autoLogin = phone::UserDefaults::standard().stringForKey("autoLogin");
  // Read again at each appearance. Unlike the remember setting, a missing value means off here.
  if (checkBoxAutoLogin_) checkBoxAutoLogin_->setChecked(autoLogin && *autoLogin == "Y");
}

void LoginVC::viewDidUnload() {
  netBtnItem_.reset();
  BaseVC::viewDidUnload();
}

// Applies the current skin and can run again after a change of skin. The header keeps a margin of
// 40 on both sides: a view 320 wide gives it 320 - 80 = 240.
void LoginVC::updateOtherView() {
  auto skin = SkinEngine::sharedSkinEngine();
  loginBtn_->setBackgroundImage(skin->imageWithKey("loginButtonBg"), phone::ControlState::Normal);
  auto fieldBackground = phone::Image::named("login_text_bg.png");
  loginNameText_->setBackground(fieldBackground);
  passwordText_->setBackground(fieldBackground);
  loginHeaderView_->setFrame({40, 80, view()->frame().width() - 80, 90});
  loginHeaderView_->setImage(skin->getLoginHeaderImage());
  if (toolBar_) {
    // From 5.0 on the tool bar takes a background image itself. Below that an image view is put at
    // index 0, behind the other content of the bar; it is created once and later calls just swap
    // its image.
    if (CommonUtil::systemVersion() > 4.9) {
      toolBar_->setBackgroundImage(skin->getToolBarImage(), phone::ToolbarPosition::Any, phone::BarMetrics::Default);
    } else {
      if (!toolBarImage_) {
        toolBarImage_ = std::make_shared<phone::ImageView>(toolBar_->bounds());
        toolBar_->insertSubview(toolBarImage_, 0);
      }
      toolBarImage_->setImage(skin->getToolBarImage());
    }
  }
}

// Both inputs are checked before any state changes, so an early return leaves the form ready for
// another try.
void LoginVC::loginAction(phone::Button&) {
  std::string name = loginNameText_->text();
  std::string password = passwordText_->text();
  if (name.empty()) {
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("accountCanNotEmpty"));
    return;
  }
  if (password.empty()) {
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("passwordCanNotEmpty"));
    return;
  }
  auto& defaults = phone::UserDefaults::standard();
  // Name and password are written under the same setting that viewDidLoad() checks before it reads
  // them back.
  if (absentOrYes(defaults.stringForKey("rememberPassword"))) {
    defaults.setString("loginName", name);
    phone::CredentialStore::shared().put(UserBO::kRememberedPasswordItem, password);
  }
  // From here until a failure the button is disabled and settingPressed() does nothing;
  // handleFault() undoes this state.
  isLogging_ = true;
  indicatorView_->setHidden(false);
  indicatorView_->startAnimating();
  loginBtn_->setEnabled(false);

  // A new sign-in: whatever the previous one still reports is dropped.
  attempt_ = std::make_shared<Attempt>(this, name, password);
  // The attempt holds its own copy by now, so the local one can go.
  wipe(password);
  // The outcome may arrive while the call below still runs, and attemptFinished() then resets
  // attempt_. This reference keeps the name and password strings valid for the call.
  auto attempt = attempt_;
  auto bo = std::make_shared<LoginBO>();
  bo->setDelegate(attempt);
  // Both ways of signing in report to the same delegate, so the code after this point does not
  // distinguish them.
  if (checkOnline_) bo->login(attempt->loginName, attempt->password, LoginBO::deviceIdentifier(), "");
  else bo->loginWithoutNetwork(attempt->loginName, attempt->password);
}

void LoginVC::attemptFinished(Attempt& attempt, bool succeeded, const std::shared_ptr<ResponseFaultModel>& fault) {
  // Compares identity, not credentials: an older attempt with the same name and password is still
  // not the current one.
  if (attempt_.get() != &attempt) return;
  // attempt_ may be the last owner, and the reset at the end would then destroy the object that
  // the parameter refers to while this method still runs.
  auto keep = attempt_;
  if (succeeded) {
    // The typed password for the typed name: its check value in the user
    // table, the password itself in the credential store.
    UserBO().updatePassword(attempt.password, attempt.loginName);
    wipe(attempt.password);
    handleCallback({});
  } else {
    // The password is wiped before the handler runs, so it is gone by the time a message or
    // another screen comes up.
    wipe(attempt.password);
    handleFault(fault);
  }
  attempt_.reset();
}

void LoginVC::handleCallback(const std::any&) {
  indicatorView_->stopAnimating();
  // The button stays disabled and the form signing in while the launcher
  // covers it.
  phone::UserDefaults::standard().setString("autoLogin", checkBoxAutoLogin_->isChecked() ? "Y" : "N");
  auto launcher = createScreen(kLauncherScreen);
  if (!launcher) {
    LogUtil::error("the launcher screen is missing: nothing to open after the sign-in", className());
    return;
  }
  UIAnimations::presentWithPush(*this, launcher);
}

// Accepts a null fault and one without code or description; both end in the general "loginFailed"
// text.
void LoginVC::handleFault(const std::shared_ptr<ResponseFaultModel>& fault) {
  loginBtn_->setEnabled(true);
  indicatorView_->stopAnimating();
  isLogging_ = false;
  // A refused forced update leaves the reply's user signed in: the form
  // signs it out again, so that nobody is signed in behind the form.
  if (fault && fault->faultCode.value_or("") == kLoginVersionFault && Global::user()) LoginBO().logout();
  std::string description = fault ? fault->faultDesc.value_or("") : "";
  LogUtil::error(description, "ResponseError");
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), description.empty() ? Global::lang("loginFailed") : description);
}

// The tap does not flip the box by itself: the new state is worked out here, shown and then
// stored. The online/offline choice is kept in memory only, so a new form starts online again.
// Unchecking it makes the next loginAction() call loginWithoutNetwork().
void LoginVC::checkBoxChange(phone::Button& sender) {
  auto* box = dynamic_cast<UICheckBox*>(&sender);
  if (!box) return;
  bool checked = !box->isChecked();
  box->setChecked(checked);
  auto& defaults = phone::UserDefaults::standard();
  if (box->tag() == kAutoLoginBoxTag) {
    defaults.setString("autoLogin", checked ? "Y" : "N");
  } else if (box->tag() == kRememberBoxTag) {
    if (offlineAllowed_) checkOnline_ = checked;
    else defaults.setString("rememberPassword", checked ? "Y" : "N");
  }
}

void LoginVC::settingPressed() {
  if (isLogging_) return;
  // Opened as a root: it closes itself with its back button.
  auto settings = createScreen(kSettingsScreen, ScreenInput(Value::Map{{"isCloseNav", Value("Y")}}));
  if (!settings) return;
  auto nav = std::make_shared<CommonNC>(settings);
  nav->setModalTransitionStyle(phone::ModalTransitionStyle::FlipHorizontal);
  presentViewController(nav, true);
}

void LoginVC::netConfig() { phone::Application::shared().openURL(kWifiSettingsURL); }

void LoginVC::textFieldDoneEditing(phone::TextField& field) {
  if (field.isFirstResponder()) field.resignFirstResponder();
}

void LoginVC::textFieldDidBeginEditing(phone::TextField& field) {
  phone::View* v = view();
  phone::Rect f = v->frame();
  // The target y is the fixed value -90 and not an offset from the current one, so moving from the
  // name to the password field does not lift the view twice.
  phone::Animator::animate(0.5, [v, f] { v->setFrame({f.x(), -kEditingLift, f.width(), f.height()}); });
  if (!maskBtn_) createMaskBtn();
  maskBtn_->setTag(field.tag());
}

void LoginVC::createMaskBtn() {
  phone::View* v = view();
  maskBtn_ = phone::Button::make(phone::ButtonType::Custom, {0, 0, v->frame().width(), v->frame().height()});
  maskBtn_->setBackgroundColor(phone::Color::clear());
  maskBtn_->addTarget(this, &LoginVC::doMaskEvent, phone::ControlEvents::TouchUpInside);
  // Below loginBgView_ the mask catches taps outside the panel while the fields and boxes in it
  // stay usable. If the panel is not a direct child of the view, the mask goes on top.
  if (loginBgView_ && loginBgView_->superview() == v) v->insertSubviewBelow(maskBtn_, loginBgView_.get());
  else v->addSubview(maskBtn_);
}

// Brings the view back to its resting y: 20 on 6.1, 0 from 7.0 on. The argument is not used, which
// is why doMaskEvent() can pass the mask button.
void LoginVC::endEditingFor(phone::View&) {
  phone::View* v = view();
  phone::Rect f = v->frame();
  double top = CommonUtil::systemVersion() >= 7.0 ? 0 : 20;
  phone::Animator::animate(0.5, [v, f, top] { v->setFrame({f.x(), top, f.width(), f.height()}); });
}

void LoginVC::textFieldDidEndEditing(phone::TextField& field) {
  endEditingFor(field);
  if (field.isFirstResponder()) field.resignFirstResponder();
}

void LoginVC::doMaskEvent(phone::Button& mask) {
  // The mask is the button whose tap is being handled; this reference keeps it alive past the
  // reset below.
  auto keep = maskBtn_;
  if (mask.tag() == 1 || mask.tag() == 2) {
    endEditingFor(mask);
    for (auto* field : {loginNameText_.get(), passwordText_.get()})
      if (field->isFirstResponder()) field->resignFirstResponder();
  }
  if (maskBtn_) maskBtn_->removeFromSuperview();
  maskBtn_.reset();
}

// A row out of range just closes the list. For a valid one the password field is set even if
// nothing is stored, so the password of the previous name does not remain under the new one.
void LoginVC::selectionDidSelected(int row) {
  if (row >= 0 && row < int(users_.size())) {
    const auto& user = users_[size_t(row)];
    loginNameText_->setText(user->loginName);
    passwordText_->setSecureTextEntry(true);
    auto stored = UserBO::storedPassword(user->loginName);
    passwordText_->setText(stored.value_or(""));
    if (stored) wipe(*stored);
  }
  selection_->controlPressed();
}

void LoginVC::selectionDeleteRow(int row) {
  if (row < 0 || row >= int(users_.size())) return;
  UserBO().deleteData(users_[size_t(row)]->userId);
  // UISelection::deleteRow() has removed the same index from its rows already. Without this step,
  // after deleting row 1 of three, a tap on the new row 1 would pick the deleted user.
  users_.erase(users_.begin() + row);
}

// The sign-out happens at once and the change of screens later. Without a window or a root screen,
// only the sign-out takes place.
void LoginVC::logoutPressed(BaseVC& from) {
  if (!Global::user()) return;
  LoginBO().logout();
  // Back to the root first, so that none of the signed-out user's screens
  // stays alive under the new form; after the current event, as the screen
  // whose button was pressed goes with them.
  phone::Window* w = from.window();
  if (!w) w = phone::Window::keyWindow();
  if (!w || !w->rootViewController()) return;
  phone::WeakRef<phone::ViewController> rootRef(w->rootViewController());
  phone::RunLoop::main().post([rootRef] {
    phone::ViewController* root = rootRef.get();
    if (!root) return;
    // The completion may run after this task has ended, so it holds the root weakly and checks it
    // again.
    phone::WeakRef<phone::ViewController> again(root);
    auto presentForm = [again] {
      phone::ViewController* r = again.get();
      if (!r) return;
      auto form = std::make_shared<LoginVC>(kLayoutName);
      form->setModalTransitionStyle(phone::ModalTransitionStyle::FlipHorizontal);
      r->presentViewController(form, true);
    };
    // Presenting from the completion makes the form wait until the old screens are gone from the
    // root.
    if (root->presentedViewController()) root->dismissViewController(false, presentForm);
    else presentForm();
  });
}

}  // namespace kiv
