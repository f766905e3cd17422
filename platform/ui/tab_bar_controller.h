// The tab bar controller: one child per tab, the selected one shown above a
// tab bar (49 high, at the bottom). With more than five children the bar holds
// the first four and the platform's More tab, whose navigation controller
// lists the rest in a table and pushes the one chosen.
#pragma once

#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace phone {

class TabBarController;
class TabBarControllerDelegate : public virtual Trackable {
 public:
  virtual bool tabBarControllerShouldSelect(TabBarController& tbc, ViewController& vc) { return true; }
  virtual void tabBarControllerDidSelect(TabBarController& tbc, ViewController& vc) {}
};

class TabBarController : public ViewController, public TabBarDelegate {
 public:
  TabBarController();
  const char* className() const override { return "TabBarController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  ViewController* selectedViewController() const;
  void setSelectedViewController(ViewController* vc);
  // The index among viewControllers (the More tab, when it is shown: the index
  // of the controller chosen in it, or -1 for its list).
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  TabBar* tabBar();
  // The More tab's navigation controller (null with five children or fewer).
  NavigationController* moreNavigationController() const { return more_.get(); }
  bool isMoreTabShown() const { return controllers_.size() > 5; }
  void setDelegate(WeakRef<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
  // Hidden while a navigation controller inside shows a child that hides the
  // bottom bar; or when set.
  bool isTabBarHidden() const { return tabBarHidden_ || hiddenForPush_; }
  void setTabBarHidden(bool hidden) { tabBarHidden_ = hidden; layoutContent(); }
  void setTabBarHiddenForPush(bool hidden);

  void loadView() override;
  std::vector<ViewController*> childrenForAppearance() const override;
  void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) override;

 protected:
  void layoutContent() override;

 private:
  friend class MoreListController;
  // The controller the tab at `tabIndex` shows (the More navigation for 4).
  ViewController* shownController() const;
  void show(ViewController* from, ViewController* to);
  void rebuildBar();
  std::vector<std::shared_ptr<ViewController>> controllers_;
  std::shared_ptr<NavigationController> more_;
  std::shared_ptr<TabBarItem> moreItem_;
  int selected_ = -1;
  bool moreSelected_ = false;
  std::shared_ptr<TabBar> tabBar_;
  std::shared_ptr<View> container_;
  bool tabBarHidden_ = false, hiddenForPush_ = false;
  WeakRef<TabBarControllerDelegate> delegate_;
};

// The platform's table screen: its view is a table that it serves.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
  const char* className() const override { return "TableViewController"; }
  TableView* tableView();
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool c) { clearsSelection_ = c; }
  void loadView() override;
  void viewWillAppear(bool animated) override;
  int numberOfRows(TableView& table, int section) override { return 0; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;

 private:
  TableViewStyle style_;
  bool clearsSelection_ = true;
};

}  // namespace phone
