/*
 * Keeps the state and touch handling of the small widgets. Setters called by code store the new
 * state without telling listeners, while the paths a user takes (endTracking, slideTo, tapSegment,
 * pickDate) store it first and then send ValueChanged, so a handler reads the new value. The
 * spinner is a plain View and sends no events. Layout strings arrive through setLayoutProperty,
 * where each class handles its own keys and hands the rest to its base class. Values are checked
 * against the limits or segments known at that moment, so the order in which properties are
 * applied matters.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

namespace phone {

// ----- Switch -----

Switch::Switch() { View::setFrame({0, 0, 51, 31}); }
Switch::Switch(const Rect& frame) : Switch() { setFrame(frame); }

// Only the origin of the given frame is used; the size stays 51 x 31. The constructor has to call
// View::setFrame directly, because this override could not set any other size or be skipped by a
// caller's frame.
void Switch::setFrame(const Rect& f) { View::setFrame({f.x(), f.y(), 51, 31}); }

void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

// Lifting the finger outside the tracking area leaves the switch as it was and sends nothing.
void Switch::endTracking(Point p, const Event&) {
  if (!isInsideForTracking(p)) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool Switch::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "on") return applyParsed(value, parseBool, [&](bool b) { setOn(b); });
  return Control::setLayoutProperty(key, value);
}

std::string Switch::describe() const { return Control::describe() + (on_ ? " on" : " off"); }

// ----- Slider -----

Slider::Slider() = default;
Slider::Slider(const Rect& frame) : Slider() { setFrame(frame); }

void Slider::setValue(double v, bool) {
  // std::clamp needs min_ <= max_, which both limit setters restore before they call this.
  value_ = std::clamp(v, min_, max_);
  setNeedsDisplay();
}
void Slider::setMinimumValue(double v) {
  min_ = v;
  // A minimum above the maximum pulls the maximum along: with a range of 0 to 1, a minimum of 5
  // gives 5 to 5, and the value becomes 5.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}
void Slider::setMaximumValue(double v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

// The thumb is 31 wide and its centre stops half a thumb short of either end. With a width of 131
// the track is 100, so 0.25 in a range of 0 to 1 sits at 15.5 + 25 = 40.5. An empty range puts the
// thumb at the left end instead of dividing by zero.
double Slider::xForValue(double v) const {
  const double thumb = 31;
  double track = std::max(0.0, bounds().width() - thumb);
  double t = max_ > min_ ? (v - min_) / (max_ - min_) : 0;
  return thumb / 2 + track * t;
}

// Inverse of xForValue: at a width of 131, x = 40.5 gives 0.25 again. Points beyond the track give
// the minimum or maximum.
double Slider::valueForX(double x) const {
  const double thumb = 31;
  // At least 1 here, where xForValue allows 0, because the track is a divisor.
  double track = std::max(1.0, bounds().width() - thumb);
  double t = std::clamp((x - thumb / 2) / track, 0.0, 1.0);
  return min_ + (max_ - min_) * t;
}

void Slider::slideTo(double v) {
  setValue(v);
  sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool Slider::beginTracking(Point p, const Event&) {
  // Cleared for each gesture, so a change made in an earlier drag cannot cause an event at the end
  // of this one.
  changedWhileTracking_ = false;
  return true;
}

bool Slider::continueTracking(Point p, const Event&) {
  double old = value_;
  setValue(valueForX(p.x));
  // Compared after clamping, so dragging on past an end of the track sends no further events.
  if (value_ != old) {
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(ControlEvents::ValueChanged);
  }
  return true;
}

void Slider::endTracking(Point p, const Event&) {
  double old = value_;
  setValue(valueForX(p.x));
  if (value_ != old) changedWhileTracking_ = true;
  if (value_ != old && continuous_) sendActionsForControlEvents(ControlEvents::ValueChanged);
  // A non-continuous slider sends one event for the whole gesture, provided the value moved at
  // some point, even if the last move brought it back to where it started.
  if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool Slider::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "min") return applyParsed(value, parseNumber, [&](double d) { setMinimumValue(d); });
  if (key == "max") return applyParsed(value, parseNumber, [&](double d) { setMaximumValue(d); });
  // Clamped to the range in force now: with the default 0 to 1, a value of 5 applied before a max
  // of 10 ends up as 1. Limits therefore belong before the value.
  if (key == "value") return applyParsed(value, parseNumber, [&](double d) { setValue(d); });
  if (key == "continuous") return applyParsed(value, parseBool, [&](bool b) { setContinuous(b); });
  return Control::setLayoutProperty(key, value);
}

std::string Slider::describe() const { return Control::describe() + " value=" + std::to_string(value_); }

// ----- SegmentedControl -----

SegmentedControl::SegmentedControl() = default;
SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
  for (auto& t : titles) segments_.push_back({t, nullptr, 0, true});
  // 60 points for each title, and room for one when the list is empty: three titles give 180 x 29.
  View::setFrame({0, 0, std::max(1.0, double(titles.size())) * 60, 29});
}

void SegmentedControl::insertSegment(const std::string& title, int index, bool) {
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{title, nullptr, 0, true});
  // Keeps the same segment selected when one is inserted at or before it. NoSegment is -1 and
  // index is at least 0 here, so an empty selection stays empty.
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}
void SegmentedControl::insertSegment(std::shared_ptr<Image> image, int index, bool) {
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{"", std::move(image), 0, true});
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}
void SegmentedControl::removeSegment(int index, bool) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_.erase(segments_.begin() + index);
  // Removing the selected segment clears the selection; removing an earlier one moves the index
  // down so that it still names the same segment.
  if (selected_ == index) selected_ = NoSegment;
  else if (selected_ > index) --selected_;
  setNeedsDisplay();
}
void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = NoSegment;
  setNeedsDisplay();
}
void SegmentedControl::setTitle(const std::string& t, int s) {
  // A segment shows either a title or an image, so setting one clears the other; setImage does the
  // reverse.
  if (s >= 0 && s < numberOfSegments()) { segments_[size_t(s)].title = t; segments_[size_t(s)].image = nullptr; setNeedsDisplay(); }
}
std::string SegmentedControl::titleForSegment(int s) const {
  return s >= 0 && s < numberOfSegments() ? segments_[size_t(s)].title : "";
}
void SegmentedControl::setImage(std::shared_ptr<Image> i, int s) {
  if (s >= 0 && s < numberOfSegments()) { segments_[size_t(s)].image = std::move(i); segments_[size_t(s)].title.clear(); setNeedsDisplay(); }
}
std::shared_ptr<Image> SegmentedControl::imageForSegment(int s) const {
  return s >= 0 && s < numberOfSegments() ? segments_[size_t(s)].image : nullptr;
}
void SegmentedControl::setWidth(double w, int s) {
  if (s >= 0 && s < numberOfSegments()) { segments_[size_t(s)].width = w; setNeedsDisplay(); }
}
double SegmentedControl::widthForSegment(int s) const {
  return s >= 0 && s < numberOfSegments() ? segments_[size_t(s)].width : 0;
}
void SegmentedControl::setEnabled(bool e, int s) {
  if (s >= 0 && s < numberOfSegments()) { segments_[size_t(s)].enabled = e; setNeedsDisplay(); }
}
bool SegmentedControl::isEnabledForSegment(int s) const {
  return s >= 0 && s < numberOfSegments() && segments_[size_t(s)].enabled;
}
void SegmentedControl::setSelectedSegmentIndex(int i) {
  // An index out of range clears the selection. A disabled segment can be selected here, unlike in
  // tapSegment.
  selected_ = (i >= 0 && i < numberOfSegments()) ? i : NoSegment;
  setNeedsDisplay();
}

// Segments with a width above 0 keep it, and the others split what is left equally. In a control
// 300 wide with widths 60, 0 and 0, the share is 120 and the segments start at 0, 60 and 180. If
// the fixed widths use up the whole control, the share is 0.
Rect SegmentedControl::rectForSegment(int s) const {
  if (s < 0 || s >= numberOfSegments()) return {};
  double fixed = 0;
  int flexible = 0;
  for (auto& seg : segments_) {
    if (seg.width > 0) fixed += seg.width;
    else ++flexible;
  }
  double share = flexible ? std::max(0.0, bounds().width() - fixed) / flexible : 0;
  double x = 0;
  for (int i = 0; i < s; ++i) x += segments_[size_t(i)].width > 0 ? segments_[size_t(i)].width : share;
  double w = segments_[size_t(s)].width > 0 ? segments_[size_t(s)].width : share;
  return {x, 0, w, bounds().height()};
}

int SegmentedControl::segmentAt(Point p) const {
  for (int i = 0; i < numberOfSegments(); ++i)
    if (rectForSegment(i).contains(p)) return i;
  return NoSegment;
}

void SegmentedControl::tapSegment(int s) {
  // Also catches the NoSegment that segmentAt returns for a release outside the segments.
  if (s < 0 || s >= numberOfSegments() || !segments_[size_t(s)].enabled || !isEnabled()) return;
  // Handlers run by the event may drop the last outside reference to this control, and members are
  // still used after the send.
  auto keep = self();
  // Touching the selected segment again sends nothing, except in a momentary control, where each
  // touch counts.
  bool changed = selected_ != s || momentary_;
  selected_ = s;
  setNeedsDisplay();
  if (changed) sendActionsForControlEvents(ControlEvents::ValueChanged);
  // Reset only after the send, so handlers can still read which segment was touched.
  if (momentary_) selected_ = NoSegment;
}

void SegmentedControl::endTracking(Point p, const Event&) { tapSegment(segmentAt(p)); }

bool SegmentedControl::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "segments") {
    // This also clears the selection, so "selected" has to be applied after "segments".
    removeAllSegments();
    size_t start = 0;
    // Splits at each bar and keeps empty parts: "A|B" gives two segments, "A|" gives "A" and an
    // untitled one, and an empty value gives one untitled segment. The <= lets the part after a
    // final bar be read.
    while (start <= value.size()) {
      size_t bar = value.find('|', start);
      std::string t = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      segments_.push_back({t, nullptr, 0, true});
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return true;
  }
  if (key == "momentary") return applyParsed(value, parseBool, [&](bool b) { setMomentary(b); });
  if (key == "selected") return applyParsed(value, parseInteger, [&](int i) { setSelectedSegmentIndex(i); });
  return Control::setLayoutProperty(key, value);
}

std::string SegmentedControl::describe() const {
  std::string s = Control::describe() + " [";
  for (int i = 0; i < numberOfSegments(); ++i) {
    if (i) s += "|";
    s += segments_[size_t(i)].image ? "img:" + segments_[size_t(i)].image->name() : segments_[size_t(i)].title;
  }
  return s + "] selected=" + std::to_string(selected_);
}

// ----- PageControl -----

PageControl::PageControl() = default;
PageControl::PageControl(const Rect& frame) : PageControl() { setFrame(frame); }

void PageControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  // With no pages the upper bound would be -1, so it is raised to 0 to keep the clamp valid.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  // The dots follow at once even when display is deferred, so they never point at a page that no
  // longer exists.
  displayed_ = current_;
  updateHidden();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int p) {
  current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
  if (!defers_) displayed_ = current_;
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool h) {
  hidesForSingle_ = h;
  updateHidden();
}

void PageControl::updateHidden() {
  // Visibility is managed only while the flag is on; otherwise whatever the caller chose with
  // setHidden stands.
  if (hidesForSingle_) setHidden(pages_ < 2);
}

void PageControl::updateCurrentPageDisplay() {
  displayed_ = current_;
  setNeedsDisplay();
}

bool PageControl::showsDots() const { return pages_ >= 2 || (pages_ == 1 && !hidesForSingle_); }

Size PageControl::sizeForNumberOfPages(int n) const {
  if (n <= 0) return {0, 36};
  // Dots 7 wide with gaps of 9 between them, plus 32 in all at the sides: three pages need 21 + 18
  // + 32 = 71.
  return {n * 7.0 + (n - 1) * 9.0 + 32, 36};
}

void PageControl::endTracking(Point p, const Event&) {
  if (!isInsideForTracking(p) || pages_ == 0) return;
  // Steps one page and stops at the first and last. The early return above ensures that pages_ - 1
  // is a valid index.
  if (p.x < bounds().width() / 2) current_ = std::max(0, current_ - 1);
  else current_ = std::min(pages_ - 1, current_ + 1);
  if (!defers_) displayed_ = current_;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool PageControl::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "pages") return applyParsed(value, parseInteger, [&](int i) { setNumberOfPages(i); });
  if (key == "page") return applyParsed(value, parseInteger, [&](int i) { setCurrentPage(i); });
  return Control::setLayoutProperty(key, value);
}

std::string PageControl::describe() const {
  return Control::describe() + " page " + std::to_string(current_) + "/" + std::to_string(pages_);
}

// ----- ActivityIndicatorView -----

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
  setUserInteractionEnabled(false);
  setStyle(style);
  // A new spinner is stopped and hides when stopped, so it starts hidden until startAnimating.
  setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
  style_ = s;
  Size sz = sizeThatFits({});
  Rect f = frame();
  // Resizes around the current centre, so a change of style does not shift the spinner: a 20 x 20
  // frame at (10, 10) becomes 37 x 37 at (1.5, 1.5).
  setFrame({f.midX() - sz.width / 2, f.midY() - sz.height / 2, sz.width, sz.height});
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
  return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  // Takes effect at once on a stopped spinner. A running one stays visible, and the flag is read
  // when it stops.
  if (!animating_) setHidden(h);
}

bool ActivityIndicatorView::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "style") {
    if (value == "whiteLarge") style_ = ActivityIndicatorStyle::WhiteLarge;
    else if (value == "white") style_ = ActivityIndicatorStyle::White;
    else if (value == "gray") style_ = ActivityIndicatorStyle::Gray;
    else return false;
    return true;
  }
  if (key == "animating") return applyParsed(value, parseBool, [&](bool b) { b ? startAnimating() : stopAnimating(); });
  if (key == "hidesWhenStopped") return applyParsed(value, parseBool, [&](bool b) { setHidesWhenStopped(b); });
  return View::setLayoutProperty(key, value);
}

std::string ActivityIndicatorView::describe() const {
  return View::describe() + (animating_ ? " spinning" : " stopped");
}

// ----- DatePicker -----

DatePicker::DatePicker() : date_(phone::now()) { View::setFrame({0, 0, 320, 216}); }
DatePicker::DatePicker(const Rect& frame) : DatePicker() { setFrame(frame); }

// Either limit may be unset. The maximum is applied last, so it wins if the minimum lies after it.
Date DatePicker::clamp(Date d) const {
  if (min_ && d < *min_) d = *min_;
  if (max_ && d > *max_) d = *max_;
  return d;
}

void DatePicker::setDate(Date d, bool) {
  date_ = clamp(d);
  setNeedsDisplay();
}
void DatePicker::setMinimumDate(std::optional<Date> d) {
  min_ = d;
  // A new limit moves the current date into range straight away, without an event.
  date_ = clamp(date_);
}
void DatePicker::setMaximumDate(std::optional<Date> d) {
  max_ = d;
  date_ = clamp(date_);
}

void DatePicker::pickDate(Date d) {
  setDate(d);
  sendActionsForControlEvents(ControlEvents::ValueChanged);
}

std::string DatePicker::displayedText() const {
  switch (mode_) {
    case DatePickerMode::Time: return formatDate(date_, "%H:%M");
    case DatePickerMode::Date: return formatDate(date_, "%Y-%m-%d");
    case DatePickerMode::DateAndTime: return formatDate(date_, "%Y-%m-%d %H:%M");
    case DatePickerMode::CountDownTimer: {
      // Whole minutes, with seconds cut off: 3900 seconds is 65 minutes and reads "1:05".
      int m = int(countDown_ / 60);
      return std::to_string(m / 60) + ":" + (m % 60 < 10 ? "0" : "") + std::to_string(m % 60);
    }
  }
  return "";
}

bool DatePicker::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "mode") {
    if (value == "time") mode_ = DatePickerMode::Time;
    else if (value == "date") mode_ = DatePickerMode::Date;
    else if (value == "dateAndTime") mode_ = DatePickerMode::DateAndTime;
    else if (value == "countDown") mode_ = DatePickerMode::CountDownTimer;
    else return false;
    return true;
  }
  return Control::setLayoutProperty(key, value);
}

std::string DatePicker::describe() const { return Control::describe() + " " + displayedText(); }

}  // namespace phone
