/*
 * Builds the row's fixed subviews once, in the constructor, and hands them to the content view.
 * Text, icons, hidden state and the frames that depend on a bill are filled in later by the list,
 * through the accessors, each time the row is set up.
 */
#include "client/fault/CusfaultBillListCell.h"

#include "KivSDK/core/Global.h"

namespace kiv {

namespace {
std::shared_ptr<phone::Label> makeLabel(const phone::Rect& frame, int tag) {
  auto label = std::make_shared<phone::Label>(frame);
  label->setTag(tag);
  label->setBackgroundColor(phone::Color::clear());
  label->setFont(phone::Font::system(Global::fontSize()));
  return label;
}
}  // namespace

CusfaultBillListCell::CusfaultBillListCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TierGroupCell(style, reuseIdentifier) {
  mainSnLabel_ = makeLabel({40, 5, 200, 25}, 1);
  mainSnLabel_->setTextColor(phone::Color::black());
  dealLineTimeLabel_ = makeLabel({40, 30, 250, 25}, 2);
  imgView_ = std::make_shared<phone::View>(phone::Rect{40, 55, 250, 20});
  imgView_->setTag(3);
  imgView_->setBackgroundColor(phone::Color::clear());
  tipsName_ = makeLabel({40, 75, 200, 25}, 4);
  // Zero means no line limit, so a long address wraps within whatever height the list gives the
  // label.
  tipsName_->setNumberOfLines(0);
  tipsName_->setLineBreakMode(phone::LineBreakMode::WordWrap);
  flagsName_ = makeLabel({40, 100, 250, 25}, 5);
  flagsName_->setTextColor(phone::Color::rgb255(255, 128, 0));
  // The list type is spelled out because labels and a plain view differ in type; each converts to
  // a View pointer.
  for (const std::shared_ptr<phone::View>& v :
       std::initializer_list<std::shared_ptr<phone::View>>{mainSnLabel_, dealLineTimeLabel_, imgView_, tipsName_,
                                                           flagsName_})
    contentView()->addSubview(v);
}

}  // namespace kiv
