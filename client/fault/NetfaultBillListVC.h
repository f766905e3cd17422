// The network-fault task list, 15 tasks a page: each row shows the bill's
// serial number, the time to its deadline, status icons (hung up, warning
// time passed, deadline passed) and the title; opened, it shows four facts of
// the fault and the buttons the task's state and the user's rights allow
// (accept or close-out, and feedback). The row's detail button opens the
// task's detail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "client/fault/NetfaultBillListModel.h"
#include "client/fault/NetfaultRevertVC.h"
#include "client/workorder/BaseBillListVC.h"
#include "client/workorder/CommonService.h"

namespace kiv {

class NetfaultBillListVC : public BaseBillListVC, public CommonServiceTarget, public NetfaultRevertSuccessTarget {
 public:
  static constexpr const char* kListCode = "monBillDealService.queryDealTask_iphone";
  static constexpr const char* kAcceptCode = "monBillDealService.acceptTask_iphone";
  static constexpr const char* kAcceptRight = "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIVE";
  static constexpr const char* kRevertRight = "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIPT";
  static constexpr int kPageSize = 15;
  static constexpr int kSubRows = 5;

  // Reads the user's two rights.
  NetfaultBillListVC();
  const char* className() const override { return "NetfaultBillListVC"; }

  // ----- the list base's hooks -----
  void loadDataWithPage(int page) override;
  std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) override;
  std::string cellNameForMainCell() override { return "NetfaultBillListCell"; }
  std::shared_ptr<TierGroupCell> mainTableSetItem(phone::TableView& mainTable, std::shared_ptr<TierGroupCell> item,
                                                  phone::IndexPath indexPath) override;
  int mainTableNumberOfSubItemsforItem(phone::TableView& mainTable, TierGroupCell& item,
                                       phone::IndexPath indexPath) override;
  std::shared_ptr<TierSubCell> itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                              phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void gotoNextWithIndexPath(phone::IndexPath indexPath) override;
  void doSearch(const std::string& text) override {}
  void revertSuccess() override {}

  // ----- its own -----
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;
  void handlerCallbackCodeExtension(const std::string& reply);
  void doSomethink(phone::Button& sender);
  // The texts of the five sub-rows of a task.
  std::vector<std::string> subBillItemData(const NetfaultBillListModel& bill) const;
  // Places an icon in the strip at the slot.
  static void addImg(int slot, const std::string& imgName, phone::View& imgUIView);
  void loadCodeExtension();
  static bool isNull(const std::optional<std::string>& text) { return !text || text->empty(); }

  // The icons a task shows, in slot order.
  static std::vector<std::string> iconsOf(const NetfaultBillListModel& bill);
  // The collapsed height of a task's row.
  static int rowHeightOf(const NetfaultBillListModel& bill);

  // The loaded task at a row, or null.
  std::shared_ptr<NetfaultBillListModel> billAt(int row) const;
  int rightType() const { return rightType_; }
  int rightType2() const { return rightType2_; }
  int serviceType() const { return serviceType_; }
  phone::Button* currentBtn() const { return currentBtn_.get(); }
  const std::shared_ptr<NetfaultBillListModel>& currentModel() const { return currentModel_; }
  phone::ActivityOverlay* messageView() const { return overlay_.get(); }

 private:
  int rightType_ = 0, rightType2_ = 0, serviceType_ = 0;
  phone::WeakRef<phone::Button> currentBtn_;
  std::shared_ptr<NetfaultBillListModel> currentModel_;
};

}  // namespace kiv
