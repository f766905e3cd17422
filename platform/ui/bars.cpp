/*
 * Keeps bar items and the bars that show them in step. An item's setters store the value and call
 * changed(), which asks the owning bar, held weakly, for a new layout; a bar button item also
 * refreshes the button it made. The bars do their placing in layoutSubviews, where the navigation
 * bar and toolbar take down the views of the last pass and add the current ones, while the tab bar
 * keeps one button per item from setItems on. Taps run back the other way, from a button's closure
 * to the item's action, the back action or the tab bar's delegate.
 */
#include "platform/ui/bars.h"

#include <algorithm>

#include "platform/foundation/bundle.h"

namespace phone {

// ----- BarButtonItem -----

BarButtonItem::BarButtonItem(const std::string& title, BarButtonItemStyle style) : title_(title), style_(style) {}
BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style)
    : image_(std::move(image)), style_(style) {}
BarButtonItem::BarButtonItem(BarButtonSystemItem system) : system_(system) {}
BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}
BarButtonItem::~BarButtonItem() = default;

// Does nothing to the button until view() has made one; setters called earlier just store their
// values, and view() calls this once to apply them together. An item's own title wins over the
// system title. A glyph item with neither title nor image gets an empty title, which is what makes
// BarItemButton report the glyph's size.
void BarButtonItem::changed() {
  if (button_) {
    bool glyph = title_.empty() && image_ == nullptr && isGlyphItem(system_);
    button_->setTitle(title_.empty() && !glyph ? systemTitle(system_) : title_);
    button_->setImage(image_);
    button_->setEnabled(enabled_);
    button_->titleLabel()->setFont(style_ == BarButtonItemStyle::Done ? Font::boldSystem(17) : Font::system(17));
    // Without a tint the button keeps the colours it was built with. The highlighted title is the
    // tint at 0.2 alpha, so a press shows as fading.
    if (tint_) {
      button_->setTintColor(*tint_);
      button_->setTitleColor(*tint_);
      button_->setTitleColor(tint_->withAlpha(0.2), ControlState::Highlighted);
    }
  }
  if (View* o = owner_.get()) o->setNeedsLayout();
}

void BarButtonItem::setTitle(const std::string& t) { title_ = t; changed(); }
void BarButtonItem::setImage(std::shared_ptr<Image> i) { image_ = std::move(i); changed(); }
void BarButtonItem::setStyle(BarButtonItemStyle s) { style_ = s; changed(); }
void BarButtonItem::setWidth(double w) { width_ = w; changed(); }
void BarButtonItem::setCustomView(std::shared_ptr<View> v) {
  // The old view leaves the bar at once instead of staying until the next layout. Setting the same
  // view again must not detach it, hence the comparison.
  if (customView_ && customView_ != v) customView_->removeFromSuperview();
  customView_ = std::move(v);
  changed();
}
void BarButtonItem::setEnabled(bool e) {
  enabled_ = e;
  // A custom view that is a Control takes the state itself; for other views just the item's flag
  // changes, which press() checks.
  if (auto* c = dynamic_cast<Control*>(customView_.get())) c->setEnabled(e);
  changed();
}

// Taps on the item's own button arrive here too, so the enabled check and the sender (the item,
// not the button) are the same for a tap and for a call from code.
void BarButtonItem::press() {
  if (!enabled_) return;
  actions_.send(ControlEvents::TouchUpInside, this, nullptr, nullptr);
}

