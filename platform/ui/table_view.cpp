/*
 * Draws a scrolling table from rows that a data source supplies, keeping cells just for the rows
 * on screen. Asking the data source and delegate for counts and heights yields a list of row tops
 * per section; layout compares it with the bounds, queues cells that left and asks for cells that
 * came in. Cells hold a plain pointer back to their table while shown and report taps on their
 * controls through it. Touches pass from highlight to selection, or to a delete button that one
 * row at a time may show. Data changes mark or rebuild the geometry, so the data source must hold
 * its new data before the table is told.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>

namespace phone {

std::string IndexPath::toString() const { return "[" + std::to_string(section) + "," + std::to_string(row) + "]"; }

namespace {
// A standard accessory drawn as an image view of fixed size. The cell's layout recognises the mark
// it already has by comparing className(), so the name decides whether the mark is kept or
// replaced.
class AccessoryMark : public ImageView {
 public:
  explicit AccessoryMark(const char* name, Size size) : name_(name) {
    setFrame({0, 0, size.width, size.height});
  }
  const char* className() const override { return name_; }

 private:
  // Held as a pointer and not copied, so the text must outlive the view; the string literals
  // passed in layoutSubviews do.
  const char* name_;
};

// The view made for a section title when the delegate gives no view of its own. The grouped look
// is small grey text on a clear ground; the plain one needs an opaque ground because its header
// floats over the rows.
class HeaderFooterView : public View {
 public:
  explicit HeaderFooterView(const std::string& text, bool grouped) {
    label_ = std::make_shared<Label>();
    label_->setText(text);
    label_->setFont(grouped ? Font::system(14) : Font::boldSystem(17));
    label_->setTextColor(grouped ? Color::rgb255(109, 109, 114) : Color::black());
    label_->setAutoresizingMask(Autoresizing::FlexibleSize);
    addSubview(label_);
    setBackgroundColor(grouped ? Color::clear() : Color::rgb255(247, 247, 247));
  }
  // reloadData finds title views among the subviews by this exact string, so the two must change
  // together.
  const char* className() const override { return "TableViewHeaderFooterView"; }
  // The text keeps 15 points free on both sides: a width of 320 leaves 290. The floor of 0 covers
  // a view narrower than 30.
  void layoutSubviews() override { label_->setFrame({15, 0, std::max(0.0, bounds().width() - 30), bounds().height()}); }

 private:
  std::shared_ptr<Label> label_;
};
}  // namespace

// ----- TableViewCellEditingControl -----

TableViewCellEditingControl::TableViewCellEditingControl(TableViewCellEditingStyle style) : style_(style) {
  // The disc is 22 high in a frame of 44, hence its top at 11. Flexible top and bottom margins
  // keep it centred when the cell's layout gives the control the row's real height.
  setFrame({0, 0, kWidth, 44});
  bool insert = style == TableViewCellEditingStyle::Insert;
  // A 22-point disc with a white bar (and for insert a second, upright one).
  auto disc = std::make_shared<View>(Rect{8, 11, 22, 22});
  disc->setBackgroundColor(insert ? Color::rgb255(76, 217, 100) : Color::rgb255(255, 59, 48));
  disc->layer().setCornerRadius(11);
  // The disc and its bars take no touches, so a tap on them lands on the control itself, which
  // carries the action.
  disc->setUserInteractionEnabled(false);
  disc->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
  auto bar = std::make_shared<View>(Rect{5, 10, 12, 2});
  bar->setBackgroundColor(Color::white());
  bar->setUserInteractionEnabled(false);
  disc->addSubview(bar);
  if (insert) {
    auto upright = std::make_shared<View>(Rect{10, 5, 2, 12});
    upright->setBackgroundColor(Color::white());
    upright->setUserInteractionEnabled(false);
    disc->addSubview(upright);
  }
  addSubview(disc);
}

// ----- TableViewCell -----

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Color::white());
  View::setFrame({0, 0, 320, 44});
  contentView_ = std::make_shared<View>();
  contentView_->setBackgroundColor(Color::clear());
  addSubview(contentView_);
  imageView_ = std::make_shared<ImageView>();
  contentView_->addSubview(imageView_);
  textLabel_ = std::make_shared<Label>();
  textLabel_->setFont(Font::system(style == TableViewCellStyle::Subtitle ? 18 : 18));
  contentView_->addSubview(textLabel_);
  // The Default style has no detail label, so detailTextLabel_ stays null there and code shared
  // between the styles has to test it first.
  if (style != TableViewCellStyle::Default) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(Font::system(style == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(style == TableViewCellStyle::Value2 ? Color::black() : Color::gray());
    if (style == TableViewCellStyle::Value1) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
  }
}

TableView* TableViewCell::tableView() const { return table_; }

void TableViewCell::setAccessoryType(TableViewCellAccessory a) {
  accessory_ = a;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  accessoryView_ = std::move(v);
  setNeedsLayout();
}

// Selection and highlight light the labels in the same way, and a selection style of None keeps
// them unlit though selected_ is still recorded. The second argument is ignored: the change is
// immediate.
void TableViewCell::setSelected(bool s, bool) {
  selected_ = s;
  bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  textLabel_->setHighlighted(lit);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool h, bool) {
  highlighted_ = h;
  // Running setSelected with the unchanged value works out the lit state again from both flags, so
  // ending a highlight leaves a selected row lit.
  setSelected(selected_);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 puts the background behind the content view and whatever else the cell holds.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

// The new view is only stored here; layoutSubviews puts it into the cell while the row is lit and
// takes it out otherwise.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  setNeedsLayout();
}

// Called as a cell leaves the reuse queue. It clears just selection and highlight: texts, image
// and accessory stay from the former row, so a data source has to set them for the new one.
void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
}

void TableViewCell::accessoryTapped() {
  if (table_) table_->accessoryTapped(this);
}

void TableViewCell::setEditing(bool e, bool) {
  editing_ = e;
  // Editing and the delete button both claim the cell's layout, so entering editing starts with
  // the button gone. The table hides its own confirmation first, which keeps confirming_ in step
  // with the cell.
  if (e) setShowingDeleteConfirmation(false, "");
  setNeedsLayout();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle s) {
  if (editingStyle_ == s) return;
  editingStyle_ = s;
  setNeedsLayout();
}

// The control object is kept after it leaves the cell so that it can be used again; the superview
// test makes this null whenever it is not on show. deleteConfirmationButton works the same way.
TableViewCellEditingControl* TableViewCell::editingControl() const {
  return editingControl_ && editingControl_->superview() == this ? editingControl_.get() : nullptr;
}

Button* TableViewCell::deleteConfirmationButton() const {
  return deleteButton_ && deleteButton_->superview() == this ? deleteButton_.get() : nullptr;
}

void TableViewCell::setShowingDeleteConfirmation(bool show, const std::string& title) {
  // A repeated request does nothing, and the title counts only while the button shows. Callers may
  // therefore hide a button that is not there, as enqueue does, without causing a layout.
  if (showingDelete_ == show && (!show || deleteTitle_ == title)) return;
  showingDelete_ = show;
  deleteTitle_ = title;
  setNeedsLayout();
  noteTreeChanged();
}

void TableViewCell::layoutSubviews() {
  const Rect& b = bounds();
  double W = b.width(), H = b.height();
  // The editing control while the table edits, the delete button while it
  // shows; the accessory gives way to either.
  std::shared_ptr<View> control, confirm;
  if (editing_ && editingStyle_ != TableViewCellEditingStyle::None) {
    // A control's style is fixed when it is made, so a row that changes from Delete to Insert
    // needs a new one.
    if (!editingControl_ || editingControl_->editingStyle() != editingStyle_) {
      editingControl_ = std::make_shared<TableViewCellEditingControl>(editingStyle_);
      // The cell owns the control and the control holds this action, so a strong reference would
      // keep both alive for good. The table_ test covers a cell that its table has already let go.
      WeakRef<TableViewCell> ref(this);
      editingControl_->addAction([ref] {
        if (auto* c = ref.get(); c && c->table_) c->table_->editingControlTapped(c);
      }, ControlEvents::TouchUpInside);
    }
    control = editingControl_;
  }
  if (showingDelete_) {
    if (!deleteButton_) {
      deleteButton_ = Button::make(ButtonType::Custom);
      deleteButton_->setBackgroundColor(Color::rgb255(255, 59, 48));
      deleteButton_->setTitleColor(Color::white());
      deleteButton_->titleLabel()->setFont(Font::system(17));
      WeakRef<TableViewCell> ref(this);
      deleteButton_->addAction([ref] {
        if (auto* c = ref.get(); c && c->table_) c->table_->deleteConfirmed(c);
      }, ControlEvents::TouchUpInside);
    }
    deleteButton_->setTitle(deleteTitle_);
    confirm = deleteButton_;
  }
  // A custom accessory view wins over the accessory type, and neither is chosen while the cell
  // edits or asks about deletion.
  std::shared_ptr<View> acc = (editing_ || showingDelete_) ? nullptr : accessoryView_;
  if (!acc && !editing_ && !showingDelete_) {
    switch (accessory_) {
      case TableViewCellAccessory::None: break;
      case TableViewCellAccessory::DisclosureIndicator:
        if (!shownAccessory_ || std::string(shownAccessory_->className()) != "DisclosureIndicator")
          shownAccessory_ = std::make_shared<AccessoryMark>("DisclosureIndicator", Size{8, 13});
        acc = shownAccessory_;
        break;
      case TableViewCellAccessory::Checkmark:
        if (!shownAccessory_ || std::string(shownAccessory_->className()) != "Checkmark")
          shownAccessory_ = std::make_shared<AccessoryMark>("Checkmark", Size{14, 11});
        acc = shownAccessory_;
        break;
      case TableViewCellAccessory::DetailDisclosureButton:
      case TableViewCellAccessory::DetailButton:
        // Both detail types share one button, so switching between them keeps it. Its tap goes
        // through the cell to the table, which turns the cell into an index path for the delegate.
        if (!dynamic_cast<Button*>(shownAccessory_.get())) {
          auto btn = Button::make(ButtonType::DetailDisclosure);
          WeakRef<TableViewCell> ref(this);
          btn->addAction([ref] {
            if (auto* c = ref.get()) c->accessoryTapped();
          }, ControlEvents::TouchUpInside);
          shownAccessory_ = btn;
        }
        acc = shownAccessory_;
        break;
    }
  }
  // Drop an accessory no longer wanted.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews())) {
    // The loop runs over a copy because removal changes the subview list. Whatever is not named
    // here is taken out at the next layout, so extra views belong in contentView_ and not directly
    // in the cell.
    if (s != contentView_ && s != backgroundView_ && s != selectedBackgroundView_ && s != acc && s != control &&
        s != confirm)
      s->removeFromSuperview();
  }
  // With no custom view, a standard mark is forgotten once it is not shown, for instance during
  // editing, and made again when wanted. With one, shownAccessory_ follows what is on screen.
  if (!accessoryView_) {
    if (!acc) shownAccessory_.reset();
  } else {
    shownAccessory_ = acc;
  }
  double contentX = 0, contentW = W;
  if (control) {
    control->setFrame({0, 0, TableViewCellEditingControl::kWidth, H});
    if (control->superview() != this) addSubview(control);
    contentX = TableViewCellEditingControl::kWidth;
    contentW = std::max(0.0, W - contentX);
  }
  if (confirm) {
    // The button is as wide as its title plus 30, but at least 74: a title 60 wide gives 90, one
    // 30 wide gives 74. It covers the right edge, and the content ends where it begins.
    double w = std::max(74.0, std::ceil(measureText(deleteTitle_, deleteButton_->titleLabel()->font()).width) + 30);
    confirm->setFrame({W - w, 0, w, H});
    if (confirm->superview() != this) addSubview(confirm);
    else bringSubviewToFront(confirm.get());
    contentW = std::max(0.0, W - w - contentX);
  }
  if (acc) {
    Rect f = acc->frame();
    double x = W - 15 - f.width();
    acc->setFrame({x, std::floor((H - f.height()) / 2), f.width(), f.height()});
    if (acc->superview() != this) addSubview(acc);
    // No contentX is taken off here because an accessory is chosen only outside editing, where the
    // content starts at 0. In a cell 320 wide, a disclosure mark 8 wide sits at 297 and the
    // content is 287 wide.
    contentW = std::max(0.0, x - 10);
  }
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) {
    bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    // The selected background goes just above the ordinary one, if there is one, and so still
    // below the content view.
    if (lit && selectedBackgroundView_->superview() != this) insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    if (!lit) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_->setFrame(b);
  }
  double indent = indentationLevel_ * indentationWidth_;
  contentView_->setFrame({contentX, 0, contentW, H});
  // The standard views.
  double x = 15 + indent;
  // Text starts after the image and another 15 points: with no indentation, an image 29 wide puts
  // it at 15 + 29 + 15 = 59. Without an image the image view shrinks to nothing and the text
  // starts at 15.
  if (auto img = imageView_->image()) {
    Size s = img->size();
    imageView_->setFrame({x, std::floor((H - s.height) / 2), s.width, s.height});
    x += s.width + 15;
  } else {
    imageView_->setFrame({x, 0, 0, 0});
  }
  // This is the width left for text, with 15 points kept free at the right. A content width of 320
  // and a start of 15 leave 290; a very narrow cell gives 0, not a negative width.
  double room = std::max(0.0, contentW - x - 15);
  switch (style_) {
    case TableViewCellStyle::Default:
      textLabel_->setFrame({x, 0, room, H});
      break;
    case TableViewCellStyle::Value1: {
      // The detail takes its width first, up to the whole room, and the main text gets the rest.
      // With a room of 290 from x = 15 and a detail 60 wide, the text is 222 wide and the detail
      // runs from 245 to 305.
      double dw = std::min(room, measureText(detailTextLabel_->text(), detailTextLabel_->font()).width);
      // The gap between the two texts only when there is a detail to keep apart.
      double gap = detailTextLabel_->text().empty() ? 0 : 8;
      textLabel_->setFrame({x, 0, std::max(0.0, room - dw - gap), H});
      detailTextLabel_->setFrame({x + room - dw, 0, dw, H});
      break;
    }
    case TableViewCellStyle::Value2:
      // The main text is a right-aligned column 76 wide, and the detail begins 6 points after it.
      // The alignment is set on each layout, so a different one given to this label does not last.
      textLabel_->setTextAlignment(TextAlignment::Right);
      textLabel_->setFrame({x, 0, 76, H});
      detailTextLabel_->setFrame({x + 82, 0, std::max(0.0, room - 82), H});
      break;
    case TableViewCellStyle::Subtitle:
      // The two lines meet just below the middle: in a row 44 high the text covers 2 to 24 and the
      // detail 24 to 40. The offsets are fixed, so in taller rows the pair stays around the
      // middle.
      textLabel_->setFrame({x, H / 2 - 20, room, 22});
      detailTextLabel_->setFrame({x, H / 2 + 2, room, 16});
      break;
  }
}

bool TableViewCell::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "text") { textLabel_->setText(value); return true; }
  // In the Default style "detail" has no label to go to and passes on to View like an unknown key.
  if (key == "detail" && detailTextLabel_) { detailTextLabel_->setText(value); return true; }
  return View::setLayoutProperty(key, value);
}

std::string TableViewCell::describe() const {
  std::string s = View::describe();
  if (!reuseIdentifier_.empty()) s += " reuse=" + reuseIdentifier_;
  if (!textLabel_->text().empty()) s += " \"" + textLabel_->text() + "\"";
  if (selected_) s += " selected";
  return s;
}

// ----- TableView -----

TableView::TableView(const Rect& frame, TableViewStyle style) : style_(style) {
  // These heights apply to sections that have a title and for which the delegate gives no height;
  // computeGeometry picks between them and the untitled defaults.
  headerHeight_ = style == TableViewStyle::Plain ? 22 : 38;
  footerHeight_ = style == TableViewStyle::Plain ? 22 : 38;
  setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::groupTableViewBackground());
  setAlwaysBounceVertical(true);
  if (!(frame == Rect{})) setFrame(frame);
}

TableView::~TableView() {
  // Others may still hold a cell after the table is gone. Clearing the pointer makes its actions
  // do nothing instead of reaching a dead table; queued cells had theirs cleared in enqueue.
  for (auto& [p, c] : visible_) c->table_ = nullptr;
}

void TableView::setDataSource(WeakRef<TableViewDataSource> ds) {
  dataSource_ = std::move(ds);
  geometryValid_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(WeakRef<TableViewDelegate> d) {
  tableDelegate_ = d;
  // One object serves as delegate for both the table and the scroll view beneath it, so the two
  // references are set together. The heights come from the delegate too, which is why the geometry
  // goes stale.
  ScrollView::setDelegate(WeakRef<ScrollViewDelegate>(d));
  geometryValid_ = false;
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  geometryValid_ = false;
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(v);
  if (tableFooterView_) addSubview(tableFooterView_);
  geometryValid_ = false;
  setNeedsLayout();
}

void TableView::setEditing(bool e, bool animated) {
  // The open delete button goes first, while confirming_ still names its row. Cells that scroll in
  // later get the same style and editing state from makeCell.
  hideDeleteConfirmation();
  editing_ = e;
  for (auto& [p, c] : visible_) {
    c->setEditingStyle(editingStyleOf(p));
    c->setEditing(e, animated);
  }
}

// The data source can refuse a row outright; after that the delegate picks the style, and without
// a delegate it is Delete. The editing control, the swipe and the final confirmation all rely on
// this answer.
TableViewCellEditingStyle TableView::editingStyleOf(IndexPath p) {
  TableViewDataSource* ds = dataSource_.get();
  if (!ds || !ds->canEditRow(*this, p)) return TableViewCellEditingStyle::None;
  TableViewDelegate* d = tableDelegate_.get();
  return d ? d->editingStyleForRow(*this, p) : TableViewCellEditingStyle::Delete;
}

void TableView::showDeleteConfirmation(IndexPath p) {
  // At most one row shows a delete button, so a former one is closed before anything else. A row
  // without a cell on screen gets none, and confirming_ then stays empty.
  hideDeleteConfirmation();
  auto it = visible_.find(p);
  if (it == visible_.end()) return;
  std::optional<std::string> title;
  if (auto* d = tableDelegate_.get()) title = d->deleteConfirmationTitle(*this, p);
  confirming_ = p;
  it->second->setHighlighted(false);
  it->second->setShowingDeleteConfirmation(true, title.value_or(kDeleteConfirmationTitle));
  // Laying out at once puts the button into the cell, so hitTest can find it for the very next
  // touch.
  it->second->layoutIfNeeded();
}

void TableView::hideDeleteConfirmation() {
  if (!confirming_) return;
  if (auto it = visible_.find(*confirming_); it != visible_.end()) it->second->setShowingDeleteConfirmation(false, "");
  confirming_.reset();
}

// The table changes no rows itself. The data source must update its data and then call deleteRows,
// insertRows or a reload; the strong reference keeps the table alive should that call release it.
void TableView::commitEditing(TableViewCellEditingStyle style, IndexPath p) {
  auto keep = self();
  if (auto* ds = dataSource_.get()) ds->commitEditingStyle(*this, style, p);
}

void TableView::editingControlTapped(TableViewCell* cell) {
  auto p = indexPathForCell(cell);
  if (!p || !editing_) return;
  // The data source may reload the table, which lets the cell go.
  auto keepCell = cell->self();
  switch (cell->editingStyle()) {
    case TableViewCellEditingStyle::Insert: commitEditing(TableViewCellEditingStyle::Insert, *p); break;
    case TableViewCellEditingStyle::Delete:
      // A second tap on the same row's control closes the button that the first one opened.
      if (confirming_ == p) hideDeleteConfirmation();
      else showDeleteConfirmation(*p);
      break;
    case TableViewCellEditingStyle::None: break;
  }
}

void TableView::deleteConfirmed(TableViewCell* cell) {
  auto p = indexPathForCell(cell);
  // A press counts only for the row being confirmed, and a cell no longer on show has no index
  // path and is ignored.
  if (!p || confirming_ != p) return;
  auto keepCell = cell->self();
  // The button is hidden before the commit because afterwards the same index path may name another
  // row. The style is then asked for again, in case the row has stopped being deletable.
  hideDeleteConfirmation();
  if (editingStyleOf(*p) == TableViewCellEditingStyle::Delete) commitEditing(TableViewCellEditingStyle::Delete, *p);
}

void TableView::contentOffsetChanged() {
  // A finger's scroll closes the delete button, while offsets set by code, as in scrollToRow,
  // leave it open.
  if (isDragging()) hideDeleteConfirmation();
}

View* TableView::hitTest(Point point, const Event* event) {
  View* hit = ScrollView::hitTest(point, event);
  if (!hit || !confirming_) return hit;
  // While a delete button shows, a touch anywhere else on the table only hides it.
  auto it = visible_.find(*confirming_);
  Button* button = it == visible_.end() ? nullptr : it->second->deleteConfirmationButton();
  if (button && (hit == button || hit->isDescendantOf(button))) return hit;
  // Giving the touch to the table instead of the view under it leads to touchesBegan, which hides
  // the button and remembers no row, so the same touch selects nothing.
  return this;
}

void TableView::setContentSize(Size s) { ScrollView::setContentSize(s); }

void TableView::boundsSizeChanged(Size old) {
  if (old.width != bounds().width()) {
    for (auto& [p, c] : visible_) c->setNeedsLayout();
    for (auto& [k, v] : headerViews_) v->setNeedsLayout();
  }
}

// ----- geometry -----

void TableView::computeGeometry() {
  auto keep = self();
  // Marked valid before the data source is asked, so that a question it puts back to the table,
  // such as numberOfRows, does not start the computation again.
  geometryValid_ = true;
  everLoaded_ = true;
  sections_.clear();
  TableViewDataSource* ds = dataSource_.get();
  if (!ds) {
    setContentSize({bounds().width(), totalHeight()});
    return;
  }
  int n = std::max(0, ds->numberOfSections(*this));
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  bool grouped = style_ == TableViewStyle::Grouped;
  sections_.resize(size_t(n));
  for (int s = 0; s < n; ++s) {
    SectionGeometry& g = sections_[size_t(s)];
    int rows = std::max(0, ds->numberOfRows(*this, s));
    TableViewDelegate* d = tableDelegate_.get();
    std::optional<double> hh = d ? d->heightForHeader(*this, s) : std::nullopt;
    std::optional<double> fh = d ? d->heightForFooter(*this, s) : std::nullopt;
    // Titles are needed here only to choose a default height. If the delegate gave both heights
    // they are left unasked, and layoutHeadersFooters asks when such a section first needs them;
    // titlesAsked records which has happened.
    if (!hh || !fh) {
      g.headerTitle = ds->titleForHeader(*this, s);
      g.footerTitle = ds->titleForFooter(*this, s);
      g.titlesAsked = true;
    }
    if (!hh) hh = g.headerTitle ? headerHeight_ : (grouped ? 10.0 : 0.0);
    if (!fh) fh = g.footerTitle ? footerHeight_ : (grouped ? 10.0 : 0.0);
    g.top = y;
    g.headerHeight = std::max(0.0, *hh);
    g.footerHeight = std::max(0.0, *fh);
    // There is one more entry than rows: the last is the bottom of the last row and also the top
    // of the footer. From y = 0, a header of 22 and three rows of 44 give 22, 66, 110, 154. An
    // empty section still has one entry.
    g.rowTops.resize(size_t(rows) + 1);
    double ry = y + g.headerHeight;
    for (int r = 0; r < rows; ++r) {
      g.rowTops[size_t(r)] = ry;
      std::optional<double> h = d ? d->heightForRow(*this, {s, r}) : std::nullopt;
      ry += std::max(0.0, h.value_or(rowHeight_));
    }
    g.rowTops[size_t(rows)] = ry;
    y = ry + g.footerHeight;
  }
  // Selections past the ends go.
  for (auto it = selected_.begin(); it != selected_.end();) {
    // The size less one is the row count, so with three rows a selection of row 3 is dropped and
    // row 2 stays.
    if (it->section >= n || it->row >= int(sections_[size_t(it->section)].rowTops.size()) - 1) it = selected_.erase(it);
    else ++it;
  }
  setContentSize({bounds().width(), totalHeight()});
  Point mx = maximumContentOffset();
  // When the content has become shorter, the old offset could lie past its end; it is pulled back
  // to the largest one allowed.
  if (contentOffset().y > mx.y) setContentOffset({contentOffset().x, mx.y});
}

double TableView::totalHeight() const {
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  if (!sections_.empty()) {
    auto& g = sections_.back();
    y = g.rowTops.back() + g.footerHeight;
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  return y;
}

// Queries come through here, so a change can simply mark the geometry stale and the data source is
// asked once, at the next use.
void TableView::ensureGeometry() {
  if (!geometryValid_) computeGeometry();
}

int TableView::numberOfSections() {
  ensureGeometry();
  return int(sections_.size());
}

int TableView::numberOfRows(int section) {
  ensureGeometry();
  if (section < 0 || section >= int(sections_.size())) return 0;
  return int(sections_[size_t(section)].rowTops.size()) - 1;
}

// A path out of range gives an empty rectangle of width 0. A real row of height 0 still has the
// table's width, and scrollToRow uses that to tell them apart.
Rect TableView::rectForRow(IndexPath p) {
  ensureGeometry();
  if (p.section < 0 || p.section >= int(sections_.size())) return {};
  auto& g = sections_[size_t(p.section)];
  if (p.row < 0 || p.row + 1 >= int(g.rowTops.size())) return {};
  return {0, g.rowTops[size_t(p.row)], bounds().width(), g.rowTops[size_t(p.row) + 1] - g.rowTops[size_t(p.row)]};
}

Rect TableView::rectForSection(int s) {
  ensureGeometry();
  if (s < 0 || s >= int(sections_.size())) return {};
  auto& g = sections_[size_t(s)];
  return {0, g.top, bounds().width(), g.rowTops.back() + g.footerHeight - g.top};
}

Rect TableView::rectForHeader(int s) {
  ensureGeometry();
  if (s < 0 || s >= int(sections_.size())) return {};
  auto& g = sections_[size_t(s)];
  return {0, g.top, bounds().width(), g.headerHeight};
}

Rect TableView::rectForFooter(int s) {
  ensureGeometry();
  if (s < 0 || s >= int(sections_.size())) return {};
  auto& g = sections_[size_t(s)];
  return {0, g.rowTops.back(), bounds().width(), g.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
  ensureGeometry();
  if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& g = sections_[s];
    if (g.rowTops.size() < 2 || p.y < g.rowTops.front() || p.y >= g.rowTops.back()) continue;
    // The first top greater than y belongs to the row after the one touched. With tops 22, 66,
    // 110, 154, y = 70 finds 110 at place 2, so the row is 1. Points in headers and footers match
    // no section's rows and give no path.
    auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), p.y);
    int row = int(it - g.rowTops.begin()) - 1;
    // Rows of height 0 share a top; take the last of them that starts here.
    return IndexPath{int(s), row};
  }
  return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& r) {
  ensureGeometry();
  std::vector<IndexPath> out;
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& g = sections_[s];
    int rows = int(g.rowTops.size()) - 1;
    if (rows <= 0 || g.rowTops.back() <= r.minY() || g.rowTops.front() >= r.maxY()) continue;
    auto first = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), r.minY());
    // The search starts at the row that contains the upper edge, and max covers an edge above the
    // first row. With tops 22, 66, 110, 154, a rectangle from 70 to 120 starts at row 1 and yields
    // rows 1 and 2.
    int row = std::max(0, int(first - g.rowTops.begin()) - 1);
    for (; row < rows && g.rowTops[size_t(row)] < r.maxY(); ++row) {
      if (g.rowTops[size_t(row) + 1] <= r.minY()) continue;
      if (g.rowTops[size_t(row) + 1] == g.rowTops[size_t(row)]) continue;  // no height: not shown
      out.push_back({int(s), row});
    }
  }
  return out;
}

// ----- cells -----

void TableView::registerCell(const std::string& id, std::function<std::shared_ptr<TableViewCell>()> make) {
  registered_[id] = std::move(make);
}

// Gives null when nothing waits under this identifier, and the caller must then make a cell. The
// cell leaves the queue, so it cannot be handed out twice.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& id) {
  auto it = queue_.find(id);
  if (it == queue_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& id, IndexPath) {
  // A waiting cell is preferred, then the registered maker, and last a plain Default cell carrying
  // the identifier, so that it can be queued later.
  if (auto c = dequeueReusableCell(id)) return c;
  auto it = registered_.find(id);
  if (it == registered_.end()) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
  return it->second();
}

size_t TableView::reuseQueueSize() const {
  size_t n = 0;
  for (auto& [k, v] : queue_) n += v.size();
  return n;
}

// Takes a cell out of the table and clears its link and passing states. A cell without an
// identifier is not kept, and goes once the caller and others release it. Callers must also drop
// it from visible_.
void TableView::enqueue(std::shared_ptr<TableViewCell> cell) {
  cell->removeFromSuperview();
  cell->table_ = nullptr;
  cell->setHighlighted(false);
  cell->setShowingDeleteConfirmation(false, "");
  if (!cell->reuseIdentifier().empty()) queue_[cell->reuseIdentifier()].push_back(std::move(cell));
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath p) {
  TableViewDataSource* ds = dataSource_.get();
  std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRow(*this, p) : nullptr;
  if (!cell) {
    uiLog("the data source gave no cell for row " + p.toString());
    cell = std::make_shared<TableViewCell>();
  }
  // A cell is counted the first time the table receives it, so reuse does not raise cellsSeen_.
  if (!cell->counted_) {
    cell->counted_ = true;
    ++cellsSeen_;
  }
  cell->table_ = this;
  cell->separatorStyle_ = separatorStyle_;
  // Selection lives in the table's set of index paths, not in the cell. Setting it here makes a
  // reused cell show its new row's state and lets a selected row come back selected after
  // scrolling away.
  cell->setSelected(selected_.count(p) > 0);
  cell->setEditingStyle(editingStyleOf(p));
  if (cell->isEditing() != editing_) cell->setEditing(editing_);
  return cell;
}

void TableView::layoutCells(bool reloadAll) {
  auto keep = self();
  ensureGeometry();
  if (reloadAll) {
    // Old cells are queued before the loop below asks for new ones, so the data source can take
    // the same objects back.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, c] : old) enqueue(c);
  }
  // The bounds serve as the visible part of the content, in the same coordinates as the row tops,
  // so scrolling changes which rows are wanted without touching the geometry.
  Rect visibleRect = bounds();
  std::vector<IndexPath> wanted = indexPathsForRowsInRect(visibleRect);
  std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!wantedSet.count(it->first)) {
      // Queuing the rows that left before making those that arrive lets a scroll by one row reuse
      // the cell it just freed.
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // Cells are inserted from the back in row order, after the background view if there is one, so
  // section headers and other later subviews remain above them.
  size_t cellIndex = backgroundView_ ? 1 : 0;
  for (auto& p : wanted) {
    Rect r = rectForRow(p);
    auto it = visible_.find(p);
    if (it == visible_.end()) {
      auto cell = makeCell(p);
      cell->setFrame(r);
      insertSubview(cell, cellIndex);
      // The cell is recorded before the delegate hears of it, so indexPathForCell already works
      // inside willDisplayCell.
      visible_[p] = cell;
      if (auto* d = tableDelegate_.get()) d->willDisplayCell(*this, *cell, p);
    } else {
      it->second->setFrame(r);
    }
    ++cellIndex;
  }
  // Headers and footers follow the cells so that they end up in front of the ones just inserted.
  layoutHeadersFooters();
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame({0, 0, bounds().width(), f.height()});
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                 : sections_.back().rowTops.back() + sections_.back().footerHeight;
    tableFooterView_->setFrame({0, y, bounds().width(), f.height()});
  }
  if (backgroundView_) backgroundView_->setFrame(bounds());
}

void TableView::layoutHeadersFooters() {
  Rect vis = bounds();
  std::set<std::pair<int, bool>> wanted;
  bool plain = style_ == TableViewStyle::Plain;
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& g = sections_[s];
    for (bool footer : {false, true}) {
      double h = footer ? g.footerHeight : g.headerHeight;
      if (h <= 0) continue;
      double y = footer ? g.rowTops.back() : g.top;
      double sectionEnd = g.rowTops.back() + g.footerHeight;
      if (plain && !footer) {
        // Plain headers float at the top while their section is on screen.
        y = std::max(y, std::min(vis.minY(), g.rowTops.back() - h));
      }
      Rect r{0, y, vis.width(), h};
      if (!r.intersects(vis) && !(plain && !footer && g.top < vis.maxY() && sectionEnd > vis.minY())) continue;
      if (!r.intersects(vis)) continue;
      auto key = std::make_pair(int(s), footer);
      wanted.insert(key);
      auto it = headerViews_.find(key);
      if (it == headerViews_.end()) {
        std::shared_ptr<View> v;
        // The delegate is asked when the view comes on screen, and the view is kept until it
        // leaves; a section scrolled back in is asked about again.
        if (auto* d = tableDelegate_.get()) v = footer ? d->viewForFooter(*this, int(s)) : d->viewForHeader(*this, int(s));
        if (!v) {
          if (!g.titlesAsked) {
            if (auto* ds = dataSource_.get()) {
              g.headerTitle = ds->titleForHeader(*this, int(s));
              g.footerTitle = ds->titleForFooter(*this, int(s));
            }
            g.titlesAsked = true;
          }
          auto& t = footer ? g.footerTitle : g.headerTitle;
          if (t) v = std::make_shared<HeaderFooterView>(*t, !plain);
        }
        // With neither a view nor a title the height stays as blank space.
        if (!v) continue;
        it = headerViews_.emplace(key, v).first;
      }
      it->second->setFrame(r);
      if (it->second->superview() != this) addSubview(it->second);
      else bringSubviewToFront(it->second.get());
    }
  }
  for (auto it = headerViews_.begin(); it != headerViews_.end();) {
    if (!wanted.count(it->first)) {
      it->second->removeFromSuperview();
      it = headerViews_.erase(it);
    } else {
      ++it;
    }
  }
}

void TableView::layoutSubviews() {
  // The data source and delegate are called during layout and may use cellForRow or visibleCells,
  // which ask for layout again. The guard makes that inner call return and leaves the outer pass
  // to finish.
  if (inLayout_) return;
  inLayout_ = true;
  bool all = reloadVisibleOnLayout_;
  // Cleared before the cells are laid out, so a row change made by a callback meanwhile keeps its
  // request for the next pass.
  reloadVisibleOnLayout_ = false;
  layoutCells(all);
  inLayout_ = false;
}

View* TableView::headerViewForSection(int s) {
  // Pending layout is done first so that the answer matches the current data and offset. The
  // result is null when no such view is on screen, and the table remains the owner.
  layoutIfNeeded();
  auto it = headerViews_.find({s, false});
  return it == headerViews_.end() ? nullptr : it->second.get();
}

View* TableView::footerViewForSection(int s) {
  layoutIfNeeded();
  auto it = headerViews_.find({s, true});
  return it == headerViews_.end() ? nullptr : it->second.get();
}

// Gives a cell only for a row on screen; others have none and yield null. The pointer should not
// be kept, since after scrolling the same cell may serve another row.
TableViewCell* TableView::cellForRow(IndexPath p) {
  layoutIfNeeded();
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<TableViewCell*> out;
  for (auto& [p, c] : visible_) out.push_back(c.get());
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (auto& [p, c] : visible_) out.push_back(p);
  return out;
}

// Compares addresses, so the answer is the row the cell serves now. A queued cell has no path,
// which is how late taps on its controls come to be ignored.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [p, c] : visible_)
    if (c.get() == cell) return p;
  return std::nullopt;
}

// ----- data changes -----

void TableView::reloadData() {
  auto keep = self();
  // Closed while the path in confirming_ still fits the visible cells; after the new counts it
  // could name a different row.
  hideDeleteConfirmation();
  // Counts and heights are read at once, so the data must already be new. The cells are queued
  // below and asked for again at the next layout.
  computeGeometry();
  headerViews_.clear();
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews()))
    if (std::string(s->className()) == "TableViewHeaderFooterView") s->removeFromSuperview();
  auto old = std::move(visible_);
  visible_.clear();
  for (auto& [p, c] : old) enqueue(c);
  setNeedsLayout();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
  lastAnimation_ = animation;
  hideDeleteConfirmation();
  // Between beginUpdates and endUpdates the data may be half changed, so reading the counts waits
  // for the outermost endUpdates.
  if (updateDepth_ == 0) computeGeometry();
  for (auto& p : rows) {
    auto it = visible_.find(p);
    // A row without a cell needs nothing, as its cell is asked for when it scrolls in.
    if (it == visible_.end()) continue;
    enqueue(it->second);
    visible_.erase(it);
  }
  setNeedsLayout();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  lastAnimation_ = animation;
  hideDeleteConfirmation();
  if (updateDepth_ == 0) computeGeometry();
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (std::find(sections.begin(), sections.end(), it->first.section) != sections.end()) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  headerViews_.clear();
  setNeedsLayout();
}

// The index paths are not used: the geometry is read afresh from the data source and the animation
// is only recorded. Row deletions and section changes come through here as well.
void TableView::insertRows(const std::vector<IndexPath>&, TableViewRowAnimation animation) {
  lastAnimation_ = animation;
  hideDeleteConfirmation();
  // A row put in or taken out shifts the paths of those after it, so cells filed under old paths
  // would show the wrong rows. The next layout queues them and asks for new ones.
  reloadVisibleOnLayout_ = true;
  if (updateDepth_ == 0) computeGeometry();
  setNeedsLayout();
}
void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
  // The deleted paths leave the selection, or the row that moves up into such a place would appear
  // selected.
  for (auto& p : rows) selected_.erase(p);
  insertRows({}, animation);
}
void TableView::insertSections(const std::vector<int>&, TableViewRowAnimation animation) {
  headerViews_.clear();
  insertRows({}, animation);
}
void TableView::deleteSections(const std::vector<int>&, TableViewRowAnimation animation) {
  headerViews_.clear();
  insertRows({}, animation);
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
  // An end without a begin is ignored. In nested updates only the outermost end does the work:
  // from a depth of 2 the first call returns at 1 and the second, reaching 0, recomputes and lays
  // out at once.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  computeGeometry();
  setNeedsLayout();
  layoutIfNeeded();
}

void TableView::scrollToRow(IndexPath p, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRow(p);
  if (r.isEmpty() && r.height() == 0 && r.width() == 0) return;
  double h = bounds().height();
  Point o = contentOffset();
  switch (position) {
    case TableViewScrollPosition::None: scrollRectToVisible(r, animated); return;
    case TableViewScrollPosition::Top: o.y = r.minY(); break;
    case TableViewScrollPosition::Middle: o.y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: o.y = r.maxY() - h; break;
  }
  // Rows near either end cannot reach the wished place. For a row from 880 to 924 in a table 480
  // high, Middle asks for 902 - 240 = 662; if the largest offset is 600, the table stops there.
  o.y = std::clamp(o.y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset(o, animated);
}

// ----- selection -----

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

// Selection by the program: the delegate's selection methods are not called, unlike in
// selectFromUser. Without a path it clears the selection in single mode and changes nothing in
// multiple mode.
void TableView::selectRow(std::optional<IndexPath> p, bool animated, TableViewScrollPosition position) {
  if (!allowsMultiple_) {
    for (auto& old : selected_)
      if (auto it = visible_.find(old); it != visible_.end()) it->second->setSelected(false, animated);
    selected_.clear();
  }
  if (!p) return;
  selected_.insert(*p);
  if (auto it = visible_.find(*p); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRow(*p, position, animated);
}

void TableView::deselectRow(IndexPath p, bool animated) {
  selected_.erase(p);
  if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::selectFromUser(IndexPath p) {
  auto keep = self();
  if (!allowsSelection_ && !editing_) return;
  TableViewDelegate* d = tableDelegate_.get();
  if (allowsMultiple_ && selected_.count(p)) {
    // A tap on a selected row in multiple mode takes it out again. The delegate may refuse with no
    // path or name another row, and the row it returns is the one deselected.
    std::optional<IndexPath> q = d ? d->willDeselectRow(*this, p) : p;
    if (!q) return;
    deselectRow(*q, false);
    // The delegate is fetched again after its own callback, since it is held weakly and may have
    // gone during the call.
    if ((d = tableDelegate_.get())) d->didDeselectRow(*this, *q);
    return;
  }
  std::optional<IndexPath> target = d ? d->willSelectRow(*this, p) : p;
  if (!target) return;
  if (!allowsMultiple_) {
    // Runs over a copy because deselectRow erases from selected_. A row whose deselection the
    // delegate refuses stays selected beside the new one.
    for (auto old : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
      // Tapping the row already selected does not deselect it, yet didSelectRow is still sent
      // below.
      if (old == *target) continue;
      d = tableDelegate_.get();
      std::optional<IndexPath> q = d ? d->willDeselectRow(*this, old) : old;
      if (!q) continue;
      deselectRow(*q, false);
      if ((d = tableDelegate_.get())) d->didDeselectRow(*this, *q);
    }
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
  if ((d = tableDelegate_.get())) d->didSelectRow(*this, *target);
}

void TableView::userSelectRow(IndexPath p) {
  // Scrolls the row into view and lays out, so that its cell exists to be lit, then takes the same
  // path as a finished tap.
  scrollToRow(p, TableViewScrollPosition::None, false);
  layoutIfNeeded();
  selectFromUser(p);
}

void TableView::accessoryTapped(TableViewCell* cell) {
  auto p = indexPathForCell(cell);
  if (!p) return;
  auto keep = self();
  if (auto* d = tableDelegate_.get()) d->accessoryButtonTapped(*this, *p);
}

void TableView::touchesBegan(const std::vector<Touch>& touches, const Event&) {
  touchRow_.reset();
  if (touches.empty()) return;
  if (confirming_) {
    // The touch only hides the delete button.
    hideDeleteConfirmation();
    return;
  }
  auto p = indexPathForRowAtPoint(touches[0].locationIn(this));
  if (!p) return;
  // The row is remembered only for the length of this touch; moving away, ending or cancelling
  // clears it, and without it the later touch methods do nothing.
  touchRow_ = p;
  if (auto it = visible_.find(*p); it != visible_.end()) it->second->setHighlighted(true);
}

void TableView::touchesMoved(const std::vector<Touch>& touches, const Event&) {
  if (!touchRow_ || touches.empty()) return;
  // Outside editing, a drag to the left across a deletable row shows its delete button.
  Point start = convertPointFrom(touches[0].startLocationInWindow, nullptr);
  Point now = touches[0].locationIn(this);
  double dx = now.x - start.x, dy = now.y - start.y;
  // The move must be at least 20 to the left and at least twice as wide as it is high. A move of
  // -24 across and 10 down qualifies; with 15 down it does not, because 24 is less than 30.
  bool leftward = !editing_ && dx <= -20 && std::fabs(dx) >= 2 * std::fabs(dy);
  // A finger that moved on is no tap.
  if (!leftward && std::hypot(dx, dy) <= 10) return;
  IndexPath row = *touchRow_;
  if (auto it = visible_.find(row); it != visible_.end()) it->second->setHighlighted(false);
  touchRow_.reset();
  // A swipe on a row that cannot be deleted ends here, with the highlight gone and no selection to
  // follow.
  if (!leftward || editingStyleOf(row) != TableViewCellEditingStyle::Delete) return;
  showDeleteConfirmation(row);
}

void TableView::touchesEnded(const std::vector<Touch>& touches, const Event&) {
  auto row = touchRow_;
  // Cleared before the delegate is called, so nothing it does can meet a leftover row from this
  // touch.
  touchRow_.reset();
  if (!row || touches.empty()) return;
  if (auto it = visible_.find(*row); it != visible_.end()) it->second->setHighlighted(false);
  auto p = indexPathForRowAtPoint(touches[0].locationIn(this));
  // The finger must lift over the row where it came down; ending on another row, a header or empty
  // space selects nothing.
  if (p && *p == *row) selectFromUser(*p);
}

void TableView::touchesCancelled(const std::vector<Touch>&, const Event&) {
  if (touchRow_)
    if (auto it = visible_.find(*touchRow_); it != visible_.end()) it->second->setHighlighted(false);
  touchRow_.reset();
}

// An unknown separator name returns false and changes nothing, while keys not handled here go on
// to ScrollView.
bool TableView::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "rowHeight") return applyParsed(value, parseNumber, [&](double d) { setRowHeight(d); });
  if (key == "separatorStyle") {
    if (value == "none") setSeparatorStyle(TableViewCellSeparatorStyle::None);
    else if (value == "singleLine") setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    else if (value == "etched") setSeparatorStyle(TableViewCellSeparatorStyle::SingleLineEtched);
    else return false;
    return true;
  }
  if (key == "style") return true;  // read when the table is made
  return ScrollView::setLayoutProperty(key, value);
}

// Reports the sections as last computed and asks the data source nothing, so after a change the
// count may lag until the geometry is next needed.
std::string TableView::describe() const {
  return ScrollView::describe() + (style_ == TableViewStyle::Grouped ? " grouped" : " plain") +
         " sections=" + std::to_string(sections_.size());
}

}  // namespace phone
