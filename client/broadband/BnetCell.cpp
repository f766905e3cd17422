/*
 * Builds the fixed frame of a bill row once, in the constructor: text labels, an arrow, and empty
 * holder views for pictures and buttons. Whoever fills the holders must call clearDecorations
 * before showing another bill in the same cell, since the holders keep what was put in them.
 */
#include "client/broadband/BnetCell.h"

#include "KivSDK/core/Global.h"
#include "platform/ui/image.h"

namespace kiv {

namespace {
// Without the black flag the label keeps its default text colour.
std::shared_ptr<phone::Label> label(const phone::Rect& frame, int tag, bool black) {
  auto l = std::make_shared<phone::Label>(frame);
  l->setTag(tag);
  l->setBackgroundColor(phone::Color::clear());
  l->setFont(phone::Font::system(Global::fontSize()));
  if (black) l->setTextColor(phone::Color::black());
  return l;
}
std::shared_ptr<phone::View> holder(const phone::Rect& frame, int tag) {
  auto v = std::make_shared<phone::View>(frame);
  v->setTag(tag);
  v->setBackgroundColor(phone::Color::clear());
  return v;
}
}  // namespace

BnetCell::BnetCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TierGroupCell(style, reuseIdentifier) {
  // The call icon takes the place of the expand arrow (a tap on the row opens it).
  if (expandBtn()) expandBtn()->setImage(nullptr);
  callLeftButton_ = holder({0, 5, 33, 33}, 1);
  mainSnLabel_ = label({40, 5, 200, 25}, 2, true);
  arrow_ = std::make_shared<phone::ImageView>(phone::Image::named("sys_enter"));
  arrow_->setFrame({290, 5, 33, 33});
  arrow_->setTag(3);
  arrow_->setBackgroundColor(phone::Color::clear());
  // The detail button under the arrow stays tappable.
  arrow_->setUserInteractionEnabled(false);
  dealLineTimeLabel_ = label({180, 5, 250, 25}, 4, false);
  clogCodeLabel_ = label({40, 30, 250, 25}, 5, true);
  specialtyNameLabel_ = label({15, 55, 320, 25}, 6, true);
  subNameLabel_ = label({40, 50, 250, 25}, 7, true);
  // This label overlaps the specialty label, which starts 5 points lower, so it begins hidden.
  subNameLabel_->setHidden(true);
  imgView_ = holder({40, 80, 250, 20}, 8);
  // The three button holders end at 293 points, just inside the list's opened row height of 295.
  acceptButton_ = holder({40, 260, 100, 33}, 9);
  revertButton_ = holder({100, 260, 100, 33}, 10);
  remarkButton_ = holder({160, 260, 100, 33}, 11);
  for (auto v : std::vector<std::shared_ptr<phone::View>>{callLeftButton_, mainSnLabel_, arrow_, dealLineTimeLabel_,
                                                         clogCodeLabel_, specialtyNameLabel_, subNameLabel_, imgView_,
                                                         acceptButton_, revertButton_, remarkButton_})
    contentView()->addSubview(v);
}

void BnetCell::rotateExpandBtn(phone::Button&) {}

void BnetCell::clearDecorations() {
  // The loop walks a copy of the child list because each removal changes the real one. The labels
  // are not touched and keep their text.
  for (auto* h : {imgView_.get(), callLeftButton_.get(), acceptButton_.get(), revertButton_.get(), remarkButton_.get()})
    for (auto& v : std::vector<std::shared_ptr<phone::View>>(h->subviews())) v->removeFromSuperview();
}

}  // namespace kiv