// The English word is the key given to platformString, so changing a word here also changes which
// translation is looked up. "+" is returned as it stands, and None and the two spaces give an
// empty string.
std::string BarButtonItem::systemTitle(BarButtonSystemItem s) {
  const char* english = "";
  switch (s) {
    case BarButtonSystemItem::Done: english = "Done"; break;
    case BarButtonSystemItem::Cancel: english = "Cancel"; break;
    case BarButtonSystemItem::Edit: english = "Edit"; break;
    case BarButtonSystemItem::Save: english = "Save"; break;
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Compose: english = "Compose"; break;
    case BarButtonSystemItem::Reply: english = "Reply"; break;
    case BarButtonSystemItem::Action: english = "Action"; break;
    case BarButtonSystemItem::Organize: english = "Organize"; break;
    case BarButtonSystemItem::Bookmarks: english = "Bookmarks"; break;
    case BarButtonSystemItem::Search: english = "Search"; break;
    case BarButtonSystemItem::Refresh: english = "Refresh"; break;
    case BarButtonSystemItem::Stop: english = "Stop"; break;
    case BarButtonSystemItem::Camera: english = "Camera"; break;
    case BarButtonSystemItem::Trash: english = "Trash"; break;
    case BarButtonSystemItem::Play: english = "Play"; break;
    case BarButtonSystemItem::Pause: english = "Pause"; break;
    case BarButtonSystemItem::Rewind: english = "Rewind"; break;
    case BarButtonSystemItem::FastForward: english = "FastForward"; break;
    case BarButtonSystemItem::Undo: english = "Undo"; break;
    case BarButtonSystemItem::Redo: english = "Redo"; break;
    case BarButtonSystemItem::PageCurl: english = "PageCurl"; break;
    default: return "";
  }
  return platformString(english);
}

// Decides both whether changed() leaves the title empty and whether the button measures as a
// glyph. An item added here needs a size in glyphSize() too, or its button would measure zero
// wide.
bool BarButtonItem::isGlyphItem(BarButtonSystemItem s) {
  return s == BarButtonSystemItem::Camera || s == BarButtonSystemItem::Trash || s == BarButtonSystemItem::Action ||
         s == BarButtonSystemItem::Refresh;
}

Size BarItemButton::glyphSize(BarButtonSystemItem s) {
  switch (s) {
    case BarButtonSystemItem::Camera: return {26, 20};
    case BarButtonSystemItem::Trash: return {20, 24};
    case BarButtonSystemItem::Action: return {20, 26};
    case BarButtonSystemItem::Refresh: return {20, 24};
    default: return {};
  }
}

Size BarItemButton::sizeThatFits(Size size) const {
  // A title or image set on the item replaces the glyph, and the ordinary button measurement then
  // applies.
  if (drawsGlyph() && currentTitle().empty() && !currentImage()) {
    Size g = glyphSize(system_);
    // Height is raised to the 30 points the bars give a button: the camera's 26 x 20 becomes 26 x
    // 30.
    return {g.width, std::max(g.height, 30.0)};
  }
  return Button::sizeThatFits(size);
}

std::string BarItemButton::describe() const {
  std::string s = Button::describe();
  if (drawsGlyph() && currentTitle().empty() && !currentImage()) s += " glyph=" + BarButtonItem::systemTitle(system_);
  return s;
}

// A custom view comes first, even for a space item. Otherwise the button is made on the first call
// and the same one is returned from then on, so bars can take it down and add it again without
// losing its state.
std::shared_ptr<View> BarButtonItem::view() {
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  if (!button_) {
    button_ = std::make_shared<BarItemButton>(system_);
    // The item owns the button and the button owns this closure, so a strong reference would keep
    // both alive for good. The weak one also covers a button that a bar still holds after its item
    // is gone.
    WeakRef<BarButtonItem> ref(this);
    button_->addAction([ref] {
      if (auto* item = ref.get()) item->press();
    }, ControlEvents::TouchUpInside);
    changed();
  }
  return button_;
}

