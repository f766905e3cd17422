/*
 * Keeps a button's looks in a table keyed by control state bits and shows the ones that fit the
 * present state. A setter writes one field of a state's entry and calls refresh(), which resolves
 * title, colour and image through the fallback rules and copies them into the label and the image
 * view. Changes of enabled, selected or highlighted take the same path, so the subviews hold only
 * derived values. Placement is separate: layoutSubviews() and the two rect getters share
 * computeRects(), which works from the resolved values and the insets.
 */
#include "platform/ui/button.h"

#include <algorithm>

namespace phone {

// Both subviews must exist before the first setTitleColor(), because each setter ends in
// refresh(), which dereferences them.
Button::Button(ButtonType type) : type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  if (type == ButtonType::Custom) {
    setTitleColor(Color::white());
  } else {
    setTitleColor(Color::systemBlue());
    setTitleColor(Color::systemBlue().withAlpha(0.2), ControlState::Highlighted);
    setTitleColor(disabledTitleColor(), ControlState::Disabled);
  }
  if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
      type == ButtonType::ContactAdd)
    setFrame({0, 0, 22, 22});
  refresh();
}

Button::Button(ButtonType type, const Rect& frame) : Button(type) {
  // An empty frame at the origin counts as no frame given, so the 22 by 22 size set for the small
  // icon kinds survives. An empty frame at another position, such as {10, 5, 0, 0}, is applied,
  // size included.
  if (!frame.isEmpty() || frame.origin.x != 0 || frame.origin.y != 0) setFrame(frame);
}

// Looks up the exact bit combination with no fallback; null means nothing was ever set for it.
// Highlighted with selected is key 5, an entry separate from 1 and 4.
const Button::StateValues* Button::values(ControlState s) const {
  auto it = states_.find(uint32_t(s));
  return it == states_.end() ? nullptr : &it->second;
}

// An empty title still counts as the state's own value: set for Highlighted, it stops the fallback
// and hides the label while the button is highlighted.
void Button::setTitle(const std::string& title, ControlState s) { states_[uint32_t(s)].title = title; refresh(); }
void Button::setTitleColor(const Color& c, ControlState s) { states_[uint32_t(s)].titleColor = c; refresh(); }
void Button::setTitleShadowColor(const Color& c, ControlState s) { states_[uint32_t(s)].titleShadowColor = c; refresh(); }
// A null image reads the same as an unset one, so storing null brings the fallback back.
void Button::setImage(std::shared_ptr<Image> i, ControlState s) { states_[uint32_t(s)].image = std::move(i); refresh(); }
void Button::setBackgroundImage(std::shared_ptr<Image> i, ControlState s) {
  states_[uint32_t(s)].background = std::move(i);
  refresh();
}

std::optional<std::string> Button::titleForState(ControlState s) const {
  auto* v = values(s);
  return v ? v->title : std::nullopt;
}
std::optional<Color> Button::titleColorForState(ControlState s) const {
  auto* v = values(s);
  return v ? v->titleColor : std::nullopt;
}
std::shared_ptr<Image> Button::imageForState(ControlState s) const {
  auto* v = values(s);
  return v ? v->image : nullptr;
}
std::shared_ptr<Image> Button::backgroundImageForState(ControlState s) const {
  auto* v = values(s);
  return v ? v->background : nullptr;
}

namespace {
// The state to read: the exact one, then (highlighted or selected or disabled)
// on its own, then normal.
template <class T, class F>
T lookup(const Button& b, ControlState s, F get) {
  // The test is for presence: an optional that holds a value, or a pointer that isn't null.
  if (auto v = get(s)) return v;
  uint32_t bits = uint32_t(s);
  // The order decides which single state wins in a combination. Highlighted with selected (5)
  // tries 5, then 1, then 4, then normal. The bits != one test skips a state that was already
  // tried as the exact one.
  for (uint32_t one : {uint32_t(ControlState::Highlighted), uint32_t(ControlState::Selected),
                       uint32_t(ControlState::Disabled)})
    if ((bits & one) && bits != one)
      if (auto v = get(ControlState(one))) return v;
  return get(ControlState::Normal);
}
}  // namespace

