// The feedback form of a network-fault task, titled "反馈": a feedback type
// (only "一般反馈", not sent) and the note, sent with the confirm button
// "确定". A success is told in an alert whose button closes the form.
#pragma once

#include <memory>
#include <string>

#include "client/workorder/ComFormVC.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/form_table.h"

namespace kiv {

class NetFeedbackVC : public ComFormVC, public phone::FormTableManagerDelegate {
 public:
  static constexpr const char* kInterfaceCode = "monBillDealService.feedback_iphone";
  NetFeedbackVC();
  ~NetFeedbackVC() override;
  const char* className() const override { return "NetFeedbackVC"; }

  void setTaskSn(std::string taskSn) { taskSn_ = std::move(taskSn); }
  const std::string& taskSn() const { return taskSn_; }

  void viewDidLoad() override;
  void getContentView(phone::View& page, int index) override;
  void saveBtnPress() override;
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;

  phone::FormOptionRow* typeRow() const { return typeRow_.get(); }
  phone::FormLongTextRow* remarkTextItem() const { return remarkTextItem_.get(); }
  phone::TableView* tableView0() const { return tableView0_.get(); }
  phone::FormTableManager* manager() const { return manager_.get(); }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  std::string taskSn_;
  std::shared_ptr<phone::TableView> tableView0_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::FormOptionRow> typeRow_;
  std::shared_ptr<phone::FormLongTextRow> remarkTextItem_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
