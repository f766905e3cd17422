// The customer-fault bill list: 15 bills a page, each row with its code, the
// time left until its deadline, status icons and the fault's address; opened,
// seven lines of bill data and the action buttons "接单", "回单" and "反馈".
// The row's left button calls the customer after a call trace; its right
// button opens the detail. The rights to accept and to close out are read
// once, when the list is made.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/CusfaultBillListModel.h"
#include "client/workorder/BaseBillListVC.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/FeedbackView.h"

namespace kiv {

class CusfaultBillListVC : public BaseBillListVC, public CommonServiceTarget, public DictionaryItemTarget {
 public:
  static constexpr const char* kListCode = "interfaceBO.saTaskInfoList_iphone";
  static constexpr int kPageSize = 15;
  // How long a failed cause query's "loadFailed" stays up.
  static constexpr double kFailureShownSeconds = 1.5;

  CusfaultBillListVC();
  const char* className() const override { return "CusfaultBillListVC"; }

  // ----- the list base's hooks -----
  void loadDataWithPage(int page) override;
  std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) override;
  std::string cellNameForMainCell() override { return "CusfaultBillListCell"; }
  std::shared_ptr<TierGroupCell> mainTableSetItem(phone::TableView& mainTable, std::shared_ptr<TierGroupCell> item,
                                                  phone::IndexPath indexPath) override;
  int mainTableNumberOfSubItemsforItem(phone::TableView& mainTable, TierGroupCell& item,
                                       phone::IndexPath indexPath) override;
  std::shared_ptr<TierSubCell> itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                              phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void gotoNextWithIndexPath(phone::IndexPath indexPath) override;
  void doSearch(const std::string& text) override {}

  // ----- answers -----
  void callback(bool success, const Value::Map& dataMap) override;
  void getDicArray(const std::optional<DictionaryItems>& items) override;
  void serviceFailed() override;
  void handlerCallbackCodeExtension(const std::string& reply);
  // A failed cause query: "loadFailed" in the busy overlay for kFailureShownSeconds.
  void showCauseQueryFailure();
  // The close-out form below reports success: nothing to do, the list
  // reloads when it appears again.
  void revertSuccess() {}

  // ----- its own operations -----
  // The eight sub-row texts of a bill.
  std::vector<std::string> subBillItemData(const CusfaultBillListModel& bill) const;
  void addImg(int slot, const std::string& imgName, phone::View& imgUIView);
  void doSomethink(phone::Button& button);
  void loadCodeExtension();
  void showDialog(const DictionaryItems& items);
  void feedback(const std::optional<std::string>& code, const std::string& info);
  void callLinkMan(phone::Button& button);

  // The record of a row, or null.
  std::shared_ptr<CusfaultBillListModel> recordOf(int row) const;
  // The row's height without the sub-rows, from its record; 0 without one.
  static int singleHeightFor(const CusfaultBillListModel* bill);
  // Whether the row shows at least one status icon.
  static int iconCount(const CusfaultBillListModel& bill);

  int rightType() const { return rightType_; }
  int rightType2() const { return rightType2_; }
  const std::optional<DictionaryItems>& feedbackDic() const { return feedbackDic_; }
  phone::ActivityOverlay* busyOverlay() const { return overlay_ && overlay_->isShown() ? overlay_.get() : nullptr; }

 private:
  void accept();
  void startFeedback();
  int rightType_ = 0, rightType2_ = 0;
  int serviceType_ = -1;
  phone::WeakRef<phone::Button> currentBtn_;
  std::shared_ptr<CusfaultBillListModel> currentModel_;
  std::string linkPhoneTemp_;
  std::optional<DictionaryItems> feedbackDic_;
  std::shared_ptr<FeedbackView> feedbackView_;
  std::string dealCode_, mainSn_, orderCode_;
};

}  // namespace kiv
