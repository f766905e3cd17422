/*
 * Shows modal boxes over a window and carries a button press through to their delegates. The base
 * class keeps the titles, the button views and a shared list of shown boxes, while the two
 * subclasses add their own delegate calls and layout. Buttons are known by position, so the
 * titles, the button views and the alert's handlers share one numbering. A press runs clicked(),
 * then willDismiss(), and once the animation has ended the box leaves the window and didDismiss()
 * runs. While shown, a box owns itself, so the caller may drop its own reference.
 */
#include "platform/ui/alert.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/bars.h"
#include "platform/ui/window.h"

namespace phone {

namespace {
// Boxes in the order they were shown. The references are weak, so being listed here does not keep
// a box alive.
std::vector<WeakRef<ModalBox>>& shownBoxes() {
  static std::vector<WeakRef<ModalBox>> v;
  return v;
}
}  // namespace

ModalBox::~ModalBox() = default;

// Drops destroyed and dismissed boxes from the list before copying it, so the pointers returned
// are not null. A box still animating out counts as visible until its animation ends.
std::vector<ModalBox*> ModalBox::visibleBoxes() {
  auto& v = shownBoxes();
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return !w.get() || !w->visible_; }), v.end());
  std::vector<ModalBox*> out;
  for (auto& w : v) out.push_back(w.get());
  return out;
}

ModalBox* ModalBox::topBox() {
  auto v = visibleBoxes();
  return v.empty() ? nullptr : v.back();
}

std::string ModalBox::buttonTitleAtIndex(int i) const {
  return i >= 0 && i < int(titles_.size()) ? titles_[size_t(i)] : "";
}

int ModalBox::indexOfButton(const std::string& t) const {
  for (size_t i = 0; i < titles_.size(); ++i)
    if (titles_[i] == t) return int(i);
  return -1;
}

void ModalBox::setTitle(const std::string& t) {
  title_ = t;
  setNeedsLayout();
}

// Appends the title and its button at the same position in both vectors, which lets one index
// serve for both: the first title gets 0, the next 1.
int ModalBox::addTitle(const std::string& t) {
  titles_.push_back(t);
  auto b = Button::make(ButtonType::System);
  b->setTitle(t);
  int index = int(titles_.size()) - 1;
  // The box owns the button and the button holds this action, so a strong reference here would
  // form a cycle that keeps both alive.
  WeakRef<ModalBox> ref(this);
  b->addAction([ref, index] {
    if (auto* box = ref.get()) box->pressButton(index);
  }, ControlEvents::TouchUpInside);
  buttons_.push_back(b);
  addSubview(b);
  setNeedsLayout();
  return index;
}

// Runs any pending layout first, so the button handed out already has its frame.
Button* ModalBox::buttonAtIndex(int i) {
  layoutIfNeeded();
  return i >= 0 && i < int(buttons_.size()) ? buttons_[size_t(i)].get() : nullptr;
}

bool ModalBox::pressButton(int index) {
  if (!visible_ || index < 0 || index >= int(titles_.size())) return false;
  // With instant animations dismissBox() finishes before it returns and clears keepAlive_, which
  // may be the last owner. This copy holds the box until the press is done.
  auto keep = keepAlive_;
  // If a callback in here has already completed a dismissal, visible_ is false and the
  // dismissBox() call below returns without telling the delegate again.
  clicked(index);
  dismissBox(index, true);
  return true;
}

// Puts the box into the window and makes it own itself until dismissal. Does nothing for a null
// window or a box that is already visible.
void ModalBox::showIn(Window* w) {
  if (visible_ || !w) return;
  keepAlive_ = self();
  visible_ = true;
  dim_ = std::make_shared<View>(w->bounds());
  dim_->setBackgroundColor(Color::black().withAlpha(0.4));
  // The dimming view goes in before the box, so that the box lies above it. Both cover the whole
  // window; the visible panel is placed inside the box by layoutSubviews().
  w->addOverlay(dim_);
  setFrame(w->bounds());
  w->addOverlay(keepAlive_);
  if (View* fr = w->firstResponder()) fr->resignFirstResponder();
  shownBoxes().push_back(WeakRef<ModalBox>(this));
  // Lays out now, so frames are ready when the caller goes on to its did-present call.
  w->layoutTree();
}

