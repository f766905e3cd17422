// One broadband bill on three pages — the bill, its processing steps, the
// circuits of its resource — with its actions behind the detail menu, each
// run by the bill's action object. A finished action leaves the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "client/broadband/BnetBI.h"
#include "client/broadband/BnetRecords.h"
#include "client/workorder/BaseDetailVC.h"
#include "client/workorder/LookupParsers.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/table_view.h"

namespace kiv {

class BnetDetailVC : public BaseDetailVC,
                     public BIDelegate,
                     public phone::TableViewDataSource,
                     public phone::TableViewDelegate {
 public:
  static constexpr const char* kBillCode = "iphone_bnetBill_getDetailsInfo";
  static constexpr const char* kStepCode = "iphone_bnetBill_getBnetStepInfo";
  static constexpr const char* kCircuitCode = "iphone_tools_bnet_getCircuitInfo";
  static constexpr int kStepRows = 5, kBillRows = 12, kCircuitRows = 16;

  BnetDetailVC();
  const char* className() const override { return "BnetDetailVC"; }

  void initData(const ScreenInput& input) override;
  void viewDidLoad() override;

  void initloadData(unsigned index) override;
  void getContentView(phone::View& page, int index) override;
  std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) override;
  int numberFor(SlidingTabsControl& strip, unsigned index) override { return 0; }
  std::optional<std::vector<std::string>> getMenuItemCodes() override;
  void menuButtonPressed(int index) override;
  // Hands the code to the action object (made on first use).
  void dealCode(const std::string& code);
  void resultCallback(const std::optional<std::string>& code) override;
  void sortButtonPress(phone::Button& sender);

  // The three queries.
  void loadBill();
  void loadSteps(const std::string& order);
  void loadCircuits();

  int numberOfSections(phone::TableView& table) override;
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;

  const std::shared_ptr<BnetModel>& listbBill() const { return listbBill_; }
  const std::shared_ptr<BnetDetailModel>& detailBill() const { return detailBill_; }
  const std::vector<std::shared_ptr<BnetStepDetailsModel>>& stepDetailArray() const { return stepDetailArray_; }
  const std::vector<std::shared_ptr<ToolsBnetQueryCircuitinfoModel>>& resourceDetailArray() const {
    return resourceDetailArray_;
  }
  const std::vector<std::string>& tabMenus() const { return tabMenus_; }
  phone::TableView* tableView(int page) const { return page >= 0 && page < 3 ? tables_[page].get() : nullptr; }
  const std::shared_ptr<BnetBI>& bi() const { return bi_; }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  enum class Query { Bill, Steps, Circuits };
  void send(Query which, const std::string& code, Value::Map data);
  void received(Query which, const std::string& reply);
  void removeOverlayAfter(double seconds);
  // Title and value of a row; nothing when the row shows no data yet.
  std::optional<std::pair<std::string, std::string>> rowText(int page, phone::IndexPath indexPath) const;
  // Where a row's value goes: 80 points in, or right of a wider title, up
  // to 40 points before the row's end, as high as its lines need.
  phone::Rect valueFrame(const std::string& title, const std::string& value, double rowWidth) const;

  std::shared_ptr<BnetModel> listbBill_;
  std::vector<std::string> tabMenus_;
  std::shared_ptr<BnetDetailModel> detailBill_;
  // The bill query ended without a bill record.
  bool notLoaded_ = false;
  std::vector<std::shared_ptr<BnetStepDetailsModel>> stepDetailArray_;
  std::vector<std::shared_ptr<ToolsBnetQueryCircuitinfoModel>> resourceDetailArray_;
  std::shared_ptr<phone::TableView> tables_[3];
  std::shared_ptr<BnetBI> bi_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
