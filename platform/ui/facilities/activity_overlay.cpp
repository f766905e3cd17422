/*
 * Covers a view with a spinner and an optional label, and takes the cover away again. The static
 * functions build an overlay, give it its text and hand it to showOver(), which attaches it and
 * sizes it to the view. hide() queues its completion and leads to finishHide(), at once or at the
 * end of a fade, and finishHide() detaches the overlay and runs what was queued. showOver() and
 * hide() share a generation number, so a fade that has been overtaken does not remove an overlay
 * shown again.
 */
#include "platform/ui/facilities/activity_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/animation.h"

namespace phone {

namespace {
constexpr double kPadding = 15;   // inside the bezel, around its content
constexpr double kGap = 8;        // between the spinner and the label
constexpr double kSpinnerSize = 37;
}  // namespace

std::shared_ptr<ActivityOverlay> ActivityOverlay::show(View* over, const std::string& label) {
  auto o = std::make_shared<ActivityOverlay>(ActivityOverlayStyle::Plain);
  o->setLabelText(label);
  o->showOver(over);
  return o;
}

std::shared_ptr<ActivityOverlay> ActivityOverlay::showBezel(View* over, const std::string& label, double width) {
  auto o = std::make_shared<ActivityOverlay>(ActivityOverlayStyle::Bezel, width);
  o->setLabelText(label);
  o->showOver(over);
  return o;
}

// Searches from the last subview back, since later subviews lie on top. An overlay that is fading
// out is passed over, so the result may be one below it, or null.
ActivityOverlay* ActivityOverlay::shownOver(const View* over) {
  if (!over) return nullptr;
  auto& subs = over->subviews();
  for (size_t i = subs.size(); i-- > 0;)
    if (auto* o = dynamic_cast<ActivityOverlay*>(subs[i].get()); o && o->isShown()) return o;
  return nullptr;
}

ActivityOverlay::ActivityOverlay(ActivityOverlayStyle style, double bezelWidth)
    : style_(style), bezelWidth_(bezelWidth > 0 ? bezelWidth : kDefaultBezelWidth) {
  // The overlay takes the touches meant for the view under it.
  setUserInteractionEnabled(true);
  setOpaque(false);
  setAutoresizingMask(Autoresizing::FlexibleSize);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
  spinner_->setHidesWhenStopped(false);
  spinner_->startAnimating();
  label_ = std::make_shared<Label>();
  label_->setTextColor(Color::white());
  label_->setBackgroundColor(Color::clear());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  // In the bezel form the spinner and label are children of the box, so layoutSubviews() gives
  // their frames in the box's coordinates; in the plain form they are in the overlay's own.
  if (style_ == ActivityOverlayStyle::Bezel) {
    setBackgroundColor(Color::clear());
    label_->setFont(Font::boldSystem(14));
    bezel_ = std::make_shared<View>();
    bezel_->setBackgroundColor(Color::black().withAlpha(0.8));
    bezel_->layer().setCornerRadius(10);
    bezel_->setClipsToBounds(true);
    bezel_->addSubview(spinner_);
    bezel_->addSubview(label_);
    addSubview(bezel_);
  } else {
    setBackgroundColor(Color::black().withAlpha(0.5));
    label_->setFont(Font::boldSystem(16));
    addSubview(spinner_);
    addSubview(label_);
  }
}

void ActivityOverlay::setLabelText(const std::string& text) {
  label_->setText(text);
  // The height of the text decides the height of the box and where the group is centred, so new
  // text needs a new layout.
  setNeedsLayout();
}

void ActivityOverlay::showOver(View* over) {
  ++hideGeneration_;  // a fade-out still running no longer removes it
  hiding_ = false;
  setAlpha(1);
  if (!over) return;
  // Holds the overlay while it changes parents: the old parent may be its last owner.
  auto me = self();
  if (superview() != over) {
    removeFromSuperview();
    over->addSubview(me);
  } else {
    over->bringSubviewToFront(this);
  }
  setFrame(over->bounds());
  spinner_->startAnimating();
  setNeedsLayout();
}

void ActivityOverlay::hide(bool animated, std::function<void()> completion) {
  // Queued before any early return, so whichever path ends in finishHide() also runs this
  // completion.
  if (completion) completions_.push_back(std::move(completion));
  if (!superview()) {
    finishHide();
    return;
  }
  if (hiding_) return;  // the running fade-out calls every completion
  hiding_ = true;
  // For example, a first showOver() makes the number 1 and this hide 2. If showOver() comes again
  // during the fade it becomes 3, and the fade's end, still holding 2, does nothing.
  uint64_t generation = ++hideGeneration_;
  auto keep = self();
  if (!animated) {
    finishHide();
    return;
  }
  Animator::animate(kFadeDuration, [this] { setAlpha(0); },
                    [this, keep, generation](bool) {
                      if (generation == hideGeneration_) finishHide();
                    });
}

void ActivityOverlay::finishHide() {
  auto keep = self();
  hiding_ = false;
  spinner_->stopAnimating();
  removeFromSuperview();
  // Undoes the fade, so the same overlay is opaque when used again.
  setAlpha(1);
  // The list is emptied before the calls, so a completion that calls hide() adds to a fresh list
  // and not to the one being walked.
  auto done = std::move(completions_);
  completions_.clear();
  for (auto& fn : done) fn();
}

void ActivityOverlay::layoutSubviews() {
  const Rect b = bounds();
  if (style_ == ActivityOverlayStyle::Bezel) {
    double inner = bezelWidth_ - 2 * kPadding;
    double labelH = label_->text().empty() ? 0 : std::ceil(measureText(label_->text(), label_->font(), inner).height);
    // With a label 17 points high the box is 15 + 37 + 8 + 17 + 15 = 92 high; with no text the gap
    // goes too, leaving 67.
    double h = kPadding + kSpinnerSize + (labelH > 0 ? kGap + labelH : 0) + kPadding;
    bezel_->setFrame(Rect(std::round((b.width() - bezelWidth_) / 2), std::round((b.height() - h) / 2), bezelWidth_, h));
    spinner_->setFrame(Rect((bezelWidth_ - kSpinnerSize) / 2, kPadding, kSpinnerSize, kSpinnerSize));
    label_->setFrame(Rect(kPadding, kPadding + kSpinnerSize + kGap, inner, labelH));
  } else {
    // Leaves 20 points on each side of the label, and never a negative width in a very narrow
    // view.
    double inner = std::max(0.0, b.width() - 40);
    double labelH = label_->text().empty() ? 0 : std::ceil(measureText(label_->text(), label_->font(), inner).height);
    double h = kSpinnerSize + (labelH > 0 ? kGap + labelH : 0);
    double top = std::round((b.height() - h) / 2);
    spinner_->setFrame(Rect((b.width() - kSpinnerSize) / 2, top, kSpinnerSize, kSpinnerSize));
    label_->setFrame(Rect(20, top + kSpinnerSize + kGap, inner, labelH));
  }
}

std::string ActivityOverlay::describe() const {
  return View::describe() + (style_ == ActivityOverlayStyle::Bezel ? " bezel" : " plain") + " \"" + label_->text() +
         "\"" + (hiding_ ? " hiding" : "");
}

}  // namespace phone
