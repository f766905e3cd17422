// The transfer form: a bill is handed to another member of its handling
// group with a remark, sent as the one action "interfaceBO.changeDispatch_iphone".
// The people to choose from are kept by their id and shown by name, so two
// people of one name stay two; a person must be chosen before sending.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/workorder/ComFormVC.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/form_table.h"

namespace kiv {

struct Dealobject {
  std::string id, name;
};

class ChangeDispatchVC : public ComFormVC, public phone::FormTableManagerDelegate {
 public:
  static constexpr const char* kCode = "interfaceBO.changeDispatch_iphone";
  ChangeDispatchVC();
  const char* className() const override { return "ChangeDispatchVC"; }

  void viewDidLoad() override;
  void getContentView(phone::View& page, int index) override;
  // A map with "firstValue" (the name preselected), "taskId", "taskSn" and
  // "billType" ("2": customer-fault bills, the only kind the form sends).
  void initData(const ScreenInput& input) override;
  // The people of the handling group, in the order shown.
  void setDealobjectMap(std::vector<Dealobject> people);
  const std::vector<Dealobject>& dealobjectMap() const { return people_; }
  const std::map<std::string, std::string>& paramsMap() const { return params_; }

  void saveBtnPress() override;
  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;
  void removeActivityView();

  phone::FormTableManager* manager() const { return manager_.get(); }
  phone::FormOptionRow* radioItem() const { return radioItem_.get(); }
  phone::FormLongTextRow* remarkTextItem() const { return remarkTextItem_.get(); }
  // The index of the chosen person, or nothing.
  std::optional<size_t> chosen() const { return chosen_; }

 private:
  void buildRows();
  std::map<std::string, std::string> params_;
  std::vector<Dealobject> people_;
  std::optional<size_t> chosen_;
  std::shared_ptr<phone::TableView> formTable_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::FormOptionRow> radioItem_;
  std::shared_ptr<phone::FormLongTextRow> remarkTextItem_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
  bool sending_ = false;
};

}  // namespace kiv
