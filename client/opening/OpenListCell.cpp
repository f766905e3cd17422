/*
 * Builds the five views of a row once, stacked from the top at x 40, and adds them to the content
 * view without any text. The tags 1 to 5 follow the order from top to bottom.
 */
#include "client/opening/OpenListCell.h"

#include "KivSDK/core/Global.h"

namespace kiv {

namespace {
std::shared_ptr<phone::Label> rowLabel(const phone::Rect& frame, int tag) {
  auto label = std::make_shared<phone::Label>(frame);
  label->setTag(tag);
  label->setFont(phone::Font::system(Global::fontSize()));
  label->setBackgroundColor(phone::Color::clear());
  return label;
}
}  // namespace

OpenListCell::OpenListCell() : TierGroupCell(phone::TableViewCellStyle::Default, "OpenListCell") {
  mainSnLabel_ = rowLabel({40, 5, 200, 25}, 1);
  mainSnLabel_->setTextColor(phone::Color::black());
  dealLineTimeLabel_ = rowLabel({40, 30, 250, 25}, 2);
  // The strip is 20 high and the labels 25, so the lines end at 30, 55, 75, 100 and 125, the
  // height OpenRowLayout gives a row with no line left out.
  imgView_ = std::make_shared<phone::View>(phone::Rect{40, 55, 250, 20});
  imgView_->setTag(3);
  imgView_->setBackgroundColor(phone::Color::clear());
  tipsName_ = rowLabel({40, 75, 200, 25}, 4);
  flagsName_ = rowLabel({40, 100, 250, 25}, 5);
  flagsName_->setTextColor(phone::Color::orange());
  for (const auto& v : std::initializer_list<std::shared_ptr<phone::View>>{mainSnLabel_, dealLineTimeLabel_, imgView_,
                                                                           tipsName_, flagsName_})
    contentView()->addSubview(v);
}

}  // namespace kiv
