// The drop-down list: a choice button that shows a title (or a grey
// placeholder while nothing is chosen) and, when tapped, opens a pop-up layer
// over the whole window: a control black at 10 % opacity that fades in over
// 0.3 s and closes the list (fading out over 0.2 s) when it is tapped outside
// the list. The list is a plain table in the layer, one section of rows 30
// points high, one row per entry of the data list, with rounded corners and a
// grey border; its frame (window coordinates) can be set.
//
// Choosing a row (a tap, or selectIndex() as if touched) keeps its index as
// the selected index, shows the entry on the button, closes the list, then
// sends value-changed and tells the delegate. A disabled control does not
// open.
//
// The control is the data source and delegate of its own list; a picker built
// on it (a tree picker) overrides the table operations to show rows of its
// own and adds its own views (a header, a close button) to popupLayer().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view.h"

namespace phone {

class DropDownList;

class DropDownListDelegate : public virtual Trackable {
 public:
  // An entry was chosen (by a tap or selectIndex()).
  virtual void dropDownListDidSelect(DropDownList& list, int index) {}
  virtual void dropDownListDidShow(DropDownList& list) {}
  virtual void dropDownListDidHide(DropDownList& list) {}
};

class DropDownList : public Control, public TableViewDataSource, public TableViewDelegate {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr double kDefaultListHeight = 120;
  static constexpr double kShowDuration = 0.3;
  static constexpr double kHideDuration = 0.2;

  DropDownList();
  explicit DropDownList(const Rect& frame);
  ~DropDownList() override;
  const char* className() const override { return "DropDownList"; }

  // ----- the choice button -----
  // The title shown on the button (a choice replaces it with the entry).
  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& text);
  // Shown in grey while the title is empty.
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& text);
  // What the button reads now: the title, else the placeholder.
  std::string displayedText() const;
  Button* button() const { return button_.get(); }

  // ----- the data -----
  const std::vector<std::string>& entries() const { return entries_; }
  // Sets the data list and reloads the list; a selected index that no longer
  // points into it becomes -1.
  void setEntries(std::vector<std::string> entries);
  // -1 while nothing is chosen.
  int selectedIndex() const { return selected_; }
  // The chosen entry, if any.
  std::optional<std::string> selectedEntry() const;
  // Chooses an entry as a tap on its row would; false when out of range.
  bool selectIndex(int index);
  // Sets the index without showing or telling anything (a picker's own rule).
  void setSelectedIndexQuietly(int index) { selected_ = index; }

  void setDelegate(WeakRef<DropDownListDelegate> d) { delegate_ = std::move(d); }
  DropDownListDelegate* delegate() const { return delegate_.get(); }

  // ----- the pop-up -----
  // The list's frame in the window's coordinates. Until one is set, the list
  // opens under the button, as wide as the control and 120 points high
  // (above the button when there is no room below).
  void setListFrame(const Rect& frame);
  Rect listFrame() const;
  bool hasListFrame() const { return listFrame_.has_value(); }
  // Opens the list over the control's window (the key window when the
  // control is in none); nothing when disabled or already open.
  void show();
  // Closes it; `completion` runs when it is gone (at once when it was not open).
  void hide(std::function<void()> completion = {});
  bool isOpen() const { return open_; }
  // The layer over the window and the list inside it (made at creation, in
  // the window only while open).
  Control* popupLayer() const { return layer_.get(); }
  TableView* listTable() const { return table_.get(); }
  // Reloads the list (after a subclass changed what its rows show).
  void reloadList();

  void setEnabled(bool enabled) override;
  void layoutSubviews() override;
  std::string describe() const override;

  // ----- the list's data source and delegate (a picker may override) -----
  int numberOfSections(TableView& table) override { return 1; }
  int numberOfRows(TableView& table, int section) override { return int(entries_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<double> heightForRow(TableView& table, IndexPath indexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(TableView& table, int section) override { return 0; }
  std::optional<double> heightForFooter(TableView& table, int section) override { return 0; }
  void didSelectRow(TableView& table, IndexPath indexPath) override;

 protected:
  // The list frame used when none was set.
  virtual Rect defaultListFrame() const;
  void refreshButton();

 private:
  void build();
  std::shared_ptr<Button> button_;
  std::shared_ptr<Control> layer_;
  std::shared_ptr<TableView> table_;
  std::string labelText_, placeholder_;
  std::vector<std::string> entries_;
  int selected_ = -1;
  std::optional<Rect> listFrame_;
  bool open_ = false;
  uint64_t generation_ = 0;
  WeakRef<DropDownListDelegate> delegate_;
};

}  // namespace phone
