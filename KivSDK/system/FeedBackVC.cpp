/*
 * Builds the feedback form in code, sends it in one blocking step and reduces the reply to a yes
 * or no. A tap on the submit button runs submitPressed, which gathers the remark, the radio
 * group's value and the user's details and hands them to FeedbackBO. There the SOAP answer is
 * checked layer by layer, and FeedbackParser supplies the state that settles it. The result picks
 * the message and the number given with the alert, and the alert's callback closes the screen only
 * for the accepted one.
 */
#include "KivSDK/system/FeedBackVC.h"

#include "KivSDK/Utility/Value.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/skin/UICheckButton.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

namespace {
constexpr int kAccepted = 1;
constexpr int kRefused = 0;
}  // namespace

void FeedbackParser::parserBodyNode(xmlNodePtr body) {
  state = xml::childText(body, "state");
  message = xml::childText(body, "message");
}

bool FeedbackBO::sendFeedback(const std::string& text, const std::string& type, const std::string& userId,
                              const std::string& tel) {
  Value::Map data;
  setItem(data, userId, "userId");
  setItem(data, std::string("IPHONE"), "clientType");
  setItem(data, text, "feedbackDesc");
  setItem(data, type, "feedbackType");
  setItem(data, tel, "feedbackTel");
  auto answer = WsCaller::service()->sendSynchronousWithCode(kInterfaceCode, data);
  if (!answer) return false;
  return feedbackCallback(*answer);
}

// Checks from the outside in: transport error, SOAP fault, missing reply text, unparsable body,
// missing state. Each of these gives false, as does a state other than exactly "1", so the caller
// can't tell a refusal from a failed call; only errors and faults reach the log.
bool FeedbackBO::feedbackCallback(const SoapResult& answer) {
  if (auto error = errorOf(answer)) {
    LogUtil::error("NSError:" + error->description(), "feedback");
    return false;
  }
  if (auto fault = faultOf(answer)) {
    LogUtil::error("SoapFault:" + fault->description().value_or(""), "feedback");
    return false;
  }
  const std::string* text = replyText(answer);
  if (!text) return false;
  auto parser = ResponseParser::parse<FeedbackParser>(*text);
  if (!parser || !parser->state) return false;
  return *parser->state == "1";
}

void FeedBackVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  const double width = v->frame().width();
  auto typeLabel = std::make_shared<phone::Label>(phone::Rect{30, 10, width - 60, 30});
  typeLabel->setFont(phone::Font::system(12));
  typeLabel->setBackgroundColor(phone::Color::clear());
  typeLabel->setText(Global::lang("feedbackType"));
  v->addSubview(typeLabel);

  radioGroup_ = std::make_shared<UIRadioGroup>();
  const char* labels[] = {"意见建议", "功能问题", "其它"};
  const double xs[] = {20, 120, 240};
  for (int i = 0; i < 3; ++i) {
    auto b = std::make_shared<UICheckButton>(phone::Rect{xs[i], 40, 80, 16});
    b->label()->setText(labels[i]);
    b->label()->setFont(phone::Font::system(12));
    b->setStyle(2);
    // The value must be a std::string, because chosenType casts to that exact type. For i = 2 it
    // is "2".
    b->setValue(std::string(1, char('0' + i)));
    // The label, value and check must be set before add, which copies text and value only from a
    // button already checked. The group therefore starts with the first label and "0" without a
    // tap.
    if (i == 0) b->setCheckedState(true);
    v->addSubview(b);
    radioGroup_->add(b);
  }

  textField_ = std::make_shared<phone::TextField>(phone::Rect{30, 80, width - 60, 110});
  textField_->setBorderStyle(phone::TextBorderStyle::RoundedRect);
  textField_->setPlaceholder(Global::lang("feedbackContent"));
  textField_->setReturnKeyType(phone::ReturnKeyType::Done);
  textField_->setDelegate(this);
  v->addSubview(textField_);

  submitBtn_ = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{30, 210, width - 60, 30});
  submitBtn_->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonLongButtonBg"));
  submitBtn_->setTitle(Global::lang("feedBackSubmit"));
  submitBtn_->setTitleColor(phone::Color::black());
  submitBtn_->titleLabel()->setFont(phone::Font::system(12));
  submitBtn_->addTarget(this, &FeedBackVC::submitPressed, phone::ControlEvents::TouchUpInside);
  v->addSubview(submitBtn_);
}

bool FeedBackVC::textFieldShouldReturn(phone::TextField& field) {
  textFieldDoneEditing(field);
  return true;
}

void FeedBackVC::textFieldDoneEditing(phone::TextField& field) { field.resignFirstResponder(); }

std::string FeedBackVC::chosenType() const {
  if (!radioGroup_) return "0";
  // The pointer form of any_cast gives null for an empty value or another type instead of
  // throwing, so both fall through to "0".
  if (const auto* v = std::any_cast<std::string>(&radioGroup_->value())) return *v;
  return "0";
}

void FeedBackVC::submitPressed(phone::Button&) {
  const std::string text = textField_->text();
  if (text.empty()) return;
  // Made on the first submit and reused, so repeated tries don't stack indicators on the button.
  if (!spinner_) {
    spinner_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::Gray);
    // The x comes from the screen's width but counts from the button's left edge: on a 320 wide
    // screen it is 220, inside a button 260 wide.
    spinner_->setFrame({view()->frame().width() - 100, 5, 20, 20});
    spinner_->setHidesWhenStopped(true);
    submitBtn_->addSubview(spinner_);
  }
  spinner_->setHidden(false);
  spinner_->startAnimating();
  auto user = Global::user();
  bool accepted = FeedbackBO().sendFeedback(text, chosenType(), user ? user->userId : std::string(),
                                            user ? user->mobilePhone : std::string());
  spinner_->stopAnimating();
  if (accepted) {
    UIMessageShow::showMsgConfirm(this, Global::lang("systemTip"), Global::lang("feedBackSMessage"), kAccepted);
  } else {
    // The remark stays in the field for another try.
    UIMessageShow::showMsgConfirm(this, Global::lang("systemTip"), Global::lang("feedBackFMessage"), kRefused);
  }
}

void FeedBackVC::alertViewClickedButtonAtIndex(phone::AlertView& alert, int) {
  // The failure alert carries kRefused and ends here, which leaves the form open.
  if (alert.tag() != kAccepted) return;
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace kiv
