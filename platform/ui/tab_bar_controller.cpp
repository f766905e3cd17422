/*
 * Shows one of several controllers at a time in a container behind a tab bar, and supplies a
 * controller whose view is a table. With more than five controllers the first four get tabs, and a
 * fifth tab leads to a navigation controller that lists the others. The choice lives in selected_
 * and moreSelected_, which shownController() turns into the child to display. A change notes the
 * child shown so far, updates these fields, calls rebuildBar(), and then show() swaps the views.
 */
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

#include "platform/foundation/bundle.h"
#include "platform/ui/window.h"

namespace phone {

// The list of the More tab.
class MoreListController : public TableViewController {
 public:
  explicit MoreListController(TabBarController* owner) : owner_(owner) { setTitle(platformString("More")); }
  const char* className() const override { return "MoreListController"; }
  int numberOfRows(TableView&, int) override {
    auto* o = owner_.get();
    // Rows start after the four direct tabs: seven controllers give three rows, and row 0 is
    // controllers_[4].
    return o ? std::max(0, int(o->controllers_.size()) - 4) : 0;
  }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath p) override {
    auto cell = table.dequeueReusableCell("MoreCell");
    // A reused cell still has its former row's content, so the text and image are set on every
    // call.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreCell");
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    if (auto* o = owner_.get()) {
      auto& vc = o->controllers_[size_t(p.row + 4)];
      cell->textLabel()->setText(vc->tabBarItem()->title());
      cell->imageView()->setImage(vc->tabBarItem()->image());
    }
    return cell;
  }
  void didSelectRow(TableView& table, IndexPath p) override {
    table.deselectRow(p, true);
    auto* o = owner_.get();
    if (!o || !navigationController()) return;
    auto vc = o->controllers_[size_t(p.row + 4)];
    // The field is set directly, because setSelectedIndex() would rebuild the stack without
    // animation. The More tab remains the one shown.
    o->selected_ = p.row + 4;
    navigationController()->pushViewController(vc, true);
  }

 private:
  // Weak because the tab bar controller owns the More navigation controller, which owns this list;
  // a strong reference would form a cycle.
  WeakRef<TabBarController> owner_;
};

TabBarController::TabBarController() = default;

// Made on first use, so the items can be set before the view is loaded. The frame here is
// provisional; layoutContent() fits it to the real view.
TabBar* TabBarController::tabBar() {
  if (!tabBar_) {
    tabBar_ = std::make_shared<TabBar>(Rect{0, 568 - kTabBarHeight, 320, kTabBarHeight});
    tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    tabBar_->setDelegate(WeakRef<TabBarDelegate>(static_cast<TabBarDelegate*>(this)));
  }
  return tabBar_.get();
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  container_ = std::make_shared<View>(v->bounds());
  container_->setAutoresizingMask(Autoresizing::FlexibleSize);
  v->addSubview(container_);
  v->addSubview(tabBar()->self());
  setView(v);
  // A child may have been selected before the view existed, when show() had no container to put it
  // in.
  if (auto* shown = shownController()) container_->addSubview(shown->viewPtr());
  layoutContent();
}

// For a controller reached through More this is the navigation controller around it, as that is
// the direct child on screen.
ViewController* TabBarController::shownController() const {
  if (moreSelected_) return more_.get();
  if (selected_ < 0 || selected_ >= int(controllers_.size())) return nullptr;
  return controllers_[size_t(selected_)].get();
}

// Looks inside the More tab: an index of 4 or above names the controller picked there, while -1
// means the list itself is showing.
ViewController* TabBarController::selectedViewController() const {
  if (moreSelected_) {
    if (selected_ >= 4 && selected_ < int(controllers_.size())) return controllers_[size_t(selected_)].get();
    return more_.get();
  }
  return shownController();
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const {
  if (auto* s = shownController()) return {s};
  return {};
}

void TabBarController::rebuildBar() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  size_t n = controllers_.size();
  // Five controllers all get tabs of their own; with six, four do and the fifth place goes to
  // More.
  size_t direct = n > 5 ? 4 : n;
  for (size_t i = 0; i < direct; ++i) items.push_back(controllers_[i]->tabBarItemPtr());
  if (n > 5) {
    if (!moreItem_) moreItem_ = std::make_shared<TabBarItem>(TabBarSystemItem::More, 0);
    items.push_back(moreItem_);
  }
  tabBar()->setItems(items);
  TabBarItem* sel = nullptr;
  if (moreSelected_) sel = moreItem_.get();
  else if (selected_ >= 0 && selected_ < int(direct)) sel = items[size_t(selected_)].get();
  tabBar_->setSelectedItem(sel);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool) {
  ViewController* from = shownController();
  // These copies keep the old controllers alive until the end, so the plain pointer `from` is
  // still valid when show() uses it.
  auto keepOld = controllers_;
  auto keepMore = more_;
  for (auto& c : controllers_)
    if (std::find(list.begin(), list.end(), c) == list.end() && c->parentViewController()) c->removeFromParentViewController();
  controllers_ = std::move(list);
  size_t direct = controllers_.size() > 5 ? 4 : controllers_.size();
  // Controllers after the fourth are not added here when there is a More tab; they are pushed onto
  // its navigation controller when picked.
  for (size_t i = 0; i < direct; ++i) {
    addChildViewController(controllers_[i]);
    controllers_[i]->didMoveToParentViewController(this);
  }
  if (controllers_.size() > 5) {
    if (!more_) {
      more_ = std::make_shared<NavigationController>(std::make_shared<MoreListController>(this));
      more_->tabBarItem()->setTitle(platformString("More"));
    }
    addChildViewController(more_);
  } else if (more_) {
    more_->removeFromParentViewController();
    more_.reset();
  }
  // An index that still fits is kept, even if another controller now stands there. Otherwise the
  // first one is selected, or -1 for an empty list.
  if (selected_ < 0 || selected_ >= int(controllers_.size())) selected_ = controllers_.empty() ? -1 : 0;
  moreSelected_ = controllers_.size() > 5 && selected_ >= 4;
  if (moreSelected_ && more_) more_->popToRootViewController(false);
  rebuildBar();
  show(from, shownController());
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= int(controllers_.size())) return;
  ViewController* from = shownController();
  if (isMoreTabShown() && index >= 4) {
    moreSelected_ = true;
    selected_ = index;
    auto vc = controllers_[size_t(index)];
    // Popping first leaves the list alone at the bottom, so the back button leads to it and not to
    // an earlier pick.
    more_->popToRootViewController(false);
    more_->pushViewController(vc, false);
  } else {
    moreSelected_ = false;
    selected_ = index;
  }
  rebuildBar();
  show(from, shownController());
}

