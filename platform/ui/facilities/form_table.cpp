/*
 * Runs a form in a table view: sections of row items hold the titles and values, and the manager,
 * as the table's data source and delegate, builds cells from them. Text and switch cells write
 * each edit straight back into their item, which they hold weakly. An option row instead pushes a
 * screen of choices, whose answer returns through optionChosen(). Adding or removing sections and
 * rows changes only the items, so the caller must reload the table afterwards; a deletion made
 * through the table's own editing updates both.
 */
#include "platform/ui/facilities/form_table.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace phone {

// ----- row items -----

FormOptionRow::FormOptionRow(std::string title, std::optional<std::string> value, std::vector<std::string> options)
    : FormRowItem(std::move(title)), options_(std::move(options)) {
  setValue(std::move(value));
  setAccessory(TableViewCellAccessory::DisclosureIndicator);
}

FormTextRow::FormTextRow(std::string title, std::optional<std::string> value, std::string placeholder)
    : FormRowItem(std::move(title)), placeholder_(std::move(placeholder)) {
  setValue(std::move(value));
  setSelectionStyle(TableViewCellSelectionStyle::None);
}

// The base class is given no value because format() needs mask_, which is set up only after the
// base. The value is therefore formatted and stored in the body.
FormNumberRow::FormNumberRow(std::string title, std::optional<std::string> value, std::string mask)
    : FormTextRow(std::move(title), std::nullopt), mask_(std::move(mask)) {
  setKeyboardType(KeyboardType::NumberPad);
  if (value) setValue(format(*value));
}

// Each X in the mask takes one digit, so "XXX-XXXX" allows 7; without a mask there is no limit,
// given as npos.
size_t FormNumberRow::maxDigits() const {
  if (mask_.empty()) return std::string::npos;
  return size_t(std::count(mask_.begin(), mask_.end(), 'X'));
}

// Keeps the digits of the text and pours them into the mask, stopping when they run out. With
// "XXX-XXXX", "12a345" becomes "123-45", while "123" stays "123": the dash waits for a fourth
// digit, so deleting back over it works. Digits beyond the last X are dropped. Formatted text can
// be passed in again as long as the mask's fixed characters are not digits themselves.
std::string FormNumberRow::format(const std::string& text) const {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (mask_.empty()) return digits;
  // Decoded first, so a fixed character outside ASCII is copied whole and not byte by byte.
  std::u32string mask = utf8Decode(mask_), out;
  size_t next = 0;
  for (char32_t m : mask) {
    if (next >= digits.size()) break;
    if (m == U'X') out += char32_t(digits[next++]);
    else out += m;
  }
  return utf8Encode(out);
}

FormLongTextRow::FormLongTextRow(std::optional<std::string> value, std::string placeholder, double height)
    : FormRowItem(""), placeholder_(std::move(placeholder)) {
  setValue(std::move(value));
  setHeight(height);
  setSelectionStyle(TableViewCellSelectionStyle::None);
}

FormSwitchRow::FormSwitchRow(std::string title, bool on, ChangeHandler onChange)
    : FormRowItem(std::move(title)), on_(on), change_(std::move(onChange)) {
  setSelectionStyle(TableViewCellSelectionStyle::None);
}

// ----- sections -----

FormRowItem* FormSection::rowAt(int index) const {
  // Null for an index out of range, which lets the manager's lookups test one pointer instead of
  // the bounds.
  return index >= 0 && index < int(rows_.size()) ? rows_[size_t(index)].get() : nullptr;
}

void FormSection::insert(std::shared_ptr<FormRowItem> row, int index) {
  // A negative index or one past the end appends the row.
  if (index < 0 || index > int(rows_.size())) index = int(rows_.size());
  rows_.insert(rows_.begin() + index, std::move(row));
}

void FormSection::removeAt(int index) {
  if (index >= 0 && index < int(rows_.size())) rows_.erase(rows_.begin() + index);
}

