// The expandable two-level table: every main row carries a small inner table
// of sub-rows and is made taller to show it. The expansion and check states
// belong to row positions, not to the records shown in them, so they survive
// a reload of the rows. Bill lists supply their row class (a TierGroupCell
// registered by name), the counts and the filling of both levels.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/core/ClassRegistry.h"
#include "platform/ui/table_view.h"

namespace kiv {

class TierNestedTableViewController;
class TierGroupCell;
class TierSubCell;

using TierStateMap = std::map<phone::IndexPath, int>;

// The base of both row kinds: a label, the table that shows the row, and a
// check state (0 unchecked, 1 checked, 2 half-checked).
class TierSelectableCell : public phone::TableViewCell {
 public:
  TierSelectableCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier);
  const char* className() const override { return "TierSelectableCell"; }

  // 1 becomes 0, anything else 1; answers the new state.
  virtual int toggleCheck();
  virtual void check();
  virtual void uncheck();
  virtual void halfCheck();
  virtual void styleEnabled() {}
  virtual void styleDisabled() {}
  virtual void styleHalfEnabled() {}

  int selectableCellState() const { return state_; }
  phone::Label* itemText() const { return itemText_.get(); }
  TierNestedTableViewController* parentTable() const;
  void setParentTable(TierNestedTableViewController* table);
  // The plain view under everything that the check styles colour.
  phone::View* stateBackground() const { return background_.get(); }

 protected:
  int state_ = 0;
  std::shared_ptr<phone::Label> itemText_;
  std::shared_ptr<phone::View> background_;
  phone::WeakRef<phone::Trackable> parent_;
  TierNestedTableViewController* parentPtr_ = nullptr;
};

class TierSubCell : public TierSelectableCell {
 public:
  TierSubCell(phone::TableViewCellStyle style = phone::TableViewCellStyle::Default,
              const std::string& reuseIdentifier = "TierSubCell");
  const char* className() const override { return "TierSubCell"; }
  void styleDisabled() override;
};

// A main row with its inner table of sub-rows.
class TierGroupCell : public TierSelectableCell, public phone::TableViewDataSource, public phone::TableViewDelegate {
 public:
  TierGroupCell(phone::TableViewCellStyle style = phone::TableViewCellStyle::Default,
                const std::string& reuseIdentifier = "TierGroupCell");
  const char* className() const override { return "TierGroupCell"; }

  static int getHeight() { return 80; }
  static int getsubCellHeight() { return 28; }

  void check() override;
  void uncheck() override;
  void halfCheck() override;
  int toggleCheck() override;

  // Flips isExpanded and turns the button to match.
  virtual void rotateExpandBtn(phone::Button& sender);
  virtual void rotateExpandBtnToExpanded();
  virtual void rotateExpandBtnToCollapsed();
  void hiddenExpndBtn();
  // Acts as if every sub-row had been tapped, so each sub-row's state is
  // recorded and the delegate hears of each once.
  void subCellsToggleCheck();

  bool isExpanded() const { return isExpanded_; }
  void setIsExpanded(bool e) { isExpanded_ = e; }
  phone::TableView* subTable() const { return subTable_.get(); }
  phone::Button* expandBtn() const { return expandBtn_.get(); }
  phone::Button* detailBtn() const { return detailBtn_.get(); }
  phone::View* bottomLine() const { return bottomLine_.get(); }
  const phone::IndexPath& groupIndexPath() const { return groupIndexPath_; }
  void setGroupIndexPath(phone::IndexPath p) { groupIndexPath_ = p; }
  int subCellsAmt() const { return subCellsAmt_; }
  void setSubCellsAmt(int n) { subCellsAmt_ = n; }
  const TierStateMap* selectableSubCellsState() const { return subStates_; }
  void setSelectableSubCellsState(const TierStateMap* states) { subStates_ = states; }
  int singleHeight() const { return singleHeight_; }
  void setSingleHeight(int h) { singleHeight_ = h; }

  // The inner table.
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override { return 28; }
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;

