// The technician's broadband bills, fifteen a page, in four tabs with the
// tab's pending count in the title; each row with its status image, badges,
// customer sub-rows and quick actions (accept, feedback, close-out, call the
// customer), run in pop-up forms in the list's own view. A search panel
// narrows by bill number and customer name and chooses the sort.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "client/broadband/BnetBI.h"
#include "client/broadband/BnetCell.h"
#include "client/broadband/BnetRecords.h"
#include "client/workorder/BaseBillListVC.h"
#include "platform/ui/alert.h"
#include "platform/ui/bars.h"
#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/text_field.h"

namespace kiv {

class BnetBillListVC : public BaseBillListVC,
                       public phone::TabBarDelegate,
                       public phone::TextFieldDelegate,
                       public phone::AlertViewDelegate,
                       public phone::DropDownListDelegate {
 public:
  static constexpr const char* kListCode = "interfaceBO.saTaskInfoList_iphone";
  static constexpr const char* kCountCode = "iphone_bnetBill_countBill";
  static constexpr int kPanelTag = 300, kClogField = 333, kMainSnField = 666, kSubNameField = 888, kSortBox = 999;
  static constexpr int kCallTag = 200, kAcceptTag = 201, kRevertTag = 202, kRemarkTag = 203;
  static constexpr int kCallConfirmTag = 2;
  // The height of an opened bill row: the sub-rows and the action buttons below them.
  static constexpr double kExpandedHeight = 295;

  BnetBillListVC();
  ~BnetBillListVC() override;
  const char* className() const override { return "BnetBillListVC"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void loadDataWithPage(int page) override;
  std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) override;
  std::string cellNameForMainCell() override { return "BnetCell"; }
  std::shared_ptr<TierGroupCell> mainTableSetItem(phone::TableView& mainTable, std::shared_ptr<TierGroupCell> item,
                                                  phone::IndexPath indexPath) override;
  int mainTableNumberOfSubItemsforItem(phone::TableView& mainTable, TierGroupCell& item,
                                       phone::IndexPath indexPath) override;
  std::shared_ptr<TierSubCell> itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                              phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void gotoNextWithIndexPath(phone::IndexPath indexPath) override;

  void tabBarDidSelectItem(phone::TabBar& bar, phone::TabBarItem& item) override;

  void showSearchButtonPressed(phone::SegmentedControl* control) override;
  void searchMoreView() override;
  void hideMoreView() override;
  void doSearch(const std::string& text) override;
  void dropDownListDidSelect(phone::DropDownList& list, int index) override;
  bool textFieldShouldReturn(phone::TextField& field) override;

  // The row actions.
  void callLinkMan(phone::Button& sender);
  void actionAcceptButtonEven(phone::Button& sender);
  void actionRevertButtonEven(phone::Button& sender);
  void actionRemarkButtonEven(phone::Button& sender);
  void alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) override;

  // The count reply.
  void handlerCallbackCount(const SoapResult& reply);
  // "<tab title>-(<its pending count>)" from the counts that have arrived.
  void showCountTitle();

  const std::string& model() const { return model_; }
  const std::string& orderCode() const { return orderCode_; }
  const std::optional<std::string>& clogCode() const { return clogCode_; }
  const std::optional<std::string>& mainSn() const { return mainSn_; }
  const std::optional<std::string>& subName() const { return subName_; }
  const std::map<std::string, std::string>& billCountArray() const { return billCountArray_; }
  const std::vector<std::shared_ptr<BnetModel>>& tabList(const std::string& tab) const;
  std::shared_ptr<BnetModel> billAt(int index) const;
  const std::optional<std::string>& telNo() const { return telNo_; }
  const std::shared_ptr<BnetModel>& currentBill() const { return currentBill_; }
  phone::TabBar* tabBar() const { return tabBar_.get(); }
  phone::View* searchPanel() const { return panel_.get(); }
  BnetBI* rowActions() const { return bi_.get(); }

 private:
  // The bill of the row that holds the pressed button.
  std::shared_ptr<BnetModel> billOfButton(phone::Button& sender);
  BnetBI& actions();
  void askBeforeCalling();

  std::string model_ = "comm";
  std::optional<std::string> clogCode_, mainSn_, subName_;
  std::string orderCode_ = "firstrecepttime";
  std::vector<std::shared_ptr<BnetModel>> groupInfoArray_, normalInfoArray_, hangupInfoArray_, currentdayInfoArray_;
  std::map<std::string, std::string> billCountArray_;
  std::optional<std::string> telNo_;
  std::shared_ptr<BnetModel> currentBill_;
  std::shared_ptr<phone::TabBar> tabBar_;
  std::vector<std::shared_ptr<phone::TabBarItem>> tabItems_;
  std::shared_ptr<phone::View> panel_;
  bool panelOpen_ = false;
  bool searchBarShownOnce_ = false;
  std::shared_ptr<BnetBI> bi_;
};

}  // namespace kiv