// Removes the row at the index and all after it. A negative index empties the section; one at or
// past the end changes nothing.
void FormSection::removeFrom(int index) {
  if (index < 0) index = 0;
  if (index < int(rows_.size())) rows_.erase(rows_.begin() + index, rows_.end());
}

// A row that is not in the section gives -1, which removeAt() ignores.
void FormSection::remove(const FormRowItem* row) { removeAt(indexOf(row)); }

// Compares addresses, so two rows with the same title and value stay distinct.
int FormSection::indexOf(const FormRowItem* row) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == row) return int(i);
  return -1;
}

// ----- cells -----

namespace {

// The title column: the label gets 95 of these points and the field starts at 15 + 100 = 115.
constexpr double kTitleWidth = 100;

// The cell of text and number rows: an optional title with a one-line field beside it. For a text
// row the field applies the edit and its editing-changed action stores the result. For a number
// row the delegate method below applies the formatted edit itself.
class FormTextCell : public TableViewCell, public TextFieldDelegate {
 public:
  explicit FormTextCell(const std::shared_ptr<FormTextRow>& row)
      : TableViewCell(TableViewCellStyle::Default, "FormText"), row_(row) {
    title_ = std::make_shared<Label>();
    title_->setFont(Font::system(16));
    title_->setBackgroundColor(Color::clear());
    title_->setText(row->title());
    contentView()->addSubview(title_);
    field_ = std::make_shared<TextField>();
    field_->setText(row->valueText());
    field_->setPlaceholder(row->placeholder());
    field_->setKeyboardType(row->keyboardType());
    field_->setSecureTextEntry(row->isSecure());
    field_->setFont(Font::system(16));
    field_->setReturnKeyType(ReturnKeyType::Done);
    field_->setDelegate(WeakRef<TextFieldDelegate>(static_cast<TextFieldDelegate*>(this)));
    // The row may leave the form while its cell is still on screen, so it is held weakly. The
    // field is captured as a plain pointer because it owns this action, and a shared one would
    // keep it alive for ever.
    std::weak_ptr<FormTextRow> weak = row;
    TextField* f = field_.get();
    field_->addAction([weak, f] {
      if (auto r = weak.lock()) r->setValue(f->text());
    }, ControlEvents::EditingChanged);
    contentView()->addSubview(field_);
    setSelectionStyle(row->selectionStyle());
  }
  const char* className() const override { return "FormTextCell"; }
  TextField* field() const { return field_.get(); }

  void layoutSubviews() override {
    TableViewCell::layoutSubviews();
    Rect c = contentView()->bounds();
    double x = 15;
    // In a content view 320 wide, a titled row's field runs from 115 to 310; without a title it
    // starts at 15.
    if (!title_->text().empty()) {
      title_->setFrame(Rect(15, 0, kTitleWidth - 5, c.height()));
      x = 15 + kTitleWidth;
    } else {
      title_->setFrame(Rect(15, 0, 0, c.height()));
    }
    field_->setFrame(Rect(x, 0, std::max(0.0, c.width() - x - 10), c.height()));
  }

  // Called before an edit is applied. For a number row it builds the text the edit would give,
  // formats it and sets that, then returns false so the raw edit is not applied as well. With the
  // mask "XXX-XXXX" and "123" in the field, typing 4 gives "1234" and the field shows "123-4".
  // Typing a letter formats to the same text, so nothing changes and no event is sent.
  bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) override {
    auto row = row_.lock();
    auto* number = dynamic_cast<FormNumberRow*>(row.get());
    if (!number) return true;
    // Digits only, shaped by the mask.
    std::u32string text = utf8Decode(field.text());
    // Keeps the replaced range inside the decoded text: a start past the end becomes an insertion
    // at the end, and the length stops at the last character.
    size_t at = std::min(range.location, text.size());
    size_t len = std::min(range.length, text.size() - at);
    text.replace(at, len, utf8Decode(replacement));
    std::string formatted = number->format(utf8Encode(text));
    if (formatted != field.text()) {
      field.setText(formatted);
      number->setValue(formatted);
      // Sent by hand because the field's own edit is refused; listeners then learn of the change
      // just as they do for a plain text row.
      field.sendActionsForControlEvents(ControlEvents::EditingChanged);
    }
    return false;
  }
  bool textFieldShouldReturn(TextField& field) override {
    field.resignFirstResponder();
    return true;
  }

