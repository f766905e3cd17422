// The view: a rectangle in its superview with subviews, appearance, layout,
// drawing requests, hit testing and coordinate conversion. Views are held by
// std::shared_ptr; a view owns its subviews, and its link to its superview is
// a plain pointer that the superview clears when it lets the view go.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"
#include "platform/ui/responder.h"

namespace phone {

class GestureRecognizer;
class ViewController;
class Window;
class View;

enum class Autoresizing : uint32_t {
  None = 0,
  FlexibleLeftMargin = 1 << 0,
  FlexibleWidth = 1 << 1,
  FlexibleRightMargin = 1 << 2,
  FlexibleTopMargin = 1 << 3,
  FlexibleHeight = 1 << 4,
  FlexibleBottomMargin = 1 << 5,
  FlexibleSize = (1 << 1) | (1 << 4),
  FlexibleMargins = (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5),
};
constexpr Autoresizing operator|(Autoresizing a, Autoresizing b) { return Autoresizing(uint32_t(a) | uint32_t(b)); }
constexpr bool has(Autoresizing set, Autoresizing flag) { return (uint32_t(set) & uint32_t(flag)) != 0; }

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center,
  Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight,
};
// Where an image of `content` size goes inside `bounds` for `mode`.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

// A named animation or transition put on a layer ("animation_" with the
// type "push" and subtype "fromRight"; "rotateDisclosureButt"). It stays on
// the layer for its duration (or is removed at once when animations are
// instant) and then calls its completion.
struct LayerAnimation {
  std::string keyPath;        // "transform.rotation", or "" for a transition
  std::string type;           // transitions: "push", "fade", "moveIn", "reveal", "flip"
  std::string subtype;        // "fromRight", "fromLeft", "fromTop", "fromBottom"
  double duration = 0.25;
  double fromValue = 0, toValue = 0;
  bool removedOnCompletion = true;
  std::function<void(bool finished)> completion;
  double beginTime = 0;       // set when added (run-loop time)
};

