// The tab strip of the tabbed bill screens: equal tabs over a blue gradient,
// each a label (with an optional count badge) under a plain button, and a
// sliding marker under the current tab.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace kiv {

class SlidingTabsControl;

class SlidingTabsControlDelegate : public virtual phone::Trackable {
 public:
  virtual std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) = 0;
  virtual int numberFor(SlidingTabsControl& strip, unsigned index) = 0;
  virtual void touchUpInsideTabIndex(unsigned index) {}
  virtual void touchDownAtTabIndex(unsigned index) {}
};

// The marker: a tab-wide body whose top corners flare 5 points out.
class SlidingTabsTab : public phone::View {
 public:
  explicit SlidingTabsTab(const phone::Rect& frame);
  const char* className() const override { return "SlidingTabsTab"; }
  void drawRect(phone::GraphicsContext& context, const phone::Rect& rect) override;
  bool drawsCustomContent() const override { return true; }
};

class SlidingTabsControl : public phone::View {
 public:
  // The strip the bases use: `count` tabs asked of the delegate.
  SlidingTabsControl(unsigned count, phone::WeakRef<SlidingTabsControlDelegate> delegate);
  // A bare strip: blue, no tabs.
  explicit SlidingTabsControl(const phone::Rect& frame);
  const char* className() const override { return "SlidingTabsControl"; }

  // Moves the marker to a (fractional) page; the delegate is not told.
  void moveToAction(double page);
  void touchDownAction(phone::Button& button);
  void touchUpInsideAction(phone::Button& button);
  void otherTouchesAction(phone::Button& button) {}

  void drawRect(phone::GraphicsContext& context, const phone::Rect& rect) override;
  bool drawsCustomContent() const override { return true; }

  const std::vector<std::shared_ptr<phone::Button>>& buttons() const { return buttons_; }
  const std::vector<std::shared_ptr<phone::Label>>& labels() const { return labels_; }
  SlidingTabsTab* tab() const { return tab_.get(); }
  unsigned count() const { return count_; }

 private:
  double tabWidth() const { return count_ ? 320.0 / count_ : 320.0; }
  void moveMarker(double x);
  int positionOf(const phone::Button& button) const;
  phone::WeakRef<SlidingTabsControlDelegate> delegate_;
  std::vector<std::shared_ptr<phone::Button>> buttons_;
  std::vector<std::shared_ptr<phone::Label>> labels_;
  std::shared_ptr<SlidingTabsTab> tab_;
  unsigned count_ = 0;
};

}  // namespace kiv
