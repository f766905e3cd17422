/*
 * Runs a controller through its life: the view is made on first use, appearance changes pass down
 * the tree of children in begin and end pairs, and modal presentations hang on the topmost
 * ancestor. Children and the presented controller are owned through shared pointers, while the
 * links back up are raw and have to be cleared by hand. A presentation or dismissal sets its links
 * and views, begins both appearance changes, lays the window out, then runs its finish step at
 * once or after the animation. Until that step, a busy flag on the presenter makes it refuse
 * another transition.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/bars.h"
#include "platform/ui/layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace phone {

ViewController::ViewController() = default;
ViewController::ViewController(const std::string& layoutName) : layoutName_(layoutName) {}

// The pointers back to this controller are raw, so they are cleared before they dangle. The test
// that they still point here leaves alone a view or child that another controller has taken over.
ViewController::~ViewController() {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  for (auto& c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
  if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
}

// ----- the view -----

View* ViewController::view() {
  // loadingView_ keeps a loadView that itself calls view() from recursing; such a nested call gets
  // null until setView has run.
  if (!view_ && !loadingView_) {
    // Keeps the controller alive through the hooks. self() is null when no shared pointer owns it,
    // and then nothing is held.
    auto keep = self();
    loadingView_ = true;
    loadView();
    // An override of loadView may set no view; this one stands in, so that viewDidLoad finds a
    // view.
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    loadingView_ = false;
    viewDidLoad();
  }
  return view_.get();
}

std::shared_ptr<View> ViewController::viewPtr() {
  view();
  return view_;
}

// The old view's link is cleared before the new one's is set, so passing the same view again ends
// with the link in place. Null just lets the view go.
void ViewController::setView(std::shared_ptr<View> v) {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  view_ = std::move(v);
  if (view_) view_->controller_ = this;
}

void ViewController::loadView() {
  if (!layoutName_.empty()) {
    std::string error;
    auto layout = Layout::load(layoutName_, &error);
    if (layout) {
      LayoutOwner owner;
      owner.actions = this;
      // Both callbacks go through the virtual connectOutlet, so a subclass can take an outlet
      // itself. They run while the view is still unset.
      owner.viewOutlet = [this](const std::string& n, std::shared_ptr<View> v) { connectOutlet(n, std::move(v)); };
      owner.itemOutlet = [this](const std::string& n, std::shared_ptr<BarButtonItem> i) {
        connectOutlet(n, std::move(i));
      };
      if (auto root = layout->instantiate(owner)) {
        setView(root);
        return;
      }
    }
    // Reached when the resource does not load and also when it yields no root view; the plain
    // white view below then takes its place.
    uiLog("layout \"" + layoutName_ + "\" could not be loaded: " + error);
  }
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  setView(v);
}

void ViewController::unloadViewIfHidden() {
  // A controller in the middle of a transition keeps its view too, because only the settled
  // Disappeared state passes.
  if (!view_ || view_->window() || appearance_ != AppearanceState::Disappeared) return;
  setView(nullptr);
  viewDidUnload();
}

void ViewController::didReceiveMemoryWarning() {}

void ViewController::connectOutlet(const std::string& name, std::shared_ptr<View> view) { viewOutlets_[name] = std::move(view); }
void ViewController::connectOutlet(const std::string& name, std::shared_ptr<BarButtonItem> item) {
  itemOutlets_[name] = std::move(item);
}

// ----- appearance -----

std::vector<ViewController*> ViewController::childrenForAppearance() const {
  std::vector<ViewController*> out;
  if (!view_) return out;
  // Reads view_ on both sides instead of calling view(), so that asking who is shown never loads a
  // view.
  for (auto& c : children_)
    if (c->view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c.get());
  return out;
}

// A second call in the same direction does nothing, so a will-hook comes once per change. The
// opposite call in mid-transition turns it round: Appearing followed by a begin with false gives
// viewWillDisappear, and the end then reports viewDidDisappear with no viewDidAppear between.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = self();
  if (appearing) {
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
    // Loaded before the state changes, so viewDidLoad comes before viewWillAppear.
    view();
    appearance_ = AppearanceState::Appearing;
    lastAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
    appearance_ = AppearanceState::Disappearing;
    lastAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The children told now are noted, so that the end call reaches the same ones even if the set
  // shown changes meanwhile. The references are weak, as a child may be gone by then.
  forwarded_.clear();
  for (ViewController* c : childrenForAppearance()) {
    forwarded_.push_back(WeakRef<ViewController>(c));
    c->beginAppearanceTransition(appearing, animated);
  }
}

// Completes whichever change is under way, with the animated flag given at its beginning. Without
// one it returns before it reaches the children.
void ViewController::endAppearanceTransition() {
  auto keep = self();
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(lastAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(lastAnimated_);
  } else {
    return;
  }
  // Taken out before the walk, so a child's hook that begins a new transition here fills a fresh
  // list and not the one being walked.
  auto children = std::move(forwarded_);
  forwarded_.clear();
  for (auto& c : children)
    if (auto* p = c.get()) p->endAppearanceTransition();
}

// ----- title and items -----

void ViewController::setTitle(const std::string& t) {
  // Stored first, since the two calls below make a missing item and that item takes its title from
  // title_.
  title_ = t;
  navigationItem()->setTitle(t);
  tabBarItem()->setTitle(t);
}

NavigationItem* ViewController::navigationItem() { return navigationItemPtr().get(); }
std::shared_ptr<NavigationItem> ViewController::navigationItemPtr() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

TabBarItem* ViewController::tabBarItem() { return tabBarItemPtr().get(); }
std::shared_ptr<TabBarItem> ViewController::tabBarItemPtr() {
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, 0);
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = std::move(item);
  // Only a direct parent is told, by handing it its own list again. Under another kind of parent
  // the cast gives null and the item is just stored.
  if (auto* tbc = dynamic_cast<TabBarController*>(parent_)) tbc->setViewControllers(tbc->viewControllers());
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  toolbarItems_ = std::move(items);
  // The toolbar belongs to the navigation controller and shows the top controller's items; one
  // further down only stores its own.
  if (auto* nav = navigationController(); nav && nav->topViewController() == this) nav->toolbar()->setItems(toolbarItems_);
}

void ViewController::setEdgesForExtendedLayout(RectEdge e) {
  edges_ = e;
  // frameForChild reads these edges, so the parent has to lay out again for the change to show.
  if (parent_ && parent_->view_) parent_->view_->setNeedsLayout();
}

// ----- containment -----

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this || child->parent_ == this) return;
  // Leaves its old parent first, so that no two lists hold it. The parameter is a shared pointer
  // of our own, which keeps the child alive when the old list drops it.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  ViewController* p = parent_;
  if (!p) return;
  // The parent's list may hold the last reference; this one keeps the object alive until the hook
  // below has returned.
  auto keep = self();
  // setParent can set the link without listing the controller, so a missing entry is accepted and
  // only the link is cleared.
  auto it = std::find_if(p->children_.begin(), p->children_.end(), [&](auto& c) { return c.get() == this; });
  std::shared_ptr<ViewController> hold;
  if (it != p->children_.end()) {
    hold = *it;
    p->children_.erase(it);
  }
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
  // The walk starts at the parent, so a navigation controller asked for its own gets one that
  // encloses it, or null.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
  return nullptr;
}

// For a screen inside a navigation controller inside a tab bar controller this is the tab bar
// controller. A presented controller has no parent when it is presented, so it is its own root.
ViewController* ViewController::presentationRoot() {
  ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

Window* ViewController::window() const { return view_ ? view_->window() : nullptr; }

Responder* ViewController::nextResponder() const {
  // The superview wins even when there is a parent; parent and presenter serve only while the view
  // is not loaded or sits in no other view.
  if (view_ && view_->superview()) return view_->superview();
  if (parent_) return parent_;
  if (presenting_) return presenting_;
  return nullptr;
}

Rect ViewController::frameForChild(const ViewController* child, const Rect& area, double topBars,
                                   double bottomBars) const {
  // With an area of 320 by 480 at the origin, 64 of top bars and 49 of bottom bars, a child that
  // extends under neither gets y 64 and height 367; one with all edges gets the whole area. The
  // height stops at zero when the bars exceed the area.
  RectEdge e = child->edgesForExtendedLayout();
  double top = has(e, RectEdge::Top) ? 0 : topBars;
  double bottom = has(e, RectEdge::Bottom) ? 0 : bottomBars;
  return {area.x(), area.y() + top, area.width(), std::max(0.0, area.height() - top - bottom)};
}

double ViewController::bottomBarsFromAncestors() const {
  double h = 0;
  // Only the nearest tab bar controller counts: 49 while its bar shows, 0 when it is hidden or
  // there is none.
  if (auto* tbc = tabBarController(); tbc && !tbc->isTabBarHidden()) h += kTabBarHeight;
  return h;
}

// ----- modal presentation -----

ViewController* ViewController::presentedViewController() const {
  // Presentations are stored on the root, so every controller of one tree gives the same answer.
  const ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c->presented_.get();
}

ViewController* ViewController::presentingViewController() const {
  const ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c->presenting_;
}

namespace {
// The same figure times the animation and delays the finish step, so that views are unhooked only
// when the movement is over.
double transitionDuration(ModalTransitionStyle s) { return s == ModalTransitionStyle::FlipHorizontal ? 0.75 : 0.3; }
const char* transitionName(ModalTransitionStyle s) {
  switch (s) {
    case ModalTransitionStyle::CoverVertical: return "cover";
    case ModalTransitionStyle::FlipHorizontal: return "flip";
    case ModalTransitionStyle::CrossDissolve: return "fade";
    case ModalTransitionStyle::PartialCurl: return "curl";
  }
  return "";
}
}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  ViewController* host = presentationRoot();
  if (!vc) return;
  // To stack another controller, ask the presented one: it is its own root and has no presentation
  // yet.
  if (host->presented_ || host->transitionBusy_) {
    uiLog(std::string("presentation of ") + vc->className() + " ignored: " + host->className() +
          " is already presenting");
    return;
  }
  Window* w = host->window();
  if (!w) {
    uiLog(std::string("presentation of ") + vc->className() + " ignored: " + host->className() +
          " is not in a window");
    return;
  }
  if (vc->parent_ || vc->presenting_ || vc.get() == host) {
    uiLog(std::string("presentation of ") + vc->className() + " ignored: it is already shown");
    return;
  }
  auto keepHost = host->self();
  // Links and flags are set before the view loads, so viewDidLoad already finds its presenter and
  // isBeingPresented() true.
  host->presented_ = vc;
  vc->presenting_ = host;
  vc->beingPresented_ = true;
  host->transitionBusy_ = true;
  View* v = vc->view();
  v->setFrame(w->bounds());
  w->insertContentView(vc->viewPtr());
  // The outgoing side is told first, which gives the order willDisappear, willAppear.
  host->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  // Laid out now, so that the frame read below for the slide is the final one.
  w->layoutTree();
  ViewController* hidden = host;
  if (!animated) {
    finishPresentation(vc.get(), hidden, animated, std::move(completion));
    return;
  }
  ModalTransitionStyle style = vc->modalTransitionStyle();
  double duration = transitionDuration(style);
  LayerAnimation a;
  a.type = transitionName(style);
  a.duration = duration;
  w->layer().addAnimation("presentation", a);
  if (style == ModalTransitionStyle::CoverVertical) {
    // A view ending at y 0 with height 480 starts at y 480, just below its place, and slides up.
    Rect end = v->frame();
    v->setFrame(end.offsetBy(0, end.height()));
    Animator::animate(duration, [v, end] { v->setFrame(end); });
  }
  WeakRef<ViewController> hostRef(host);
  std::shared_ptr<ViewController> keep = vc;
  // If the host dies during the animation, neither the finish step nor the completion runs. hidden
  // is the host itself, so the weak reference covers that raw pointer too, while keep holds the
  // new controller.
  Animator::afterAnimation(duration, [hostRef, keep, hidden, animated, completion = std::move(completion)]() mutable {
    if (auto* h = hostRef.get()) h->finishPresentation(keep.get(), hidden, animated, std::move(completion));
  });
}

void ViewController::finishPresentation(ViewController* presented, ViewController* hidden, bool,
                                        std::function<void()> completion) {
  auto keep = self();
  // The flags fall before the hooks, so viewDidAppear or the completion can present or dismiss at
  // once.
  transitionBusy_ = false;
  presented->beingPresented_ = false;
  // A full-screen presentation takes the covered view out of the window.
  if (hidden->view_ && hidden->view_->superview() && presented->presenting_ == this) {
    // Other styles leave the covered view where it is; dismissal handles both cases by putting
    // back only a view that has no window.
    if (presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen) hidden->view_->removeFromSuperview();
  }
  hidden->endAppearanceTransition();
  presented->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  // Say A presents B. Called on A, the root has a presentation and A is the presenter; called on
  // B, which shows none, B's presenter is used, again A. Had B presented C, a call on B would
  // dismiss only C.
  ViewController* root = presentationRoot();
  ViewController* presenter = root->presented_ ? root : root->presenting_;
  if (!presenter || !presenter->presented_) {
    uiLog(std::string("dismissal asked of ") + className() + ", which shows no presentation");
    return;
  }
  if (presenter->transitionBusy_) {
    uiLog("dismissal ignored: a presentation or dismissal is running");
    return;
  }
  auto keepPresenter = presenter->self();
  std::shared_ptr<ViewController> presented = presenter->presented_;
  // With A, B and C stacked and A dismissing, C hears the disappear calls and A the appear calls;
  // B was already covered and hears none.
  ViewController* top = presented.get();
  while (top->presented_) top = top->presented_.get();
  Window* w = top->window();
  if (!w) w = presented->window();
  presenter->transitionBusy_ = true;
  presented->beingDismissed_ = true;
  if (w) {
    View* pv = presenter->view();
    // A full-screen presentation took this view out, and it may have been unloaded since; view()
    // above makes it again.
    if (!pv->window()) {
      pv->setFrame(w->bounds());
      // Put below the leaving view, so that it does not cover the animation.
      if (presented->view_ && presented->view_->superview() == w) w->insertSubviewBelow(presenter->viewPtr(), presented->view_.get());
      else w->insertContentView(presenter->viewPtr());
    }
  }
  top->beginAppearanceTransition(false, animated);
  presenter->beginAppearanceTransition(true, animated);
  if (w) w->layoutTree();
  if (!animated) {
    presenter->finishDismissal(presented, top, animated, std::move(completion));
    return;
  }
  // The style comes from the first controller of the chain, though the view that slides is the top
  // one's.
  double duration = transitionDuration(presented->modalTransitionStyle());
  if (w) {
    LayerAnimation a;
    a.type = transitionName(presented->modalTransitionStyle());
    a.subtype = "dismiss";
    a.duration = duration;
    w->layer().addAnimation("presentation", a);
  }
  if (presented->modalTransitionStyle() == ModalTransitionStyle::CoverVertical && top->view_) {
    View* v = top->view_.get();
    Rect f = v->frame();
    Animator::animate(duration, [v, f] { v->setFrame(f.offsetBy(0, f.height())); });
  }
  WeakRef<ViewController> ref(presenter);
  Animator::afterAnimation(duration, [ref, presented, top, animated, completion = std::move(completion)]() mutable {
    if (auto* p = ref.get()) p->finishDismissal(presented, top, animated, std::move(completion));
  });
}

void ViewController::finishDismissal(std::shared_ptr<ViewController> presented, ViewController* top, bool,
                                     std::function<void()> completion) {
  auto keep = self();
  // Unlink the whole chain and take its views out of the window.
  std::vector<std::shared_ptr<ViewController>> chain;
  // This list owns the whole chain, so cutting the links below destroys no controller before its
  // last hook has run.
  for (auto c = presented; c; c = c->presented_) chain.push_back(c);
  for (auto& c : chain) {
    if (c->view_) c->view_->removeFromSuperview();
  }
  // All flags and links are cleared before the hooks, so viewDidAppear or the completion may
  // present something new.
  transitionBusy_ = false;
  presented_.reset();
  for (auto& c : chain) {
    c->presenting_ = nullptr;
    c->beingDismissed_ = false;
  }
  for (auto& c : chain) c->presented_.reset();
  if (chain.back()->view_) {
    // top's view was removed above; its frame may have slid away
    chain.back()->view_->setFrame(Screen::main().bounds());
  }
  top->endAppearanceTransition();
  endAppearanceTransition();
  if (completion) completion();
}

}  // namespace phone