 protected:
  // The sub-row cell, its recorded state applied and filled by the parent.
  std::shared_ptr<phone::TableViewCell> makeSubCell(phone::TableView& table, phone::IndexPath indexPath);
  void reportSubRow(int row);
  bool isExpanded_ = false;
  std::shared_ptr<phone::TableView> subTable_;
  std::shared_ptr<phone::Button> expandBtn_, detailBtn_;
  std::shared_ptr<phone::View> topLine_, bottomLine_;
  phone::IndexPath groupIndexPath_;
  int subCellsAmt_ = 0;
  const TierStateMap* subStates_ = nullptr;
  int singleHeight_ = 0;
};

// Row classes made by name (cellNameForMainCell): a bill list registers its
// own subclass of TierGroupCell here.
using TierCellRegistry = ClassRegistry<TierGroupCell>;

class TierNestedTableDelegate : public virtual phone::Trackable {
 public:
  virtual void mainTableItemDidChange(phone::TableView& mainTable, TierGroupCell& item) = 0;
  virtual void itemSubItemDidChange(TierGroupCell& item, TierSubCell& subItem) = 0;
};

class TierNestedTableViewController : public TableBaseVC, public TierNestedTableDelegate {
 public:
  TierNestedTableViewController();
  const char* className() const override { return "TierNestedTableViewController"; }

  void viewDidLoad() override;
  // The table never reaches below the view once the containers have laid it
  // out (its height counts the bars from the screen's full height).
  void viewDidLayoutSubviews() override;

  // ----- hooks -----
  virtual int mainTableNumberOfItemsInSection(phone::TableView& mainTable, int section);
  virtual std::string cellNameForMainCell() { return "TierGroupCell"; }
  virtual std::shared_ptr<TierGroupCell> initCellForIndexPath(phone::IndexPath indexPath);
  virtual std::shared_ptr<TierGroupCell> mainTableSetItem(phone::TableView& mainTable,
                                                          std::shared_ptr<TierGroupCell> item,
                                                          phone::IndexPath indexPath);
  virtual int mainTableNumberOfSubItemsforItem(phone::TableView& mainTable, TierGroupCell& item,
                                               phone::IndexPath indexPath);
  virtual std::shared_ptr<TierSubCell> itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                                      phone::IndexPath indexPath);
  virtual void gotoNextWithIndexPath(phone::IndexPath indexPath) {}
  virtual void expandingItem(TierGroupCell& item, phone::IndexPath indexPath) {}
  virtual void collapsingItem(TierGroupCell& item, phone::IndexPath indexPath) {}

  // ----- the delegate's operations (its own versions log) -----
  void mainTableItemDidChange(phone::TableView& mainTable, TierGroupCell& item) override;
  void itemSubItemDidChange(TierGroupCell& item, TierSubCell& subItem) override;

  // A row cell reports one of its sub-rows.
  void groupCellDidSelectSubCell(TierGroupCell& item, TierSubCell& subItem, phone::IndexPath indexPath, bool tap);
  void mainItemDidChange(TierGroupCell& item, bool tap);
  void mainItemSubItemDidChange(TierGroupCell& item, TierSubCell& subItem, bool tap);
  // The action of every detail button.
  void gotoDetailButtonTapped(phone::Button& button, const phone::Event* event);

  // ----- the main table -----
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;

  int mainItemsAmt() const { return mainItemsAmt_; }
  const std::map<phone::IndexPath, int>& subItemsAmt() const { return subItemsAmt_; }
  std::map<phone::IndexPath, bool>& expandedIndexes() { return expandedIndexes_; }
  TierStateMap& selectableCellsState() { return selectableCellsState_; }
  std::map<phone::IndexPath, TierStateMap>& selectableSubCellsState() { return selectableSubCellsState_; }
  TierNestedTableDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(phone::WeakRef<TierNestedTableDelegate> d) { delegate_ = std::move(d); }

  // Writes a developer diagnostic to the console (not to the log files).
  static void consoleHint(const std::string& sentence, const std::string& operation);

 protected:
  phone::WeakRef<TierNestedTableDelegate> delegate_;
  int mainItemsAmt_ = 0;
  std::map<phone::IndexPath, int> subItemsAmt_;
  std::map<phone::IndexPath, bool> expandedIndexes_;
  TierStateMap selectableCellsState_;
  std::map<phone::IndexPath, TierStateMap> selectableSubCellsState_;
};

}  // namespace kiv