 private:
  std::weak_ptr<FormTextRow> row_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<TextField> field_;
};

// The cell of long-text rows: a text view that fills the cell, with a label laid over it as the
// placeholder. textViewDidChange() stores each change in the row and shows the label only while
// the text is empty.
class FormLongTextCell : public TableViewCell, public TextViewDelegate {
 public:
  explicit FormLongTextCell(const std::shared_ptr<FormLongTextRow>& row)
      : TableViewCell(TableViewCellStyle::Default, "FormLongText"), row_(row) {
    text_ = std::make_shared<TextView>();
    text_->setFont(Font::system(16));
    text_->setBackgroundColor(Color::clear());
    text_->setText(row->valueText());
    text_->setDelegate(WeakRef<TextViewDelegate>(static_cast<TextViewDelegate*>(this)));
    contentView()->addSubview(text_);
    placeholder_ = std::make_shared<Label>();
    placeholder_->setFont(Font::system(16));
    placeholder_->setTextColor(Color::lightGray());
    placeholder_->setBackgroundColor(Color::clear());
    placeholder_->setText(row->placeholder());
    // The label lies on top of the text view, so it must let touches through for a tap on it to
    // start editing.
    placeholder_->setUserInteractionEnabled(false);
    contentView()->addSubview(placeholder_);
    // Sets the state for the row's initial text; from then on textViewDidChange() keeps it right.
    placeholder_->setHidden(!text_->text().empty());
    setSelectionStyle(TableViewCellSelectionStyle::None);
  }
  const char* className() const override { return "FormLongTextCell"; }
  TextView* textView() const { return text_.get(); }
  Label* placeholderLabel() const { return placeholder_.get(); }

  void layoutSubviews() override {
    TableViewCell::layoutSubviews();
    Rect c = contentView()->bounds();
    text_->setFrame(Rect(10, 5, std::max(0.0, c.width() - 20), std::max(0.0, c.height() - 10)));
    placeholder_->setFrame(Rect(14, 8, std::max(0.0, c.width() - 28), 20));
  }
  void textViewDidChange(TextView& view) override {
    if (auto r = row_.lock()) r->setValue(view.text());
    placeholder_->setHidden(!view.text().empty());
  }

 private:
  std::weak_ptr<FormLongTextRow> row_;
  std::shared_ptr<TextView> text_;
  std::shared_ptr<Label> placeholder_;
};

// The cell of switch rows: the switch is the accessory view, and flipping it updates the row and
// calls the row's handler.
class FormSwitchCell : public TableViewCell {
 public:
  explicit FormSwitchCell(const std::shared_ptr<FormSwitchRow>& row)
      : TableViewCell(TableViewCellStyle::Default, "FormSwitch") {
    textLabel()->setText(row->title());
    textLabel()->setFont(Font::system(16));
    switch_ = std::make_shared<Switch>();
    switch_->setOn(row->isOn());
    std::weak_ptr<FormSwitchRow> weak = row;
    Switch* sw = switch_.get();
    switch_->addAction([weak, sw] {
      // The handler may reload the form and drop this cell, so the switch whose action is running
      // is held until the action ends.
      auto keepSwitch = std::static_pointer_cast<Switch>(sw->self());
      auto r = weak.lock();
      if (!r) return;
      // Stored before the handler runs, so a handler that reads the row or rebuilds the form sees
      // the new state.
      r->setOn(sw->isOn());
      if (r->changeHandler()) r->changeHandler()(*r, sw->isOn());
    }, ControlEvents::ValueChanged);
    setAccessoryView(switch_);
    setSelectionStyle(TableViewCellSelectionStyle::None);
  }
  const char* className() const override { return "FormSwitchCell"; }
  Switch* switchControl() const { return switch_.get(); }

