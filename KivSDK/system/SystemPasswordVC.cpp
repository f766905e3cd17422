/*
 * Checks the three password fields, sends the change and, once the server accepts it, brings the
 * locally stored passwords into line. modifyPwd keeps the login name and new password in members,
 * because the asynchronous answer needs them after the call has returned. pending_ marks the
 * request in flight: it blocks a second tap and lets Relay ignore answers that aren't for the
 * current request. Every handled answer ends in finished, which shows the result and wipes the
 * kept password.
 */
#include "KivSDK/system/SystemPasswordVC.h"

#include "KivSDK/Utility/Value.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserBO.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace {
constexpr int kChangedTag = 1;
constexpr const char* kAction = "invokeServerHandler";

void wipe(std::string& s) {
  // Overwritten first, because clear alone only resets the length and leaves the characters in the
  // buffer.
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}
}  // namespace

void PasswordParser::parserBodyNode(xmlNodePtr body) {
  state = xml::childText(body, "state");
  message = xml::childText(body, "message");
}

// The target of one request; it reaches the screen while the screen lives.
class SystemPasswordVC::Relay : public SoapTarget {
 public:
  explicit Relay(SystemPasswordVC* screen) : screen_(screen) {
    registerOperation(kAction, [this](const SoapResult& r) {
      auto* s = screen_.get();
      // The screen may be gone, or may no longer be waiting for this relay; in either case the
      // answer is dropped before it touches the form.
      if (!s || s->pending_.get() != this) return;
      s->invokeServerHandler(r);
    });
  }

 private:
  phone::WeakRef<SystemPasswordVC> screen_;
};

SystemPasswordVC::SystemPasswordVC() : BaseVC("SystemPasswordVC") {
  // These names are how a layout reaches the methods. Controls built in connectLayout are wired
  // directly with addTarget instead.
  registerAction("modifyPwd:", this, &SystemPasswordVC::modifyPwd);
  registerAction("textFieldDoneEditing:", this, &SystemPasswordVC::textFieldDoneEditing);
}

SystemPasswordVC::~SystemPasswordVC() {
  wipe(sentPassword_);
  // The fields are null if the view was never loaded or has been unloaded.
  for (auto* f : {old_pwd_.get(), new_pwd_.get(), confirm_pwd_.get()})
    if (f) f->setText("");
}

void SystemPasswordVC::connectLayout() {
  old_pwd_ = outlet<phone::TextField>("old_pwd");
  new_pwd_ = outlet<phone::TextField>("new_pwd");
  confirm_pwd_ = outlet<phone::TextField>("confirm_pwd");
  modifyBtn_ = outlet<phone::Button>("modifyBtn");
  // A layout that lacks a part still gives a usable form.
  phone::View* v = view();
  // The field is taken by reference, so a replacement lands in the member itself. A field the
  // layout supplied is left as it is, which is why the secure entry is set for all three
  // afterwards.
  auto field = [&](std::shared_ptr<phone::TextField>& f, const char* name, double y, int tag) {
    if (f) return;
    LogUtil::error(std::string("the layout has no ") + name, className());
    f = std::make_shared<phone::TextField>(phone::Rect{110, y, 190, 36});
    f->setBorderStyle(phone::TextBorderStyle::RoundedRect);
    f->setTag(tag);
    f->addTarget(this, &SystemPasswordVC::textFieldDoneEditing, phone::ControlEvents::EditingDidEndOnExit);
    v->addSubview(f);
  };
  field(old_pwd_, "old_pwd", 20, 1);
  field(new_pwd_, "new_pwd", 66, 2);
  field(confirm_pwd_, "confirm_pwd", 112, 3);
  if (!modifyBtn_) {
    LogUtil::error("the layout has no modifyBtn", className());
    modifyBtn_ = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{20, 170, 280, 36});
    modifyBtn_->setTitle(Global::lang("modifyPassword"));
    modifyBtn_->setTitleColor(phone::Color::black());
    modifyBtn_->addTarget(this, &SystemPasswordVC::modifyPwd, phone::ControlEvents::TouchUpInside);
    v->addSubview(modifyBtn_);
  }
  // Whatever the layout says, a password never shows as typed.
  for (auto* f : {old_pwd_.get(), new_pwd_.get(), confirm_pwd_.get()}) f->setSecureTextEntry(true);
}

void SystemPasswordVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  // Must come first: it guarantees that the button used below exists, from the layout or built in
  // code.
  connectLayout();
  modifyBtn_->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonLongButtonBg"));
  spinner_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::Gray);
  spinner_->setFrame({160, 5, 25, 25});
  spinner_->setHidesWhenStopped(true);
  modifyBtn_->addSubview(spinner_);
}

void SystemPasswordVC::viewDidUnload() {
  old_pwd_.reset();
  new_pwd_.reset();
  confirm_pwd_.reset();
}

void SystemPasswordVC::textFieldDoneEditing(phone::TextField& field) { field.resignFirstResponder(); }

void SystemPasswordVC::modifyPwd(phone::Button&) {
  // A request is still out; another would overwrite the name and password that its answer needs.
  if (pending_) return;
  const std::string oldPassword = old_pwd_->text();
  const std::string confirm = confirm_pwd_->text();
  const std::string newPassword = new_pwd_->text();
  if (oldPassword.empty() || confirm.empty() || newPassword.empty()) {
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("inputFullInfo"));
    return;
  }
  if (confirm != newPassword) {
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("twoInputedPasswordError"));
    return;
  }
  spinner_->startAnimating();
  modifyBtn_->setEnabled(false);
  auto user = Global::user();
  // With no user signed in the name is empty; the request is still sent, but finished then skips
  // the local updates.
  sentLoginName_ = user ? user->loginName : std::string();
  // Taken now, since the field may be edited before the answer comes, and what is stored locally
  // must be what was sent.
  sentPassword_ = newPassword;
  Value::Map data;
  setItem(data, sentLoginName_, "loginName");
  setItem(data, oldPassword, "oldPassword");
  setItem(data, newPassword, "newPassword");
  pending_ = std::make_shared<Relay>(this);
  // A second owner keeps the relay alive through the call even if the answer comes during it and
  // resets pending_.
  auto relay = pending_;
  WsCaller::service()->invokeServer(relay, kAction, kInterfaceCode, data);
}

void SystemPasswordVC::invokeServerHandler(const SoapResult& reply) {
  // The form is released before the reply is examined, so every outcome below leaves it ready for
  // another try.
  pending_.reset();
  spinner_->stopAnimating();
  modifyBtn_->setEnabled(true);
  if (auto error = errorOf(reply)) {
    LogUtil::error("NSError:" + error->description(), className());
    finished(false, "");
    return;
  }
  if (auto fault = faultOf(reply)) {
    LogUtil::error("SoapFault:" + fault->description().value_or(""), className());
    finished(false, "");
    return;
  }
  const std::string* text = replyText(reply);
  // A reply without text gives a null parser, which ends as a failure with no server message.
  auto parser = text ? ResponseParser::parse<PasswordParser>(*text) : nullptr;
  if (parser && parser->state && *parser->state == "1") {
    finished(true, parser->message.value_or(""));
    return;
  }
  // A refusal passes on the server's own message; finished puts the general text in place of an
  // empty one.
  finished(false, parser ? parser->message.value_or("") : std::string());
}

void SystemPasswordVC::finished(bool changed, const std::string& message) {
  if (!changed) {
    wipe(sentPassword_);
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"),
                                    message.empty() ? Global::lang("changePassowordFailed") : message);
    return;
  }
  // The offline sign-in and the remembered password follow the new password.
  if (!sentLoginName_.empty()) {
    UserBO().updatePassword(sentPassword_, sentLoginName_);
    auto& store = phone::CredentialStore::shared();
    auto rememberedName = phone::UserDefaults::standard().stringForKey("loginName");
    // The remembered password is replaced only if it belongs to this login name and one is already
    // stored, so a user without a remembered password doesn't gain one here.
    if (rememberedName && *rememberedName == sentLoginName_ && store.get(UserBO::kRememberedPasswordItem))
      store.put(UserBO::kRememberedPasswordItem, sentPassword_);
  }
  // Not earlier, because both stores above read it.
  wipe(sentPassword_);
  UIMessageShow::showMsgConfirm(this, Global::lang("systemTip"),
                                message.empty() ? Global::lang("changePasswordSuccessed") : message, kChangedTag);
}

void SystemPasswordVC::alertViewClickedButtonAtIndex(phone::AlertView& alert, int) {
  // Only the success alert closes the screen.
  if (alert.tag() != kChangedTag) return;
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace kiv