// The checks run in order: custom view, spaces, explicit width, then measurement. A flexible space
// reports 0 because the toolbar works out its share itself.
double BarButtonItem::layoutWidth() {
  if (customView_) return width_ > 0 ? width_ : customView_->frame().width();
  if (system_ == BarButtonSystemItem::FixedSpace) return width_;
  if (system_ == BarButtonSystemItem::FlexibleSpace) return 0;
  if (width_ > 0) return width_;
  // The cast holds because custom views and spaces have returned above, so view() can only give
  // the item's own button here.
  auto v = std::static_pointer_cast<Button>(view());
  Size s = v->sizeThatFits({});
  // Padding is 8 for Plain and 16 for the other styles, with a floor of 30. A plain camera item
  // takes 26 + 8 = 34; a plain trash item would be 28 and is raised to 30.
  return std::max(30.0, s.width + (style_ == BarButtonItemStyle::Plain ? 8 : 16));
}

bool parseBarButtonSystemItem(const std::string& t, BarButtonSystemItem* out) {
  static const std::pair<const char*, BarButtonSystemItem> names[] = {
      {"done", BarButtonSystemItem::Done}, {"cancel", BarButtonSystemItem::Cancel},
      {"edit", BarButtonSystemItem::Edit}, {"save", BarButtonSystemItem::Save}, {"add", BarButtonSystemItem::Add},
      {"flexibleSpace", BarButtonSystemItem::FlexibleSpace}, {"fixedSpace", BarButtonSystemItem::FixedSpace},
      {"compose", BarButtonSystemItem::Compose}, {"reply", BarButtonSystemItem::Reply},
      {"action", BarButtonSystemItem::Action}, {"organize", BarButtonSystemItem::Organize},
      {"bookmarks", BarButtonSystemItem::Bookmarks}, {"search", BarButtonSystemItem::Search},
      {"refresh", BarButtonSystemItem::Refresh}, {"stop", BarButtonSystemItem::Stop},
      {"camera", BarButtonSystemItem::Camera}, {"trash", BarButtonSystemItem::Trash},
      {"play", BarButtonSystemItem::Play}, {"pause", BarButtonSystemItem::Pause},
      {"rewind", BarButtonSystemItem::Rewind}, {"fastForward", BarButtonSystemItem::FastForward},
      {"undo", BarButtonSystemItem::Undo}, {"redo", BarButtonSystemItem::Redo},
      {"pageCurl", BarButtonSystemItem::PageCurl}};
  // The match is exact and case-sensitive. On failure *out is left untouched, so a caller can
  // preset a default.
  for (auto& [n, v] : names)
    if (t == n) { *out = v; return true; }
  return false;
}

// ----- NavigationItem -----

void NavigationItem::changed() {
  // Items below the top matter as well, since the title of the one just below can label the back
  // button.
  if (View* o = owner_.get()) o->setNeedsLayout();
}
void NavigationItem::setTitle(const std::string& t) { title_ = t; changed(); }
void NavigationItem::setTitleView(std::shared_ptr<View> v) {
  if (titleView_ && titleView_ != v) titleView_->removeFromSuperview();
  titleView_ = std::move(v);
  changed();
}
void NavigationItem::setPrompt(const std::string& p) { prompt_ = p; changed(); }
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
  // A null item leaves the left side empty, which lets the back button show again.
  left_.clear();
  if (item) left_.push_back(std::move(item));
  changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  left_ = std::move(items);
  changed();
}
void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  right_ = std::move(items);
  changed();
}
void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); changed(); }
void NavigationItem::setHidesBackButton(bool h, bool) { hidesBack_ = h; changed(); }

// ----- NavigationBar -----

