/*
 * Implements text entry for a one-line field, a multi-line view and a search bar built around the
 * field. Typed text enters through insertText or deleteBackward, which turn it into a character
 * range and hand it to replace; that asks the delegate, rewrites the UTF-8 string through cut and
 * then reports the change. Typing is ignored until focus has set editing_, so a field or view must
 * become first responder first. The search bar is its inner field's delegate and translates the
 * field's callbacks into its own delegate's terms.
 */
#include "platform/ui/text_field.h"

#include "platform/foundation/bundle.h"
#include "platform/ui/button.h"

namespace phone {

namespace {
// Works on decoded characters, because a TextRange counts characters while the stored text is
// UTF-8 bytes. Out-of-range input is clamped, not refused: for "abc" and {2, 5}, loc is 2 and len
// becomes 1, which gives "ab" plus the replacement.
std::u32string cut(const std::string& text, TextRange r, const std::string& replacement) {
  std::u32string s = utf8Decode(text);
  size_t loc = std::min(r.location, s.size());
  // Must follow the clamp of loc: with loc at most s.size(), this unsigned subtraction cannot
  // wrap.
  size_t len = std::min(r.length, s.size() - loc);
  return s.substr(0, loc) + utf8Decode(replacement) + s.substr(loc + len);
}
// Exact, case-sensitive lookup. On a miss *r is left untouched, so callers can pass a member
// directly and keep its old value when the name is unknown.
bool parseReturnKey(const std::string& t, ReturnKeyType* r) {
  static const std::pair<const char*, ReturnKeyType> names[] = {
      {"default", ReturnKeyType::Default}, {"go", ReturnKeyType::Go}, {"google", ReturnKeyType::Google},
      {"join", ReturnKeyType::Join}, {"next", ReturnKeyType::Next}, {"route", ReturnKeyType::Route},
      {"search", ReturnKeyType::Search}, {"send", ReturnKeyType::Send}, {"yahoo", ReturnKeyType::Yahoo},
      {"done", ReturnKeyType::Done}, {"emergencyCall", ReturnKeyType::EmergencyCall}};
  for (auto& [n, v] : names)
    if (t == n) { *r = v; return true; }
  return false;
}
// Same contract as parseReturnKey: *k is written only on a match. Note that the layout name
// "ascii" maps to ASCIICapable and "email" to EmailAddress.
bool parseKeyboard(const std::string& t, KeyboardType* k) {
  static const std::pair<const char*, KeyboardType> names[] = {
      {"default", KeyboardType::Default}, {"ascii", KeyboardType::ASCIICapable},
      {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation}, {"url", KeyboardType::URL},
      {"numberPad", KeyboardType::NumberPad}, {"phonePad", KeyboardType::PhonePad},
      {"namePhonePad", KeyboardType::NamePhonePad}, {"email", KeyboardType::EmailAddress},
      {"decimalPad", KeyboardType::DecimalPad}};
  for (auto& [n, v] : names)
    if (t == n) { *k = v; return true; }
  return false;
}
}  // namespace

// ----- TextField -----

TextField::TextField() { setBackgroundColor(Color::clear()); }
TextField::TextField(const Rect& frame) : TextField() { setFrame(frame); }

// Text set by code asks no delegate and sends no EditingChanged; those belong to replace and
// clearButtonPressed. A handler of EditingChanged can therefore call setText without calling
// itself again.
void TextField::setText(const std::string& t) {
  text_ = t;
  setNeedsDisplay();
}

std::string TextField::displayedText() const {
  // Tested before secure_, so that an empty secure field shows its placeholder in readable form.
  if (text_.empty()) return placeholder_;
  if (secure_) {
    std::string dots;
    // One bullet per character rather than per byte: a two-byte letter must not show as two dots.
    for (size_t i = 0, n = utf8Length(text_); i < n; ++i) dots += "\u2022";
    return dots;
  }
  return text_;
}

// The old view leaves the hierarchy before the pointer is overwritten; otherwise it would stay on
// screen with nothing here referring to it. Passing null just removes the current view.
void TextField::setLeftView(std::shared_ptr<View> v, TextFieldViewMode mode) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  leftMode_ = mode;
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v, TextFieldViewMode mode) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  rightMode_ = mode;
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

