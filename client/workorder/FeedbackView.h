// The reason dialog of the bill lists: an alert with a drop-down list of
// reasons (the first preselected), the caption "请填写备注" and a remark
// field; its "确定" handler reads the selected index and the remark. With no
// reasons there is nothing to choose, and "确定" is disabled.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/text_field.h"

namespace kiv {

// Whether a typed remark is blank: nothing but white space, counting every
// Unicode white-space character (the full-width space U+3000 of Chinese input
// methods, the no-break space U+00A0, line and paragraph separators, ...).
// Text that is not valid UTF-8 is not blank.
bool isBlankRemark(std::string_view text);

class FeedbackView : public phone::HandlerAlert {
 public:
  FeedbackView(const std::string& title, const std::string& message, std::optional<phone::AlertItem> cancelItem,
               std::vector<phone::AlertItem> otherItems = {});
  const char* className() const override { return "FeedbackView"; }

  // The entries of the list; the first is selected as if touched.
  void initAry(const std::vector<std::string>& reasons);
  void setReasonAry(std::vector<std::string> reasons) { reasonAry_ = std::move(reasons); }
  const std::vector<std::string>& reasonAry() const { return reasonAry_; }
  phone::DropDownList* combo() const { return combo_.get(); }
  phone::TextField* remarkField() const { return remarkField_.get(); }

  void layoutSubviews() override;

 private:
  void buildControls();
  std::shared_ptr<phone::DropDownList> combo_;
  std::shared_ptr<phone::TextField> remarkField_;
  std::vector<std::string> reasonAry_;
  bool confirmEnabled_ = true;
  // The controls and their frames in the box; the remark field last.
  std::vector<std::pair<std::shared_ptr<phone::View>, phone::Rect>> placed_;
};

}  // namespace kiv