std::string Button::currentTitle() const {
  auto t = lookup<std::optional<std::string>>(*this, state(), [&](ControlState s) { return titleForState(s); });
  return t.value_or("");
}
Color Button::currentTitleColor() const {
  ControlState st = state();
  if (uint32_t(st) & uint32_t(ControlState::Disabled)) {
    // A disabled button never shows an enabled state's colour: its own
    // disabled colour, else the platform's grey.
    if (auto c = titleColorForState(st)) return *c;
    // For disabled with selected (6) this tries 6, then 2, then the grey; the selected colour
    // under 4 is not consulted.
    if (auto c = titleColorForState(ControlState::Disabled)) return *c;
    return disabledTitleColor();
  }
  auto c = lookup<std::optional<Color>>(*this, st, [&](ControlState s) { return titleColorForState(s); });
  return c.value_or(Color::white());
}
std::shared_ptr<Image> Button::currentImage() const {
  return lookup<std::shared_ptr<Image>>(*this, state(), [&](ControlState s) { return imageForState(s); });
}
std::shared_ptr<Image> Button::currentBackgroundImage() const {
  return lookup<std::shared_ptr<Image>>(*this, state(), [&](ControlState s) { return backgroundImageForState(s); });
}

// Must run after every change to the state table or to the control's state, since the subviews
// don't read either themselves.
void Button::refresh() {
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  // Reads back the text set above, so it has to come after setText().
  titleLabel_->setHidden(titleLabel_->text().empty());
  imageView_->setHidden(!imageView_->image());
  setNeedsLayout();
  setNeedsDisplay();
}

// The base call goes first because refresh() reads state(). Disabling also clears the highlight
// inside Control without calling setHighlighted(), and this one refresh covers both changes.
void Button::setEnabled(bool e) { Control::setEnabled(e); refresh(); }
void Button::setSelected(bool s) { Control::setSelected(s); refresh(); }
void Button::setHighlighted(bool h) {
  // Dragging calls this on each move, so an unchanged value returns before it causes a new layout
  // and redraw.
  if (h == isHighlighted()) return;
  Control::setHighlighted(h);
  refresh();
}

// Sets image and title side by side as one group, then aligns the group in the content area. With
// no insets, a width of 100, an image of 20 and a title of 50, the total is 70; centred, the image
// starts at 15 and the title at 35.
void Button::computeRects(Rect* titleOut, Rect* imageOut) const {
  Rect content = contentInsets_.apply(bounds());
  auto img = currentImage();
  Size is = img ? img->size() : Size{};
  std::string title = currentTitle();
  Size ts = title.empty() ? Size{} : measureText(title, titleLabel_->font(), 0, 1);
  // Room for the title: what the content leaves after the image and insets.
  double titleRoom = content.width() - is.width - titleInsets_.left - titleInsets_.right;
  // The image keeps its full width and the title gives way: 200 wide in the example above, it is
  // cut to 80. The outer max keeps the width from going negative when the image alone overfills
  // the content.
  double tw = std::max(0.0, std::min(ts.width, titleRoom));
  double iw = is.width + imageInsets_.left + imageInsets_.right;
  double total = iw + tw + titleInsets_.left + titleInsets_.right;
  double x;
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left: x = content.minX(); break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    // Fill starts at the left edge and gives the title all the remaining room, whatever its text
    // measures.
    case ContentHorizontalAlignment::Fill: x = content.minX(); tw = std::max(0.0, titleRoom); break;
    default: x = content.midX() - total / 2; break;
  }
  auto vpos = [&](double h, double top, double bottom) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top: return content.minY() + top;
      case ContentVerticalAlignment::Bottom: return content.maxY() - h - bottom;
      // Unequal insets shift the centre by half their difference: top 10 and bottom 0 move the
      // item down 5. Vertical Fill lands here too, so it centres and doesn't stretch.
      default: return content.midY() - h / 2 + (top - bottom) / 2;
    }
  };
  double th = std::min(ts.height, content.height());
  Rect ir{x + imageInsets_.left, vpos(is.height, imageInsets_.top, imageInsets_.bottom), is.width, is.height};
  Rect tr{x + iw + titleInsets_.left, vpos(th, titleInsets_.top, titleInsets_.bottom), tw, th};
  if (imageOut) *imageOut = ir;
  if (titleOut) *titleOut = tr;
}

