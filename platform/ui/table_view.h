// The table view: plain and grouped; sections with header and footer titles or
// views; rows with heights from the delegate; cells by reuse identifier, of
// which only those on screen exist.
//
// The order of calls (what screens may rely on):
//  reloadData (also the first layout): numberOfSections; then for each
//  section in order: numberOfRows, heightForHeader, heightForFooter (when
//  the delegate does not answer a height: titleForHeader / titleForFooter
//  to decide), and heightForRow for each row in order.
//  Layout: for each row that comes on screen, top to bottom: cellForRow, then
//  willDisplayCell; headers and footers on screen: viewForHeader, then
//  titleForHeader when there is no view (the same for footers).
//  A tap on a row: willSelectRow, (willDeselectRow, didDeselectRow of the row
//  selected before), didSelectRow. A tap on a detail-disclosure button:
//  accessoryButtonTapped.
//  beginUpdates/endUpdates asks every count and height again and keeps the
//  cells on screen (it does not ask cellForRow again for them).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace phone {

struct IndexPath {
  int section = 0;
  int row = 0;
  static IndexPath forRow(int row, int section) { return {section, row}; }
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
  std::string toString() const;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView;

// The control at the left of an editable row while the table is editing: a
// red circle with a "−" (delete) or a green one with a "+" (insert).
class TableViewCellEditingControl : public Button {
 public:
  explicit TableViewCellEditingControl(TableViewCellEditingStyle style);
  const char* className() const override { return "TableViewCellEditingControl"; }
  TableViewCellEditingStyle editingStyle() const { return style_; }
  static constexpr double kWidth = 38;

 private:
  TableViewCellEditingStyle style_;
};

class TableViewCell : public View {
 public:
  TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, const std::string& reuseIdentifier = "");
  const char* className() const override { return "TableViewCell"; }

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Subviews of the content belong in the content view.
  View* contentView() const { return contentView_.get(); }
  Label* textLabel() const { return textLabel_.get(); }
  // Null for the default style.
  Label* detailTextLabel() const { return detailTextLabel_.get(); }
  ImageView* imageView() const { return imageView_.get(); }

  TableViewCellAccessory accessoryType() const { return accessory_; }
  void setAccessoryType(TableViewCellAccessory a);
  View* accessoryView() const { return accessoryView_.get(); }
  void setAccessoryView(std::shared_ptr<View> v);
  // The view shown for the accessory now (the accessory view, or the button
  // or mark the accessory type makes; null for none).
  View* shownAccessory() const { return shownAccessory_.get(); }
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  View* backgroundView() const { return backgroundView_.get(); }
  void setBackgroundView(std::shared_ptr<View> v);
  View* selectedBackgroundView() const { return selectedBackgroundView_.get(); }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  bool isEditing() const { return editing_; }
  void setEditing(bool e, bool animated = false);
  // The style the table gave the row (None when it cannot be edited).
  TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  // The "−" or "+" shown while editing (null when none shows).
  TableViewCellEditingControl* editingControl() const;
  // The delete button while it shows at the row's right (null otherwise).
  Button* deleteConfirmationButton() const;
  bool showingDeleteConfirmation() const { return showingDelete_; }
  int indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(int l) { indentationLevel_ = l; setNeedsLayout(); }
  double indentationWidth() const { return indentationWidth_; }
  void setIndentationWidth(double w) { indentationWidth_ = w; setNeedsLayout(); }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }

  // The table showing the cell (null when it is in the reuse queue).
  TableView* tableView() const;
  // Called before dequeueReusableCell hands the cell out again.
  virtual void prepareForReuse();
  void layoutSubviews() override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  friend class TableView;
  void accessoryTapped();
  void setEditingStyle(TableViewCellEditingStyle s);
  void setShowingDeleteConfirmation(bool show, const std::string& title);
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
  std::shared_ptr<View> accessoryView_, shownAccessory_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool selected_ = false, highlighted_ = false, editing_ = false;
  std::shared_ptr<View> backgroundView_, selectedBackgroundView_;
  int indentationLevel_ = 0;
  double indentationWidth_ = 10;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  TableView* table_ = nullptr;
  bool counted_ = false;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
  bool showingDelete_ = false;
  std::string deleteTitle_;
  std::shared_ptr<TableViewCellEditingControl> editingControl_;
  std::shared_ptr<Button> deleteButton_;
};