 private:
  std::shared_ptr<Switch> switch_;
};

}  // namespace

// ----- the options screen -----

FormOptionsController::FormOptionsController(std::vector<std::string> options, std::optional<std::string> current,
                                             TableViewStyle style, const std::string& title)
    : options_(std::move(options)), current_(std::move(current)), style_(style) {
  // Made here and not in loadView(), so that pushOptions() can set the table's background before
  // the screen is shown.
  table_ = std::make_shared<TableView>(Screen::main().bounds(), style_);
  table_->setAutoresizingMask(Autoresizing::FlexibleSize);
  table_->setDataSource(WeakRef<TableViewDataSource>(static_cast<TableViewDataSource*>(this)));
  table_->setDelegate(WeakRef<TableViewDelegate>(static_cast<TableViewDelegate*>(this)));
  setTitle(title);
  // Below the bars: under them the first options could not be touched.
  setEdgesForExtendedLayout(RectEdge::None);
}

TableView* FormOptionsController::tableView() { return table_.get(); }

void FormOptionsController::loadView() { setView(table_); }

std::shared_ptr<TableViewCell> FormOptionsController::cellForRow(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("FormOption");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "FormOption");
  const std::string& label = options_[size_t(indexPath.row)];
  cell->textLabel()->setText(label);
  // The current choice is matched by its text, not by index: equal options would all be checked,
  // and a value that is not among the options checks none.
  cell->setAccessoryType(current_ && *current_ == label ? TableViewCellAccessory::Checkmark
                                                        : TableViewCellAccessory::None);
  return cell;
}

void FormOptionsController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  choose(indexPath.row);
}

// Takes a choice from a tap or from code: moves the checkmark, then calls the handler. An index
// out of range returns false and changes nothing.
bool FormOptionsController::choose(int index) {
  if (index < 0 || index >= int(options_.size())) return false;
  // The handler usually leads to this screen being popped, so the screen is held until the call
  // returns.
  auto keep = self();
  current_ = options_[size_t(index)];
  table_->reloadData();
  if (choice_) {
    auto handler = choice_;  // the handler may pop and release this screen
    handler(*this, index, options_[size_t(index)]);
  }
  return true;
}

// ----- the manager -----

FormTableManager::FormTableManager(std::shared_ptr<TableView> table, WeakRef<FormTableManagerDelegate> delegate)
    : table_(table), delegate_(std::move(delegate)) {
  // A manager without a table can still hold sections; calls that need the table, such as
  // reloadData() and pushOptions(), then do nothing.
  if (table) {
    table->setDataSource(WeakRef<TableViewDataSource>(static_cast<TableViewDataSource*>(this)));
    table->setDelegate(WeakRef<TableViewDelegate>(static_cast<TableViewDelegate*>(this)));
  }
}

FormTableManager::~FormTableManager() = default;

std::shared_ptr<FormSection> FormTableManager::addSection(const std::string& headerTitle) {
  return insertSection(int(sections_.size()), headerTitle);
}

// The section takes the table's style when it is made, or the grouped style if there is no table;
// pushOptions() later uses it for the options screen. An index out of range appends. The table is
// not told of the new section.
std::shared_ptr<FormSection> FormTableManager::insertSection(int index, const std::string& headerTitle) {
  auto* t = tableView();
  auto s = std::make_shared<FormSection>(headerTitle, t ? t->style() : TableViewStyle::Grouped);
  if (index < 0 || index > int(sections_.size())) index = int(sections_.size());
  sections_.insert(sections_.begin() + index, s);
  return s;
}

