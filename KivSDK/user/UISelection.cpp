/*
 * Shows a small button that opens a list over the whole window and reports the chosen or deleted
 * row to a delegate by index. The list lies in a dim layer that is added to the key window, not to
 * this view, so it can extend beyond the control. show() and hide() keep open_ and generation_ in
 * step with the layer. Choosing a row does not close the list; the delegate does that through
 * controlPressed().
 */
#include "KivSDK/user/UISelection.h"

#include "platform/ui/animation.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace kiv {

UISelection::UISelection(const phone::Rect& frame) : phone::View(frame) {
  setBackgroundColor(phone::Color::clear());
  button_ = phone::Button::make(phone::ButtonType::Custom, bounds());
  button_->setImage(phone::Image::named(kButtonImage));
  button_->setTitleColor(phone::Color::black());
  button_->titleLabel()->setFont(phone::Font::named("Helvetica", 14));
  // The control owns the button and the layer, so a strong reference in their actions would form a
  // cycle and keep all of them alive.
  phone::WeakRef<UISelection> me(this);
  button_->addAction([me] {
    if (auto* s = me.get()) s->buttonPressed();
  }, phone::ControlEvents::TouchUpInside);
  addSubview(button_);

  phone::Rect screen = phone::Screen::main().bounds();
  viewControl_ = std::make_shared<phone::Control>(screen);
  viewControl_->setBackgroundColor(phone::Color::black().withAlpha(0.1));
  viewControl_->addAction([me] {
    if (auto* s = me.get()) s->controlPressed();
  }, phone::ControlEvents::TouchUpInside);

  // Starts centred in height: a list 120 high on a screen of 480 would get y = (480 - 120) / 2 =
  // 180. show() replaces this y.
  table_ = std::make_shared<phone::TableView>(
      phone::Rect{frame.x(), (screen.height() - dropDownHeight_) / 2, frame.width(), dropDownHeight_},
      phone::TableViewStyle::Plain);
  table_->layer().setCornerRadius(5);
  table_->layer().setBorderWidth(1.5);
  table_->layer().setBorderColor(phone::Color::gray());
  table_->setClipsToBounds(true);
  table_->setBackgroundColor(phone::Color::white());
  table_->setRowHeight(kRowHeight);
  table_->setDataSource(phone::WeakRef<phone::TableViewDataSource>(static_cast<phone::TableViewDataSource*>(this)));
  table_->setDelegate(phone::WeakRef<phone::TableViewDelegate>(static_cast<phone::TableViewDelegate*>(this)));
  viewControl_->addSubview(table_);
}

UISelection::~UISelection() {
  // The dim layer may still sit in the window: it goes with the control.
  if (viewControl_) viewControl_->removeFromSuperview();
}

void UISelection::layoutSubviews() { button_->setFrame(bounds()); }

void UISelection::setTableFrame(const phone::Rect& frame) { table_->setFrame(frame); }

phone::Rect UISelection::tableFrame() const { return table_->frame(); }

void UISelection::setSelectionArray(std::vector<Entry> rows) {
  selectionArray_ = std::move(rows);
  table_->reloadData();
}

void UISelection::buttonPressed() { show(); }

void UISelection::controlPressed() { hide(); }

void UISelection::show() {
  phone::Window* w = phone::Window::keyWindow();
  if (!w || open_) return;
  auto keep = self();
  open_ = true;
  // Makes the completion of a fade-out that is still running outdated, so it does not remove the
  // layer being shown now.
  ++generation_;
  if (auto* editing = w->firstResponder()) editing->resignFirstResponder();
  viewControl_->setFrame(phone::Screen::main().bounds());
  viewControl_->setAlpha(0);
  // After a quick reopening the layer is still in the window and just needs to come to the front.
  if (viewControl_->superview() != w) {
    viewControl_->removeFromSuperview();
    w->addOverlay(viewControl_);
  } else {
    w->bringSubviewToFront(viewControl_.get());
  }
  // Just under the control, wherever it sits on the screen.
  phone::Rect list = table_->frame();
  // The window position is converted into this view's coordinates, so the result becomes more
  // negative the lower the control sits, and subtracting it moves the list down. With a button 30
  // high and a converted y of -178, the list starts at 30 + 20 + 178 = 228.
  double y = button_->frame().height() + 20 - convertRectFrom(frame(), w).y();
  table_->setFrame({list.x(), y, list.width(), list.height()});
  table_->reloadData();
  phone::Animator::animate(kShowDuration, [this] { viewControl_->setAlpha(1); });
}

void UISelection::hide() {
  if (!open_) return;
  open_ = false;
  // If this call makes the number 6 and a reopening makes it 7, the completion still holds 6 and
  // leaves the layer alone. The captured reference keeps the control alive until then.
  uint64_t generation = ++generation_;
  auto keep = self();
  phone::Animator::animate(kHideDuration, [this] { viewControl_->setAlpha(0); },
                           [this, keep, generation](bool) {
                             // Opened again meanwhile: the layer stays.
                             if (generation == generation_) viewControl_->removeFromSuperview();
                           });
}

std::shared_ptr<phone::TableViewCell> UISelection::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) {
    cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
    auto remove = phone::Button::make(phone::ButtonType::Custom, {0, 0, 16, 16});
    remove->setImage(phone::Image::named(kDeleteImage));
    remove->addTarget(this, &UISelection::deleteRow, phone::ControlEvents::TouchUpInside);
    cell->setAccessoryView(remove);
  }
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  cell->textLabel()->setFont(phone::Font::system(12));
  int row = indexPath.row;
  bool inRange = row >= 0 && row < int(selectionArray_.size());
  cell->textLabel()->setText(inRange ? selectionArray_[size_t(row)].second : "");
  // A reused cell's button names the row it shows now.
  if (auto* remove = cell->accessoryView()) remove->setTag(inRange ? row : -1);
  return cell;
}

void UISelection::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  table.deselectRow(indexPath, false);
  if (indexPath.row < 0 || indexPath.row >= int(selectionArray_.size())) return;
  if (auto* d = delegate_.get()) d->selectionDidSelected(indexPath.row);
}

void UISelection::deleteRow(phone::Button& sender) {
  int row = sender.tag();
  if (row < 0 || row >= int(selectionArray_.size())) return;
  // The delegate might release the control during its callback; this reference lasts until the
  // reload is done.
  auto keep = self();
  selectionArray_.erase(selectionArray_.begin() + row);
  if (auto* d = delegate_.get()) d->selectionDeleteRow(row);
  // The reload renews the button tags: after deleting row 1 of three, the former row 2 must carry
  // the tag 1.
  table_->reloadData();
}

}  // namespace kiv