class TableViewDataSource : public virtual Trackable {
 public:
  virtual int numberOfSections(TableView& table) { return 1; }
  virtual int numberOfRows(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) = 0;
  virtual std::optional<std::string> titleForHeader(TableView& table, int section) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooter(TableView& table, int section) { return std::nullopt; }
  virtual bool canEditRow(TableView& table, IndexPath indexPath) { return false; }
  virtual void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath indexPath) {}
  virtual std::vector<std::string> sectionIndexTitles(TableView& table) { return {}; }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // nullopt: the table's rowHeight (or the section heights).
  virtual std::optional<double> heightForRow(TableView& table, IndexPath indexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeader(TableView& table, int section) { return std::nullopt; }
  virtual std::optional<double> heightForFooter(TableView& table, int section) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeader(TableView& table, int section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView& table, int section) { return nullptr; }
  virtual void willDisplayCell(TableView& table, TableViewCell& cell, IndexPath indexPath) {}
  // The row to select instead, or nullopt to select none.
  virtual std::optional<IndexPath> willSelectRow(TableView& table, IndexPath indexPath) { return indexPath; }
  virtual void didSelectRow(TableView& table, IndexPath indexPath) {}
  virtual std::optional<IndexPath> willDeselectRow(TableView& table, IndexPath indexPath) { return indexPath; }
  virtual void didDeselectRow(TableView& table, IndexPath indexPath) {}
  virtual void accessoryButtonTapped(TableView& table, IndexPath indexPath) {}
  virtual TableViewCellEditingStyle editingStyleForRow(TableView& table, IndexPath indexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  // The title of a row's delete button; nothing for "删除".
  virtual std::optional<std::string> deleteConfirmationTitle(TableView& table, IndexPath indexPath) { return std::nullopt; }
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;
  const char* className() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  void setDataSource(WeakRef<TableViewDataSource> ds);
  TableViewDataSource* dataSource() const { return dataSource_.get(); }
  void setDelegate(WeakRef<TableViewDelegate> d);
  TableViewDelegate* delegate() const { return tableDelegate_.get(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; geometryValid_ = false; setNeedsLayout(); }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; geometryValid_ = false; setNeedsLayout(); }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; geometryValid_ = false; setNeedsLayout(); }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; setNeedsDisplay(); }
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c) { separatorColor_ = c; setNeedsDisplay(); }
  View* backgroundView() const { return backgroundView_.get(); }
  void setBackgroundView(std::shared_ptr<View> v);
  View* tableHeaderView() const { return tableHeaderView_.get(); }
  void setTableHeaderView(std::shared_ptr<View> v);
  View* tableFooterView() const { return tableFooterView_.get(); }
  void setTableFooterView(std::shared_ptr<View> v);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool a) { allowsMultiple_ = a; }
  bool isEditing() const { return editing_; }
  void setEditing(bool e, bool animated = false);

  // ----- data -----
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void beginUpdates();
  void endUpdates();
  // The animation kind last asked for by a reload, insert or delete.
  std::optional<TableViewRowAnimation> lastRowAnimation() const { return lastAnimation_; }
  int numberOfSections();
  int numberOfRows(int section);

  // ----- cells -----
  // A cell queued under the identifier, after prepareForReuse; or null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // With a registered class, a cell is made when none is queued.
  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> make);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
  // The visible cell of a row (null when it is not on screen).
  TableViewCell* cellForRow(IndexPath indexPath);
  std::vector<TableViewCell*> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  // The row under a point in the table's (content) coordinates.
  std::optional<IndexPath> indexPathForRowAtPoint(Point p);
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& r);
  Rect rectForRow(IndexPath indexPath);
  Rect rectForSection(int section);
  Rect rectForHeader(int section);
  Rect rectForFooter(int section);
  // Header and footer views on screen (made by the delegate or for a title).
  View* headerViewForSection(int section);
  View* footerViewForSection(int section);
  void scrollToRow(IndexPath indexPath, TableViewScrollPosition position, bool animated);
  // How many cells the table ever made itself or received new from the data
  // source (tests check reuse).
  size_t cellsCreated() const { return cellsSeen_; }
  size_t reuseQueueSize() const;

  // ----- selection -----
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  // Programmatic: the delegate hears nothing.
  void selectRow(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
  void deselectRow(IndexPath indexPath, bool animated);
  // As a user's tap on the row (scrolled into view first): the delegate's
  // will-select / did-select sequence.
  void userSelectRow(IndexPath indexPath);

  // ----- editing -----
  // The row whose delete button shows, if any.
  std::optional<IndexPath> rowShowingDeleteConfirmation() const { return confirming_; }
  void hideDeleteConfirmation();
  static constexpr const char* kDeleteConfirmationTitle = "删除";

  void layoutSubviews() override;
  void setContentSize(Size size) override;
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
  View* hitTest(Point point, const Event* event) override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 protected:
  void boundsSizeChanged(Size oldSize) override;
  void contentOffsetChanged() override;

 private:
  friend class TableViewCell;
  struct SectionGeometry {
    double top = 0, headerHeight = 0, footerHeight = 0;
    std::vector<double> rowTops;  // rowTops[i] is the top of row i; one more entry: the end of the rows
    std::optional<std::string> headerTitle, footerTitle;
    bool titlesAsked = false;
  };
  void ensureGeometry();
  void computeGeometry();
  void layoutCells(bool reloadAll);
  void layoutHeadersFooters();
  std::shared_ptr<TableViewCell> makeCell(IndexPath p);
  void enqueue(std::shared_ptr<TableViewCell> cell);
  void accessoryTapped(TableViewCell* cell);
  // The editing style a row shows (None when the data source lets it not edit).
  TableViewCellEditingStyle editingStyleOf(IndexPath p);
  void editingControlTapped(TableViewCell* cell);
  void deleteConfirmed(TableViewCell* cell);
  void showDeleteConfirmation(IndexPath p);
  void commitEditing(TableViewCellEditingStyle style, IndexPath p);
  void selectFromUser(IndexPath p);
  double totalHeight() const;

  TableViewStyle style_;
  WeakRef<TableViewDataSource> dataSource_;
  WeakRef<TableViewDelegate> tableDelegate_;
  double rowHeight_ = 44, headerHeight_, footerHeight_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb255(200, 199, 204);
  std::shared_ptr<View> backgroundView_, tableHeaderView_, tableFooterView_;
  bool allowsSelection_ = true, allowsMultiple_ = false, editing_ = false;

  bool geometryValid_ = false;
  bool everLoaded_ = false;
  std::vector<SectionGeometry> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> queue_;
  std::unordered_map<std::string, std::function<std::shared_ptr<TableViewCell>()>> registered_;
  std::map<std::pair<int, bool>, std::shared_ptr<View>> headerViews_;  // (section, isFooter)
  std::set<IndexPath> selected_;
  size_t cellsSeen_ = 0;
  int updateDepth_ = 0;
  bool reloadVisibleOnLayout_ = false;
  std::optional<TableViewRowAnimation> lastAnimation_;
  std::optional<IndexPath> touchRow_;
  std::optional<IndexPath> confirming_;
  bool inLayout_ = false;
};

}  // namespace phone
