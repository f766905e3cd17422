// The slide-up bar: a bar view anchored to the bottom edge of the main view
// (the view the bar is added to). While hidden only the top part of the bar
// view shows above the bottom edge (the visible height given at creation,
// typically a handle); while shown the whole bar view does. It slides between
// the two with an animation (0.3 s in the window, at once in tests), by
// show(), hide() and toggle(), and by a swipe on it (up shows, down hides).
// The delegate hears when it has appeared or disappeared and of every swipe.
//
// The bar is as wide as the main view and follows its size; what lies below
// the bottom edge is clipped.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/gesture.h"
#include "platform/ui/view.h"

namespace phone {

class SlideUpBar;

class SlideUpBarDelegate : public virtual Trackable {
 public:
  virtual void slideUpBarDidAppear(SlideUpBar& bar) {}
  virtual void slideUpBarDidDisappear(SlideUpBar& bar) {}
  // A swipe of the bar, up or down (before the bar moves).
  virtual void slideUpBarDidSwipe(SlideUpBar& bar, SwipeDirection direction) {}
};

class SlideUpBar : public View {
 public:
  static constexpr double kSlideDuration = 0.3;

  explicit SlideUpBar(double visibleHeightWhileHidden, WeakRef<SlideUpBarDelegate> delegate = {});
  const char* className() const override { return "SlideUpBar"; }

  // The content; its height decides the shown height.
  View* barView() const { return barView_.get(); }
  void setBarView(std::shared_ptr<View> view);
  void setDelegate(WeakRef<SlideUpBarDelegate> d) { delegate_ = std::move(d); }
  SlideUpBarDelegate* delegate() const { return delegate_.get(); }

  double visibleHeightWhileHidden() const { return visibleHeight_; }
  // The height showing above the bottom edge now (the hidden height is never
  // more than the bar view's).
  double shownHeight() const;

  bool isShown() const { return shown_; }
  void show(bool animated = true, std::function<void()> completion = {});
  void hide(bool animated = true, std::function<void()> completion = {});
  void toggle(bool animated = true, std::function<void()> completion = {});

  void didMoveToSuperview() override;
  void layoutSubviews() override;
  std::string describe() const override;

 private:
  void slide(bool shown, bool animated, std::function<void()> completion);
  void place();
  Rect frameFor(bool shown) const;
  void swiped(GestureRecognizer& g);
  double visibleHeight_;
  bool shown_ = false;
  uint64_t generation_ = 0;
  std::shared_ptr<View> barView_;
  std::shared_ptr<SwipeGestureRecognizer> swipeUp_, swipeDown_;
  WeakRef<SlideUpBarDelegate> delegate_;
};

}  // namespace phone