// Tells the subclass at once that the box will go, and does the removal in finish, either
// immediately or after the 0.2 second animation. Does nothing when the box is not visible.
void ModalBox::dismissBox(int index, bool animated) {
  if (!visible_) return;
  auto keep = keepAlive_;
  willDismiss(index);
  // The lambda uses a raw this, which stays valid because it also holds keep.
  auto finish = [this, keep, index] {
    // Cleared before didDismiss(), so a delegate asking for the top box there no longer finds this
    // one.
    visible_ = false;
    if (dim_) dim_->removeFromSuperview();
    dim_.reset();
    removeFromSuperview();
    didDismiss(index);
    keepAlive_.reset();
  };
  if (animated) Animator::afterAnimation(0.2, finish);
  else finish();
}

// ----- AlertView -----

AlertView::AlertView() {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::system(14));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  addSubview(titleLabel_);
  addSubview(messageLabel_);
}

AlertView::AlertView(const std::string& title, const std::string& message, WeakRef<AlertViewDelegate> delegate,
                     const std::string& cancelButtonTitle, std::vector<std::string> others)
    : AlertView() {
  setTitle(title);
  setMessage(message);
  delegate_ = std::move(delegate);
  // Adding the cancel title first gives it index 0: "No" with others "Yes" and "Later" become 0, 1
  // and 2. With an empty cancel title cancel_ stays -1 and the others start at 0.
  if (!cancelButtonTitle.empty()) cancel_ = addTitle(cancelButtonTitle);
  for (auto& o : others) addTitle(o);
}

void AlertView::setMessage(const std::string& m) {
  message_ = m;
  setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& t) { return addTitle(t); }

// The handler is stored under the button's index, where clicked() looks it up.
int AlertView::addButton(const std::string& t, std::function<void()> handler) {
  int i = addTitle(t);
  handlers_[i] = std::move(handler);
  return i;
}

// With the cancel button at 0 and one more button this gives 1; with nothing but the cancel button
// it gives -1.
int AlertView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancel_) return i;
  return -1;
}

// Replaces the fields instead of adjusting them, so text already typed is lost. The login style
// makes two fields, of which the second is secure; the other input styles make one.
void AlertView::setAlertViewStyle(AlertViewStyle s) {
  style_ = s;
  for (auto& f : fields_) f->removeFromSuperview();
  fields_.clear();
  int n = s == AlertViewStyle::Default ? 0 : (s == AlertViewStyle::LoginAndPasswordInput ? 2 : 1);
  for (int i = 0; i < n; ++i) {
    auto f = std::make_shared<TextField>();
    f->setBorderStyle(TextBorderStyle::Line);
    f->setSecureTextEntry(s == AlertViewStyle::SecureTextInput || (s == AlertViewStyle::LoginAndPasswordInput && i == 1));
    fields_.push_back(f);
    addSubview(f);
  }
  setNeedsLayout();
}

TextField* AlertView::textFieldAtIndex(int i) const {
  return i >= 0 && i < int(fields_.size()) ? fields_[size_t(i)].get() : nullptr;
}

void AlertView::addContentView(std::shared_ptr<View> v) {
  addSubview(std::move(v));
  setNeedsLayout();
}

void AlertView::show() {
  Window* w = Window::keyWindow();
  if (!w) {
    uiLog("alert \"" + title_ + "\" not shown: no key window");
    return;
  }
  // showIn() sets keepAlive_ only later, so this reference covers the will-present callback, which
  // might release the caller's.
  auto keep = self();
  if (auto* d = delegate_.get()) d->alertViewWillPresent(*this);
  showIn(w);
  // Has to follow showIn(), which makes the window's current first responder resign.
  if (!fields_.empty()) fields_[0]->becomeFirstResponder();
  if (auto* d = delegate_.get()) d->alertViewDidPresent(*this);
}

// Dismisses without a press: clicked() is not called, so neither the button's handler nor the
// delegate's clicked call runs.
void AlertView::dismissWithClickedButtonIndex(int index, bool animated) { dismissBox(index, animated); }