// Runs again whenever editing_ flips, since both focus callbacks call setNeedsLayout; that is how
// the WhileEditing and UnlessEditing views appear and vanish.
void TextField::layoutSubviews() {
  auto shown = [&](TextFieldViewMode m) {
    return m == TextFieldViewMode::Always || (m == TextFieldViewMode::WhileEditing && editing_) ||
           (m == TextFieldViewMode::UnlessEditing && !editing_);
  };
  if (leftView_) {
    Rect f = leftView_->frame();
    // The side view keeps its own size and is centred vertically: a 20-high view in a 30-high
    // field gets y = 15 - 10 = 5.
    leftView_->setFrame({0, bounds().midY() - f.height() / 2, f.width(), f.height()});
    leftView_->setHidden(!shown(leftMode_));
  }
  if (rightView_) {
    Rect f = rightView_->frame();
    // Same centring, but flush with the right edge: a 20-wide view in a 200-wide field starts at x
    // = 180.
    rightView_->setFrame({bounds().maxX() - f.width(), bounds().midY() - f.height() / 2, f.width(), f.height()});
    rightView_->setHidden(!shown(rightMode_));
  }
}

// A field outside a window refuses focus, as the first responder is kept by the window.
bool TextField::canBecomeFirstResponder() const { return isEnabled() && !isHidden() && window(); }

// Returns true at once when the field already has focus, so the delegate is not asked twice.
// editing_ is not set here but in didBecomeFirstResponder.
bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Holds a reference while the delegate runs: it may take the field out of its superview, which
  // could own the last one.
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  return Responder::becomeFirstResponder();
}

// Counterpart of becomeFirstResponder: a field without focus counts as success, and the delegate
// can refuse to let the focus go.
bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->textFieldShouldEndEditing(*this)) return false;
  return Responder::resignFirstResponder();
}

void TextField::endTracking(Point p, const Event&) {
  // A touch that slid off the field before lifting does not start editing.
  if (isInsideForTracking(p)) becomeFirstResponder();
}

void TextField::didBecomeFirstResponder() {
  // Set first, so that the delegate and the action handlers below already see isEditing() as true.
  editing_ = true;
  // Happens before the delegate is told, so textFieldDidBeginEditing sees the emptied text.
  if (clearsOnBegin_) text_.clear();
  setNeedsLayout();
  setNeedsDisplay();
  if (auto* d = delegate_.get()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvents::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
  editing_ = false;
  setNeedsLayout();
  if (auto* d = delegate_.get()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvents::EditingDidEnd);
}

bool TextField::replace(TextRange range, const std::string& replacement) {
  // The delegate is asked while text_ still holds the old text, which range refers to. A refusal
  // leaves the text alone and sends no event.
  if (auto* d = delegate_.get(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  text_ = utf8Encode(cut(text_, range, replacement));
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvents::EditingChanged);
  return true;
}

void TextField::insertText(const std::string& t) {
  if (!editing_) return;
  // An empty range at the end makes the replacement an append: for "abc" it is {3, 0}.
  replace({utf8Length(text_), 0}, t);
}

void TextField::deleteBackward() {
  if (!editing_) return;
  size_t n = utf8Length(text_);
  // Without this test n - 1 would wrap to a huge value on empty text. It also spares the delegate
  // and handlers a change that removes nothing.
  if (n == 0) return;
  replace({n - 1, 1}, "");
}

// Adds no line break to the text. The delegate can stop the key here, as SearchBar does by
// answering false; otherwise the exit actions run.
void TextField::returnKey() {
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->textFieldShouldReturn(*this)) return;
  // Read before the actions are sent, because a handler may add or remove actions. Focus is given
  // up only if somebody listened for the exit event.
  bool exits = hasActions(ControlEvents::EditingDidEndOnExit);
  sendActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
  if (exits) resignFirstResponder();
}

// Asks textFieldShouldClear instead of going through replace, so textFieldShouldChangeCharacters
// is not consulted. EditingChanged is still sent, which keeps listeners such as SearchBar up to
// date.
void TextField::clearButtonPressed() {
  if (auto* d = delegate_.get(); d && !d->textFieldShouldClear(*this)) return;
  text_.clear();
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvents::EditingChanged);
}

