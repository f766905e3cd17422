/*
 * Operates a user interface from code: it owns a window, finds views by what they show and sends
 * touches and typing into them. The main run loop, the animator and the list of modal boxes are
 * shared by the whole program, so a driver affects more than its own window. Most calls rely on
 * settle, which alternates layout with pending run loop work so that lookups see finished frames
 * and actions have had their effect on return. Touches go through the window's hit testing, so a
 * covered view cannot be tapped. The pointers returned are not owning and may dangle once the
 * interface changes.
 */
#include "platform/ui/driver.h"

#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"

namespace phone {

UiDriver::UiDriver(bool virtualClock) {
  if (virtualClock) RunLoop::main().setVirtualClock(true);
  // Untimed animations, so settle does not have to wait for them to play out.
  Animator::setTimed(false);
  window_ = std::make_shared<Window>();
  window_->makeKeyAndVisible();
}

UiDriver::~UiDriver() {
  // Alerts left on screen go with the window.
  for (auto* box : ModalBox::visibleBoxes())
    if (box->window() == window_.get()) box->removeFromSuperview();
  window_->setRootViewController(nullptr);
  // Runs work still queued while window_ exists, since members are destroyed only after this body.
  RunLoop::main().drain();
}

void UiDriver::show(std::shared_ptr<ViewController> root) {
  window_->setRootViewController(std::move(root));
  settle();
}

// Layout can queue work and that work can call for new layout, so the two alternate until a drain
// returns 0. The limit of ten rounds keeps work that reschedules itself from looping forever, and
// the last layout covers whatever the final drain changed.
void UiDriver::settle() {
  for (int i = 0; i < 10; ++i) {
    window_->layoutTree();
    if (RunLoop::main().drain() == 0) break;
  }
  window_->layoutTree();
}

void UiDriver::wait(double seconds) {
  RunLoop::main().runFor(seconds);
  settle();
}

// ----- reading -----

ViewController* UiDriver::visibleController() {
  ViewController* c = window_->topPresentedController();
  while (c) {
    if (auto* nav = dynamic_cast<NavigationController*>(c)) {
      if (!nav->topViewController()) return nav;
      c = nav->topViewController();
    } else if (auto* tab = dynamic_cast<TabBarController*>(c)) {
      ViewController* s = tab->selectedViewController();
      if (!s) return tab;
      if (s->parentViewController() && s->parentViewController() != tab) {
        // chosen in the More tab: the More navigation shows it
        c = tab->moreNavigationController();
        continue;
      }
      c = s;
    } else {
      return c;
    }
  }
  return nullptr;
}

NavigationController* UiDriver::navigationController() {
  ViewController* v = visibleController();
  return v ? v->navigationController() : nullptr;
}

std::vector<ViewController*> UiDriver::navigationStack() {
  std::vector<ViewController*> out;
  if (auto* nav = navigationController())
    for (auto& c : nav->viewControllers()) out.push_back(c.get());
  return out;
}

std::string UiDriver::navigationTitle() {
  auto* nav = navigationController();
  if (!nav || nav->isNavigationBarHidden()) return "";
  // Empty also when there is no navigation controller or its bar is hidden, so "" does not prove
  // that a bar has no title.
  return nav->navigationBar()->shownTitle();
}

// Only the topmost box counts: an alert beneath an action sheet gives null here.
AlertView* UiDriver::alert() { return dynamic_cast<AlertView*>(ModalBox::topBox()); }
ActionSheet* UiDriver::actionSheet() { return dynamic_cast<ActionSheet*>(ModalBox::topBox()); }

namespace {
// The subtree users see: the top overlay box when there is one, else the window.
View* scope(Window& w, View* under) {
  if (under) return under;
  if (ModalBox* box = ModalBox::topBox()) return box;
  return &w;
}
// Visits a view before its subviews, back to front. A hidden or nearly transparent view takes its
// whole subtree out.
void walk(View* v, const std::function<void(View&)>& fn) {
  if (v->isHidden() || v->alpha() < 0.01) return;
  fn(*v);
  // Iterates over a copy that holds references, so fn may change the tree during the walk.
  for (auto& s : std::vector<std::shared_ptr<View>>(v->subviews())) walk(s.get(), fn);
}
}  // namespace

// A match ends the search before its own subviews are tried, so an outer view wins over one nested
// in it. Siblings are searched front to back, the opposite of findAll.
View* UiDriver::findIf(const std::function<bool(View&)>& pred, View* under) {
  settle();
  View* found = nullptr;
  std::function<void(View*)> search = [&](View* v) {
    if (found || v->isHidden() || v->alpha() < 0.01) return;
    if (pred(*v)) {
      found = v;
      return;
    }
    // Front-most first: the last subviews lie on top.
    auto subs = v->subviews();
    // Counts down without wrapping the unsigned index: three subviews are tried as 2, 1, 0, and
    // none when the list is empty.
    for (size_t i = subs.size(); i-- > 0 && !found;) search(subs[i].get());
  };
  search(scope(*window_, under));
  return found;
}

std::vector<View*> UiDriver::findAll(const std::function<bool(View&)>& pred, View* under) {
  settle();
  std::vector<View*> out;
  walk(scope(*window_, under), [&](View& v) {
    if (pred(v)) out.push_back(&v);
  });
  return out;
}

Label* UiDriver::findLabel(const std::string& text, View* under) {
  return dynamic_cast<Label*>(findIf([&](View& v) {
    auto* l = dynamic_cast<Label*>(&v);
    // Labels placed directly in a button are left out; findButton finds those by title.
    return l && l->text() == text && !dynamic_cast<Button*>(l->superview());
  }, under));
}

Button* UiDriver::findButton(const std::string& title, View* under) {
  return dynamic_cast<Button*>(findIf([&](View& v) {
    auto* b = dynamic_cast<Button*>(&v);
    return b && b->currentTitle() == title;
  }, under));
}

View* UiDriver::findTag(int tag, View* under) {
  return findIf([&](View& v) { return v.tag() == tag; }, under);
}

std::vector<std::string> UiDriver::visibleTexts() {
  std::vector<std::string> out;
  for (View* v : findAll([](View&) { return true; })) {
    // Buttons report their title themselves, and the label inside is skipped below, so the text is
    // not listed twice.
    if (auto* b = dynamic_cast<Button*>(v)) {
      if (!b->currentTitle().empty()) out.push_back(b->currentTitle());
    } else if (auto* l = dynamic_cast<Label*>(v)) {
      if (!l->text().empty() && !dynamic_cast<Button*>(l->superview())) out.push_back(l->text());
    } else if (auto* f = dynamic_cast<TextField*>(v)) {
      if (!f->displayedText().empty()) out.push_back(f->displayedText());
    } else if (auto* t = dynamic_cast<TextView*>(v)) {
      if (!t->text().empty()) out.push_back(t->text());
    }
  }
  return out;
}

bool UiDriver::isShown(const std::string& text) {
  for (auto& t : visibleTexts())
    if (t == text) return true;
  return false;
}

std::vector<std::string> UiDriver::rowTexts(TableView& table) {
  settle();
  std::vector<std::string> out;
  for (TableViewCell* cell : table.visibleCells()) {
    std::string t = cell->textLabel()->text();
    // Cells that leave the standard label empty are read from the labels in their content view,
    // joined by spaces: "Milk" and "2" give "Milk 2". A cell without text still adds an empty
    // entry, so positions match the visible cells.
    if (t.empty()) {
      std::vector<std::string> parts;
      walk(cell->contentView(), [&](View& v) {
        if (auto* l = dynamic_cast<Label*>(&v); l && !l->text().empty()) parts.push_back(l->text());
      });
      for (size_t i = 0; i < parts.size(); ++i) t += (i ? " " : "") + parts[i];
    }
    out.push_back(t);
  }
  return out;
}

// ----- acting -----

namespace {
// A point of the view's visible part (its centre, clipped by clipping ancestors).
std::optional<Point> tapPoint(View& view) {
  Rect r = view.convertRectTo(view.bounds(), nullptr);
  for (View* a = view.superview(); a; a = a->superview()) {
    // The outermost ancestor limits the area even if it does not clip. A view spanning y 80 to 180
    // inside a clipping parent that ends at 100 is touched at 90, not at its hidden centre of 130.
    if (a->clipsToBounds() || !a->superview()) r = r.intersection(a->convertRectTo(a->bounds(), nullptr));
  }
  if (r.isEmpty()) return std::nullopt;
  return r.center();
}
}  // namespace

// Sends one complete touch: down, an optional hold, the moves, then up at the last point. It
// returns false before sending anything if the view is in another window, has no visible part or
// is covered at the touch point.
bool UiDriver::touchSequence(View& view, const std::vector<Point>& points, double hold) {
  settle();
  if (view.window() != window_.get()) return false;
  auto p = tapPoint(view);
  if (!p) return false;
  View* hit = window_->hitTest(*p, nullptr);
  // A hit on a subview counts as the view, a hit on something above it or on an ancestor does not.
  if (!hit || !(hit == &view || hit->isDescendantOf(&view))) return false;
  // A handler may remove the view while the touch is under way; this keeps it alive until the end.
  auto keep = view.self();
  window_->sendTouch(TouchPhase::Began, *p);
  if (hold > 0) RunLoop::main().runFor(hold);
  Point last = *p;
  for (auto& q : points) {
    window_->sendTouch(TouchPhase::Moved, q);
    last = q;
  }
  window_->sendTouch(TouchPhase::Ended, last);
  settle();
  return true;
}

bool UiDriver::tap(View& view) { return touchSequence(view, {}, 0); }

bool UiDriver::tapAt(Point p) {
  settle();
  bool hit = window_->tapAt(p) != nullptr;
  settle();
  return hit;
}

bool UiDriver::doubleTapAt(Point p) {
  settle();
  bool hit = window_->tapAt(p) != nullptr;
  // No settling in between: what the first tap scheduled is still pending
  // when the second one comes.
  hit = window_->tapAt(p) != nullptr && hit;
  settle();
  return hit;
}

bool UiDriver::drag(View& view, Point to, int steps) {
  auto p = tapPoint(view);
  if (!p) return false;
  std::vector<Point> pts;
  // At least one move, so the touch reaches the target. From x 10 to 40 in three steps it passes
  // 20, 30 and 40.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) pts.push_back({p->x + (to.x - p->x) * i / steps, p->y + (to.y - p->y) * i / steps});
  return touchSequence(view, pts, 0);
}

bool UiDriver::longPress(View& view, double seconds) { return touchSequence(view, {}, seconds); }

bool UiDriver::swipe(View& view, SwipeDirection d) {
  auto p = tapPoint(view);
  if (!p) return false;
  double dx = d == SwipeDirection::Right ? 120 : d == SwipeDirection::Left ? -120 : 0;
  double dy = d == SwipeDirection::Down ? 120 : d == SwipeDirection::Up ? -120 : 0;
  // 120 points in six moves of 20, starting at the view's touch point.
  return drag(view, {p->x + dx, p->y + dy}, 6);
}

void UiDriver::scrollBy(ScrollView& view, double dx, double dy) {
  settle();
  // The signs are flipped because a finger moves against the direction of scrolling.
  view.dragBy(-dx, -dy);
  settle();
}

bool UiDriver::selectRow(TableView& table, IndexPath row) {
  settle();
  // A row out of view may have no cell, so it is scrolled in without animation and laid out before
  // cellForRow is asked.
  table.scrollToRow(row, TableViewScrollPosition::None, false);
  settle();
  TableViewCell* cell = table.cellForRow(row);
  if (!cell) return false;
  return tap(*cell);
}

bool UiDriver::tapBarItem(BarButtonItem& item) {
  auto v = item.view();
  if (!v) return false;
  return tap(*v);
}

bool UiDriver::tapBackButton() {
  auto* nav = navigationController();
  if (!nav) return false;
  settle();
  NavigationBar* bar = nav->navigationBar();
  // A left item on the top navigation item takes precedence over the bar's own back button.
  if (auto* left = bar->topItem() ? bar->topItem()->leftBarButtonItem().get() : nullptr) return tapBarItem(*left);
  if (Button* b = bar->backButton()) return tap(*b);
  return false;
}

bool UiDriver::selectTab(int index) {
  ViewController* c = window_->topPresentedController();
  TabBarController* tab = nullptr;
  // Climbs from the visible controller to the nearest enclosing tab bar controller; if there is
  // none, the top presented controller is tried.
  for (ViewController* v = visibleController(); v; v = v->parentViewController())
    if ((tab = dynamic_cast<TabBarController*>(v))) break;
  if (!tab) tab = dynamic_cast<TabBarController*>(c);
  if (!tab) return false;
  settle();
  auto& items = tab->tabBar()->items();
  // The index counts the items in the bar, not the tab bar controller's view controllers.
  if (index < 0 || index >= int(items.size())) return false;
  TabBarButton* b = tab->tabBar()->buttonForItem(items[size_t(index)].get());
  return b && tap(*b);
}

bool UiDriver::type(const std::string& text) {
  // Needs a focused text input; without one nothing is typed and the result is false.
  auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
  if (!input) return false;
  // One character at a time, as a keyboard types.
  for (char32_t c : utf8Decode(text)) input->insertText(utf8Encode(std::u32string(1, c)));
  settle();
  return true;
}

bool UiDriver::pressReturn() {
  auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
  if (!input) return false;
  input->returnKey();
  settle();
  return true;
}

bool UiDriver::deleteBackward(int count) {
  auto* input = dynamic_cast<TextInput*>(window_->firstResponder());
  if (!input) return false;
  for (int i = 0; i < count; ++i) input->deleteBackward();
  settle();
  return true;
}

bool UiDriver::typeInto(TextField& field, const std::string& text) {
  // The tap is what gives the field focus; if the field does not take it, nothing is typed, so the
  // text cannot land in another input.
  if (!tap(field) || !field.isFirstResponder()) return false;
  return type(text);
}

bool UiDriver::pressAlertButton(int index) {
  AlertView* a = alert();
  if (!a) return false;
  Button* b = a->buttonAtIndex(index);
  // Tapped like any other view, so a button that is covered or not visible gives false.
  bool ok = b ? tap(*b) : false;
  settle();
  return ok;
}

bool UiDriver::pressAlertButton(const std::string& title) {
  AlertView* a = alert();
  return a && pressAlertButton(a->indexOfButton(title));
}

bool UiDriver::pressSheetButton(int index) {
  ActionSheet* s = actionSheet();
  if (!s) return false;
  Button* b = s->buttonAtIndex(index);
  bool ok = b ? tap(*b) : false;
  settle();
  return ok;
}

bool UiDriver::pressSheetButton(const std::string& title) {
  ActionSheet* s = actionSheet();
  return s && pressSheetButton(s->indexOfButton(title));
}

// Shows the tree as it stands, without settling first, so pending layout is not reflected.
std::string UiDriver::dump() { return window_->describeTree(); }

}  // namespace phone
