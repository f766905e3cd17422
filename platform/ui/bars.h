// Bars and their items: bar button items (title, image, custom view, system
// items, styles, widths), the navigation item and bar, the toolbar, the tab bar
// item and the tab bar.
#pragma once

#include <functional>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/text_field.h"

namespace phone {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
  None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
  Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl,
};
enum class BarMetrics { Default, LandscapePhone };
enum class ToolbarPosition { Any, Bottom, Top };

class BarItemButton;

class BarButtonItem : public virtual Trackable {
 public:
  BarButtonItem() = default;
  BarButtonItem(const std::string& title, BarButtonItemStyle style);
  BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style);
  explicit BarButtonItem(BarButtonSystemItem system);
  explicit BarButtonItem(std::shared_ptr<View> customView);
  ~BarButtonItem() override;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle s);
  BarButtonSystemItem systemItem() const { return system_; }
  bool isSpace() const { return system_ == BarButtonSystemItem::FlexibleSpace || system_ == BarButtonSystemItem::FixedSpace; }
  // 0: the natural width.
  double width() const { return width_; }
  void setWidth(double w);
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  const std::optional<Color>& tintColor() const { return tint_; }
  // The colour of the item's own button (its title and image).
  void setTintColor(const Color& c) {
    tint_ = c;
    changed();
  }

  // The item's action; the sender is the item.
  template <class T, class M>
  void setTarget(T* target, M member) {
    actions_.clear();
    actions_.add(ControlEvents::TouchUpInside, bindAction(target, member), target);
  }
  void setAction(Action a) {
    actions_.clear();
    actions_.add(ControlEvents::TouchUpInside, std::move(a));
  }
  void setAction(std::function<void()> fn) {
    setAction([fn = std::move(fn)](Trackable*, const Event*) { fn(); });
  }
  bool hasAction() const { return actions_.count() > 0; }
  // As a tap on the item: its action (not for a custom view; tap the view).
  void press();

  // The view a bar shows for the item: the custom view, or a button the item
  // keeps up to date (null for spaces).
  std::shared_ptr<View> view();
  // The width the item takes in a bar.
  double layoutWidth();
  // The text of a system item in the language the application runs in
  // ("完成", "取消" ...); for a glyph item the name of what it shows.
  static std::string systemTitle(BarButtonSystemItem s);
  // Whether the platform draws the system item as a glyph rather than a
  // word: the camera, the trash can, the action arrow, the refresh arrow.
  static bool isGlyphItem(BarButtonSystemItem s);

  // The bar showing the item, told when the item changes.
  void setOwner(View* bar) { owner_ = bar; }

 private:
  void changed();
  std::string title_;
  std::shared_ptr<Image> image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  BarButtonSystemItem system_ = BarButtonSystemItem::None;
  double width_ = 0;
  std::shared_ptr<View> customView_;
  std::shared_ptr<BarItemButton> button_;
  bool enabled_ = true;
  int tag_ = 0;
  std::optional<Color> tint_;
  ActionList actions_;
  WeakRef<View> owner_;
};

// The button a bar shows for an item without a custom view. A glyph item's
// button has no title: the renderer draws its glyph in the title colour of
// the button's state (grey while disabled).
class BarItemButton : public Button {
 public:
  explicit BarItemButton(BarButtonSystemItem system) : Button(ButtonType::System), system_(system) {}
  BarButtonSystemItem systemItem() const { return system_; }
  bool drawsGlyph() const { return BarButtonItem::isGlyphItem(system_); }
  // The glyph's size in points (empty for other items).
  static Size glyphSize(BarButtonSystemItem s);
  Size sizeThatFits(Size size) const override;
  std::string describe() const override;

 private:
  BarButtonSystemItem system_;
};

class NavigationItem : public virtual Trackable {
 public:
  NavigationItem() = default;
  explicit NavigationItem(const std::string& title) : title_(title) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v);
  const std::string& prompt() const { return prompt_; }
  void setPrompt(const std::string& p);
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool h, bool animated = false);

  void setOwner(View* bar) { owner_ = bar; }

 private:
  void changed();
  std::string title_, prompt_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBack_ = false;
  WeakRef<View> owner_;
};

