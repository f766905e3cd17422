// The service-opening bills dispatched to the signed-in technician, fifteen
// at a time, the most reminded first. A row shows the service number, the
// deadline, the state icons, the address and the terminal; opened, it lists
// the contact, the states, the kind of work and the appointment, and a last
// sub-row of buttons: accept (接单), close-out (回单, the close-out view) and
// feedback (反馈, with a reason). The row's left button calls the customer
// through the call-relay service once the call has been traced at the back
// office. The search bar filters the latest page by service number; its
// extra panel asks the back office by service number and bill number.
//
// There is no detail screen: the detail button of the row base does nothing.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/opening/OpenListCell.h"
#include "client/opening/OpenListModel.h"
#include "client/workorder/BaseBillListVC.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/FeedbackView.h"
#include "platform/foundation/date.h"

namespace kiv {

// Where a row's lines stand, worked out from its record alone.
struct OpenRowLayout {
  std::vector<std::string> icons;   // image names, slot by slot
  std::optional<int> hastenCount;   // the reminder count shown after its icon
  bool showDeadline = false;
  phone::Rect strip;                // the icon strip
  std::optional<phone::Rect> address, terminal;
  int leftOut = 0;                  // n: lines left out (one less for a two-line address)
  double height() const { return 125 - 25.0 * leftOut; }
  double subTableY() const { return 124 - 25.0 * leftOut; }
};

class OpenBillListVC : public BaseBillListVC, public CommonServiceTarget, public DictionaryItemTarget {
 public:
  enum ServiceType { kCallTrace = 0, kFeedback = 1, kAccept = 2 };
  static constexpr const char* kBusyText = "系统处理中...";
  static constexpr const char* kTraceText = "电话留迹记录中...";
  static constexpr int kPanelTag = 100, kPanelServiceNoTag = 101, kPanelBillSnTag = 102;

  OpenBillListVC();
  const char* className() const override { return "OpenBillListVC"; }

  // ----- the list base's hooks -----
  void loadDataWithPage(int page) override;
  std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) override;
  std::string cellNameForMainCell() override { return "OpenListCell"; }
  int mainTableNumberOfSubItemsforItem(phone::TableView& mainTable, TierGroupCell& item,
                                       phone::IndexPath indexPath) override;
  std::shared_ptr<TierGroupCell> mainTableSetItem(phone::TableView& mainTable, std::shared_ptr<TierGroupCell> item,
                                                  phone::IndexPath indexPath) override;
  std::shared_ptr<TierSubCell> itemSetSubItem(TierGroupCell& item, std::shared_ptr<TierSubCell> subItem,
                                              phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void doSearch(const std::string& text) override;
  void searchMoreView() override;
  void hideMoreView() override;

  // ----- own operations -----
  void initMap();
  void callServiceWidthParameter(const std::string& serviceNo, const std::string& billSn, int begin);
  static std::vector<std::string> subItemData(const OpenListModel& record);
  void addImg(int slot, const std::string& imgName, phone::View& strip);
  static bool isNull(const std::string& text) { return text.empty(); }
  void callLinkMan(phone::Button& sender);
  void doSomethink(phone::Button& sender);
  void revert();
  void showDialog(const DictionaryItems& reasons);
  void feedback(const std::string& reasonValue, const std::string& remarkValue);

  // ----- answers -----
  void getDicArray(const std::optional<DictionaryItems>& items) override;
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;

  // The icon of a kind of work ("openbill_list_add" for one not in the table).
  std::string imageForWorkType(const std::string& workType) const;
  // The lines and icons of a row at the moment `now`.
  static OpenRowLayout rowLayout(const OpenListModel& record, phone::Date now);
  // "yyyy-MM-dd HH:mm" in the local time zone; nothing in any other form.
  static std::optional<phone::Date> parseMinuteTime(const std::string& text);

  // ----- reading -----
  std::shared_ptr<OpenListModel> recordAtRow(int row) const;
  const std::map<std::string, std::string>& workType2Img() const { return workType2Img_; }
  int serviceType() const { return serviceType_; }
  const std::shared_ptr<OpenListModel>& currentModel() const { return currentModel_; }
  const std::optional<DictionaryItems>& feedbackDic() const { return feedbackDic_; }
  FeedbackView* feedbackView() const { return feedbackView_.get(); }
  const std::string& linkPhoneTemp() const { return linkPhoneTemp_; }
  const std::vector<std::shared_ptr<OpenListModel>>& tempAllList() const { return tempAllList_; }
  bool showSearchMore() const { return showSearchMore_; }
  phone::View* moreView() const { return moreView_.get(); }
  bool isSearchShown() const { return searchShown_; }
  bool messageViewShown() const { return overlay_ && overlay_->isShown(); }

 private:
  void closeSearchBar();
  void showTip(const std::string& message);
  std::map<std::string, std::string> workType2Img_;
  int serviceType_ = kCallTrace;
  phone::WeakRef<phone::Button> currentBtn_;
  std::shared_ptr<OpenListModel> currentModel_;
  std::optional<DictionaryItems> feedbackDic_;
  std::shared_ptr<FeedbackView> feedbackView_;
  std::string linkPhoneTemp_;
  std::vector<std::shared_ptr<OpenListModel>> tempAllList_;
  bool showSearchMore_ = false;
  std::shared_ptr<phone::View> moreView_;
  // The values of the last server search; the pages after its first keep them.
  std::string searchServiceNo_, searchBillSn_;
};

}  // namespace kiv
