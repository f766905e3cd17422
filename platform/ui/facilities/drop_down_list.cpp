/*
 * Implements a button that opens a table of entries in a layer over the window and reports the row
 * chosen. The button, layer and table are made once by build(); the layer enters the window in
 * show() and leaves it when the fade of hide() ends. A tap on a row runs through didSelectRow() to
 * selectIndex(), which stores the choice, closes the list and then notifies. open_ changes at once
 * while the fades take time, so generation_ tells an ending fade whether the list has been opened
 * again.
 */
#include "platform/ui/facilities/drop_down_list.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/window.h"

namespace phone {

DropDownList::DropDownList() { build(); }

DropDownList::DropDownList(const Rect& frame) : Control(frame) {
  build();
  setFrame(frame);
}

DropDownList::~DropDownList() {
  // The layer may still sit in the window: take it with the control.
  if (layer_) layer_->removeFromSuperview();
}

void DropDownList::build() {
  setBackgroundColor(Color::clear());
  button_ = Button::make(ButtonType::Custom);
  button_->setBackgroundColor(Color::white());
  button_->layer().setCornerRadius(4);
  button_->layer().setBorderWidth(1);
  button_->layer().setBorderColor(Color::lightGray());
  button_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  // The right inset of 24 keeps a long title clear of the arrow, which layoutSubviews() starts 22
  // points from the right edge.
  button_->setContentEdgeInsets({0, 8, 0, 24});
  button_->titleLabel()->setFont(Font::system(14));
  button_->titleLabel()->setLineBreakMode(LineBreakMode::TruncateTail);
  // The actions hold the control weakly, so one that fires after the control is gone does nothing.
  WeakRef<DropDownList> ref(this);
  button_->addAction([ref] {
    if (auto* d = ref.get()) d->show();
  }, ControlEvents::TouchUpInside);
  // The arrow at the right end of the button.
  auto arrow = std::make_shared<Label>();
  arrow->setText("▼");
  arrow->setFont(Font::system(10));
  arrow->setTextColor(Color::gray());
  arrow->setTextAlignment(TextAlignment::Center);
  arrow->setBackgroundColor(Color::clear());
  // No member holds the arrow; layoutSubviews() finds it again by this tag.
  arrow->setTag(1);
  button_->addSubview(arrow);
  addSubview(button_);

  layer_ = std::make_shared<Control>();
  layer_->setBackgroundColor(Color::black().withAlpha(0.1));
  layer_->addAction([ref] {
    if (auto* d = ref.get()) d->hide();
  }, ControlEvents::TouchUpInside);
  table_ = std::make_shared<TableView>(Rect{}, TableViewStyle::Plain);
  table_->layer().setCornerRadius(5);
  table_->layer().setBorderWidth(1.5);
  table_->layer().setBorderColor(Color::gray());
  table_->setClipsToBounds(true);
  table_->setBackgroundColor(Color::white());
  table_->setRowHeight(kRowHeight);
  table_->setDataSource(WeakRef<TableViewDataSource>(static_cast<TableViewDataSource*>(this)));
  table_->setDelegate(WeakRef<TableViewDelegate>(static_cast<TableViewDelegate*>(this)));
  layer_->addSubview(table_);
  refreshButton();
}

void DropDownList::setLabelText(const std::string& text) {
  labelText_ = text;
  refreshButton();
}

void DropDownList::setPlaceholder(const std::string& text) {
  placeholder_ = text;
  refreshButton();
}

std::string DropDownList::displayedText() const { return labelText_.empty() ? placeholder_ : labelText_; }

void DropDownList::refreshButton() {
  button_->setTitle(displayedText());
  // The colour follows the title itself, not the text displayed, so a placeholder stays grey.
  button_->setTitleColor(labelText_.empty() ? Color::gray() : Color::black());
  button_->setTitleColor(Color::lightGray(), ControlState::Disabled);
  setNeedsDisplay();
}

void DropDownList::setEntries(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  // With index 2 selected, a new list of two entries resets it to -1, while a list of three keeps
  // 2 even if that entry now reads differently. The button's title is left as it was in both
  // cases.
  if (selected_ >= int(entries_.size())) selected_ = -1;
  table_->reloadData();
}

std::optional<std::string> DropDownList::selectedEntry() const {
  // The range is tested again here because setSelectedIndexQuietly() stores whatever it is given.
  if (selected_ < 0 || selected_ >= int(entries_.size())) return std::nullopt;
  return entries_[size_t(selected_)];
}

bool DropDownList::selectIndex(int index) {
  if (index < 0 || index >= int(entries_.size())) return false;
  // Holds the control to the end, since a value-changed action or the delegate may release it.
  auto keep = self();
  selected_ = index;
  labelText_ = entries_[size_t(index)];
  refreshButton();
  table_->reloadData();
  // Closing comes before the notices, so for an open list the delegate hears of the hide before
  // the selection. Choosing the entry already selected notifies again as well.
  hide();
  sendActionsForControlEvents(ControlEvents::ValueChanged);
  if (auto* d = delegate_.get()) d->dropDownListDidSelect(*this, index);
  return true;
}

void DropDownList::setListFrame(const Rect& frame) {
  listFrame_ = frame;
  table_->setFrame(frame);
}

Rect DropDownList::listFrame() const { return listFrame_ ? *listFrame_ : defaultListFrame(); }

Rect DropDownList::defaultListFrame() const {
  Rect screen = Screen::main().bounds();
  Rect mine = convertRectTo(bounds(), nullptr);
  double y = mine.maxY();
  // On a screen 568 high, a button from y 500 to 530 would need 650 points, so the list opens
  // above it at 380. When neither side has room it stays below.
  if (y + kDefaultListHeight > screen.height() && mine.y() - kDefaultListHeight >= 0) y = mine.y() - kDefaultListHeight;
  return Rect(mine.x(), y, mine.width(), kDefaultListHeight);
}

void DropDownList::show() {
  if (open_ || !isEnabled()) return;
  Window* w = window();
  if (!w) w = Window::keyWindow();
  if (!w) {
    uiLog("drop-down list not opened: no window");
    return;
  }
  auto keep = self();
  open_ = true;
  // Makes a fade-out still running out of date, so its end does not remove the layer just opened.
  ++generation_;
  if (auto* ed = w->firstResponder()) ed->resignFirstResponder();
  layer_->setFrame(w->bounds());
  layer_->setAlpha(0);
  // After a quick close and reopen the layer is still in the window and only needs to come to the
  // front.
  if (layer_->superview() != w) {
    layer_->removeFromSuperview();
    w->addOverlay(layer_);
  } else {
    w->bringSubviewToFront(layer_.get());
  }
  // Worked out at each opening, so without a set frame the list follows a control that has moved.
  table_->setFrame(listFrame());
  table_->reloadData();
  Animator::animate(kShowDuration, [this] { layer_->setAlpha(1); });
  if (auto* d = delegate_.get()) d->dropDownListDidShow(*this);
}

void DropDownList::hide(std::function<void()> completion) {
  // Also reached by a second call during the fade-out, as open_ is already false: that completion
  // runs at once and the delegate is not told again.
  if (!open_) {
    if (completion) completion();
    return;
  }
  open_ = false;
  uint64_t generation = ++generation_;
  // The fade's blocks use the control directly, so they must hold it until they have run.
  auto keep = self();
  Animator::animate(kHideDuration, [this] { layer_->setAlpha(0); },
                    [this, keep, generation, completion = std::move(completion)](bool) {
                      // Opened again meanwhile: the layer stays.
                      if (generation == generation_) layer_->removeFromSuperview();
                      if (completion) completion();
                    });
  // Told without waiting for the fade to end; the completion is what marks the end.
  if (auto* d = delegate_.get()) d->dropDownListDidHide(*this);
}

void DropDownList::reloadList() { table_->reloadData(); }

void DropDownList::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  button_->setEnabled(enabled);
  // A disabled control must not leave its list open, where rows could still be chosen.
  if (!enabled) hide();
}

