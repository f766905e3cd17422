/*
 * Places thumbnail buttons for the rows near the visible area and recycles the rest. A layout pass
 * works out columns and row height, moves buttons outside the band into the reuse set, and asks
 * the data source for the indexes the previous pass did not cover. Scrolling only requests a new
 * layout. The index range kept between passes must match the buttons on the grid, so taking them
 * off also resets it.
 */
#include "KivSDK/Photo/ZeltThumbsView.h"

#include <algorithm>
#include <cmath>

#include "KivSDK/Photo/ZeltThumbView.h"

namespace kiv {

ZeltThumbsView::ZeltThumbsView() : ZeltThumbsView(phone::Rect{}) {}

ZeltThumbsView::ZeltThumbsView(const phone::Rect& frame) : phone::ScrollView(frame) {}

std::vector<ZeltThumbView*> ZeltThumbsView::thumbViews() const {
  std::vector<ZeltThumbView*> out;
  for (const auto& v : subviews())
    if (auto* t = dynamic_cast<ZeltThumbView*>(v.get())) out.push_back(t);
  return out;
}

void ZeltThumbsView::queueReusableThumbViews() {
  // Walks a copy, because removing a button changes the list being read.
  for (const auto& v : std::vector<std::shared_ptr<phone::View>>(subviews())) {
    if (auto t = std::dynamic_pointer_cast<ZeltThumbView>(v)) {
      reusableThumbViews_.push_back(t);
      t->removeFromSuperview();
    }
  }
  // This is an empty range: with the first index at INT_MAX, the next layout asks for each index
  // again.
  firstVisibleIndex_ = INT_MAX;
  lastVisibleIndex_ = INT_MIN;
}

std::shared_ptr<ZeltThumbView> ZeltThumbsView::dequeueReusableThumbView() {
  if (reusableThumbViews_.empty()) return nullptr;
  auto t = reusableThumbViews_.back();
  reusableThumbViews_.pop_back();
  return t;
}

void ZeltThumbsView::reloadData() {
  queueReusableThumbViews();
  layoutSubviews();
}

void ZeltThumbsView::contentOffsetChanged() { setNeedsLayout(); }

void ZeltThumbsView::layoutSubviews() {
  phone::ScrollView::layoutSubviews();
  const phone::Rect b = bounds();
  const int W = int(b.width()), H = int(b.height());
  const double tw = thumbSize_.width, th = thumbSize_.height;
  if (W <= 0 || tw <= 0) return;

  int columns = thumbsPerRow_ != INT_MIN ? thumbsPerRow_ : int(std::floor(W / tw));
  if (columns != lastItemsPerRow_) queueReusableThumbViews();
  lastItemsPerRow_ = columns;
  // The gaps need at least 5 points in total, or one column is given up. With 75-point thumbs, a
  // width of 320 leaves 20, so 4 columns stay with gaps of 20 / 5 = 4; a width of 300 leaves 0, so
  // 3 columns get gaps of 75 / 4, rounded to 19.
  if (W - columns * tw < 5) --columns;
  columns = std::max(1, columns);

  const double S = std::round((W - columns * tw) / (columns + 1));
  const int R = int(th + S);
  if (R <= 0) return;

  auto* source = dataSource_.get();
  const int n = source ? std::max(0, source->thumbsViewNumberOfThumbs(*this)) : 0;
  const int rows = (n + columns - 1) / columns;
  setContentSize({double(W), double(R) * rows + S});

  // Buttons that left the visible band go to the reuse set.
  phone::Rect band{b.x(), std::max(0.0, b.y()), b.width(), b.height() + R};
  for (auto* t : thumbViews()) {
    if (!t->frame().intersects(band)) {
      reusableThumbViews_.push_back(std::static_pointer_cast<ZeltThumbView>(t->self()));
      t->removeFromSuperview();
    }
  }

  const int T = std::max(0, int(std::floor(b.y() / R)));
  const int P = H / R;
  const int first = T * columns;
  const int last = std::min((T + P) * columns + columns, n);

  double x = S, y = double(T) * R + S;
  for (int i = first; i < last; ++i) {
    // Indexes inside the previous range are taken to be on the grid already and are not asked for
    // again.
    if (source && (i < firstVisibleIndex_ || i >= lastVisibleIndex_)) {
      if (auto thumb = source->thumbsViewThumbForIndex(*this, i)) {
        thumb->setFrame({x, y, tw, th});
        thumb->setTag(i);
        thumb->setHasBorder(thumbsHaveBorder_);
        if (thumb->superview() != this) addSubview(thumb);
      }
    }
    // The position moves on for skipped indexes too, so later thumbs still land in their own
    // cells.
    if ((i + 1) % columns == 0) {
      x = S;
      y = std::floor(y + S + th);
    } else {
      x = std::floor(x + S + tw);
    }
  }
  firstVisibleIndex_ = first;
  lastVisibleIndex_ = last;
}

}  // namespace kiv
