// The activity overlay: a spinner with a label laid over a view while the
// screen waits (a request, an upload). Two forms:
//  - plain: a dimming layer over the whole view, the spinner and the label in
//    its middle;
//  - bezel: a clear layer over the whole view (it still takes every touch),
//    and in its middle a dark rounded box of a given width holding the
//    spinner and the label, as tall as the label needs.
// The label can be changed while it is shown. hide() fades the overlay out
// (0.3 s in the window, at once in tests) and then takes it off the view; its
// completion is always called, also when the overlay was already gone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/label.h"

namespace phone {

enum class ActivityOverlayStyle { Plain, Bezel };

class ActivityOverlay : public View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kDefaultBezelWidth = 180;

  // Shows the plain form over `over` (covering its bounds). With no view the
  // overlay is made but shown nowhere (isShown() is false).
  static std::shared_ptr<ActivityOverlay> show(View* over, const std::string& label);
  // Shows the bezel form, `width` points wide, over `over`.
  static std::shared_ptr<ActivityOverlay> showBezel(View* over, const std::string& label,
                                                    double width = kDefaultBezelWidth);
  // The overlay shown over the view (the topmost when there are several).
  static ActivityOverlay* shownOver(const View* over);

  explicit ActivityOverlay(ActivityOverlayStyle style, double bezelWidth = kDefaultBezelWidth);
  const char* className() const override { return "ActivityOverlay"; }

  ActivityOverlayStyle style() const { return style_; }
  const std::string& labelText() const { return label_->text(); }
  void setLabelText(const std::string& text);
  double bezelWidth() const { return bezelWidth_; }

  // Puts it over the view (again); a hide in progress is called off.
  void showOver(View* over);
  // Fades it out and removes it; `completion` runs once it is gone.
  void hide(bool animated = true, std::function<void()> completion = {});
  // In a view and not hiding.
  bool isShown() const { return superview() != nullptr && !hiding_; }
  bool isHiding() const { return hiding_; }

  Label* label() const { return label_.get(); }
  ActivityIndicatorView* spinner() const { return spinner_.get(); }
  // The rounded box of the bezel form (null for the plain form).
  View* bezel() const { return bezel_.get(); }

  void layoutSubviews() override;
  std::string describe() const override;

 private:
  void finishHide();
  ActivityOverlayStyle style_;
  double bezelWidth_;
  std::shared_ptr<View> bezel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<Label> label_;
  bool hiding_ = false;
  uint64_t hideGeneration_ = 0;
  std::vector<std::function<void()>> completions_;
};

}  // namespace phone
