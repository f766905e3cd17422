// The launcher: shown after every sign-in, it brings the reference data up to
// date (blocking, one second after loading) with its progress on a status
// line, then opens the home screen once, in the style "IndexModel" names:
// "TAB" (a tab bar of the top-level menus), "SQUARE" (the menu entry named by
// "indexModelCode"), a screen's name, or the home grid KivMainVC, which is
// also the fallback whenever the named style cannot be opened.
#pragma once

#include <memory>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/menu/MenuModel.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class LauncherVC : public BaseVC, public DataManagerDelegate {
 public:
  LauncherVC();
  ~LauncherVC() override;
  const char* className() const override { return "LauncherVC"; }

  // The loading view; the synchronisation starts one second later.
  void viewDidLoad() override;
  // Runs the blocking synchronisation, then opens the home screen.
  void loadInitView();
  // A progress text of the synchronisation: shown on the next turn of the loop.
  void respondsToDelegate(const std::string& message) override;
  void showText(const std::string& text);
  // Opens the home screen (once).
  void gotoIndex();
  void gotoDefaultIndex();

  phone::Label* loadingLabel() const { return loadingLabel_.get(); }
  phone::ActivityIndicatorView* loadingView() const { return loadingView_.get(); }
  // The home screen presented, or null before.
  phone::ViewController* homeScreen() const { return home_.lock().get(); }

  // The delay between loading and the synchronisation.
  static constexpr double kStartDelay = 1.0;

 private:
  bool gotoTabBar(const std::shared_ptr<MenuModel>& homeEntry);
  bool gotoEntryScreen(const std::shared_ptr<MenuModel>& homeEntry);
  bool gotoNamedScreen(const std::string& name);
  void presentHome(std::shared_ptr<phone::ViewController> home);

  std::shared_ptr<phone::ImageView> headerView_;
  std::shared_ptr<phone::Label> loadingLabel_;
  std::shared_ptr<phone::ActivityIndicatorView> loadingView_;
  std::weak_ptr<phone::ViewController> home_;
  bool started_ = false;
};

}  // namespace kiv
