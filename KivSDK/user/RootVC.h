// The splash: the first screen, the root of the window for the whole run. It
// shows the skin's loading header with a spinner and a status line, and
// decides at once whether to sign in automatically (the "autoLogin" default
// with a stored login name and remembered password, or credentials another
// application handed over). On success it moves on to the launcher; without
// an automatic sign-in, or after a failed one, it presents the login form
// one second later, once.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseVC.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class LoginBO;

class RootVC : public BaseVC, public BODelegate {
 public:
  static constexpr double kLoginFormDelay = 1.0;

  RootVC();
  ~RootVC() override;
  const char* className() const override { return "RootVC"; }

  // Keeps a map as accountInfo; anything else is ignored.
  void initData(const ScreenInput& input) override;
  void viewDidLoad() override;

  // The automatic sign-in decision (scheduled 0 s after loading).
  void autuLogin();
  // Presents the login form from its layout "LoginVC", at most once.
  void loadLoginView();
  // The automatic sign-in's outcome.
  void handleCallback(const std::any& result) override;
  void handleFault(const std::shared_ptr<ResponseFaultModel>& fault) override;
  // The status line.
  void respondsToDelegate(const std::string& text);

  // Whether the decision ran (a later hand-over has nothing to act on).
  bool hasDecided() const { return decided_; }
  // Whether an automatic sign-in is waiting for its answer.
  bool isSigningIn() const { return signingIn_; }
  bool loginFormPresented() const { return loginPresented_; }

  const std::shared_ptr<phone::Label>& loadingLabel() const { return loadingLabel_; }
  const std::shared_ptr<phone::ActivityIndicatorView>& loadingView() const { return loadingView_; }
  const std::shared_ptr<phone::ImageView>& headerView() const { return headerView_; }
  const std::optional<Value::Map>& accountInfo() const { return accountInfo_; }

 private:
  void signOutHandOver();
  std::shared_ptr<phone::Label> loadingLabel_;
  std::shared_ptr<phone::ActivityIndicatorView> loadingView_;
  std::shared_ptr<phone::ImageView> headerView_;
  std::optional<Value::Map> accountInfo_;
  // The handed-over user taken for the sign-in, and what to store after it.
  std::shared_ptr<UserModel> handOver_;
  std::string loginName_, password_;
  bool decided_ = false, signingIn_ = false, failed_ = false;
  bool loginScheduled_ = false, loginPresented_ = false;
};

}  // namespace kiv