bool TextField::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "text") { setText(value); return true; }
  if (key == "placeholder") { setPlaceholder(value); return true; }
  if (key == "font") return applyParsed(value, parseFont, [&](Font f) { setFont(f); });
  if (key == "textColor") return applyParsed(value, parseColor, [&](Color c) { setTextColor(c); });
  if (key == "alignment") return applyParsed(value, parseTextAlignment, [&](TextAlignment a) { setTextAlignment(a); });
  if (key == "secure") return applyParsed(value, parseBool, [&](bool b) { setSecureTextEntry(b); });
  // An unknown style name returns false before any setter runs, so the border keeps its value.
  if (key == "borderStyle") {
    if (value == "none") setBorderStyle(TextBorderStyle::None);
    else if (value == "line") setBorderStyle(TextBorderStyle::Line);
    else if (value == "bezel") setBorderStyle(TextBorderStyle::Bezel);
    else if (value == "roundedRect") setBorderStyle(TextBorderStyle::RoundedRect);
    else return false;
    return true;
  }
  if (key == "returnKey") return parseReturnKey(value, &returnKey_);
  if (key == "keyboard") return parseKeyboard(value, &keyboard_);
  if (key == "backgroundImage") { setBackground(Image::named(value)); return true; }
  if (key == "clearButton") {
    if (value == "never") clearMode_ = TextFieldViewMode::Never;
    else if (value == "whileEditing") clearMode_ = TextFieldViewMode::WhileEditing;
    else if (value == "unlessEditing") clearMode_ = TextFieldViewMode::UnlessEditing;
    else if (value == "always") clearMode_ = TextFieldViewMode::Always;
    else return false;
    return true;
  }
  // Keys not handled above are passed to the base class, so a subclass key takes precedence over a
  // base key of the same name.
  return Control::setLayoutProperty(key, value);
}

std::string TextField::describe() const {
  // Typed text in a secure field goes through displayedText, which keeps it out of the description
  // as dots.
  std::string s = Control::describe() + " text=\"" + (secure_ ? displayedText() : text_) + "\"";
  if (!placeholder_.empty()) s += " placeholder=\"" + placeholder_ + "\"";
  if (editing_) s += " editing";
  return s;
}

// ----- TextView -----

TextView::TextView() { setBackgroundColor(Color::white()); }
// The defaults are in place before setFrame runs, which matters because the size change calls
// updateContentSize and that reads font_ and text_.
TextView::TextView(const Rect& frame) : TextView() { setFrame(frame); }

void TextView::setText(const std::string& t) {
  text_ = t;
  updateContentSize();
}

// Measures the text 16 points narrower than the view and adds 16 to its height. With bounds of 320
// by 100, text is wrapped at 304; a 50-high text gives a content height of 100, a 200-high one
// gives 216. The minimum of the view's own height keeps short text from making content smaller
// than the view.
void TextView::updateContentSize() {
  Size s = measureText(text_, font_, bounds().width() - 16, 0);
  setContentSize({bounds().width(), std::max(bounds().height(), s.height + 16)});
  setNeedsDisplay();
}

// Unlike TextField, the whole start of editing is handled here: editing_ is set and the delegate
// told only after the base class has accepted the focus.
bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  // The delegate is fetched again instead of reusing the earlier pointer, since it may have been
  // destroyed during the calls in between.
  if (auto* d = delegate_.get()) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->textViewShouldEndEditing(*this)) return false;
  return Responder::resignFirstResponder();
}

// Clearing editing_ here, not in resignFirstResponder, leaves it set when the delegate refuses to
// end editing.
void TextView::didResignFirstResponder() {
  editing_ = false;
  if (auto* d = delegate_.get()) d->textViewDidEndEditing(*this);
}

// Takes focus wherever the touch ended; there is no inside test as in TextField::endTracking.
void TextView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (editable_) becomeFirstResponder();
}

bool TextView::replace(TextRange range, const std::string& replacement) {
  if (auto* d = delegate_.get(); d && !d->textViewShouldChangeText(*this, range, replacement)) return false;
  text_ = utf8Encode(cut(text_, range, replacement));
  // The content size is brought up to date before textViewDidChange, so a delegate that resizes
  // the view to its text reads the new height.
  updateContentSize();
  if (auto* d = delegate_.get()) d->textViewDidChange(*this);
  return true;
}

void TextView::insertText(const std::string& t) {
  if (!editing_) return;
  replace({utf8Length(text_), 0}, t);
}

void TextView::deleteBackward() {
  if (!editing_) return;
  size_t n = utf8Length(text_);
  // The test for zero keeps n - 1 from wrapping when there is nothing to delete.
  if (n) replace({n - 1, 1}, "");
}

bool TextView::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "text") { setText(value); return true; }
  if (key == "font") return applyParsed(value, parseFont, [&](Font f) { setFont(f); });
  if (key == "editable") return applyParsed(value, parseBool, [&](bool b) { setEditable(b); });
  if (key == "returnKey") return parseReturnKey(value, &returnKey_);
  if (key == "keyboard") return parseKeyboard(value, &keyboard_);
  return ScrollView::setLayoutProperty(key, value);
}

