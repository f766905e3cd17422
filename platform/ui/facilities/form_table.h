// The sectioned form-table manager: it drives a table view from a list of
// sections, each with a header (and footer) title, a style, and row items:
//  - plain rows: a title, an optional value, image, accessory, alignment;
//  - option rows: a title, the value chosen and the labels to choose from;
//    a tap (unless the row has its own selection handler) deselects the row
//    and pushes a single-choice options screen onto the navigation stack;
//    choosing a label sets it as the value, pops the screen, reloads the row
//    and tells the row's choice handler;
//  - text rows: a one-line field (placeholder, keyboard);
//  - number rows: a field taking digits only, shaped by a mask in which each
//    'X' stands for one digit and any other character is written as it is;
//  - multi-line text rows: a text view with a placeholder, 80 points high
//    unless set otherwise;
//  - switch rows: a switch with a change handler.
// Typing and toggling write the row item's value at once, so a form reads its
// rows whenever it likes. Every row item carries a `remark`: any object, owned
// by the item, absent until set, by which a screen ties a row to a record of
// its own. A row whose editing style is delete can be deleted (the table's
// commit): it leaves its section and the row's deletion handler runs; the
// delete-confirmation title is the delegate's, or "删除".
//
// The manager is the table's data source and delegate; the screen keeps the
// manager (the table holds it weakly).
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace phone {

class FormTableManager;
class FormOptionRow;

enum class FormRowKind { Plain, Option, Text, Number, LongText, Switch };

class FormRowItem : public std::enable_shared_from_this<FormRowItem> {
 public:
  using Handler = std::function<void(FormTableManager& manager, FormRowItem& item, IndexPath indexPath)>;

  explicit FormRowItem(std::string title = "") : title_(std::move(title)) {}
  virtual ~FormRowItem() = default;
  virtual FormRowKind kind() const { return FormRowKind::Plain; }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  // Nothing until set (an untouched text row, an option row without a choice).
  const std::optional<std::string>& value() const { return value_; }
  void setValue(std::optional<std::string> v) { value_ = std::move(v); }
  // The value, or the empty text.
  std::string valueText() const { return value_.value_or(""); }

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> i) { highlightedImage_ = std::move(i); }
  // The row height; nothing for the kind's default (44, multi-line 80).
  std::optional<double> height() const { return height_; }
  void setHeight(std::optional<double> h) { height_ = h; }
  TableViewCellAccessory accessory() const { return accessory_; }
  void setAccessory(TableViewCellAccessory a) { accessory_ = a; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  void setEditingStyle(TableViewCellEditingStyle s) { editingStyle_ = s; }

  // A tap on the row.
  const Handler& selectionHandler() const { return selection_; }
  void setSelectionHandler(Handler h) { selection_ = std::move(h); }
  // After the row was deleted (it is no longer in its section).
  const Handler& deletionHandler() const { return deletion_; }
  void setDeletionHandler(Handler h) { deletion_ = std::move(h); }
  // The row's insert control was used.
  const Handler& insertionHandler() const { return insertion_; }
  void setInsertionHandler(Handler h) { insertion_ = std::move(h); }

  // The remark: any object, owned by the item.
  const std::any& remark() const { return remark_; }
  void setRemark(std::any r) { remark_ = std::move(r); }
  bool hasRemark() const { return remark_.has_value(); }
  template <class T>
  T* remarkAs() { return std::any_cast<T>(&remark_); }

 private:
  std::string title_;
  std::optional<std::string> value_;
  std::shared_ptr<Image> image_, highlightedImage_;
  std::optional<double> height_;
  TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
  TextAlignment alignment_ = TextAlignment::Left;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
  Handler selection_, deletion_, insertion_;
  std::any remark_;
};

class FormOptionRow : public FormRowItem {
 public:
  using ChoiceHandler = std::function<void(FormOptionRow& row, int index, const std::string& label)>;
  FormOptionRow(std::string title, std::optional<std::string> value, std::vector<std::string> options = {});
  FormRowKind kind() const override { return FormRowKind::Option; }
  const std::vector<std::string>& options() const { return options_; }
  void setOptions(std::vector<std::string> o) { options_ = std::move(o); }
  // The options screen's title; the row's title when empty.
  const std::string& optionsTitle() const { return optionsTitle_; }
  void setOptionsTitle(std::string t) { optionsTitle_ = std::move(t); }
  // After a label was chosen on the options screen (the value is set).
  const ChoiceHandler& choiceHandler() const { return choice_; }
  void setChoiceHandler(ChoiceHandler h) { choice_ = std::move(h); }

 private:
  std::vector<std::string> options_;
  std::string optionsTitle_;
  ChoiceHandler choice_;
};

class FormTextRow : public FormRowItem {
 public:
  explicit FormTextRow(std::string title = "", std::optional<std::string> value = std::nullopt,
                       std::string placeholder = "");
  FormRowKind kind() const override { return FormRowKind::Text; }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  bool isSecure() const { return secure_; }
  void setSecure(bool s) { secure_ = s; }

 private:
  std::string placeholder_;
  KeyboardType keyboard_ = KeyboardType::Default;
  bool secure_ = false;
};

class FormNumberRow : public FormTextRow {
 public:
  FormNumberRow(std::string title, std::optional<std::string> value, std::string mask);
  FormRowKind kind() const override { return FormRowKind::Number; }
  const std::string& mask() const { return mask_; }
  void setMask(std::string m) { mask_ = std::move(m); }
  // How many digits the mask takes (no limit without a mask).
  size_t maxDigits() const;
  // The digits of `text`, cut to the mask and written into it.
  std::string format(const std::string& text) const;

 private:
  std::string mask_;
};

class FormLongTextRow : public FormRowItem {
 public:
  static constexpr double kDefaultHeight = 80;
  FormLongTextRow(std::optional<std::string> value, std::string placeholder, double height = kDefaultHeight);
  FormRowKind kind() const override { return FormRowKind::LongText; }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }

 private:
  std::string placeholder_;
};