void DropDownList::layoutSubviews() {
  Rect b = bounds();
  button_->setFrame(b);
  if (View* arrow = button_->viewWithTag(1)) arrow->setFrame(Rect(b.width() - 22, 0, 18, b.height()));
}

std::shared_ptr<TableViewCell> DropDownList::cellForRow(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("DropDownCell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "DropDownCell");
  cell->textLabel()->setFont(Font::system(14));
  // A reused cell still carries its former row's text and checkmark, so both are set every time. A
  // row beyond the entries gets an empty text instead of reading past the list.
  cell->textLabel()->setText(indexPath.row < int(entries_.size()) ? entries_[size_t(indexPath.row)] : "");
  cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
  cell->setAccessoryType(indexPath.row == selected_ ? TableViewCellAccessory::Checkmark
                                                    : TableViewCellAccessory::None);
  return cell;
}

void DropDownList::didSelectRow(TableView& table, IndexPath indexPath) {
  // Clears the highlight first, so the row does not look pressed the next time the list opens.
  table.deselectRow(indexPath, false);
  selectIndex(indexPath.row);
}

std::string DropDownList::describe() const {
  return Control::describe() + " \"" + displayedText() + "\" selected " + std::to_string(selected_) +
         (open_ ? " open" : "");
}

}  // namespace phone
