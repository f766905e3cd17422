/*
 * Keeps a stack of controllers under a navigation bar and shows the view of the top one. The stack
 * operations follow one pattern: finish a transition still running, change stack_, bring the bar
 * and tab bar in line, then call transitionTo, which switches the views. A timed animation on
 * screen is completed later by finishTransition; otherwise that runs at once. transition_ holds
 * the one switch in progress and keeps controllers alive for it. The order matters, because
 * layoutContent reads the tab bar's state and learns from transition_ whether an animation places
 * the views.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace phone {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) {
    addChildViewController(root);
    stack_.push_back(root);
    root->didMoveToParentViewController(this);
  }
}

NavigationBar* NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<NavigationBar>(Rect{0, kStatusBarHeight, 320, kNavigationBarHeight});
    bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
    // This controller owns the bar, so a strong reference in the back action would form a cycle
    // and neither would be freed.
    WeakRef<NavigationController> ref(this);
    bar_->setBackAction([ref] {
      if (auto* nav = ref.get()) nav->popViewController(true);
    });
    // Has to follow the assignment of bar_, because syncBar returns while there is none.
    syncBar(false);
  }
  return bar_.get();
}

Toolbar* NavigationController::toolbar() {
  if (!toolbar_) {
    toolbar_ = std::make_shared<Toolbar>();
    toolbar_->setHidden(toolbarHidden_);
  }
  return toolbar_.get();
}

// Makes the container and both bars, which layoutContent uses without null tests once the view is
// loaded. setView comes before layoutContent, since that returns while no view is loaded.
void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  container_ = std::make_shared<View>(v->bounds());
  container_->setAutoresizingMask(Autoresizing::FlexibleSize);
  v->addSubview(container_);
  v->addSubview(navigationBar()->self());
  v->addSubview(toolbar()->self());
  setView(v);
  if (auto* top = topViewController()) container_->addSubview(top->viewPtr());
  layoutContent();
}

std::vector<ViewController*> NavigationController::childrenForAppearance() const {
  if (auto* top = topViewController()) return {top};
  return {};
}

ViewController* NavigationController::visibleViewController() const {
  ViewController* top = topViewController();
  if (top && top->presentedViewController() && top->presentedViewController() != presentedViewController())
    return top->presentedViewController();
  if (auto* p = presentedViewController()) return p;
  return top;
}

void NavigationController::syncBar(bool animated) {
  if (!bar_) return;
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& vc : stack_) items.push_back(vc->navigationItemPtr());
  bar_->setItems(items, animated);
  if (toolbar_) {
    if (auto* top = topViewController()) toolbar_->setItems(top->toolbarItems());
  }
}

void NavigationController::updateTabBarVisibility() {
  auto* tbc = tabBarController();
  if (!tbc) return;
  bool hide = false;
  // Starts at 1, so the root's own flag does not count. One pushed controller with the flag is
  // enough: with A, B, C where only B has it, the bar stays hidden until B is popped.
  for (size_t i = 1; i < stack_.size(); ++i)
    if (stack_[i]->hidesBottomBarWhenPushed()) hide = true;
  tbc->setTabBarHiddenForPush(hide);
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  View* v = view();
  Rect b = v->bounds();
  // Adds up what covers the lower edge. In a view 480 high with, say, a tab bar of 50 and a
  // toolbar of 40, the toolbar starts at 390 and bottom ends at 90.
  double bottom = 0;
  if (auto* tbc = tabBarController(); tbc && !tbc->isTabBarHidden()) bottom += kTabBarHeight;
  bar_->setHidden(barHidden_);
  bar_->setFrame({0, kStatusBarHeight, b.width(), kNavigationBarHeight});
  toolbar_->setHidden(toolbarHidden_);
  if (!toolbarHidden_) {
    toolbar_->setFrame({0, b.height() - bottom - kToolbarHeight, b.width(), kToolbarHeight});
    bottom += kToolbarHeight;
  }
  container_->setFrame(b);
  double top = barHidden_ ? 0 : kStatusBarHeight + kNavigationBarHeight;
  for (auto& vc : stack_) {
    if (!vc->isViewLoaded()) continue;
    View* cv = vc->view();
    if (cv->superview() != container_.get()) continue;
    if (transition_ && Animator::timed()) continue;  // the animation places it
    cv->setFrame(frameForChild(vc.get(), container_->bounds(), top, bottom));
  }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  navigationBar();
  if (isViewLoaded()) {
    layoutContent();
    view()->setNeedsLayout();
  }
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  // Stored first, as toolbar() gives a newly made toolbar this flag.
  toolbarHidden_ = hidden;
  toolbar();
  if (isViewLoaded()) layoutContent();
}

void NavigationController::transitionTo(ViewController* from, bool animated,
                                        std::vector<std::shared_ptr<ViewController>> removed) {
  auto keep = self();
  ViewController* to = topViewController();
  bool onScreen = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
  // The same controller stays on top, as when A, B, C becomes A, C: the removed ones are detached,
  // and no appearance or delegate calls are made here.
  if (from == to) {
    for (auto& r : removed) r->removeFromParentViewController();
    return;
  }
  if (isViewLoaded() && to) {
    View* tv = to->view();
    if (tv->superview() != container_.get()) container_->addSubview(to->viewPtr());
  }
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  if (auto* d = delegate_.get(); d && to) d->navigationControllerWillShow(*this, *to, animated);
  // Runs before transition_ is set, so that the views get their places; during a timed transition
  // layoutContent skips them.
  layoutContent();
  transition_ = std::make_unique<Transition>(Transition{from, to, animated, std::move(removed)});
  // Holding this controller too keeps it from being destroyed until finishTransition lets the
  // transition go.
  transition_->keepAlive.push_back(keep);
  // Remembered because finishTransition must end just the appearance calls begun here, even if the
  // controller's own state changes meanwhile.
  if (onScreen) forwarded_transition_onscreen_ = true;
  else forwarded_transition_onscreen_ = false;
  if (animated && onScreen && Animator::timed() && isViewLoaded() && to) {
    // The new screen comes in from the right (push) or the old one leaves to
    // the right (pop).
    bool push = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == from; }) != stack_.end();
    Rect end = frameForChild(to, container_->bounds(), barHidden_ ? 0 : 64, bottomBarsFromAncestors());
    View* tv = to->view();
    View* fv = from && from->isViewLoaded() ? from->view() : nullptr;
    // It counts as a push if the old controller is still on the stack. At a width of 300, a push
    // brings the new view from x 300 to 0 and moves the old one to -100; a pop brings the new one
    // from -100 to 0 and sends the old one to 300.
    if (push) tv->setFrame(end.offsetBy(end.width(), 0));
    else tv->setFrame(end.offsetBy(-end.width() / 3, 0));
    if (!push && fv) container_->bringSubviewToFront(fv);
    Animator::animate(kTransitionDuration, [&] {
      tv->setFrame(end);
      if (fv) fv->setFrame(fv->frame().offsetBy(push ? -end.width() / 3 : end.width(), 0));
    });
    WeakRef<NavigationController> ref(this);
    Animator::afterAnimation(kTransitionDuration, [ref] {
      if (auto* nav = ref.get()) nav->finishTransition();
    });
  } else {
    finishTransition();
  }
}

void NavigationController::finishTransition() {
  if (!transition_) return;
  // Taken out of the member first: layoutContent below then places the views again, and a nested
  // call from one of the callbacks finds nothing to finish. The local keeps the controllers alive
  // to the end.
  auto t = std::move(transition_);
  transition_.reset();
  bool onScreen = forwarded_transition_onscreen_;
  if (t->from && t->from != t->to && t->from->isViewLoaded()) {
    View* fv = t->from->view();
    if (container_ && fv->superview() == container_.get()) fv->removeFromSuperview();
  }
  // A controller that has since gone to another parent is left alone.
  for (auto& r : t->keepAlive)
    if (r.get() != this && r->parentViewController() == this) r->removeFromParentViewController();
  layoutContent();
  if (onScreen) {
    if (t->from) t->from->endAppearanceTransition();
    if (t->to) t->to->endAppearanceTransition();
  }
  if (t->to) {
    t->to->setMoving(false, false);
    t->to->didMoveToParentViewController(this);
  }
  if (t->from) t->from->setMoving(false, false);
  if (auto* d = delegate_.get(); d && t->to) d->navigationControllerDidShow(*this, *t->to, t->animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  if (!vc) return;
  if (std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) {
    uiLog("push ignored: the controller is already on the stack");
    return;
  }
  // There is room for one transition, so a running one is completed before the old top is read and
  // the stack changes.
  finishTransition();
  ViewController* from = topViewController();
  addChildViewController(vc);
  stack_.push_back(vc);
  vc->setMoving(true, false);
  syncBar(animated);
  updateTabBarVisibility();
  transitionTo(from, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  finishTransition();
  auto popped = stack_.back();
  stack_.pop_back();
  popped->setMoving(false, true);
  // The controller is told at once that it is leaving; finishTransition detaches it after its view
  // has been taken out.
  popped->willMoveToParentViewController(nullptr);
  syncBar(animated);
  updateTabBarVisibility();
  transitionTo(popped.get(), animated, {popped});
  return popped;
}

// Returns the popped controllers from lower to upper: going back to A in A, B, C gives B, C, and
// only C takes part in the transition. If vc is absent or already on top, nothing happens and the
// list is empty.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* vc,
                                                                                      bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == vc; });
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  finishTransition();
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  ViewController* from = stack_.back().get();
  stack_.erase(it + 1, stack_.end());
  for (auto& p : popped) {
    p->setMoving(false, true);
    p->willMoveToParentViewController(nullptr);
  }
  syncBar(animated);
  updateTabBarVisibility();
  transitionTo(from, animated, popped);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool animated) {
  finishTransition();
  ViewController* from = topViewController();
  // Holds the controllers absent from the new list, which also keeps the old top alive if it is
  // one of them. Replacing A, B, C by A, D removes B and C, and an animation runs like a pop, as C
  // is gone.
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& old : stack_)
    if (std::find(list.begin(), list.end(), old) == list.end()) removed.push_back(old);
  for (auto& vc : list) addChildViewController(vc);
  stack_ = std::move(list);
  syncBar(animated);
  updateTabBarVisibility();
  bool fromStays = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == from; }) != stack_.end();
  if (from && !fromStays) {
    // keep `from` alive through the transition
    transitionTo(from, animated, removed);
  } else {
    transitionTo(from, animated, removed);
  }
  // finishTransition tells the top controller alone, so those beneath it are told here.
  for (auto& vc : stack_) vc->didMoveToParentViewController(this);
}

}  // namespace phone
