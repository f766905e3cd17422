// A button: custom, rounded-rect and system kinds; per state a title, title
// colour, title shadow colour, image and background image (a state without its
// own falls back to the normal state's); content, title and image insets; the
// content alignment of Control; the title label's font.
#pragma once

#include <map>

#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace phone {

enum class ButtonType { Custom, RoundedRect, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, const Rect& frame);
  static std::shared_ptr<Button> make(ButtonType type, const Rect& frame = {}) {
    return std::make_shared<Button>(type, frame);
  }
  const char* className() const override { return "Button"; }
  ButtonType buttonType() const { return type_; }

  void setTitle(const std::string& title, ControlState state = ControlState::Normal);
  void setTitleColor(const Color& color, ControlState state = ControlState::Normal);
  void setTitleShadowColor(const Color& color, ControlState state = ControlState::Normal);
  void setImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
  // The state's own value, or nothing.
  std::optional<std::string> titleForState(ControlState state) const;
  std::optional<Color> titleColorForState(ControlState state) const;
  std::shared_ptr<Image> imageForState(ControlState state) const;
  std::shared_ptr<Image> backgroundImageForState(ControlState state) const;
  // What the current state shows (with the fallback to normal). A disabled
  // button's title takes the disabled state's colour, else
  // disabledTitleColor(); the renderer draws its images dimmed.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const;
  std::shared_ptr<Image> currentBackgroundImage() const;

  // The grey of a disabled title that has no colour of its own.
  static Color disabledTitleColor() { return Color::gray(); }
  // How much of a disabled button's image and background image shows.
  static constexpr double kDisabledImageAlpha = 0.4;

  Label* titleLabel() const { return titleLabel_.get(); }
  ImageView* imageView() const { return imageView_.get(); }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; setNeedsLayout(); }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; setNeedsLayout(); }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; setNeedsLayout(); }
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool a) { adjustsImageWhenHighlighted_ = a; }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  // The rectangles the title and the image take (own coordinates).
  Rect titleRect() const;
  Rect imageRect() const;

  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  struct StateValues {
    std::optional<std::string> title;
    std::optional<Color> titleColor, titleShadowColor;
    std::shared_ptr<Image> image, background;
  };
  const StateValues* values(ControlState s) const;
  void refresh();
  void computeRects(Rect* title, Rect* image) const;

  ButtonType type_;
  std::map<uint32_t, StateValues> states_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  bool adjustsImageWhenHighlighted_ = true, showsTouch_ = false;
};

bool parseControlState(const std::string& text, ControlState* out);

}  // namespace phone