// The layer's look: corners, border, shadow, clipping, contents, and the
// animations put on it.
class Layer {
 public:
  explicit Layer(View* owner) : owner_(owner) {}
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c);
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  // An image shown as the layer's content, under the subviews.
  const std::shared_ptr<Image>& contents() const { return contents_; }
  void setContents(std::shared_ptr<Image> image);

  void addAnimation(const std::string& key, LayerAnimation animation);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  const LayerAnimation* animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // Every animation ever added, newest last (tests read what was asked).
  const std::vector<std::pair<std::string, LayerAnimation>>& animationHistory() const { return history_; }

 private:
  void changed();
  View* owner_;
  double cornerRadius_ = 0, borderWidth_ = 0, shadowOpacity_ = 0, shadowRadius_ = 3;
  Color borderColor_ = Color::black(), shadowColor_ = Color::black();
  Size shadowOffset_{0, -3};
  bool masksToBounds_ = false;
  std::shared_ptr<Image> contents_;
  std::vector<std::pair<std::string, LayerAnimation>> animations_;
  std::vector<std::pair<std::string, LayerAnimation>> history_;
  uint64_t generation_ = 0;
  std::map<std::string, uint64_t> ids_;
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;

  // The class name used by layouts and by the presenter ("View", "Label").
  virtual const char* className() const { return "View"; }

  // ----- geometry -----
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  const Rect& bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& t);

  // ----- hierarchy -----
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(size_t a, size_t b);
  // Index among the superview's subviews, or -1.
  int indexInSuperview() const;
  bool isDescendantOf(const View* view) const;
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(int tag);
  template <class T>
  T* viewWithTag(int tag) { return dynamic_cast<T*>(viewWithTag(tag)); }
  // The shared pointer of this view (null when it is not held by one).
  std::shared_ptr<View> self() { return weak_from_this().lock(); }
  Window* window() const;
  // The controller whose root view this is.
  ViewController* viewController() const { return controller_; }

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Hooks of the hierarchy.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}

  // ----- appearance -----
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  const Color& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(const Color& color);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  bool clipsToBounds() const { return layer_.masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  const std::optional<Color>& ownTintColor() const { return tintColor_; }
  // The tint colour of this view or its nearest ancestor; the system blue.
  Color tintColor() const;
  void setTintColor(const Color& c);
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  // Whether the view is in a window and neither it nor an ancestor is hidden
  // or fully transparent.
  bool isVisibleOnScreen() const;

  // ----- layout -----
  Autoresizing autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(Autoresizing mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays this view and its subtree out when marked (superviews first).
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const { return bounds_.size; }
  void sizeToFit();

  // ----- drawing -----
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& r);
  bool needsDisplay() const { return needsDisplay_; }
  void clearNeedsDisplay() { needsDisplay_ = false; }
  uint64_t displayRequestCount() const { return displayRequests_; }
  // Custom drawing, in the view's own coordinates, through the graphics layer.
  virtual void drawRect(GraphicsContext& context, const Rect& rect) {}
  // True for views whose drawRect draws something (the presenter asks).
  virtual bool drawsCustomContent() const { return false; }

  // ----- interaction -----
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
  // The deepest visible, interactive view under the point (own coordinates).
  virtual View* hitTest(Point point, const Event* event);
  virtual bool pointInside(Point point, const Event* event) const;
  // Makes the first responder inside this view give up its status.
  bool endEditing(bool force);
  Responder* nextResponder() const override;

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // ----- coordinates -----
  // `to`/`from` null means the window (the root of the tree).
  Point convertPointTo(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRectTo(const Rect& r, const View* to) const;
  Rect convertRectFrom(const Rect& r, const View* from) const;
  // One step: own coordinates to the superview's, and back.
  Point pointToSuperview(Point p) const;
  Point pointFromSuperview(Point p) const;

  // ----- presentation (what an animation shows at a moment) -----
  Rect presentationFrame() const;
  double presentationAlpha() const;
  Transform presentationTransform() const;

  // ----- layouts -----
  // Sets a property named in a layout resource; false when the key is not
  // known. Subclasses add their own keys and pass the rest on.
  virtual bool setLayoutProperty(const std::string& key, const std::string& value);

  // An indented outline of the tree (class, frame, tag, texts) for failures.
  std::string describeTree() const;
  // One line about this view; subclasses add their texts.
  virtual std::string describe() const;

 protected:
  Window* responderWindow() const override { return window(); }
  // Called after the bounds size changed (before the subviews autoresize).
  virtual void boundsSizeChanged(Size oldSize) {}

 private:
  friend class ViewController;
  friend class Animator;
  void resizeWithOldSuperviewSize(Size oldSize);
  void attach(std::shared_ptr<View> view, size_t index);
  void detachChild(View* child);
  void notifyWindowChange(Window* newWindow, bool did);
  void describeInto(std::string& out, int depth) const;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  ViewController* controller_ = nullptr;
  Point center_;
  Rect bounds_;
  Transform transform_;
  int tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  Color backgroundColor_;
  bool opaque_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::optional<Color> tintColor_;
  Layer layer_{this};
  Autoresizing autoresizingMask_ = Autoresizing::None;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  uint64_t displayRequests_ = 0;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
};

// Reads "x,y,w,h" (spaces allowed); false when it is not four numbers.
bool parseRect(const std::string& text, Rect* out);
bool parseBool(const std::string& text, bool* out);
// A finite number; false for text, and for what no double holds.
bool parseNumber(const std::string& text, double* out);
// A number within an int's range, its fraction cut off; false otherwise.
bool parseInteger(const std::string& text, int* out);
inline bool parseColor(const std::string& text, Color* out) {
  bool ok = false;
  *out = Color::parse(text, &ok);
  return ok;
}

// Reads a layout value with `parse` and hands it to `set`; false, and
// nothing set, when the text does not parse.
template <class T, class Set>
bool applyParsed(const std::string& text, bool (*parse)(const std::string&, T*), Set&& set) {
  T value{};
  if (!parse(text, &value)) return false;
  set(value);
  return true;
}

// The tree-change signal: bumped whenever something that is drawn changes; the
// presenter redraws when it moved on.
uint64_t treeGeneration();
void noteTreeChanged();

}  // namespace phone
