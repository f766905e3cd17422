// The settings root: groups of rows that open the settings screens, the
// feedback screen, the version check and the application's version. Opened
// from the login form as a root (it then closes by dismissing itself) or
// from a menu entry (it then pops).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseVC.h"
#include "KivSDK/setting/SettingItem.h"
#include "platform/ui/controls.h"

namespace kiv {

class SettingMainVC : public TableBaseVC {
 public:
  SettingMainVC();
  ~SettingMainVC() override;
  const char* className() const override { return "SettingMainVC"; }

  // A map with "isCloseNav" "Y" tells the screen it was opened as a root.
  void initData(const ScreenInput& input) override;
  void viewDidLoad() override;

  int numberOfSections(phone::TableView& table) override;
  int numberOfRows(phone::TableView& table, int section) override;
  std::optional<std::string> titleForHeader(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;

  void backPressed(phone::Button& sender) override;

  // The version check's outcome.
  void handleCallback(const std::any& result);
  void handleFault(const std::shared_ptr<ResponseFaultModel>& fault);
  void stopAnimating();
  void checkVersion();

  bool isCloseNav() const { return isCloseNav_; }
  void setIsCloseNav(bool v) { isCloseNav_ = v; }
  const std::vector<SettingSection>& sections() const { return sections_; }
  phone::ActivityIndicatorView* spinner() const { return spinner_.get(); }

  // The version label's text: "v" and the package's short version (its
  // build version when that is empty).
  static std::string versionText();

 private:
  class Relay;
  bool isCloseNav_ = false;
  std::vector<SettingSection> sections_;
  std::shared_ptr<phone::ActivityIndicatorView> spinner_;
  std::shared_ptr<phone::TableViewCell> flushCell_;
  std::shared_ptr<Relay> relay_;
};

}  // namespace kiv