void FormTableManager::removeSection(int index) {
  if (index >= 0 && index < int(sections_.size())) sections_.erase(sections_.begin() + index);
}

FormSection* FormTableManager::section(int index) const {
  return index >= 0 && index < int(sections_.size()) ? sections_[size_t(index)].get() : nullptr;
}

FormRowItem* FormTableManager::rowAt(IndexPath p) const {
  auto* s = section(p.section);
  return s ? s->rowAt(p.row) : nullptr;
}

// Searches every section for this very object. A row outside the form gives no path, which turns
// reloadRow() and deselectRow() into no-ops.
std::optional<IndexPath> FormTableManager::indexPathOf(const FormRowItem& row) const {
  for (size_t s = 0; s < sections_.size(); ++s) {
    int r = sections_[s]->indexOf(&row);
    if (r >= 0) return IndexPath::forRow(r, int(s));
  }
  return std::nullopt;
}

void FormTableManager::reloadData() {
  if (auto* t = tableView()) t->reloadData();
}

void FormTableManager::reloadRow(const FormRowItem& row, TableViewRowAnimation animation) {
  auto* t = tableView();
  auto p = indexPathOf(row);
  // The table asks for the row again and cellForRow() makes a new cell from the item, so a changed
  // title or value shows up.
  if (t && p) t->reloadRows({*p}, animation);
}

void FormTableManager::reloadSection(int index, TableViewRowAnimation animation) {
  auto* t = tableView();
  if (t && section(index)) t->reloadSections({index}, animation);
}

void FormTableManager::deselectRow(const FormRowItem& row, bool animated) {
  auto* t = tableView();
  auto p = indexPathOf(row);
  if (t && p) t->deselectRow(*p, animated);
}

// Pushes the screen of choices for the row and returns it. The result is null, with nothing
// pushed, when there is no table, when no navigation controller is found, or when the row is not
// owned by a shared pointer.
std::shared_ptr<FormOptionsController> FormTableManager::pushOptions(FormOptionRow& row, bool animated) {
  auto* t = tableView();
  if (!t) return nullptr;
  NavigationController* nav = nullptr;
  // Climbs from the table through its superviews and goes on past a controller that has no
  // navigation controller, so a form nested in a child controller's view still finds an outer one.
  for (View* v = t; v && !nav; v = v->superview())
    if (ViewController* vc = v->viewController()) nav = vc->navigationController();
  if (!nav) {
    uiLog("options of \"" + row.title() + "\" not shown: the form is in no navigation controller");
    return nullptr;
  }
  // The row arrives as a plain reference; the choice handler needs a weak pointer to it, and that
  // can only come from its shared owner.
  auto shared = std::dynamic_pointer_cast<FormOptionRow>(row.weak_from_this().lock());
  if (!shared) return nullptr;
  auto p = indexPathOf(row);
  // A row that is in no section falls back on the table's own style.
  TableViewStyle style = p ? section(p->section)->style() : t->style();
  auto screen = std::make_shared<FormOptionsController>(row.options(), row.value(), style,
                                                        row.optionsTitle().empty() ? row.title() : row.optionsTitle());
  // Only a plain background colour is carried over to the options screen. When the form has a
  // background view, the new table keeps its own look.
  if (!t->backgroundView()) {
    screen->tableView()->setBackgroundColor(t->backgroundColor());
    screen->tableView()->setBackgroundView(nullptr);
  }
  std::weak_ptr<FormOptionRow> weak = shared;
  // The options screen may outlive both the form and the row, so the handler holds the two weakly
  // and ignores a choice when either is gone.
  WeakRef<FormTableManager> self(this);
  screen->setChoiceHandler([weak, self](FormOptionsController& s, int index, const std::string& label) {
    auto r = weak.lock();
    auto* m = self.get();
    if (!r || !m) return;
    m->optionChosen(r, s, index, label);
  });
  nav->pushViewController(screen, animated);
  return screen;
}

