// View controllers: a lazily loaded view (from a layout resource when one is
// named), the appearance calls with the animated flag, the navigation and tab
// bar items, containment, modal presentation and dismissal, portrait only.
//
// Appearance: a controller hears viewWillAppear / viewDidAppear and
// viewWillDisappear / viewDidDisappear when its view comes on or goes off the
// screen (a push or pop, a tab switch, a presentation or dismissal, the window
// becoming visible); a container passes them on to the child it shows. The
// order of a change from A to B is: A willDisappear, B willAppear, (the
// transition), A didDisappear, B didAppear. The hooks are public, so that a
// transition of a screen's own may send them explicitly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace phone {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class Window;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };
enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class RectEdge : uint32_t { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
constexpr bool has(RectEdge set, RectEdge e) { return (uint32_t(set) & uint32_t(e)) != 0; }
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

constexpr double kStatusBarHeight = 20;
constexpr double kNavigationBarHeight = 44;
constexpr double kToolbarHeight = 44;
constexpr double kTabBarHeight = 49;

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  // A controller whose view comes from the layout resource of that name.
  explicit ViewController(const std::string& layoutName);
  ~ViewController() override;
  virtual const char* className() const { return "ViewController"; }
  std::shared_ptr<ViewController> self() { return weak_from_this().lock(); }

  // ----- the view -----
  // Loads the view when needed (loadView, then viewDidLoad).
  View* view();
  std::shared_ptr<View> viewPtr();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  const std::string& layoutName() const { return layoutName_; }
  // Makes the view: from the layout resource when one is named (its root view
  // becomes the view, its outlets are connected and its actions wired to this
  // controller), else a plain view of the screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  // Lets the view go when it is not on screen (a memory warning): then
  // viewDidUnload; the next view() loads it again.
  void unloadViewIfHidden();
  virtual void viewDidUnload() {}
  virtual void didReceiveMemoryWarning();

  // ----- appearance -----
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // What containers and presentations use: the hooks, once per change, passed
  // on to the children shown.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  AppearanceState appearanceState() const { return appearance_; }
  bool isAppeared() const { return appearance_ == AppearanceState::Appeared; }
  // The children whose views are shown (containers answer the one they show).
  virtual std::vector<ViewController*> childrenForAppearance() const;

  // ----- title and bar items -----
  const std::string& title() const { return title_; }
  // Also the navigation item's title (and the tab item's, when it has none).
  void setTitle(const std::string& title);
  NavigationItem* navigationItem();
  std::shared_ptr<NavigationItem> navigationItemPtr();
  TabBarItem* tabBarItem();
  std::shared_ptr<TabBarItem> tabBarItemPtr();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
  RectEdge edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(RectEdge e);
  bool wantsFullScreenLayout() const { return wantsFullScreen_; }
  void setWantsFullScreenLayout(bool w) { wantsFullScreen_ = w; }

  // ----- containment -----
  ViewController* parentViewController() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  // The nearest navigation / tab bar controller above (or this one).
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;
  // The topmost ancestor (the controller a presentation hangs on).
  ViewController* presentationRoot();
  Window* window() const;

  // ----- modal presentation -----
  // Ignored (and logged, completion not run) while the presentation root
  // already shows a presented controller or is not in a window.
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller (or its presentation root) presented, or,
  // when it presented nothing, the presentation it belongs to.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  ViewController* presentedViewController() const;
  ViewController* presentingViewController() const;
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  bool isMovingToParentViewController() const { return movingTo_; }
  bool isMovingFromParentViewController() const { return movingFrom_; }

  // ----- orientation: portrait only -----
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
    return o == InterfaceOrientation::Portrait;
  }
  virtual bool shouldAutorotate() const { return false; }
  InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }

  // ----- layouts -----
  // Called for each outlet of the layout; the default keeps it for outlet().
  virtual void connectOutlet(const std::string& name, std::shared_ptr<View> view);
  virtual void connectOutlet(const std::string& name, std::shared_ptr<BarButtonItem> item);
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    if constexpr (std::is_base_of_v<View, T>) {
      auto it = viewOutlets_.find(name);
      return it == viewOutlets_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    } else {
      auto it = itemOutlets_.find(name);
      return it == itemOutlets_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
  }

  Responder* nextResponder() const override;

  // ----- used by containers -----
  // The frame a container gives a child's view inside `area` (the
  // container's bounds), leaving out the bars above and below that the child
  // does not extend under.
  Rect frameForChild(const ViewController* child, const Rect& area, double topBars, double bottomBars) const;
  // The height of the tab bar and the toolbars below this controller's view,
  // from the containers above.
  double bottomBarsFromAncestors() const;
  void setParent(ViewController* p) { parent_ = p; }
  void setMoving(bool to, bool from) { movingTo_ = to; movingFrom_ = from; }
  bool lastAppearanceAnimated() const { return lastAnimated_; }

  // Lays the children's views out (containers override; run at layout).
  virtual void layoutContent() {}

 protected:
  friend class Window;
  friend class View;

 private:
  void finishPresentation(ViewController* presented, ViewController* hidden, bool animated,
                          std::function<void()> completion);
  void finishDismissal(std::shared_ptr<ViewController> presented, ViewController* top, bool animated,
                       std::function<void()> completion);
  std::string layoutName_;
  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool lastAnimated_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  bool hidesBottomBar_ = false, wantsFullScreen_ = false;
  RectEdge edges_ = RectEdge::All;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  bool beingPresented_ = false, beingDismissed_ = false, movingTo_ = false, movingFrom_ = false;
  bool transitionBusy_ = false;
  std::vector<WeakRef<ViewController>> forwarded_;
  std::map<std::string, std::shared_ptr<View>> viewOutlets_;
  std::map<std::string, std::shared_ptr<BarButtonItem>> itemOutlets_;
};


}  // namespace phone