class FormSwitchRow : public FormRowItem {
 public:
  using ChangeHandler = std::function<void(FormSwitchRow& row, bool on)>;
  FormSwitchRow(std::string title, bool on, ChangeHandler onChange = {});
  FormRowKind kind() const override { return FormRowKind::Switch; }
  bool isOn() const { return on_; }
  // Sets the state (the handler is told only of the user's changes).
  void setOn(bool on) { on_ = on; }
  const ChangeHandler& changeHandler() const { return change_; }
  void setChangeHandler(ChangeHandler h) { change_ = std::move(h); }

 private:
  bool on_;
  ChangeHandler change_;
};

class FormSection {
 public:
  FormSection(std::string headerTitle, TableViewStyle style) : header_(std::move(headerTitle)), style_(style) {}
  const std::string& headerTitle() const { return header_; }
  void setHeaderTitle(std::string t) { header_ = std::move(t); }
  const std::string& footerTitle() const { return footer_; }
  void setFooterTitle(std::string t) { footer_ = std::move(t); }
  // The look of the section; the options screen of its rows takes it.
  TableViewStyle style() const { return style_; }
  void setStyle(TableViewStyle s) { style_ = s; }

  const std::vector<std::shared_ptr<FormRowItem>>& rows() const { return rows_; }
  int rowCount() const { return int(rows_.size()); }
  FormRowItem* rowAt(int index) const;
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> row) {
    rows_.push_back(row);
    return row;
  }
  // Inserts at the index (at the end when past it).
  void insert(std::shared_ptr<FormRowItem> row, int index);
  void removeAt(int index);
  // Removes every row from the index on.
  void removeFrom(int index);
  void remove(const FormRowItem* row);
  int indexOf(const FormRowItem* row) const;

 private:
  std::string header_, footer_;
  TableViewStyle style_;
  std::vector<std::shared_ptr<FormRowItem>> rows_;
};