void FormTableManager::optionChosen(const std::shared_ptr<FormOptionRow>& row, FormOptionsController& screen, int index,
                                    const std::string& label) {
  // The value is stored first, so the reloaded cell, the row's handler and the delegate all find
  // the new choice in the row.
  row->setValue(label);
  // Pops only when the options screen is on top; otherwise the pop would take away some other
  // screen.
  if (auto* nav = screen.navigationController(); nav && nav->topViewController() == &screen)
    nav->popViewController(true);
  reloadRow(*row, TableViewRowAnimation::None);
  // The row's own handler runs before the manager's delegate, and both run after the pop has been
  // started.
  if (row->choiceHandler()) row->choiceHandler()(*row, index, label);
  if (auto* d = delegate_.get()) d->formTableManagerDidChooseOption(*this, *row, index);
}

std::string FormTableManager::titleForDeleteConfirmationButton(TableView& table, IndexPath indexPath) {
  // The delegate is asked first and may decline by returning nothing; the default title is used
  // then, and also when there is no delegate.
  if (auto* d = delegate_.get())
    if (auto title = d->titleForDeleteConfirmationButton(*this, table, indexPath)) return *title;
  return kDeleteConfirmationTitle;
}

int FormTableManager::numberOfRows(TableView& table, int s) {
  auto* sec = section(s);
  return sec ? sec->rowCount() : 0;
}

// Makes a new cell on every call and does not reuse old ones, since the editing cells are tied to
// one row by their actions and weak pointers. What the user has typed survives because it is
// already in the item. A path with no row gets an empty cell.
std::shared_ptr<TableViewCell> FormTableManager::cellForRow(TableView& table, IndexPath indexPath) {
  auto* sec = section(indexPath.section);
  std::shared_ptr<FormRowItem> row = sec && indexPath.row < sec->rowCount() ? sec->rows()[size_t(indexPath.row)] : nullptr;
  if (!row) return std::make_shared<TableViewCell>();
  std::shared_ptr<TableViewCell> cell;
  // The static casts rely on kind() agreeing with the row's real class. Number rows share the text
  // cell because FormNumberRow derives from FormTextRow.
  switch (row->kind()) {
    case FormRowKind::Text:
    case FormRowKind::Number:
      cell = std::make_shared<FormTextCell>(std::static_pointer_cast<FormTextRow>(row));
      break;
    case FormRowKind::LongText:
      cell = std::make_shared<FormLongTextCell>(std::static_pointer_cast<FormLongTextRow>(row));
      break;
    case FormRowKind::Switch:
      cell = std::make_shared<FormSwitchCell>(std::static_pointer_cast<FormSwitchRow>(row));
      break;
    case FormRowKind::Plain:
    case FormRowKind::Option: {
      // Plain and option rows look alike: title, value, images and accessory all come from the
      // item. An option row gets its disclosure arrow from its constructor.
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "FormPlain");
      cell->textLabel()->setText(row->title());
      cell->textLabel()->setFont(Font::system(16));
      cell->textLabel()->setTextAlignment(row->textAlignment());
      cell->detailTextLabel()->setText(row->valueText());
      cell->detailTextLabel()->setFont(Font::system(16));
      cell->detailTextLabel()->setTextColor(Color::rgb255(56, 84, 135));
      cell->imageView()->setImage(row->image());
      cell->imageView()->setHighlightedImage(row->highlightedImage());
      cell->setAccessoryType(row->accessory());
      cell->setSelectionStyle(row->selectionStyle());
      break;
    }
  }
  return cell;
}

std::optional<std::string> FormTableManager::titleForHeader(TableView& table, int s) {
  auto* sec = section(s);
  // An empty title is reported as no title at all, so the table is not handed an empty string to
  // show.
  if (!sec || sec->headerTitle().empty()) return std::nullopt;
  return sec->headerTitle();
}

