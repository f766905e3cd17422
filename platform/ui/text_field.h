// Text input: the one-line text field, the multi-line text view and the search
// bar. Typing reaches the first responder through the TextInput interface
// (tests and the presenter type the same way).
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace phone {

// The layout strings for these values are listed in parseKeyboard, so a new value needs an entry
// there to be usable from a layout.
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
// Paired with the name table in parseReturnKey in the same way.
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Used for the clear button and for the left and right views; layoutSubviews evaluates it against
// editing_ for the two side views.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

// What the keyboard talks to.
class TextInput {
 public:
  // Virtual, so that an object can be destroyed through a TextInput pointer.
  virtual ~TextInput() = default;
  // Types text at the end (the stand-in keeps no caret).
  virtual void insertText(const std::string& text) = 0;
  // Removes the last character of the text, or does nothing when it is empty.
  virtual void deleteBackward() = 0;
  // The return key.
  virtual void returnKey() = 0;
  // The real text, also for a secure field; TextField::displayedText is the masked form.
  virtual std::string currentText() const = 0;
};

// Counts decoded characters, not UTF-8 bytes. A length of 0 marks an insertion point, as
// insertText uses at the end of the text. Ranges past the end are clamped when the text is cut.
struct TextRange {
  size_t location = 0, length = 0;  // in characters
};

class TextField;
// The "Should" methods are asked before anything changes and can refuse; the "Did" methods report
// afterwards. The defaults allow everything, so a delegate overrides just what it needs. Deriving
// virtually from Trackable lets one class implement several delegates and still carry a single
// life token.
class TextFieldDelegate : public virtual Trackable {
 public:
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  // The field still holds its old text during this call. An empty replacement is a deletion, a
  // range of length 0 an insertion.
  virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
    return true;
  }
  // Asked by clearButtonPressed in place of textFieldShouldChangeCharacters.
  virtual bool textFieldShouldClear(TextField& field) { return true; }
  // Answering false ends the handling of the return key: no EditingDidEndOnExit is sent and the
  // field keeps its focus.
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

// Control supplies the event actions, TextInput the typing interface. Both a delegate and action
// handlers can follow an edit: the delegate may veto it, while handlers hear of it once it is
// done.
class TextField : public Control, public TextInput {
 public:
  TextField();
  explicit TextField(const Rect& frame);
  const char* className() const override { return "TextField"; }

  const std::string& text() const { return text_; }
  // Meant for code rather than typing: neither the delegate nor the EditingChanged handlers hear
  // of it.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p) { placeholder_ = p; setNeedsDisplay(); }
  const Font& font() const { return font_; }
  void setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  TextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(TextBorderStyle b) { border_ = b; setNeedsDisplay(); }
  const std::shared_ptr<Image>& background() const { return background_; }
  void setBackground(std::shared_ptr<Image> image) { background_ = std::move(image); setNeedsDisplay(); }
  bool isSecureTextEntry() const { return secure_; }
  // Affects what is shown, not what is stored: text() still returns the characters as typed.
  void setSecureTextEntry(bool s) { secure_ = s; setNeedsDisplay(); }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  AutocapitalizationType autocapitalizationType() const { return autocap_; }
  void setAutocapitalizationType(AutocapitalizationType a) { autocap_ = a; }
  bool autocorrection() const { return autocorrection_; }
  void setAutocorrection(bool a) { autocorrection_ = a; }
  TextFieldViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  // When set, didBecomeFirstResponder empties the text before the delegate is told that editing
  // began.
  void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
  // Views at the ends of the field.
  void setLeftView(std::shared_ptr<View> v, TextFieldViewMode mode = TextFieldViewMode::Always);
  // Replaces the earlier view, if there is one, and shares ownership of the new one. The view's
  // own frame size is kept by the layout; its position is not.
  void setRightView(std::shared_ptr<View> v, TextFieldViewMode mode = TextFieldViewMode::Always);
  // A borrowed pointer, null when no view is set; it is good for as long as the field or someone
  // else holds the view.
  View* leftView() const { return leftView_.get(); }
  View* rightView() const { return rightView_.get(); }
  // A view shown instead of the keyboard (a picker).
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
  View* inputView() const { return inputView_.get(); }

  // Does not keep the delegate alive. Once it is destroyed, delegate() answers null and the field
  // behaves as if none were set.
  void setDelegate(WeakRef<TextFieldDelegate> d) { delegate_ = std::move(d); }
  TextFieldDelegate* delegate() const { return delegate_.get(); }

  bool isEditing() const { return editing_; }
  // What is drawn: the text (dots when secure), or the placeholder.
  std::string displayedText() const;
  // The clear button (when shown by the mode): empties the field.
  void clearButtonPressed();

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void returnKey() override;
  std::string currentText() const override { return text_; }
  void endTracking(Point p, const Event& event) override;
  void layoutSubviews() override;

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 protected:
  // These two callbacks are where editing_ changes, so an override has to call the base version or
  // typing will stay ignored.
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  // Replaces characters, asking the delegate first; true when done.
  bool replace(TextRange range, const std::string& replacement);

 private:
  // The text is UTF-8; lengths and ranges are worked out on the decoded form.
  std::string text_, placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle border_ = TextBorderStyle::None;
  std::shared_ptr<Image> background_;
  // insertText and deleteBackward do nothing while editing_ is false.
  bool secure_ = false, autocorrection_ = true, clearsOnBegin_ = false, editing_ = false;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  AutocapitalizationType autocap_ = AutocapitalizationType::Sentences;
  // The side modes stay at Never until setLeftView or setRightView supplies one, whose default is
  // Always.
  TextFieldViewMode clearMode_ = TextFieldViewMode::Never, leftMode_ = TextFieldViewMode::Never,
                    rightMode_ = TextFieldViewMode::Never;
  // The left and right views are also subviews of the field; the input view is merely stored here.
  std::shared_ptr<View> leftView_, rightView_, inputView_;
  WeakRef<TextFieldDelegate> delegate_;
};

class TextView;
// Follows the pattern of TextFieldDelegate. There is no question about the return key, because a
// text view treats it as ordinary typing that passes through textViewShouldChangeText with "\n" as
// the replacement.
class TextViewDelegate : public virtual Trackable {
 public:
  virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
  virtual void textViewDidBeginEditing(TextView& view) {}
  virtual bool textViewShouldEndEditing(TextView& view) { return true; }
  virtual void textViewDidEndEditing(TextView& view) {}
  virtual bool textViewShouldChangeText(TextView& view, TextRange range, const std::string& replacement) { return true; }
  // Sent after typing and deleting, once the content size is current; not sent by setText.
  virtual void textViewDidChange(TextView& view) {}
};

// The multi-line text view; the return key types a line break.
class TextView : public ScrollView, public TextInput {
 public:
  TextView();
  explicit TextView(const Rect& frame);
  const char* className() const override { return "TextView"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  // A different font changes the wrapped height, so the content is measured again; colour and
  // alignment need just a redraw.
  void setFont(const Font& f) { font_ = f; updateContentSize(); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  bool isEditable() const { return editable_; }
  // Read by canBecomeFirstResponder and touchesEnded, which is how a read-only view is kept from
  // taking focus.
  void setEditable(bool e) { editable_ = e; }
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType k) { keyboard_ = k; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
  void setDelegate(WeakRef<TextViewDelegate> d) { delegate_ = std::move(d); }
  TextViewDelegate* delegate() const { return delegate_.get(); }
  bool isEditing() const { return editing_; }

  // Says nothing about the window: becomeFirstResponder tests that separately, so true here does
  // not yet mean that focus can be taken.
  bool canBecomeFirstResponder() const override { return editable_ && !isHidden(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // Goes through insertText, so it needs editing_ and the delegate's consent like a typed letter.
  void returnKey() override { insertText("\n"); }
  std::string currentText() const override { return text_; }
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 protected:
  void didResignFirstResponder() override;
  // The wrap width comes from the bounds, so a resize can change the number of lines and with it
  // the content height.
  void boundsSizeChanged(Size oldSize) override { updateContentSize(); }

 private:
  bool replace(TextRange range, const std::string& replacement);
  // Has to run after a change of text, font or bounds size; it also requests the redraw, so
  // callers need not.
  void updateContentSize();
  std::string text_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  // editable_ is a setting, editing_ a state: the latter is true from gaining focus until
  // didResignFirstResponder.
  bool editable_ = true, editing_ = false;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  WeakRef<TextViewDelegate> delegate_;
};

class SearchBar;
// Receives the inner field's events with the bar as the sender, so that clients need not know the
// field.
class SearchBarDelegate : public virtual Trackable {
 public:
  virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
  virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
  // The text is that of the field after the change. It comes from typing, deleting or the clear
  // button.
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

enum class BarStyle { Default, Black, BlackTranslucent };

// The search bar: a background part (a subview of class
// "SearchBarBackground", which screens may remove), a text field and an
// optional cancel button. The return key is its search key.
class SearchBar : public View, public TextFieldDelegate {
 public:
  SearchBar();
  explicit SearchBar(const Rect& frame);
  const char* className() const override { return "SearchBar"; }

  // The bar keeps no copy of the text; the field is the one place where it is stored.
  std::string text() const { return field_->text(); }
  void setText(const std::string& t);
  const std::string& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(const std::string& p) { prompt_ = p; setNeedsDisplay(); }
  bool showsCancelButton() const { return showsCancel_; }
  // Hides or shows the button at once and asks for a layout, in which the field gives up or
  // regains the button's room.
  void setShowsCancelButton(bool s, bool animated = false);
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; setNeedsDisplay(); }
  const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::shared_ptr<Image> i) { backgroundImage_ = std::move(i); setNeedsDisplay(); }
  // This is the bar's own delegate. The inner field's delegate is the bar itself, and replacing
  // that one would cut off the begin, end and search callbacks.
  void setDelegate(WeakRef<SearchBarDelegate> d) { delegate_ = std::move(d); }
  SearchBarDelegate* delegate() const { return delegate_.get(); }

  TextField* textField() const { return field_.get(); }
  Button* cancelButton() const { return cancel_.get(); }
  // Still answers the background after a screen has taken it out of the bar, because background_
  // holds its own reference.
  View* backgroundView() const { return background_.get(); }
  // As a tap on the cancel button.
  void pressCancel();

  // Focus belongs to the inner field, so the bar passes both requests on and is not itself the
  // first responder.
  bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return field_->resignFirstResponder(); }
  void layoutSubviews() override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

  // The field's delegate operations.
  bool textFieldShouldBeginEditing(TextField& field) override;
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;

 private:
  // These three are created in the constructor and not replaced later, which is why the methods
  // use field_ and cancel_ without a null test.
  std::shared_ptr<View> background_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::string prompt_;
  bool showsCancel_ = false;
  BarStyle style_ = BarStyle::Default;
  std::shared_ptr<Image> backgroundImage_;
  WeakRef<SearchBarDelegate> delegate_;
};

}  // namespace phone
