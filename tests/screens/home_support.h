// What the home-screen tests share: small screens registered under names of
// their own, menus put in the local table for a signed-in user, and stand-ins
// for the screens that menus name but that are not built here.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "KivSDK/user/UserModel.h"
#include "client/ScreenCatalogue.h"
#include "platform/ui/view_controller.h"

namespace homesupport {

// Every screen the fixture users' menus name.
inline const std::vector<std::string> kMenuScreens = {
    "BillMainVC",       "SystemMainVC",      "WebViewVC",         "CusfaultBillListVC", "NetfaultBillListVC",
    "BnetBillListVC",   "BnetBillMonitoringVC", "OpenBillListVC", "BoardsVC",           "KnowledgeBaseVC",
    "PhotoMainVC",      "PaintMaskVC",       "AudioMainVC",       "SettingMainVC",      "DataUpdateVC",
    "SystemLocationVC", "SystemLogUploadVC", "SystemPasswordVC",  "SystemTrafficVC",    "FeedBackVC"};

// A screen that remembers the menu entry it was handed.
class HomeProbeVC : public kiv::BaseVC {
 public:
  const char* className() const override { return "HomeProbeVC"; }
  void initData(const kiv::ScreenInput& input) override {
    ++initCount;
    given = input.record<kiv::MenuModel>();
  }
  std::shared_ptr<kiv::MenuModel> given;
  int initCount = 0;
};

// A registered screen that is not a base screen.
class HomePlainVC : public phone::ViewController {
 public:
  const char* className() const override { return "HomePlainVC"; }
};

// Stands in for a menu grid that another area builds (a menu's children).
class StandInMenuVC : public kiv::MenuSquareBaseVC {
 public:
  const char* className() const override { return "StandInMenuVC"; }
};

inline void registerProbes() {
  kiv::ScreenRegistry::registerClass<HomeProbeVC>("HomeProbeVC");
  kiv::ScreenRegistry::registerClass<HomePlainVC>("HomePlainVC");
}

inline std::shared_ptr<kiv::MenuModel> menu(const std::string& id, const std::string& name, const std::string& link,
                                            const std::string& sort, const std::string& parent = "",
                                            const std::string& icon = "", const std::string& isShow = "1") {
  auto m = std::make_shared<kiv::MenuModel>();
  m->menuId = id;
  m->menuCode = "CODE_" + id;
  m->menuName = name;
  m->linkUri = link;
  m->sortOrder = sort;
  m->parentId = parent;
  m->iconName = icon;
  m->isShow = isShow;
  return m;
}

// Signs `userId` in without the back office, with these menus stored.
inline void signInWithMenus(const std::string& userId, const std::vector<std::shared_ptr<kiv::MenuModel>>& menus) {
  auto user = std::make_shared<kiv::UserModel>();
  user->userId = userId;
  user->loginName = "tester";
  user->userName = "测试员";
  kiv::Global::setUser(user);
  for (const auto& m : menus) m->userId = userId;
  kiv::MenuBO bo;
  ASSERT_TRUE(bo.saveMenu(menus, userId));
}

// For the test's time, every name in `names` that no area registers opens a
// stand-in menu grid; the names are taken back afterwards.
class StandIns {
 public:
  explicit StandIns(const std::vector<std::string>& names) {
    kiv::registerAllScreens();
    for (const auto& n : names) {
      if (kiv::ScreenRegistry::registerClass<StandInMenuVC>(n)) taken_.push_back(n);
    }
  }
  ~StandIns() {
    for (const auto& n : taken_) kiv::ScreenRegistry::unregisterClass(n);
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

 private:
  std::vector<std::string> taken_;
};

}  // namespace homesupport
