// Driving a screen like a person, headless: what screen tests (and the
// presenter) use. A UiDriver owns a key window of the screen's size, puts a
// root controller in it, sends taps, drags, typing and presses, pumps the run
// loop, and reads what is shown.
//
//   UiDriver ui;                       // window 320 x 568, virtual clock
//   ui.show(std::make_shared<NavigationController>(listScreen));
//   ui.selectRow(*ui.find<TableView>(), {0, 3});
//   EXPECT_EQ(ui.navigationTitle(), "详情");
//   ui.tap(*ui.findButton("提交"));
//   EXPECT_EQ(ui.alert()->title(), "提示");
//   ui.pressAlertButton("确定");
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace phone {

class UiDriver {
 public:
  // Makes a key window; with `virtualClock` the main run loop's virtual clock
  // is switched on (a 1-second delay costs nothing). Animations are instant.
  explicit UiDriver(bool virtualClock = true);
  ~UiDriver();
  Window& window() { return *window_; }

  // Puts the controller in the window as its root; it appears.
  void show(std::shared_ptr<ViewController> root);
  // Lays the tree out and runs what is due on the run loop.
  void settle();
  // Runs the loop for that much (virtual) time.
  void wait(double seconds);

  // ----- reading -----
  // The controller the user sees: the top presentation, and inside it the
  // shown child of each container.
  ViewController* visibleController();
  template <class T>
  T* visible() { return dynamic_cast<T*>(visibleController()); }
  // The navigation controller of what is seen, its stack, its bar's title.
  NavigationController* navigationController();
  std::vector<ViewController*> navigationStack();
  std::string navigationTitle();
  // The top alert or sheet, if any.
  AlertView* alert();
  ActionSheet* actionSheet();
  // Texts of the labels, buttons and fields shown (visible, in the top screen
  // or overlay), in tree order.
  std::vector<std::string> visibleTexts();
  bool isShown(const std::string& text);
  // The first visible view of the class, or with the text / title / tag, in
  // the window (overlays first).
  template <class T>
  T* find(View* under = nullptr) { return dynamic_cast<T*>(findIf([](View& v) { return dynamic_cast<T*>(&v) != nullptr; }, under)); }
  Label* findLabel(const std::string& text, View* under = nullptr);
  Button* findButton(const std::string& title, View* under = nullptr);
  View* findTag(int tag, View* under = nullptr);
  View* findIf(const std::function<bool(View&)>& pred, View* under = nullptr);
  std::vector<View*> findAll(const std::function<bool(View&)>& pred, View* under = nullptr);
  // The texts of the cells on screen of a table (text labels, else every
  // label of the cell joined by " ").
  std::vector<std::string> rowTexts(TableView& table);

  // ----- acting -----
  // A tap at the view's centre, through hit testing; false when something
  // else would get the tap (covered, hidden, not interactive, off screen).
  bool tap(View& view);
  bool tapAt(Point windowPoint);
  // Two taps in quick succession at a window point: the second touch has a
  // tap count of 2.
  bool doubleTapAt(Point windowPoint);
  // Touch down in the view, move to a window point, lift (a drag out).
  bool drag(View& view, Point toWindow, int steps = 4);
  bool longPress(View& view, double seconds = 0.6);
  // A swipe across the view in a direction.
  bool swipe(View& view, SwipeDirection direction);
  // Scrolls like a finger (a drag of the table or scroll view's content).
  void scrollBy(ScrollView& view, double dx, double dy);
  // Taps the row (scrolled into view first).
  bool selectRow(TableView& table, IndexPath row);
  bool tapBarItem(BarButtonItem& item);
  bool tapBackButton();
  bool selectTab(int index);
  // Types into the first responder; false when there is none.
  bool type(const std::string& text);
  bool pressReturn();
  bool deleteBackward(int count = 1);
  // Taps the field and types.
  bool typeInto(TextField& field, const std::string& text);
  bool pressAlertButton(int index);
  bool pressAlertButton(const std::string& title);
  bool pressSheetButton(int index);
  bool pressSheetButton(const std::string& title);

  // An outline of the window's tree, for failure messages.
  std::string dump();

 private:
  bool touchSequence(View& view, const std::vector<Point>& points, double holdSeconds);
  std::shared_ptr<Window> window_;
};

}  // namespace phone
