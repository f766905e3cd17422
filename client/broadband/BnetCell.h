// A row of the broadband list: bill number, time left, circuit code and
// fault classes, the badge strip, and the holders of the call icon and the
// accept, close-out and feedback buttons that the list puts in them.
#pragma once

#include <memory>

#include "client/workorder/TierNestedTableViewController.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace kiv {

class BnetCell : public TierGroupCell {
 public:
  explicit BnetCell(phone::TableViewCellStyle style = phone::TableViewCellStyle::Default,
                    const std::string& reuseIdentifier = "BnetCell");
  const char* className() const override { return "BnetCell"; }

  // The row keeps its arrow still when it opens.
  void rotateExpandBtn(phone::Button& sender) override;

  // Takes out every status image, badge, count and button an earlier bill left.
  void clearDecorations();

  phone::Label* mainSnLabel() const { return mainSnLabel_.get(); }
  phone::Label* clogCodeLabel() const { return clogCodeLabel_.get(); }
  phone::Label* subNameLabel() const { return subNameLabel_.get(); }
  phone::Label* specialtyNameLabel() const { return specialtyNameLabel_.get(); }
  phone::View* imgView() const { return imgView_.get(); }
  phone::Label* dealLineTimeLabel() const { return dealLineTimeLabel_.get(); }
  phone::View* callLeftButton() const { return callLeftButton_.get(); }
  phone::View* acceptButton() const { return acceptButton_.get(); }
  phone::View* revertButton() const { return revertButton_.get(); }
  phone::View* remarkButton() const { return remarkButton_.get(); }

 private:
  std::shared_ptr<phone::Label> mainSnLabel_, clogCodeLabel_, subNameLabel_, specialtyNameLabel_;
  std::shared_ptr<phone::View> imgView_;
  std::shared_ptr<phone::Label> dealLineTimeLabel_;
  std::shared_ptr<phone::View> callLeftButton_, acceptButton_, revertButton_, remarkButton_;
  std::shared_ptr<phone::ImageView> arrow_;
};

}  // namespace kiv
