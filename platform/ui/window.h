// The screen, the window and touch delivery.
//
// A window holds its root controller's view, the views of the controllers
// presented over it, and above everything its overlays (alerts, action sheets,
// anything added with addOverlay). Touches come in through sendTouch(): a
// touch begins in the view hit-tested under it and travels up the responder
// chain; the gesture recognisers of that view and its ancestors see it too;
// a touch that moves more than 10 points inside a scroll view that can scroll
// that way becomes a drag of that scroll view (the touched view is cancelled).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace phone {

class ViewController;
class ScrollView;

class Screen {
 public:
  static Screen& main();
  // 320 x 568 points, portrait.
  Rect bounds() const { return {0, 0, 320, 568}; }
  // Without the status bar (20 points).
  Rect applicationFrame() const { return {0, 20, 320, 548}; }
  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s; }

 private:
  double scale_ = 2;
};

class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;
  const char* className() const override { return "Window"; }

  // The application's key window (the last made key and still alive).
  static Window* keyWindow();
  void makeKeyWindow();
  // Key and visible: the root controller's view appears.
  void makeKeyAndVisible();
  bool isKeyWindow() const { return keyWindow() == this; }
  bool isVisible() const { return visible_; }

  ViewController* rootViewController() const { return root_.get(); }
  std::shared_ptr<ViewController> rootViewControllerPtr() const { return root_; }
  // Sets the root; when the window is visible the old root disappears and the
  // new one appears.
  void setRootViewController(std::shared_ptr<ViewController> vc);
  // The controller on top: the last one presented over the root (or the root).
  ViewController* topPresentedController() const;

  // Overlays stay above the controllers' views.
  void addOverlay(std::shared_ptr<View> view);
  // Inserts a controller's view above the others, below the overlays.
  void insertContentView(std::shared_ptr<View> view);
  bool isOverlay(const View* v) const;

  View* firstResponder() const;
  // The window's next responder is the application.
  Responder* nextResponder() const override;

  // ----- touches -----
  // One touch phase at a window point; the hit view of a began touch.
  View* sendTouch(TouchPhase phase, Point location);
  // A whole tap at a point (began, ended); the view that was hit.
  View* tapAt(Point location);
  bool touchInProgress() const { return touchView_ != nullptr; }

  // ----- the wheel -----
  // Scrolls the innermost scroll view under the point that can still move
  // that way by (dx, dy) points, content moving with the sign (dy > 0 shows
  // what is above), stopping at the ends; the view that scrolled, or none.
  ScrollView* scrollWheel(Point location, double dx, double dy);
  // Zooms the innermost zoomable scroll view under the point by 1.25 per
  // notch (up: in), around the point; the view that zoomed, or none.
  ScrollView* zoomWheel(Point location, double notches);

  // Lays the whole tree out now (the driver does it before it reads).
  void layoutTree();

  // Sets the first responder without asking anyone (forced endings).
  void setFirstResponder(Responder* r);

 private:
  friend class Responder;
  void cancelTouchInView();
  std::shared_ptr<ViewController> root_;
  std::vector<std::weak_ptr<View>> overlays_;
  bool visible_ = false;
  WeakRef<Responder> firstResponder_;
  // Touch state.
  std::shared_ptr<View> touchView_;
  std::vector<std::shared_ptr<GestureRecognizer>> touchGestures_;
  std::shared_ptr<ScrollView> dragScroll_;
  bool touchCancelled_ = false;
  Point touchStart_, touchLast_;
  double touchStartTime_ = 0;
  int tapCount_ = 0;
  double lastTapTime_ = -10;
  Point lastTapPoint_;
};

}  // namespace phone
