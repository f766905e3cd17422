/*
 * Lays out the fixed parts of a task row: serial number, time, icon strip and title, stacked from
 * top to bottom. The list fills them, and moves the title up into the strip's place when a bill
 * has no icons.
 */
#include "client/fault/NetfaultBillListCell.h"

#include "KivSDK/core/Global.h"

namespace kiv {

NetfaultBillListCell::NetfaultBillListCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TierGroupCell(style, reuseIdentifier) {
  double size = Global::fontSize();
  // Each label is owned by the content view and also by the member that keeps the returned
  // pointer.
  auto label = [this](int tag, phone::Rect frame, phone::Font font) {
    auto l = std::make_shared<phone::Label>(frame);
    l->setTag(tag);
    l->setFont(font);
    l->setBackgroundColor(phone::Color::clear());
    contentView()->addSubview(l);
    return l;
  };
  mainSnLabel_ = label(1, {40, 5, 200, 25}, phone::Font::system(size));
  mainSnLabel_->setTextColor(phone::Color::black());
  dealLineTimeLabel_ = label(2, {40, 30, 250, 25}, phone::Font::system(size));
  imgView_ = std::make_shared<phone::View>(phone::Rect{40, 55, 250, 20});
  imgView_->setTag(3);
  imgView_->setBackgroundColor(phone::Color::clear());
  contentView()->addSubview(imgView_);
  titleLable_ = label(4, {40, 75, 200, 25}, phone::Font::system(12));
  // Tapping the left button changes nothing in this list.
  expandBtn_->removeTarget(static_cast<TierGroupCell*>(this));
}

}  // namespace kiv
