// The detail of one customer-fault bill: the bill, its line and its steps on
// three tabs, and the actions the user's rights allow from the "菜单" menu:
// feedback, dispatch to a member of the bill's dealing group, accept and the
// close-out. The list hands over its row record, which the accept changes in
// place. After a successful close-out the screen closes itself when it next
// appears.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/CusfaultBillDetailModel.h"
#include "client/fault/CusfaultBillListModel.h"
#include "client/workorder/BaseDetailVC.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/FeedbackView.h"
#include "platform/ui/facilities/activity_overlay.h"

namespace kiv {

class CusfaultDetailVC : public BaseDetailVC,
                         public CommonServiceTarget,
                         public DictionaryItemTarget,
                         public ComListTarget,
                         public phone::TableViewDataSource,
                         public phone::TableViewDelegate {
 public:
  static constexpr const char* kDetailCode = "interfaceBO.saBillDetailInfo_iphone";
  static constexpr const char* kMembersCode = "coInterfaceBO.selectAllUserByOrgId_iphone";

  CusfaultDetailVC();
  const char* className() const override { return "CusfaultDetailVC"; }

  void initData(const ScreenInput& input) override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // ----- the pages -----
  void getContentView(phone::View& page, int index) override;
  std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) override;
  int numberFor(SlidingTabsControl& strip, unsigned index) override { return 0; }
  std::optional<std::vector<std::string>> getMenuItemCodes() override;
  void initloadData(unsigned index) override;

  int numberOfSections(phone::TableView& table) override;
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;

  // ----- the actions named by the menu entries -----
  void feedback();
  void changeDispatch();
  void acceptBill();
  void revertBill();
  // The close-out form below reports success.
  void revertSuccess() { successFlag_ = 1; }

  // ----- answers -----
  void callback(bool success, const Value::Map& dataMap) override;
  void getDicArray(const std::optional<DictionaryItems>& items) override;
  void serviceFailed() override;
  void callback4List(const std::optional<std::vector<Row>>& rows,
                     const std::optional<std::string>& returnCode) override;
  void showDialog(const DictionaryItems& items);
  void feedback(const std::optional<std::string>& code, const std::string& info);

  // The busy overlay (bezel, 180 wide, the text of "loadingData").
  void showActivityView();
  // Removes it and cancels every delayed call pending on the screen.
  void removeActivityView();

  const std::shared_ptr<CusfaultBillListModel>& listbBill() const { return listbBill_; }
  const std::shared_ptr<CusfaultBillDetailModel>& detailBill() const { return detailBill_; }
  int successFlag() const { return successFlag_; }
  phone::ActivityOverlay* overlay() const { return overlay_ && overlay_->isShown() ? overlay_.get() : nullptr; }
  phone::TableView* pageTable(int index) const;

 private:
  void loadDetail();
  void detailReply(const std::string& reply);
  void causesReply(const std::string& reply);
  void removeActivityViewLater();
  void closeMenu();
  // The title and value of a row of a page's table.
  std::pair<std::string, std::string> rowTexts(int page, phone::IndexPath indexPath) const;
  std::shared_ptr<phone::TableViewCell> makeRow(phone::TableView& table, phone::IndexPath indexPath);

  std::shared_ptr<CusfaultBillListModel> listbBill_;
  std::shared_ptr<CusfaultBillDetailModel> detailBill_;
  std::vector<std::string> notNullProperties_;
  std::vector<std::shared_ptr<ActionVO>> actionListArray_;
  std::vector<std::string> tabMenus_;
  int serviceType_ = 0;
  int dicType_ = 0;
  int successFlag_ = 0;
  bool detailPending_ = false;
  // The detail query ended without a detail record.
  bool notLoaded_ = false;
  std::shared_ptr<FeedbackView> feedbackView_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
  std::shared_ptr<phone::TableView> tables_[3];
};

}  // namespace kiv
