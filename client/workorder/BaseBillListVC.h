// The base of every bill list: an expandable two-level table whose records
// come a page at a time from the back office, with a load-more row while the
// server reports more, page 1 asked again every time the list comes into
// view, rows that open and close when tapped, a sliding search toolbar and a
// refresh segment in the navigation bar. The subclass builds the page query
// (loadDataWithPage), reads a reply (reloadArrayFormXML) and fills the rows.
//
// Each page query ends in one outcome: the page's reply, read by the
// subclass, or a failure (a transport failure, or an answer without a reply
// document) reported in one "loadFailed" box, which leaves the rows, the
// total and the load-more row as they were and the page counter at the last
// page that arrived, so the next tap asks for the failed page again. Only the
// newest query is answered: a reply to a query that a refresh, a search or a
// reappearance replaced is dropped, and so is a reply for a list that has
// gone; a load-more tap while a page is pending does nothing.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "client/workorder/TierNestedTableViewController.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/text_field.h"

namespace kiv {

class BaseBillListVC : public TierNestedTableViewController, public phone::SearchBarDelegate {
 public:
  BaseBillListVC();
  ~BaseBillListVC() override;
  const char* className() const override { return "BaseBillListVC"; }

  void viewWillAppear(bool animated) override;
  void createRightBarItemView() override;

  // ----- hooks -----
  // Sets currentPage to the page and sends the page query with getListData().
  virtual void loadDataWithPage(int page) {}
  // Reads a page reply (or nothing): calls setTotalCount() and answers the
  // page's records in display order, or nothing when the reply is unreadable.
  virtual std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) {
    return std::nullopt;
  }
  virtual void doSearch(const std::string& text) {}
  virtual void searchMoreView() {}
  virtual void hideMoreView() {}
  // The right-bar control (or nothing: as segment 0).
  virtual void showSearchButtonPressed(phone::SegmentedControl* control);
  virtual void textFieldDoneEditing(phone::TextField& field) { field.resignFirstResponder(); }

  // ----- what the bill lists call -----
  void getListData(Value::Map params, const std::string& code);
  void showMessageView(phone::View* view, const std::string& message);
  void removeMessageView();
  void loadMore(phone::Button& sender);
  void searchButtonPressed(phone::Button& sender);

  int totalCount() const { return totalCount_; }
  void setTotalCount(int n) { totalCount_ = n; }
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int p) { currentPage_ = p; }
  bool isPagePending() const { return pending_; }
  phone::Toolbar* searchToolBar() const { return searchToolBar_.get(); }
  phone::SearchBar* billSearchBar() const { return billSearchBar_.get(); }
  phone::SegmentedControl* rightControl() const { return rightControl_.get(); }
  std::optional<std::string> billStatusNameForKey(const std::string& key);

  // The loaded record at `index`, or nothing when out of range.
  const std::any* recordAt(int index) const;
  int loadedCount() const { return int(tableArray_.size()); }
  bool isLoadMoreRow(phone::IndexPath indexPath) const;

  // ----- the table -----
  int mainTableNumberOfItemsInSection(phone::TableView& mainTable, int section) override;
  std::shared_ptr<TierGroupCell> initCellForIndexPath(phone::IndexPath indexPath) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void mainTableItemDidChange(phone::TableView& mainTable, TierGroupCell& item) override;
  void itemSubItemDidChange(TierGroupCell& item, TierSubCell& subItem) override {}
  void expandingItem(TierGroupCell& item, phone::IndexPath indexPath) override;
  void collapsingItem(TierGroupCell& item, phone::IndexPath indexPath) override;

  // ----- the search bar -----
  void searchBarSearchButtonClicked(phone::SearchBar& bar) override;
  void searchBarCancelButtonClicked(phone::SearchBar& bar) override;

 protected:
  // Forgets the rows and any pending page (a new first page follows).
  void startOver();
  void restoreStrip();
  void toggleRowCheck(TierGroupCell& item, phone::IndexPath indexPath);
  void slideToolbar();
  // The outcome of a page query: the busy state ends, then an answer or a failure.
  void pageEnded();
  void pageAnswered(const std::string& reply);
  void pageFailed();

  int totalCount_ = 0, currentPage_ = 1, lastArrivedPage_ = 0;
  bool pending_ = false, searchShown_ = false;
  uint64_t query_ = 0;
  std::shared_ptr<phone::View> loadMoreStrip_;
  std::shared_ptr<phone::Toolbar> searchToolBar_;
  std::shared_ptr<phone::SearchBar> billSearchBar_;
  std::shared_ptr<phone::SegmentedControl> rightControl_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
  std::map<std::string, std::string> statusNames_;
};

}  // namespace kiv