std::string TextView::describe() const { return View::describe() + " text=\"" + text_ + "\""; }

// ----- SearchBar -----

namespace {
// Adds nothing but its class name, by which the part can be recognised among the bar's subviews.
class SearchBarBackground : public View {
 public:
  const char* className() const override { return "SearchBarBackground"; }
};
}  // namespace

SearchBar::SearchBar() {
  background_ = std::make_shared<SearchBarBackground>();
  background_->setAutoresizingMask(Autoresizing::FlexibleSize);
  // Lets hitTest pass over the background, so touches beside the field reach the bar itself.
  background_->setUserInteractionEnabled(false);
  // The order of the addSubview calls is the stacking order: background at the back, then field,
  // then cancel button.
  addSubview(background_);
  field_ = std::make_shared<TextField>();
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setDelegate(WeakRef<TextFieldDelegate>(static_cast<TextFieldDelegate*>(this)));
  // The actions below are stored in controls the bar owns, so they capture a weak reference; a
  // strong one would form a cycle and keep the bar alive.
  WeakRef<SearchBar> ref(this);
  field_->addAction([ref] {
    if (auto* bar = ref.get())
      if (auto* d = bar->delegate_.get()) d->searchBarTextDidChange(*bar, bar->text());
  }, ControlEvents::EditingChanged);
  addSubview(field_);
  cancel_ = Button::make(ButtonType::System);
  cancel_->setTitle(platformString("Cancel"));
  cancel_->addAction([ref] {
    if (auto* bar = ref.get()) bar->pressCancel();
  }, ControlEvents::TouchUpInside);
  // Matches the initial showsCancel_ of false; the two are changed together in
  // setShowsCancelButton.
  cancel_->setHidden(true);
  addSubview(cancel_);
  setFrame({0, 0, 320, 44});
}

SearchBar::SearchBar(const Rect& frame) : SearchBar() { setFrame(frame); }

// Goes to the field's setText, which sends no event, so searchBarTextDidChange is not called for
// text set by code.
void SearchBar::setText(const std::string& t) {
  field_->setText(t);
}

void SearchBar::setShowsCancelButton(bool s, bool) {
  showsCancel_ = s;
  cancel_->setHidden(!s);
  setNeedsLayout();
}

// Leaves the text and the focus as they are; what cancelling means is up to the delegate. The
// reference held here covers a delegate that removes the bar.
void SearchBar::pressCancel() {
  auto keep = self();
  if (auto* d = delegate_.get()) d->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
  const Rect& b = bounds();
  // Room reserved for the cancel button. In a 320 by 44 bar with the button, the field gets x 8, y
  // 8 and width 320 - 16 - 66 = 238, and the button spans 254 to 314; without it the field is 304
  // wide.
  double right = showsCancel_ ? 66 : 0;
  field_->setFrame({8, std::max(0.0, b.height() / 2 - 14), std::max(0.0, b.width() - 16 - right), 28});
  cancel_->setFrame({b.width() - right, b.height() / 2 - 15, right - 6, 30});
}

// Without a delegate editing is allowed, the same default as in SearchBarDelegate.
bool SearchBar::textFieldShouldBeginEditing(TextField&) {
  if (auto* d = delegate_.get()) return d->searchBarShouldBeginEditing(*this);
  return true;
}
void SearchBar::textFieldDidBeginEditing(TextField&) {
  if (auto* d = delegate_.get()) d->searchBarTextDidBeginEditing(*this);
}
void SearchBar::textFieldDidEndEditing(TextField&) {
  if (auto* d = delegate_.get()) d->searchBarTextDidEndEditing(*this);
}
bool SearchBar::textFieldShouldReturn(TextField&) {
  auto keep = self();
  if (auto* d = delegate_.get()) d->searchBarSearchButtonClicked(*this);
  // Stops TextField::returnKey before its exit actions, so the field keeps its focus after a
  // search unless the delegate takes it away.
  return false;
}

bool SearchBar::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "text") { setText(value); return true; }
  if (key == "placeholder") { setPlaceholder(value); return true; }
  if (key == "prompt") { setPrompt(value); return true; }
  if (key == "showsCancel") return applyParsed(value, parseBool, [&](bool b) { setShowsCancelButton(b); });
  return View::setLayoutProperty(key, value);
}

std::string SearchBar::describe() const {
  return View::describe() + " text=\"" + text() + "\" placeholder=\"" + placeholder() + "\"";
}

}  // namespace phone