NavigationBar::NavigationBar() {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(titleFont_);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  backButton_ = Button::make(ButtonType::System);
  // Weak for the same reason as in BarButtonItem::view(): the bar owns the button that holds this
  // closure.
  WeakRef<NavigationBar> ref(this);
  backButton_->addAction([ref] {
    if (auto* bar = ref.get()) bar->backPressed();
  }, ControlEvents::TouchUpInside);
  setBackgroundColor(Color::white(0.97));
  View::setFrame({0, 0, 320, 44});
}
NavigationBar::NavigationBar(const Rect& frame) : NavigationBar() { setFrame(frame); }

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
  items_ = std::move(items);
  // The elements must not be null here, unlike in pushNavigationItem, which ignores a null item.
  for (auto& i : items_) i->setOwner(this);
  setNeedsLayout();
}
void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
  if (!item) return;
  item->setOwner(this);
  items_.push_back(std::move(item));
  setNeedsLayout();
}
std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool) {
  // An empty bar gives null. The last remaining item can be popped too, which leaves the bar with
  // nothing to show.
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  items_.pop_back();
  setNeedsLayout();
  return top;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics m) {
  (m == BarMetrics::Default ? background_ : backgroundLandscape_) = std::move(image);
  setNeedsDisplay();
}
std::shared_ptr<Image> NavigationBar::backgroundImage(BarMetrics m) const {
  // There is no fallback between the two slots: the landscape image is null until it is set, even
  // when a default one exists.
  return m == BarMetrics::Default ? background_ : backgroundLandscape_;
}

void NavigationBar::backPressed() {
  // Holds the bar for the length of the call, since the back action may release its last other
  // owner. With an action installed the bar leaves its items alone, and the action has to change
  // them.
  auto keep = self();
  if (backAction_) backAction_();
  else popNavigationItem(true);
}

View* NavigationBar::titleViewShown() const {
  // Reads the top item, not the subviews, so the answer is current even before the next layout.
  auto* top = topItem();
  return top && top->titleView() ? top->titleView().get() : nullptr;
}

std::string NavigationBar::shownTitle() const {
  auto* top = topItem();
  return top && !top->titleView() ? top->title() : "";
}

void NavigationBar::layoutSubviews() {
  // A view that has meanwhile moved to another parent is left there; just those still in this bar
  // are removed.
  for (auto& v : shown_) if (v->superview() == this) v->removeFromSuperview();
  shown_.clear();
  titleLabel_->removeFromSuperview();
  backButton_->removeFromSuperview();
  NavigationItem* top = topItem();
  if (!top) return;
  const double margin = 5, gap = 5, h = bounds().height();
  // The two edges of the free space. Each placed item moves its edge inwards, and the title gets
  // what lies between them at the end.
  double left = margin, right = bounds().width() - margin;
  auto place = [&](std::shared_ptr<BarButtonItem>& item, bool fromLeft) {
    item->setOwner(this);
    auto v = item->view();
    double w = item->layoutWidth();
    // Spaces have no view and just shift the edge by their width, without the gap. A flexible
    // space is therefore 0 wide in this bar.
    if (!v) {
      if (fromLeft) left += w;
      else right -= w;
      return;
    }
    // Custom views keep their own height and buttons get 30, so in a bar 44 high a button sits at
    // y = 7.
    double vh = item->customView() ? v->frame().height() : 30;
    double x = fromLeft ? left : right - w;
    v->setFrame({x, std::floor((h - vh) / 2), w, vh});
    addSubview(v);
    shown_.push_back(v);
    if (fromLeft) left += w + gap;
    else right -= w + gap;
  };
  auto lefts = top->leftBarButtonItems();
  // Any left item, even a lone space, takes the place of the back button.
  if (!lefts.empty()) {
    for (auto& item : lefts) place(item, true);
  } else if (NavigationItem* back = backItem(); back && !top->hidesBackButton()) {
    // The label comes from the item below, not the top one: its back item's title if it has a back
    // item, otherwise its own title. An empty result either way becomes the localized "Back".
    std::string t = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
    if (t.empty()) t = platformString("Back");
    backButton_->setTitle(t);
    // Long titles are capped: a measured width of 60 gives 76, while 120 would give 136 and is cut
    // to 100.
    double w = std::min(100.0, backButton_->sizeThatFits({}).width + 16);
    backButton_->setFrame({left, std::floor((h - 30) / 2), w, 30});
    addSubview(backButton_);
    left += w + gap;
  }
  auto rights = top->rightBarButtonItems();
  // Placed from the right edge inwards, so the first right item ends up outermost.
  for (auto& item : rights) place(item, false);
  if (auto tv = top->titleView()) {
    Rect f = tv->frame();
    // Centred on the bar, then pushed clear of the items. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires; a view too wide for the space starts
    // at left.
    double x = std::clamp(bounds().midX() - f.width() / 2, left, std::max(left, right - f.width()));
    tv->setFrame({x, std::floor((h - f.height()) / 2), f.width(), f.height()});
    addSubview(tv);
    shown_.push_back(tv);
  } else {
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_);
    titleLabel_->setText(top->title());
    double room = std::max(0.0, std::min(right - bounds().midX(), bounds().midX() - left) * 2);
    // Twice the smaller half never exceeds right - left, so the title may use the whole space
    // between the items, off centre if need be. With a bar 320 wide, left = 106 and right = 315, a
    // title of 150 keeps its width; centred it would start at 85, so it is moved to 106.
    double w = std::min(measureText(top->title(), titleFont_).width, std::max(room, right - left));
    double x = std::clamp(bounds().midX() - w / 2, left, std::max(left, right - w));
    titleLabel_->setFrame({x, 0, w, h});
    addSubview(titleLabel_);
  }
}