void AlertView::clicked(int index) {
  if (auto* d = delegate_.get()) d->alertViewClickedButtonAtIndex(*this, index);
  auto it = handlers_.find(index);
  if (it != handlers_.end() && it->second) it->second();
}
void AlertView::willDismiss(int index) {
  if (auto* d = delegate_.get()) d->alertViewWillDismiss(*this, index);
}
void AlertView::didDismiss(int index) {
  if (auto* d = delegate_.get()) d->alertViewDidDismiss(*this, index);
}

// Stacks the views downwards from y = 20 as if the box began at the origin, then centres the box
// and shifts them. With a title 20 high, a message 17 high and two buttons, the message sits at
// 44, the buttons at 73 and the height is 117. In a 320 by 480 window the box then starts at (25,
// 181).
void AlertView::layoutSubviews() {
  const double W = 270;
  double y = 20;
  titleLabel_->setText(title_);
  messageLabel_->setText(message_);
  Size ts = title_.empty() ? Size{} : measureText(title_, titleLabel_->font(), W - 32, 0);
  titleLabel_->setFrame({16, y, W - 32, ts.height});
  y += ts.height + (title_.empty() ? 0 : 4);
  Size ms = message_.empty() ? Size{} : measureText(message_, messageLabel_->font(), W - 32, 0);
  messageLabel_->setFrame({16, y, W - 32, ms.height});
  y += ms.height + 12;
  for (auto& f : fields_) {
    f->setFrame({16, y, W - 32, 26});
    y += 32;
  }
  // Added content views push the buttons down: y moves to 8 points below the lowest of them, if
  // that is further down than the alert's own text and fields.
  for (auto& s : subviews()) {
    bool own = s == titleLabel_ || s == messageLabel_ ||
               std::find(buttons_.begin(), buttons_.end(), s) != buttons_.end() ||
               std::find(fields_.begin(), fields_.end(), s) != fields_.end();
    if (!own) y = std::max(y, s->frame().maxY() + 8);
  }
  int n = numberOfButtons();
  if (n == 2) {
    // Side by side: the cancel button on the left.
    int left = cancel_ == 1 ? 1 : 0;
    // Button 0 goes left unless the cancel index is 1, so without a cancel button the two keep
    // their order.
    buttons_[size_t(left)]->setFrame({0, y, W / 2, 44});
    buttons_[size_t(1 - left)]->setFrame({W / 2, y, W / 2, 44});
    y += 44;
  } else {
    for (int i = 0; i < n; ++i) {
      if (i == cancel_) continue;
      buttons_[size_t(i)]->setFrame({0, y, W, 44});
      y += 44;
    }
    // setCancelButtonIndex() accepts any number, so the range is checked before indexing. The
    // cancel button comes last in a column, whatever its index.
    if (cancel_ >= 0 && cancel_ < n) {
      buttons_[size_t(cancel_)]->setFrame({0, y, W, 44});
      y += 44;
    }
  }
  // The box is centred; its views were placed relative to its top-left.
  box_ = {std::floor((bounds().width() - W) / 2), std::floor((bounds().height() - y) / 2), W, y};
  for (auto& s : subviews()) {
    bool own = s == titleLabel_ || s == messageLabel_ ||
               std::find(buttons_.begin(), buttons_.end(), s) != buttons_.end() ||
               std::find(fields_.begin(), fields_.end(), s) != fields_.end();
    // The alert's own views got fresh frames above, so the offset does not add up over repeated
    // layouts. A content view keeps its frame between layouts and would drift, so it is left to
    // the hook.
    if (own) s->setFrame(s->frame().offsetBy(box_.x(), box_.y()));
  }
  // Runs last, when box_ and the button frames are final and the hook can place content by them.
  if (afterLayout_) afterLayout_(*this);
}

std::string AlertView::describe() const {
  std::string s = std::string("AlertView \"") + title_ + "\" \"" + message_ + "\" [";
  for (size_t i = 0; i < titles_.size(); ++i) s += (i ? "|" : "") + titles_[i];
  return s + "]";
}

// ----- ActionSheet -----

ActionSheet::ActionSheet() {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(13));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(titleLabel_);
}

ActionSheet::ActionSheet(const std::string& title, WeakRef<ActionSheetDelegate> delegate,
                         const std::string& cancelTitle, const std::string& destructiveTitle,
                         std::vector<std::string> others)
    : ActionSheet() {
  setTitle(title);
  delegate_ = std::move(delegate);
  // The order of these calls sets the indexes: a destructive title, two others and a cancel title
  // become 0, 1, 2 and 3. An empty title takes no index.
  if (!destructiveTitle.empty()) destructive_ = addTitle(destructiveTitle);
  for (auto& o : others) addTitle(o);
  if (!cancelTitle.empty()) cancel_ = addTitle(cancelTitle);
}