void TabBarController::setSelectedViewController(ViewController* vc) {
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (controllers_[i].get() == vc) setSelectedIndex(int(i));
}

void TabBarController::show(ViewController* from, ViewController* to) {
  // The child stays, but the bar may have changed, so the layout is still redone.
  if (from == to) {
    layoutContent();
    return;
  }
  // Appearance calls run the children's code, which could release this controller.
  auto keep = self();
  bool onScreen = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
  if (isViewLoaded() && to) {
    View* tv = to->view();
    if (tv->superview() != container_.get()) container_->addSubview(to->viewPtr());
  }
  layoutContent();
  // The children get appearance calls just when this controller is itself on screen or coming on.
  // Both begin before the old view is removed and end after it, so will and did calls fall on
  // either side of the swap.
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, false);
    if (to) to->beginAppearanceTransition(true, false);
  }
  // The old view is taken out only if it is still in this container, so one that has moved
  // elsewhere is left alone.
  if (from && from->isViewLoaded() && container_ && from->view()->superview() == container_.get())
    from->view()->removeFromSuperview();
  if (onScreen) {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  }
}

void TabBarController::tabBarDidSelectItem(TabBar&, TabBarItem& item) {
  auto keep = self();
  ViewController* target = nullptr;
  int index = -1;
  if (&item == moreItem_.get()) {
    target = more_.get();
  } else {
    for (size_t i = 0; i < controllers_.size() && i < 5; ++i)
      if (controllers_[i]->tabBarItem() == &item) {
        target = controllers_[i].get();
        index = int(i);
      }
  }
  if (!target) return;
  if (auto* d = delegate_.get(); d && !d->tabBarControllerShouldSelect(*this, *target)) {
    // The delegate refused, so the bar's selection is set back to the tab still shown.
    rebuildBar();
    return;
  }
  ViewController* from = shownController();
  if (target == from) {
    // A second tap on the tab shown goes back to the root of its navigation.
    if (auto* nav = dynamic_cast<NavigationController*>(target)) nav->popToRootViewController(true);
  } else if (target == more_.get()) {
    moreSelected_ = true;
    // No controller is picked while the list is showing; the list's didSelectRow() sets the index
    // later.
    selected_ = -1;
    more_->popToRootViewController(false);
    rebuildBar();
    show(from, more_.get());
  } else {
    moreSelected_ = false;
    selected_ = index;
    rebuildBar();
    show(from, target);
  }
  if (auto* d = delegate_.get()) d->tabBarControllerDidSelect(*this, *target);
}

void TabBarController::setTabBarHiddenForPush(bool hidden) {
  hiddenForPush_ = hidden;
  layoutContent();
}

// Does nothing before the view is loaded. The container takes the full bounds, also behind the
// bar; it is frameForChild() that is told how much the bar covers, and that is 0 when the bar is
// hidden.
void TabBarController::layoutContent() {
  if (!isViewLoaded() || !container_) return;
  Rect b = view()->bounds();
  bool barShown = !isTabBarHidden();
  tabBar_->setHidden(!barShown);
  tabBar_->setFrame({0, b.height() - kTabBarHeight, b.width(), kTabBarHeight});
  container_->setFrame(b);
  if (auto* s = shownController(); s && s->isViewLoaded() && s->view()->superview() == container_.get()) {
    s->view()->setFrame(frameForChild(s, b, 0, barShown ? kTabBarHeight : 0));
    s->view()->setNeedsLayout();
    s->layoutContent();
  }
}

// ----- TableViewController -----

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

// Null when a subclass has loaded a view that is not a table, so callers have to check.
TableView* TableViewController::tableView() { return dynamic_cast<TableView*>(view()); }

void TableViewController::loadView() {
  auto t = std::make_shared<TableView>(Screen::main().bounds(), style_);
  // The controller owns the table through its view, so the table gets weak references back to it.
  t->setDataSource(WeakRef<TableViewDataSource>(static_cast<TableViewDataSource*>(this)));
  t->setDelegate(WeakRef<TableViewDelegate>(static_cast<TableViewDelegate*>(this)));
  setView(t);
}

// A subclass that overrides this without calling it keeps its rows selected.
void TableViewController::viewWillAppear(bool animated) {
  if (!clearsSelection_) return;
  if (auto* t = tableView())
    for (auto& p : t->indexPathsForSelectedRows()) t->deselectRow(p, animated);
}

// The new cell carries the same identifier that is asked for above, so it can be found again for
// reuse.
std::shared_ptr<TableViewCell> TableViewController::cellForRow(TableView& table, IndexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  return cell ? cell : std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
}

}  // namespace phone
