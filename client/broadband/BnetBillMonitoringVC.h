// How many broadband bills of the user's area network are open in each of
// four categories: in all, due within one hour, within two hours, and over
// time. Asked once when the view loads.
#pragma once

#include <memory>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseVC.h"
#include "client/broadband/BnetRecords.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/label.h"

namespace kiv {

class BnetBillMonitoringVC : public BaseVC {
 public:
  static constexpr const char* kCode = "iphone_bnetBill_monBillNum";
  static constexpr int kPanelTag = 300;

  BnetBillMonitoringVC() = default;
  ~BnetBillMonitoringVC() override;
  const char* className() const override { return "BnetBillMonitoringVC"; }

  void viewDidLoad() override;
  void loadDataMon();
  void handlerCallback(const SoapResult& reply);
  void removeActivityView();

  phone::View* monView() const { return monView_.get(); }
  const std::vector<std::shared_ptr<BnetMonModel>>& monDetailArray() const { return monDetailArray_; }
  // The four labels of a category ("1" to "4": total, one hour, two hours,
  // over time); null until a reply gave them.
  phone::Label* countLabel(int category, int which) const;
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  void removeOverlayAfter(double seconds);
  std::shared_ptr<phone::View> monView_;
  std::vector<std::shared_ptr<BnetMonModel>> monDetailArray_;
  // bnet_bill_mon_{jt,cs,sj,qt}_{totalNum,oneHourNum,twoHourNum,overTimeNum}
  std::shared_ptr<phone::Label> labels_[4][4];
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