int ActionSheet::addButtonWithTitle(const std::string& t) { return addTitle(t); }

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancel_ && i != destructive_) return i;
  return -1;
}

// Common end of the show calls: a null window falls back to the key window, and without one the
// sheet is only logged.
void ActionSheet::showWith(const std::string& kind, const Rect& rect, Window* w) {
  if (!w) w = Window::keyWindow();
  if (!w) {
    uiLog("action sheet not shown: no key window");
    return;
  }
  auto keep = self();
  // Stored before the will-present call, so the delegate can already read where the sheet comes
  // from.
  fromKind_ = kind;
  fromRect_ = rect;
  if (auto* d = delegate_.get()) d->actionSheetWillPresent(*this);
  showIn(w);
  if (auto* d = delegate_.get()) d->actionSheetDidPresent(*this);
}

// A null view gives an empty rectangle and the key window.
void ActionSheet::showInView(View* v) {
  showWith("view", v ? v->convertRectTo(v->bounds(), nullptr) : Rect{}, v ? v->window() : nullptr);
}
void ActionSheet::showFromRect(const Rect& r, View* v, bool) {
  showWith("rect", v ? v->convertRectTo(r, nullptr) : r, v ? v->window() : nullptr);
}
void ActionSheet::showFromTabBar(TabBar* bar) {
  showWith("tabBar", bar ? bar->convertRectTo(bar->bounds(), nullptr) : Rect{}, bar ? bar->window() : nullptr);
}
void ActionSheet::showFromToolbar(Toolbar* bar) {
  showWith("toolbar", bar ? bar->convertRectTo(bar->bounds(), nullptr) : Rect{}, bar ? bar->window() : nullptr);
}
void ActionSheet::showFromBarButtonItem(BarButtonItem* item, bool) {
  View* v = item ? item->view().get() : nullptr;
  showWith("barButtonItem", v ? v->convertRectTo(v->bounds(), nullptr) : Rect{}, v ? v->window() : nullptr);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) { dismissBox(index, animated); }

void ActionSheet::clicked(int index) {
  if (auto* d = delegate_.get()) d->actionSheetClickedButtonAtIndex(*this, index);
}
void ActionSheet::willDismiss(int index) {
  if (auto* d = delegate_.get()) d->actionSheetWillDismiss(*this, index);
}
void ActionSheet::didDismiss(int index) {
  if (auto* d = delegate_.get()) d->actionSheetDidDismiss(*this, index);
}

// Fills the sheet upwards from the bottom edge by computing the total height first. With a title,
// two buttons and a cancel button h is 192, so in a height of 480 the title starts at 296, the
// buttons at 340 and 384, and the cancel button at 436, ending exactly at 480.
void ActionSheet::layoutSubviews() {
  const Rect& b = bounds();
  double h = (title_.empty() ? 0 : 44) + 44.0 * numberOfButtons() + (cancel_ >= 0 ? 8 : 0) + 8;
  double y = b.height() - h + 8;
  titleLabel_->setText(title_);
  titleLabel_->setHidden(title_.empty());
  if (!title_.empty()) {
    titleLabel_->setFrame({8, y, b.width() - 16, 44});
    y += 44;
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i == cancel_) continue;
    buttons_[size_t(i)]->setFrame({8, y, b.width() - 16, 44});
    if (i == destructive_) buttons_[size_t(i)]->setTitleColor(Color::red());
    y += 44;
  }
  if (cancel_ >= 0 && cancel_ < numberOfButtons()) buttons_[size_t(cancel_)]->setFrame({8, y + 8, b.width() - 16, 44});
}

// Gives, for example, ActionSheet "Photo" [Delete|Save|Cancel], with the titles in index order.
std::string ActionSheet::describe() const {
  std::string s = std::string("ActionSheet \"") + title_ + "\" [";
  for (size_t i = 0; i < titles_.size(); ++i) s += (i ? "|" : "") + titles_[i];
  return s + "]";
}

}  // namespace phone