// The navigation bar shows its top item: the left items (or a back button
// titled after the item below), the title (or title view) centred, and the
// right items. 44 high.
class NavigationBar : public View {
 public:
  NavigationBar();
  explicit NavigationBar(const Rect& frame);
  const char* className() const override { return "NavigationBar"; }

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
  NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
  NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; setNeedsDisplay(); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; setNeedsDisplay(); }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(const Color& c) { barTint_ = c; setNeedsDisplay(); }
  void setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics = BarMetrics::Default);
  std::shared_ptr<Image> backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
  void setTitleFont(const Font& f) { titleFont_ = f; setNeedsLayout(); }
  void setTitleColor(const Color& c) { titleColor_ = c; setNeedsLayout(); }

  // What a tap on the back button does (the navigation controller pops);
  // without one the bar pops its own top item.
  void setBackAction(std::function<void()> fn) { backAction_ = std::move(fn); }
  // The views shown now (rebuilt at layout).
  Label* titleLabel() const { return titleLabel_.get(); }
  Button* backButton() const { return backButton_ && !backButton_->isHidden() && backButton_->superview() ? backButton_.get() : nullptr; }
  View* titleViewShown() const;
  // The text of the title shown ("" when a title view is shown).
  std::string shownTitle() const;

  void layoutSubviews() override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  void backPressed();
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::vector<std::shared_ptr<View>> shown_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = true;
  std::optional<Color> barTint_;
  std::shared_ptr<Image> background_, backgroundLandscape_;
  Font titleFont_ = Font::boldSystem(17);
  Color titleColor_ = Color::black();
  std::function<void()> backAction_;
};

class Toolbar : public View {
 public:
  Toolbar();
  explicit Toolbar(const Rect& frame);
  const char* className() const override { return "Toolbar"; }
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; setNeedsDisplay(); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  void setBackgroundImage(std::shared_ptr<Image> image, ToolbarPosition position = ToolbarPosition::Any,
                          BarMetrics metrics = BarMetrics::Default);
  std::shared_ptr<Image> backgroundImage(ToolbarPosition position = ToolbarPosition::Any,
                                         BarMetrics metrics = BarMetrics::Default) const;
  void layoutSubviews() override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> shown_;
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = false;
  std::shared_ptr<Image> background_;
};

enum class TabBarSystemItem { None, More, Favorites, Featured, TopRated, Recents, Contacts, History, Bookmarks, Search, Downloads, MostRecent, MostViewed };

class TabBarItem : public virtual Trackable {
 public:
  TabBarItem() = default;
  TabBarItem(const std::string& title, std::shared_ptr<Image> image, int tag)
      : title_(title), image_(std::move(image)), tag_(tag) {}
  TabBarItem(TabBarSystemItem system, int tag);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; changed(); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); changed(); }
  const std::shared_ptr<Image>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<Image> i) { selectedImage_ = std::move(i); changed(); }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); changed(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; changed(); }
  TabBarSystemItem systemItem() const { return system_; }
  void setOwner(View* bar) { owner_ = bar; }

 private:
  void changed();
  std::string title_;
  std::shared_ptr<Image> image_, selectedImage_;
  int tag_ = 0;
  std::optional<std::string> badge_;
  bool enabled_ = true;
  TabBarSystemItem system_ = TabBarSystemItem::None;
  WeakRef<View> owner_;
};

class TabBar;
class TabBarDelegate : public virtual Trackable {
 public:
  virtual void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) {}
};

// A button of the tab bar, one per item.
class TabBarButton : public Control {
 public:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item) : item_(std::move(item)) {}
  const char* className() const override { return "TabBarButton"; }
  TabBarItem* item() const { return item_.get(); }
  std::string describe() const override;

 private:
  std::shared_ptr<TabBarItem> item_;
};

// 49 high; the items share the width equally.
class TabBar : public View {
 public:
  TabBar();
  explicit TabBar(const Rect& frame);
  const char* className() const override { return "TabBar"; }
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
  TabBarItem* selectedItem() const { return selected_; }
  void setSelectedItem(TabBarItem* item);
  void setDelegate(WeakRef<TabBarDelegate> d) { delegate_ = std::move(d); }
  void setBackgroundImage(std::shared_ptr<Image> i) { background_ = std::move(i); setNeedsDisplay(); }
  const std::shared_ptr<Image>& backgroundImage() const { return background_; }
  void setSelectionIndicatorImage(std::shared_ptr<Image> i) { indicator_ = std::move(i); setNeedsDisplay(); }
  const std::shared_ptr<Image>& selectionIndicatorImage() const { return indicator_; }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(const Color& c) { barTint_ = c; setNeedsDisplay(); }
  const std::optional<Color>& selectedImageTintColor() const { return selectedTint_; }
  void setSelectedImageTintColor(const Color& c) { selectedTint_ = c; setNeedsDisplay(); }
  // The button of an item (null when the item is not on the bar).
  TabBarButton* buttonForItem(const TabBarItem* item) const;
  // As a tap on the item's button.
  void tapItem(TabBarItem* item);

  void layoutSubviews() override;
  std::string describe() const override;

 private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  TabBarItem* selected_ = nullptr;
  WeakRef<TabBarDelegate> delegate_;
  std::shared_ptr<Image> background_, indicator_;
  std::optional<Color> barTint_, selectedTint_;
};

bool parseBarButtonSystemItem(const std::string& text, BarButtonSystemItem* out);

}  // namespace phone
