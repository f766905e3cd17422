// The base of every bill detail: the paging layout, the status names, and
// the action menus. A detail names the candidate actions by menu code
// (getMenuItemCodes); the base keeps the codes for which the signed-in user
// holds a menu entry (his rights) and offers them as the menu grid behind
// "菜单", a slide-up bar and an action sheet. Choosing an entry performs the
// operation that the entry's linkUri names on the detail screen (registered
// with registerAction); each button keeps the code it was built for.
#pragma once

#include <optional>
#include <vector>

#include "KivSDK/menu/MenuModel.h"
#include "client/workorder/BillPagesVC.h"
#include "client/workorder/PellBarView.h"
#include "client/workorder/UIMenuBar.h"
#include "platform/ui/alert.h"
#include "platform/ui/facilities/slide_up_bar.h"

namespace kiv {

class BaseDetailVC : public BillPagesVC,
                     public UIMenuBarDelegate,
                     public PellBarViewDelegate,
                     public phone::SlideUpBarDelegate,
                     public phone::ActionSheetDelegate {
 public:
  BaseDetailVC();
  const char* className() const override { return "BaseDetailVC"; }

  void createRightBarItemView() override;

  // ----- hooks -----
  // The codes of the actions that fit the bill now, in the order offered;
  // nothing: no menus.
  virtual std::optional<std::vector<std::string>> getMenuItemCodes() { return std::nullopt; }
  // The sheet chose the entry at `index` of the code list.
  virtual void menuButtonPressed(int index);

  // ----- the menus -----
  std::optional<std::vector<std::shared_ptr<UIDealMenuItem>>> getMenuItemArray();
  // Makes the slide-up bar (replacing the last one).
  void initMenu();
  // The "菜单" button: the menu grid.
  virtual void popMenuAction(phone::Button& sender);
  // The action sheet of the entries.
  void showMenu();
  // Runs the action of the entry a bar button or the sheet stands for.
  void menuButtonWasPressed(phone::Button& sender);
  void mainButtonWasPressed(PellBarView& bar) override;
  void clickAction(phone::Trackable* sender, const phone::Event* event);
  void actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) override;

  // The name of a bill status code, or nothing.
  std::optional<std::string> billStatusNameForKey(const std::string& key);

  // The slide-up bar's handle lies over the foot of the pages: their tables
  // get a bottom inset of what it covers, so their last rows scroll above it.
  void viewDidLayoutSubviews() override;

  UIMenuBar* menuBar() const { return menuBar_.get(); }
  phone::SlideUpBar* swipeBar() const { return swipeBar_.get(); }

 protected:
  struct Kept {
    int index;  // in the full code list
    std::string code;
    std::shared_ptr<MenuModel> entry;
  };
  // The codes the signed-in user holds, with their index in the full list.
  std::vector<Kept> keptEntries(const std::vector<std::string>& codes);
  // Performs the entry's operation with the sender; false when it has none.
  bool runEntryOf(const std::string& code, phone::Trackable* sender);
  void fitTablesAboveBar();

  std::map<std::string, std::string> billStatusDic_;
  std::shared_ptr<UIMenuBar> menuBar_;
  std::shared_ptr<phone::SlideUpBar> swipeBar_;
  // The code of each sheet button, by the full-list index it was built for.
  std::map<int, std::string> sheetCodes_;
  // The full-list index of each sheet button, by button index.
  std::vector<int> sheetIndexes_;
};

}  // namespace kiv
