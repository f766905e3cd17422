// The detail of one network-fault task: the page "工单详情" lists the task's
// non-empty fields, the page "动作列表" its processing steps. The action menu
// offers feedback always and, by the task's state, accepting it or closing it
// out, as far as the user holds the rights. A close-out sent from here marks
// the detail done: it leaves on its next appearance, back to the list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/NetfaultBillDetailModel.h"
#include "client/fault/NetfaultBillListModel.h"
#include "client/fault/NetfaultRevertVC.h"
#include "client/workorder/BaseDetailVC.h"
#include "client/workorder/BillRecords.h"
#include "client/workorder/CommonService.h"
#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "platform/ui/facilities/activity_overlay.h"

namespace kiv {

class NetfaultDetailVC : public BaseDetailVC,
                         public CommonServiceTarget,
                         public NetfaultRevertSuccessTarget,
                         public phone::TableViewDataSource,
                         public phone::TableViewDelegate {
 public:
  static constexpr const char* kDetailCode = "monBillDealService.queryTasksn_iphone";
  static constexpr const char* kAcceptCode = "monBillDealService.acceptTask_iphone";
  static constexpr const char* kFeedbackRight = "IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK";
  static constexpr const char* kAcceptRight = "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIVE";
  static constexpr const char* kRevertRight = "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIPT";

  NetfaultDetailVC();
  ~NetfaultDetailVC() override;
  const char* className() const override { return "NetfaultDetailVC"; }

  // The list row (a NetfaultBillListModel), shared with the list.
  void initData(const ScreenInput& input) override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // ----- the detail base's hooks -----
  void getContentView(phone::View& page, int index) override;
  std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) override;
  int numberFor(SlidingTabsControl& strip, unsigned index) override { return 0; }
  std::optional<std::vector<std::string>> getMenuItemCodes() override;
  void initloadData(unsigned index) override;
  void menuButtonPressed(int index) override {}

  // ----- what the menu entries name -----
  void feedback();
  void acceptBill();
  void revertBill();

  // ----- answers -----
  void loadData();
  void handlerCallback(const std::string& reply);
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;
  void handlerCallbackCodeExtension(const std::string& reply);
  void revertSuccess() override { successFlag_ = 1; }

  // ----- the pages' tables -----
  int numberOfSections(phone::TableView& table) override;
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  // The rows of page 0: the non-empty fields shown, in declared order.
  std::vector<std::string> detailRowNames() const;

  const std::shared_ptr<NetfaultBillListModel>& listbBill() const { return listbBill_; }
  const std::shared_ptr<NetfaultBillDetailModel>& detailBill() const { return detailBill_; }
  const std::optional<std::vector<std::string>>& notNullProperties() const { return notNullProperties_; }
  const std::vector<std::shared_ptr<ActionVO>>& actionListArray() const { return actionListArray_; }
  const std::vector<std::string>& tabMenus() const { return tabMenus_; }
  phone::TableView* tableView0() const { return tableView0_.get(); }
  phone::TableView* tableView1() const { return tableView1_.get(); }
  int serviceType() const { return serviceType_; }
  int successFlag() const { return successFlag_; }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  void showOverlay();
  void removeOverlayLater(double seconds);
  void closeMenu();
  // Fills a row's two labels and lays them out; answers the row's height.
  double layoutRow(phone::TableViewCell& cell, const std::string& name, const std::string& value, double width);
  // A row of the table's reuse pool, or a new one (always new for null).
  std::shared_ptr<phone::TableViewCell> rowCell(phone::TableView* table);
  std::pair<std::string, std::string> rowTexts(phone::TableView& table, phone::IndexPath indexPath) const;

  std::shared_ptr<NetfaultBillListModel> listbBill_;
  std::shared_ptr<NetfaultBillDetailModel> detailBill_;
  // The detail query ended without a detail record.
  bool notLoaded_ = false;
  std::optional<std::vector<std::string>> notNullProperties_;
  std::vector<std::shared_ptr<ActionVO>> actionListArray_;
  std::vector<std::string> tabMenus_;
  std::shared_ptr<phone::TableView> tableView0_, tableView1_;
  int serviceType_ = 0;
  int successFlag_ = 0;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
