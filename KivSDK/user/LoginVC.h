// The login form, from the layout "LoginVC": the login name and the masked
// password, the drop-down of users who signed in before (each deletable),
// the automatic sign-in box and either the remember-password box or, where
// the configuration allows offline work ("onlyOnline" present and not "Y"),
// the online/offline box; the settings and network buttons. It signs in
// through LoginBO, stores what the user asked to be remembered (passwords
// only in the credential store), and on success opens the launcher.
//
// It also supplies the logout of every base screen (installed by
// registerUserScreens): the user is signed out, everything above the root
// is closed, and a new login form is presented over the root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseVC.h"
#include "KivSDK/skin/UICheckBox.h"
#include "KivSDK/user/UISelection.h"
#include "KivSDK/user/UserModel.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace kiv {

class LoginVC : public BaseVC, public BODelegate, public UISelectionDelegate, public phone::TextFieldDelegate {
 public:
  static constexpr const char* kLayoutName = "LoginVC";
  static constexpr int kRememberBoxTag = 1;
  static constexpr int kAutoLoginBoxTag = 2;
  static constexpr double kEditingLift = 90;

  // From the layout "LoginVC".
  LoginVC();
  explicit LoginVC(const std::string& nibName);
  ~LoginVC() override;
  const char* className() const override { return "LoginVC"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void updateOtherView() override;

  void loginAction(phone::Button& sender);
  void handleCallback(const std::any& result) override;
  void handleFault(const std::shared_ptr<ResponseFaultModel>& fault) override;
  void checkBoxChange(phone::Button& box);
  void settingPressed();
  void netConfig();
  void textFieldDoneEditing(phone::TextField& field);
  void textFieldDidBeginEditing(phone::TextField& field) override;
  void textFieldDidEndEditing(phone::TextField& field) override;
  void createMaskBtn();
  void doMaskEvent(phone::Button& mask);
  void selectionDidSelected(int row) override;
  void selectionDeleteRow(int row) override;

  // The logout of a base screen, installed with BaseVC::setLogoutHandler:
  // only while a user is signed in.
  static void logoutPressed(BaseVC& from);
  using BaseVC::logoutPressed;

  // ----- what the form holds -----
  const std::shared_ptr<phone::ImageView>& loginHeaderView() const { return loginHeaderView_; }
  const std::shared_ptr<phone::View>& loginBgView() const { return loginBgView_; }
  const std::shared_ptr<phone::Toolbar>& toolBar() const { return toolBar_; }
  const std::shared_ptr<phone::Button>& loginBtn() const { return loginBtn_; }
  const std::shared_ptr<phone::TextField>& loginNameText() const { return loginNameText_; }
  const std::shared_ptr<phone::TextField>& passwordText() const { return passwordText_; }
  const std::shared_ptr<phone::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<phone::BarButtonItem>& netBtnItem() const { return netBtnItem_; }
  const std::shared_ptr<UICheckBox>& checkBoxAutoLogin() const { return checkBoxAutoLogin_; }
  const std::shared_ptr<UICheckBox>& checkBoxRem() const { return checkBoxRem_; }
  const std::shared_ptr<phone::Label>& checkBoxRemLabel() const { return remLabel_; }
  const std::shared_ptr<UISelection>& selection() const { return selection_; }
  const std::vector<std::shared_ptr<UserModel>>& users() const { return users_; }
  const std::shared_ptr<phone::Button>& maskBtn() const { return maskBtn_; }
  bool checkOnline() const { return checkOnline_; }
  bool isLogging() const { return isLogging_; }
  // Whether the tag-1 box chooses online or offline (else it remembers the
  // password).
  bool offlineAllowed() const { return offlineAllowed_; }

 private:
  class Attempt;
  void connectLayout();
  std::shared_ptr<UICheckBox> makeCheckBox(const phone::Rect& frame, int tag);
  std::shared_ptr<phone::Label> makeBoxLabel(const phone::Rect& frame, const std::string& text);
  void endEditingFor(phone::View& field);
  void attemptFinished(Attempt& attempt, bool succeeded, const std::shared_ptr<ResponseFaultModel>& fault);

  std::shared_ptr<phone::ImageView> loginHeaderView_;
  std::shared_ptr<phone::View> loginBgView_;
  std::shared_ptr<phone::Toolbar> toolBar_;
  std::shared_ptr<phone::Button> loginBtn_;
  std::shared_ptr<phone::TextField> loginNameText_, passwordText_;
  std::shared_ptr<phone::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<phone::BarButtonItem> netBtnItem_;
  std::shared_ptr<UICheckBox> checkBoxAutoLogin_, checkBoxRem_;
  std::shared_ptr<phone::Label> autoLabel_, remLabel_;
  std::shared_ptr<phone::ImageView> toolBarImage_;
  std::shared_ptr<UISelection> selection_;
  std::vector<std::shared_ptr<UserModel>> users_;
  std::shared_ptr<phone::Button> maskBtn_;
  // The sign-in that runs; its outcome counts once.
  std::shared_ptr<Attempt> attempt_;
  bool checkOnline_ = true;
  bool isLogging_ = false;
  bool offlineAllowed_ = false;
};

}  // namespace kiv