Rect Button::titleRect() const {
  Rect t;
  computeRects(&t, nullptr);
  return t;
}
Rect Button::imageRect() const {
  Rect i;
  computeRects(nullptr, &i);
  return i;
}

void Button::layoutSubviews() {
  Rect t, i;
  computeRects(&t, &i);
  titleLabel_->setFrame(t);
  imageView_->setFrame(i);
  // Recomputed on each layout, so an alignment set directly on the label lasts only until the next
  // one. Fill keeps the text centred in its widened rectangle.
  TextAlignment a = TextAlignment::Center;
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) a = TextAlignment::Left;
  else if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) a = TextAlignment::Right;
  titleLabel_->setTextAlignment(a);
}

// Ignores the offered size and measures the title on one line. A 20 by 20 image, a 50 by 18 title
// and content insets of 10 on each side give 90 by 40.
Size Button::sizeThatFits(Size) const {
  auto img = currentImage();
  Size is = img ? img->size() : Size{};
  std::string title = currentTitle();
  Size ts = title.empty() ? Size{} : measureText(title, titleLabel_->font(), 0, 1);
  auto bg = currentBackgroundImage();
  double w = is.width + ts.width + contentInsets_.left + contentInsets_.right + titleInsets_.left + titleInsets_.right +
             imageInsets_.left + imageInsets_.right;
  double h = std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom;
  // A background image sets a minimum size and adds nothing to the sum.
  if (bg) { w = std::max(w, bg->size().width); h = std::max(h, bg->size().height); }
  return {w, std::max(h, type_ == ButtonType::Custom ? 0.0 : 30.0)};
}

// Accepts single states only, not combinations; on an unknown word *out is left untouched.
bool parseControlState(const std::string& t, ControlState* out) {
  if (t == "normal") *out = ControlState::Normal;
  else if (t == "highlighted") *out = ControlState::Highlighted;
  else if (t == "disabled") *out = ControlState::Disabled;
  else if (t == "selected") *out = ControlState::Selected;
  else return false;
  return true;
}

bool Button::setLayoutProperty(const std::string& key, const std::string& value) {
  // "title", "title.highlighted", "image.selected", ...
  auto dot = key.find('.');
  // Without a dot, find() gives npos and substr() returns the whole key.
  std::string base = key.substr(0, dot);
  ControlState st = ControlState::Normal;
  // A key with an unknown word after the dot is refused here and doesn't reach Control.
  if (dot != std::string::npos && !parseControlState(key.substr(dot + 1), &st)) return false;
  if (base == "title") { setTitle(value, st); return true; }
  if (base == "titleColor") {
    bool ok;
    Color c = Color::parse(value, &ok);
    if (!ok) return false;
    setTitleColor(c, st);
    return true;
  }
  if (base == "image") { setImage(Image::named(value), st); return true; }
  if (base == "backgroundImage") { setBackgroundImage(Image::named(value), st); return true; }
  // From here the whole key is compared, not the base, so "font.highlighted" matches nothing below
  // and goes on to Control.
  if (key == "font") {
    Font f;
    if (!parseFont(value, &f)) return false;
    titleLabel_->setFont(f);
    setNeedsLayout();
    return true;
  }
  if (key == "type") return true;  // read when the button is made
  // Borrows the rectangle parser to read four numbers; if parsing fails, the insets keep their old
  // values.
  auto insets = [&](EdgeInsets* e) {
    Rect r;
    if (!parseRect(value, &r)) return false;
    *e = {r.x(), r.y(), r.width(), r.height()};  // top,left,bottom,right
    setNeedsLayout();
    return true;
  };
  if (key == "contentInsets") return insets(&contentInsets_);
  if (key == "titleInsets") return insets(&titleInsets_);
  if (key == "imageInsets") return insets(&imageInsets_);
  return Control::setLayoutProperty(key, value);
}

std::string Button::describe() const {
  std::string s = Control::describe();
  std::string t = currentTitle();
  if (!t.empty()) s += " \"" + t + "\"";
  if (auto i = currentImage()) s += " image=" + i->name();
  if (auto b = currentBackgroundImage()) s += " bg=" + b->name();
  return s;
}

}  // namespace phone
