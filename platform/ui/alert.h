// The alert view and the action sheet.
//
// An alert has a title, a message and buttons: the cancel button first (index
// 0) when it is given at creation, then the other buttons in order. show()
// puts it over everything in the key window (a dimming view and the box);
// several shown alerts stack, the newest on top. A button press tells the
// delegate, in this order: clickedButtonAtIndex, willDismiss, didDismiss; the
// alert then leaves the window. Content views added to the alert sit in its
// box; a subclass (or the after-layout hook) may move them after the alert's
// own layout.
//
// An action sheet lists the destructive button first, then the others, then
// the cancel button, unless the indexes are set otherwise.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace phone {

class AlertView;
class ActionSheet;
class TabBar;
class Toolbar;
class BarButtonItem;

class AlertViewDelegate : public virtual Trackable {
 public:
  virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) {}
  virtual void alertViewWillPresent(AlertView& alert) {}
  virtual void alertViewDidPresent(AlertView& alert) {}
  virtual void alertViewWillDismiss(AlertView& alert, int index) {}
  virtual void alertViewDidDismiss(AlertView& alert, int index) {}
  virtual void alertViewCancel(AlertView& alert) {}
  virtual bool alertViewShouldEnableFirstOtherButton(AlertView& alert) { return true; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// What alerts and sheets share: a stack of those shown, and buttons.
class ModalBox : public View {
 public:
  ~ModalBox() override;
  int numberOfButtons() const { return int(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  const std::vector<std::string>& buttonTitles() const { return titles_; }
  int cancelButtonIndex() const { return cancel_; }
  void setCancelButtonIndex(int i) { cancel_ = i; setNeedsLayout(); }
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  bool isVisible() const { return visible_; }
  // The button views, by index (made at layout).
  Button* buttonAtIndex(int index);
  // Presses a button as a tap would; false when there is no such button.
  bool pressButton(int index);
  // The index of the first button with that title, or -1.
  int indexOfButton(const std::string& title) const;

  // Every alert and sheet on screen, oldest first.
  static std::vector<ModalBox*> visibleBoxes();
  // The one on top (null when none).
  static ModalBox* topBox();

 protected:
  int addTitle(const std::string& t);
  void showIn(Window* window);
  void dismissBox(int index, bool animated);
  virtual void clicked(int index) = 0;
  virtual void willDismiss(int index) = 0;
  virtual void didDismiss(int index) = 0;
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::string title_;
  int cancel_ = -1;
  bool visible_ = false;
  std::shared_ptr<View> dim_;
  std::shared_ptr<View> keepAlive_;
};

class AlertView : public ModalBox {
 public:
  AlertView();
  // Buttons: the cancel button (when not empty) at index 0, then the others.
  AlertView(const std::string& title, const std::string& message, WeakRef<AlertViewDelegate> delegate,
            const std::string& cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  const char* className() const override { return "AlertView"; }

  const std::string& message() const { return message_; }
  void setMessage(const std::string& m);
  int addButtonWithTitle(const std::string& title);
  // A button that runs a handler when pressed (after the delegate's call).
  int addButton(const std::string& title, std::function<void()> handler);
  int firstOtherButtonIndex() const;
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle s);
  // The text fields of the input styles (null otherwise).
  TextField* textFieldAtIndex(int index) const;
  void setDelegate(WeakRef<AlertViewDelegate> d) { delegate_ = std::move(d); }
  AlertViewDelegate* delegate() const { return delegate_.get(); }

  // Shows it in the key window (and keeps it alive while shown).
  void show();
  void dismissWithClickedButtonIndex(int index, bool animated);

  // Extra views in the box.
  void addContentView(std::shared_ptr<View> v);
  // Runs after the alert's own layout (the place to move content views).
  void setAfterLayout(std::function<void(AlertView&)> hook) { afterLayout_ = std::move(hook); }
  Label* titleLabel() const { return titleLabel_.get(); }
  Label* messageLabel() const { return messageLabel_.get(); }
  // The box (own coordinates).
  Rect boxRect() const { return box_; }

  void layoutSubviews() override;
  std::string describe() const override;

 protected:
  void clicked(int index) override;
  void willDismiss(int index) override;
  void didDismiss(int index) override;

 private:
  std::string message_;
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::vector<std::shared_ptr<TextField>> fields_;
  std::map<int, std::function<void()>> handlers_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  Rect box_;
  std::function<void(AlertView&)> afterLayout_;
  WeakRef<AlertViewDelegate> delegate_;
};

class ActionSheetDelegate : public virtual Trackable {
 public:
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {}
  virtual void actionSheetWillPresent(ActionSheet& sheet) {}
  virtual void actionSheetDidPresent(ActionSheet& sheet) {}
  virtual void actionSheetWillDismiss(ActionSheet& sheet, int index) {}
  virtual void actionSheetDidDismiss(ActionSheet& sheet, int index) {}
  virtual void actionSheetCancel(ActionSheet& sheet) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public ModalBox {
 public:
  ActionSheet();
  // Buttons: the destructive one (when not empty), the others, the cancel one
  // (when not empty).
  ActionSheet(const std::string& title, WeakRef<ActionSheetDelegate> delegate, const std::string& cancelButtonTitle,
              const std::string& destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
  const char* className() const override { return "ActionSheet"; }

  int addButtonWithTitle(const std::string& title);
  int destructiveButtonIndex() const { return destructive_; }
  void setDestructiveButtonIndex(int i) { destructive_ = i; setNeedsLayout(); }
  int firstOtherButtonIndex() const;
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }
  void setDelegate(WeakRef<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  ActionSheetDelegate* delegate() const { return delegate_.get(); }

  void showInView(View* view);
  void showFromRect(const Rect& rect, View* inView, bool animated);
  void showFromTabBar(TabBar* bar);
  void showFromToolbar(Toolbar* bar);
  void showFromBarButtonItem(BarButtonItem* item, bool animated);
  void dismissWithClickedButtonIndex(int index, bool animated);
  // Where it was shown from: the rectangle in window coordinates, and how.
  const Rect& shownFromRect() const { return fromRect_; }
  const std::string& shownFrom() const { return fromKind_; }

  void layoutSubviews() override;
  std::string describe() const override;

 protected:
  void clicked(int index) override;
  void willDismiss(int index) override;
  void didDismiss(int index) override;

 private:
  void showWith(const std::string& kind, const Rect& windowRect, Window* window);
  int destructive_ = -1;
  ActionSheetStyle style_ = ActionSheetStyle::Automatic;
  Rect fromRect_;
  std::string fromKind_;
  std::shared_ptr<Label> titleLabel_;
  WeakRef<ActionSheetDelegate> delegate_;
};

}  // namespace phone