bool NavigationBar::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "title") {
    // A bar with no items gets one made for the title; otherwise the top item is renamed and asks
    // for the layout itself.
    if (items_.empty()) pushNavigationItem(std::make_shared<NavigationItem>(value));
    else items_.back()->setTitle(value);
    return true;
  }
  if (key == "backgroundImage") { setBackgroundImage(Image::named(value)); return true; }
  return View::setLayoutProperty(key, value);
}

std::string NavigationBar::describe() const {
  std::string s = View::describe();
  if (auto* t = topItem()) s += " title=\"" + t->title() + "\"";
  return s;
}

// ----- Toolbar -----

Toolbar::Toolbar() {
  setBackgroundColor(Color::white(0.97));
  View::setFrame({0, 0, 320, 44});
}
Toolbar::Toolbar(const Rect& frame) : Toolbar() { setFrame(frame); }

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  items_ = std::move(items);
  for (auto& i : items_) i->setOwner(this);
  setNeedsLayout();
}

void Toolbar::setBackgroundImage(std::shared_ptr<Image> image, ToolbarPosition, BarMetrics) {
  // One image serves all positions and metrics; both arguments are ignored.
  background_ = std::move(image);
  setNeedsDisplay();
}
std::shared_ptr<Image> Toolbar::backgroundImage(ToolbarPosition, BarMetrics) const { return background_; }

void Toolbar::layoutSubviews() {
  for (auto& v : shown_) if (v->superview() == this) v->removeFromSuperview();
  shown_.clear();
  const double margin = 12, gap = 10, h = bounds().height();
  double used = 0;
  int flexible = 0, count = 0;
  // First pass: adds up the fixed widths and counts the flexible spaces, whose share must be known
  // before anything can be placed. Spaces count towards the gaps as well.
  for (auto& item : items_) {
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
    else used += item->layoutWidth();
    ++count;
  }
  double gaps = count > 1 ? gap * (count - 1) : 0;
  // In a bar 320 wide, two items of 50 around one flexible space leave 320 - 24 - 100 - 20 = 176.
  // The second item then starts at 12 + 60 + 186 = 258 and ends at 308, the right margin. When the
  // items are too wide this is 0 and they run on past the edge.
  double free = std::max(0.0, bounds().width() - 2 * margin - used - gaps);
  double share = flexible ? free / flexible : 0;
  double x = margin;
  for (auto& item : items_) {
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
      x += share + gap;
      continue;
    }
    double w = item->layoutWidth();
    // A fixed space has no view but still advances x by its width and a gap below.
    if (auto v = item->view()) {
      double vh = item->customView() ? v->frame().height() : 30;
      v->setFrame({x, std::floor((h - vh) / 2), w, vh});
      addSubview(v);
      shown_.push_back(v);
    }
    x += w + gap;
  }
}

