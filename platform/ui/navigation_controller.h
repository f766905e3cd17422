// The navigation controller: a stack of controllers, the top one shown under a
// navigation bar (at y 20, 44 high) that shows the top controller's
// navigation item; an optional toolbar; push and pop, animated or not.
//
// A child that does not extend its layout under the top edge
// (edgesForExtendedLayout without Top) gets a view starting below the bar
// (y 64); without Bottom, its view ends above the tab bar of a tab bar
// controller above and above the toolbar.
#pragma once

#include "platform/ui/bars.h"
#include "platform/ui/view_controller.h"

namespace phone {

class NavigationController;
class NavigationControllerDelegate : public virtual Trackable {
 public:
  virtual void navigationControllerWillShow(NavigationController& nav, ViewController& vc, bool animated) {}
  virtual void navigationControllerDidShow(NavigationController& nav, ViewController& vc, bool animated) {}
};

class NavigationController : public ViewController {
 public:
  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);
  const char* className() const override { return "NavigationController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // The top controller, or what it presented.
  ViewController* visibleViewController() const;
  void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Null when only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* vc, bool animated);

  NavigationBar* navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  Toolbar* toolbar();
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  void setDelegate(WeakRef<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
  // Whether a push or pop is running (timed animations only).
  bool isInTransition() const { return transition_ != nullptr; }
  // The duration of animated pushes and pops.
  static constexpr double kTransitionDuration = 0.35;

  void loadView() override;
  std::vector<ViewController*> childrenForAppearance() const override;

 protected:
  void layoutContent() override;

 private:
  struct Transition {
    ViewController* from;
    ViewController* to;
    bool animated;
    std::vector<std::shared_ptr<ViewController>> keepAlive;
  };
  void transitionTo(ViewController* from, bool animated, std::vector<std::shared_ptr<ViewController>> removed);
  void finishTransition();
  void syncBar(bool animated);
  void updateTabBarVisibility();
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  std::shared_ptr<View> container_;
  bool barHidden_ = false, toolbarHidden_ = true;
  std::unique_ptr<Transition> transition_;
  bool forwarded_transition_onscreen_ = false;
  WeakRef<NavigationControllerDelegate> delegate_;
};

}  // namespace phone