std::optional<std::string> FormTableManager::titleForFooter(TableView& table, int s) {
  auto* sec = section(s);
  if (!sec || sec->footerTitle().empty()) return std::nullopt;
  return sec->footerTitle();
}

bool FormTableManager::canEditRow(TableView& table, IndexPath indexPath) {
  auto* row = rowAt(indexPath);
  // A row can be edited only if its item has an editing style other than None.
  return row && row->editingStyle() != TableViewCellEditingStyle::None;
}

TableViewCellEditingStyle FormTableManager::editingStyleForRow(TableView& table, IndexPath indexPath) {
  auto* row = rowAt(indexPath);
  return row ? row->editingStyle() : TableViewCellEditingStyle::None;
}

// Carries out an edit the user confirmed in the table. A deletion removes the item and its table
// row, then calls the row's handler; an insertion only calls the handler, which has to add the new
// items and update the table itself.
void FormTableManager::commitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath indexPath) {
  auto* sec = section(indexPath.section);
  if (!sec || indexPath.row < 0 || indexPath.row >= sec->rowCount()) return;
  // Keeps the item alive after it has left the section, as its deletion handler is still to be
  // called with it.
  std::shared_ptr<FormRowItem> row = sec->rows()[size_t(indexPath.row)];
  if (style == TableViewCellEditingStyle::Delete) {
    if (row->editingStyle() != TableViewCellEditingStyle::Delete) return;
    // The item goes before the table row: numberOfRows() must already give the smaller count when
    // the table removes the row.
    sec->removeAt(indexPath.row);
    table.deleteRows({indexPath}, TableViewRowAnimation::Fade);
    // The path passed is where the row used to be; by now the next row, if there is one, has moved
    // into that place.
    if (row->deletionHandler()) row->deletionHandler()(*this, *row, indexPath);
  } else if (style == TableViewCellEditingStyle::Insert) {
    if (row->insertionHandler()) row->insertionHandler()(*this, *row, indexPath);
  }
}

std::optional<double> FormTableManager::heightForRow(TableView& table, IndexPath indexPath) {
  auto* row = rowAt(indexPath);
  if (!row) return kDefaultRowHeight;
  // A row without a height of its own gets the default one.
  return row->height().value_or(kDefaultRowHeight);
}

void FormTableManager::didSelectRow(TableView& table, IndexPath indexPath) {
  auto* sec = section(indexPath.section);
  if (!sec || indexPath.row >= sec->rowCount()) return;
  // Held as a shared pointer because the selection handler may remove the row from the form.
  std::shared_ptr<FormRowItem> row = sec->rows()[size_t(indexPath.row)];
  // A selection handler replaces the standard response entirely: the row stays selected until the
  // handler calls deselectRow(), and an option row does not push its choices.
  if (row->selectionHandler()) {
    row->selectionHandler()(*this, *row, indexPath);
    return;
  }
  table.deselectRow(indexPath, true);
  switch (row->kind()) {
    case FormRowKind::Option:
      pushOptions(static_cast<FormOptionRow&>(*row), true);
      break;
    case FormRowKind::Text:
    case FormRowKind::Number:
      // Asks the table for the cell it is showing. The manager's own cellForRow() would build
      // another one, and focus would go to a field that is not on screen. With no such cell the
      // tap has no further effect.
      if (auto* cell = dynamic_cast<FormTextCell*>(table.cellForRow(indexPath))) cell->field()->becomeFirstResponder();
      break;
    case FormRowKind::LongText:
      if (auto* cell = dynamic_cast<FormLongTextCell*>(table.cellForRow(indexPath)))
        cell->textView()->becomeFirstResponder();
      break;
    // Plain rows and switch rows need nothing beyond the deselection; a switch changes only
    // through its own control.
    default:
      break;
  }
}

}  // namespace phone
