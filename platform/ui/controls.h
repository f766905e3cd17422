// The smaller widgets: switch, slider, segmented control, page control,
// activity indicator and date picker.
#pragma once

#include <optional>

#include "platform/foundation/date.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace phone {

// On/off; a tap toggles it and sends value-changed. Always 51 x 31.
class Switch : public Control {
 public:
  Switch();
  explicit Switch(const Rect& frame);
  const char* className() const override { return "Switch"; }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  const std::optional<Color>& onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& c) { onTint_ = c; setNeedsDisplay(); }
  void setFrame(const Rect& frame) override;
  void endTracking(Point p, const Event& event) override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  bool on_ = false;
  std::optional<Color> onTint_;
};

// A value between a minimum and a maximum; dragging the thumb moves it and
// sends value-changed (while dragging when continuous, else at the end).
class Slider : public Control {
 public:
  Slider();
  explicit Slider(const Rect& frame);
  const char* className() const override { return "Slider"; }
  double value() const { return value_; }
  void setValue(double value, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v);
  double maximumValue() const { return max_; }
  void setMaximumValue(double v);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool c) { continuous_ = c; }
  void setThumbImage(std::shared_ptr<Image> i, ControlState s = ControlState::Normal) { thumb_ = std::move(i); }
  void setMinimumTrackImage(std::shared_ptr<Image> i, ControlState s = ControlState::Normal) { minTrack_ = std::move(i); }
  void setMaximumTrackImage(std::shared_ptr<Image> i, ControlState s = ControlState::Normal) { maxTrack_ = std::move(i); }
  const std::shared_ptr<Image>& thumbImage() const { return thumb_; }
  // The user moves the slider to `value` (as a drag would): value-changed.
  void slideTo(double value);
  // Where the thumb's centre sits (own coordinates) and back.
  double xForValue(double value) const;
  double valueForX(double x) const;

  bool beginTracking(Point p, const Event& event) override;
  bool continueTracking(Point p, const Event& event) override;
  void endTracking(Point p, const Event& event) override;
  bool isInsideForTracking(Point p) const override { return true; }
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
  std::shared_ptr<Image> thumb_, minTrack_, maxTrack_;
};

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

// Segments with a title or an image each; touching a segment selects it and
// sends value-changed. A momentary control shows no lasting selection: the
// index is set while the event is sent and is -1 again afterwards.
class SegmentedControl : public Control {
 public:
  static constexpr int NoSegment = -1;
  SegmentedControl();
  explicit SegmentedControl(const std::vector<std::string>& titles);
  const char* className() const override { return "SegmentedControl"; }

  int numberOfSegments() const { return int(segments_.size()); }
  void insertSegment(const std::string& title, int index, bool animated = false);
  void insertSegment(std::shared_ptr<Image> image, int index, bool animated = false);
  void removeSegment(int index, bool animated = false);
  void removeAllSegments();
  void setTitle(const std::string& title, int segment);
  std::string titleForSegment(int segment) const;
  void setImage(std::shared_ptr<Image> image, int segment);
  std::shared_ptr<Image> imageForSegment(int segment) const;
  // 0 means an equal share of the width.
  void setWidth(double width, int segment);
  double widthForSegment(int segment) const;
  void setEnabled(bool enabled, int segment);
  bool isEnabledForSegment(int segment) const;
  using Control::setEnabled;

  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool m) { momentary_ = m; }
  SegmentedControlStyle segmentedControlStyle() const { return style_; }
  void setSegmentedControlStyle(SegmentedControlStyle s) { style_ = s; setNeedsDisplay(); }
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState s = ControlState::Normal) { background_ = std::move(image); setNeedsDisplay(); }
  const std::shared_ptr<Image>& backgroundImage() const { return background_; }
  // The segment under a point (own coordinates), or -1.
  int segmentAt(Point p) const;
  Rect rectForSegment(int segment) const;
  // The user touches a segment (as a tap on it would).
  void tapSegment(int segment);

  void endTracking(Point p, const Event& event) override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  struct Segment {
    std::string title;
    std::shared_ptr<Image> image;
    double width = 0;
    bool enabled = true;
  };
  std::vector<Segment> segments_;
  int selected_ = NoSegment;
  bool momentary_ = false;
  SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
  std::shared_ptr<Image> background_;
};

// Page dots. A touch left of the middle goes one page back, any other one page
// on; then value-changed. With defersCurrentPageDisplay the dots show the old
// page until updateCurrentPageDisplay().
class PageControl : public Control {
 public:
  PageControl();
  explicit PageControl(const Rect& frame);
  const char* className() const override { return "PageControl"; }
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool h);
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
  void updateCurrentPageDisplay();
  // The page the dots show.
  int displayedPage() const { return displayed_; }
  Size sizeForNumberOfPages(int n) const;
  const std::optional<Color>& pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const Color& c) { dotColor_ = c; setNeedsDisplay(); }
  const std::optional<Color>& currentPageIndicatorTintColor() const { return currentDotColor_; }
  void setCurrentPageIndicatorTintColor(const Color& c) { currentDotColor_ = c; setNeedsDisplay(); }
  // True when dots are drawn (two pages or more, or one without hiding).
  bool showsDots() const;

  void endTracking(Point p, const Event& event) override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  void updateHidden();
  int pages_ = 0, current_ = 0, displayed_ = 0;
  bool hidesForSingle_ = false, defers_ = false;
  std::optional<Color> dotColor_, currentDotColor_;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped when hidesWhenStopped (the default).
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  const char* className() const override { return "ActivityIndicatorView"; }
  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle s);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  const std::optional<Color>& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; setNeedsDisplay(); }
  Size sizeThatFits(Size size) const override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false, hidesWhenStopped_ = true;
  std::optional<Color> color_;
};

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// A date picker; the user's choice (pickDate) sends value-changed. Dates
// outside the minimum and maximum are brought back into them.
class DatePicker : public Control {
 public:
  DatePicker();
  explicit DatePicker(const Rect& frame);
  const char* className() const override { return "DatePicker"; }
  DatePickerMode mode() const { return mode_; }
  void setMode(DatePickerMode m) { mode_ = m; setNeedsDisplay(); }
  Date date() const { return date_; }
  void setDate(Date d, bool animated = false);
  const std::optional<Date>& minimumDate() const { return min_; }
  void setMinimumDate(std::optional<Date> d);
  const std::optional<Date>& maximumDate() const { return max_; }
  void setMaximumDate(std::optional<Date> d);
  int minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(int m) { minuteInterval_ = m < 1 ? 1 : m; }
  double countDownDuration() const { return countDown_; }
  void setCountDownDuration(double s) { countDown_ = s; }
  const std::string& locale() const { return locale_; }
  void setLocale(const std::string& l) { locale_ = l; }
  // The user turns the wheels to `d`: value-changed.
  void pickDate(Date d);
  // The text the wheels show ("2024-05-01 08:30" by mode).
  std::string displayedText() const;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  Date clamp(Date d) const;
  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  Date date_;
  std::optional<Date> min_, max_;
  int minuteInterval_ = 1;
  double countDown_ = 0;
  std::string locale_;
};

}  // namespace phone