class FormTableManagerDelegate : public virtual Trackable {
 public:
  // The title of a row's delete-confirmation button; nothing for "删除".
  virtual std::optional<std::string> titleForDeleteConfirmationButton(FormTableManager& manager, TableView& table,
                                                                      IndexPath indexPath) {
    return std::nullopt;
  }
  // A label was chosen on an options screen (after the row's own handler).
  virtual void formTableManagerDidChooseOption(FormTableManager& manager, FormOptionRow& row, int index) {}
};

// The single-choice options screen: one row per label, a check mark on the
// current value; a tap on a label reports it.
class FormOptionsController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  using ChoiceHandler = std::function<void(FormOptionsController& screen, int index, const std::string& label)>;
  FormOptionsController(std::vector<std::string> options, std::optional<std::string> current, TableViewStyle style,
                        const std::string& title);
  const char* className() const override { return "FormOptionsController"; }

  const std::vector<std::string>& options() const { return options_; }
  const std::optional<std::string>& currentValue() const { return current_; }
  TableViewStyle style() const { return style_; }
  TableView* tableView();
  void setChoiceHandler(ChoiceHandler h) { choice_ = std::move(h); }
  // Chooses a label as a tap on its row would; false when out of range.
  bool choose(int index);

  void loadView() override;
  int numberOfRows(TableView& table, int section) override { return int(options_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

 private:
  std::vector<std::string> options_;
  std::optional<std::string> current_;
  TableViewStyle style_;
  std::shared_ptr<TableView> table_;
  ChoiceHandler choice_;
};

class FormTableManager : public TableViewDataSource, public TableViewDelegate {
 public:
  static constexpr const char* kDeleteConfirmationTitle = "删除";
  static constexpr double kDefaultRowHeight = 44;

  explicit FormTableManager(std::shared_ptr<TableView> table, WeakRef<FormTableManagerDelegate> delegate = {});
  ~FormTableManager() override;

  TableView* tableView() const { return table_.lock().get(); }
  FormTableManagerDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(WeakRef<FormTableManagerDelegate> d) { delegate_ = std::move(d); }

  // ----- sections -----
  // A new last section in the table's style.
  std::shared_ptr<FormSection> addSection(const std::string& headerTitle = "");
  std::shared_ptr<FormSection> insertSection(int index, const std::string& headerTitle = "");
  void removeSection(int index);
  const std::vector<std::shared_ptr<FormSection>>& sections() const { return sections_; }
  FormSection* section(int index) const;
  FormRowItem* rowAt(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathOf(const FormRowItem& row) const;

  // ----- redrawing -----
  void reloadData();
  // Redraws one row (after its value changed).
  void reloadRow(const FormRowItem& row, TableViewRowAnimation animation = TableViewRowAnimation::None);
  void reloadSection(int index, TableViewRowAnimation animation = TableViewRowAnimation::None);
  void deselectRow(const FormRowItem& row, bool animated = true);

  // ----- the options screen -----
  // Pushes the single-choice options screen of the row on the navigation
  // controller above the table; nothing when there is none.
  std::shared_ptr<FormOptionsController> pushOptions(FormOptionRow& row, bool animated = true);

  // The title of a row's delete-confirmation button.
  std::string titleForDeleteConfirmationButton(TableView& table, IndexPath indexPath);

  // ----- the table's data source and delegate -----
  int numberOfSections(TableView& table) override { return int(sections_.size()); }
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<std::string> titleForHeader(TableView& table, int section) override;
  std::optional<std::string> titleForFooter(TableView& table, int section) override;
  bool canEditRow(TableView& table, IndexPath indexPath) override;
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath indexPath) override;
  std::optional<double> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  TableViewCellEditingStyle editingStyleForRow(TableView& table, IndexPath indexPath) override;
  std::optional<std::string> deleteConfirmationTitle(TableView& table, IndexPath indexPath) override {
    return titleForDeleteConfirmationButton(table, indexPath);
  }

 private:
  void optionChosen(const std::shared_ptr<FormOptionRow>& row, FormOptionsController& screen, int index,
                    const std::string& label);
  std::weak_ptr<TableView> table_;
  WeakRef<FormTableManagerDelegate> delegate_;
  std::vector<std::shared_ptr<FormSection>> sections_;
};

}  // namespace phone
