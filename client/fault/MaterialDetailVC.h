// The detail of one chosen material: its stock data and, for the kinds
// without serial, the quantity used (and for a reclaimed one its use way).
// "保存" stores them in the shared record and tells the opener 1.5 s later.
#pragma once

#include <memory>
#include <string>

#include "client/fault/CusfaultRevertVC.h"
#include "platform/ui/facilities/form_table.h"
#include "platform/ui/view_controller.h"

namespace kiv {

class MaterialDetailVC : public phone::ViewController, public phone::FormTableManagerDelegate {
 public:
  MaterialDetailVC();
  const char* className() const override { return "MaterialDetailVC"; }

  void setLastVC(phone::WeakRef<MaterialDetailOwner> owner) { lastVC_ = std::move(owner); }
  void setMaterialVO(std::shared_ptr<MaterialVO> m) { materialVO_ = std::move(m); }
  void setType(std::string t) { type_ = std::move(t); }
  void setIndex(std::string i) { index_ = std::move(i); }
  const std::shared_ptr<MaterialVO>& materialVO() const { return materialVO_; }

  void loadView() override;
  // Back to the opener; nothing is handed back.
  void backPressed();
  // "保存".
  void saveData();
  phone::FormTableManager* manager() const { return manager_.get(); }

 private:
  phone::WeakRef<MaterialDetailOwner> lastVC_;
  std::shared_ptr<MaterialVO> materialVO_;
  std::string type_, index_;
  std::shared_ptr<phone::TableView> table_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::FormOptionRow> useWay_;
  std::shared_ptr<phone::FormNumberRow> amount_;
};

}  // namespace kiv