bool Toolbar::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "backgroundImage") { setBackgroundImage(Image::named(value)); return true; }
  return View::setLayoutProperty(key, value);
}

std::string Toolbar::describe() const { return View::describe() + " items=" + std::to_string(items_.size()); }

// ----- TabBarItem, TabBar -----

TabBarItem::TabBarItem(TabBarSystemItem system, int tag) : tag_(tag), system_(system) {
  // The other system items start with an empty title.
  if (system == TabBarSystemItem::More) title_ = platformString("More");
}

void TabBarItem::changed() {
  if (View* o = owner_.get()) o->setNeedsLayout();
}

std::string TabBarButton::describe() const {
  std::string s = Control::describe();
  if (item_) s += " \"" + item_->title() + "\"" + (item_->badgeValue() ? " badge=" + *item_->badgeValue() : "");
  return s;
}

TabBar::TabBar() {
  setBackgroundColor(Color::white(0.97));
  View::setFrame({0, 0, 320, 49});
}
TabBar::TabBar(const Rect& frame) : TabBar() { setFrame(frame); }

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  bool selectedKept = false;
  WeakRef<TabBar> ref(this);
  for (auto& item : items_) {
    item->setOwner(this);
    // The selection survives when the same object is in the new list; an equal title is not
    // enough.
    if (item.get() == selected_) selectedKept = true;
    auto b = std::make_shared<TabBarButton>(item);
    // The raw pointer stays valid because the button that holds this closure also shares ownership
    // of its item.
    TabBarItem* raw = item.get();
    b->addAction([ref, raw] {
      if (auto* bar = ref.get()) bar->tapItem(raw);
    }, ControlEvents::TouchUpInside);
    buttons_.push_back(b);
    addSubview(b);
  }
  // selected_ does not own its item, so it must be cleared once that item has left the bar. The
  // delegate is not told.
  if (!selectedKept) selected_ = nullptr;
  setNeedsLayout();
}

// Selecting from code does not notify the delegate; tapItem() does. Null clears the selection, and
// an item that is not on the bar leaves no button selected.
void TabBar::setSelectedItem(TabBarItem* item) {
  selected_ = item;
  for (auto& b : buttons_) b->setSelected(b->item() == item);
  setNeedsDisplay();
}

TabBarButton* TabBar::buttonForItem(const TabBarItem* item) const {
  for (auto& b : buttons_)
    if (b->item() == item) return b.get();
  return nullptr;
}

void TabBar::tapItem(TabBarItem* item) {
  if (!item || !item->isEnabled()) return;
  // Keeps the bar alive while the delegate runs, as it may drop the bar. The selection is set
  // first, so the delegate already sees the new item; tapping the selected item again notifies
  // once more.
  auto keep = self();
  setSelectedItem(item);
  if (auto* d = delegate_.get()) d->tabBarDidSelectItem(*this, *item);
}

void TabBar::layoutSubviews() {
  // At least 1, so an empty bar does not divide by zero.
  double n = double(std::max<size_t>(1, buttons_.size()));
  double w = bounds().width() / n;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Whole-point positions: 320 shared by three buttons gives x = 0, 106 and 213, each 106 wide.
    buttons_[i]->setFrame({std::floor(w * double(i)), 0, std::floor(w), bounds().height()});
    // Item setters just request a layout, so this is where a changed enabled state reaches the
    // button.
    buttons_[i]->setEnabled(buttons_[i]->item()->isEnabled());
    buttons_[i]->setSelected(buttons_[i]->item() == selected_);
  }
}

std::string TabBar::describe() const { return View::describe() + " items=" + std::to_string(items_.size()); }

}  // namespace phone
