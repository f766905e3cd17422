// The close-out (revert) form of a network-fault task, titled "网络障碍单":
// a description, the mileage, the repair cause (from the causes of the
// task's specialty that the opener fetched), the handling result and fault
// cause of fixed tables, and whether the dispatch was accurate (with a reason
// when it was not). "回单" checks the description, asks for confirmation and
// sends the close-out; on success the screen below the form hears
// revertSuccess() and the form closes itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/fault/NetfaultBillListModel.h"
#include "client/workorder/BaseRevertVC.h"
#include "client/workorder/BillRecords.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/form_table.h"

namespace kiv {

// A screen that wants to hear of a close-out sent from the form above it.
class NetfaultRevertSuccessTarget : public virtual phone::Trackable {
 public:
  virtual void revertSuccess() = 0;
};

// Label to code, in the order the options are offered.
using NetfaultOptionTable = std::vector<std::pair<std::string, std::string>>;

class NetfaultRevertVC : public BaseRevertVC, public CommonServiceTarget, public phone::FormTableManagerDelegate {
 public:
  static constexpr const char* kInterfaceCode = "monBillDealService.revertTask_iphone";
  // The query of the causes a close-out offers, which its openers send first.
  static constexpr const char* kCauseCode = "codeExtensionWSBO.findCauses_iphone";
  static Value::Map causeQueryValues(const NetfaultBillListModel& task);
  NetfaultRevertVC();
  ~NetfaultRevertVC() override;
  const char* className() const override { return "NetfaultRevertVC"; }

  // The fixed tables.
  static const NetfaultOptionTable& dealwithResultTable();
  static const NetfaultOptionTable& faultReasonTable();
  static const NetfaultOptionTable& notTrueTable();

  // Keeps the causes and the task row and builds the option tables.
  void initRevertData(std::vector<std::shared_ptr<CodeExtModel>> codeList,
                      std::shared_ptr<NetfaultBillListModel> billModel);
  void viewDidLoad() override;
  void getContentView(phone::View& page, int index) override;
  // An option row (type 1; other types add nothing) at `atIndex`, or at the
  // end of the section when it is below 1.
  std::shared_ptr<phone::FormOptionRow> addRetableItem(phone::FormSection& section, int type, const std::string& title,
                                                       const std::string& invalue, const NetfaultOptionTable& dataMap,
                                                       int atIndex);
  void revertButtonPressed();
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;

  const std::shared_ptr<NetfaultBillListModel>& billModel() const { return billModel_; }
  const std::vector<std::shared_ptr<CodeExtModel>>& codeList() const { return codeList_; }
  const NetfaultOptionTable& reasonMap() const { return reasonMap_; }
  phone::TableView* tableView0() const { return tableView0_.get(); }
  phone::FormTableManager* manager() const { return manager_.get(); }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

  // The rows of the first section, by role.
  phone::FormLongTextRow* remarkRow() const { return remarkRow_.get(); }
  phone::FormNumberRow* distanceRow() const { return distanceRow_.get(); }
  phone::FormOptionRow* reasonRow() const { return reasonRow_.get(); }
  phone::FormOptionRow* dealResultRow() const { return dealResultRow_.get(); }
  phone::FormOptionRow* faultReasonRow() const { return faultReasonRow_.get(); }
  phone::FormSwitchRow* accurateRow() const { return accurateRow_.get(); }
  // Present while the switch is off.
  phone::FormOptionRow* notTrueRow() const { return notTrueRow_.get(); }

 private:
  void accurateChanged(bool on);
  void send();
  void removeOverlayLater(double seconds);
  static std::string codeOf(const NetfaultOptionTable& table, const std::optional<std::string>& label);

  std::shared_ptr<NetfaultBillListModel> billModel_;
  std::vector<std::shared_ptr<CodeExtModel>> codeList_;
  NetfaultOptionTable reasonMap_, dealwithResultMap_, reasonMap2_, notTrueMap_;
  std::shared_ptr<phone::TableView> tableView0_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::FormSection> section1_;
  std::shared_ptr<phone::FormLongTextRow> remarkRow_;
  std::shared_ptr<phone::FormNumberRow> distanceRow_;
  std::shared_ptr<phone::FormOptionRow> reasonRow_, dealResultRow_, faultReasonRow_, notTrueRow_;
  std::shared_ptr<phone::FormSwitchRow> accurateRow_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
