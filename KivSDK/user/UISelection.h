// The drop-down of remembered users on the login form: an image button that
// opens, over the whole window, a dimmed layer holding a list of one-entry
// maps (each row shows its entry's value) with a delete button on every row.
// Choosing a row only tells the delegate (the owner closes the list);
// deleting a row removes it from the list at once and tells the delegate.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view.h"

namespace kiv {

class UISelectionDelegate : public virtual phone::Trackable {
 public:
  virtual void selectionDidSelected(int row) = 0;
  virtual void selectionDeleteRow(int row) = 0;
};

class UISelection : public phone::View, public phone::TableViewDataSource, public phone::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr double kDefaultDropDownHeight = 120;
  static constexpr double kShowDuration = 0.3;
  static constexpr double kHideDuration = 0.2;
  static constexpr const char* kButtonImage = "sys_login_input_select";
  static constexpr const char* kDeleteImage = "sys_delete";

  // One row: a key and the text shown.
  using Entry = std::pair<std::string, std::string>;

  explicit UISelection(const phone::Rect& frame);
  ~UISelection() override;
  const char* className() const override { return "UISelection"; }

  // The list's frame in the window; its y is computed again at each opening.
  void setTableFrame(const phone::Rect& frame);
  phone::Rect tableFrame() const;
  void setSelectionArray(std::vector<Entry> rows);
  const std::vector<Entry>& selectionArray() const { return selectionArray_; }

  // Opens the list (the button's tap); closes it (a tap outside the list).
  void buttonPressed();
  void controlPressed();
  bool isOpen() const { return open_; }

  void setSelectDelegate(phone::WeakRef<UISelectionDelegate> d) { delegate_ = std::move(d); }
  UISelectionDelegate* selectDelegate() const { return delegate_.get(); }
  double dropDownHeight() const { return dropDownHeight_; }
  void setDropDownHeight(double h) { dropDownHeight_ = h; }

  phone::Button* button() const { return button_.get(); }
  phone::Control* viewControl() const { return viewControl_.get(); }
  phone::TableView* table() const { return table_.get(); }

  // A row's delete button: removes the row its tag names.
  void deleteRow(phone::Button& sender);

  int numberOfSections(phone::TableView&) override { return 1; }
  int numberOfRows(phone::TableView&, int) override { return int(selectionArray_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView&, phone::IndexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(phone::TableView&, int) override { return 0; }
  std::optional<double> heightForFooter(phone::TableView&, int) override { return 0; }
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;

  void layoutSubviews() override;

 private:
  void show();
  void hide();
  std::shared_ptr<phone::Button> button_;
  std::shared_ptr<phone::Control> viewControl_;
  std::shared_ptr<phone::TableView> table_;
  std::vector<Entry> selectionArray_;
  phone::WeakRef<UISelectionDelegate> delegate_;
  double dropDownHeight_ = kDefaultDropDownHeight;
  bool open_ = false;
  uint64_t generation_ = 0;
};

}  // namespace kiv
