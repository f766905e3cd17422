// The material list of a close-out: the chosen materials of one kind
// ("已选材料") over the materials that a query found ("可选材料"). The
// screen opens in editing mode: a found material is added with the insert
// control of its "材料ID" row (quantity checked for the kinds without
// serial), a chosen one removed with its delete control. Ending editing
// ("保存") hands the chosen list back to the form.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/fault/CusfaultRevertVC.h"
#include "platform/ui/bars.h"
#include "platform/ui/facilities/form_table.h"
#include "platform/ui/view_controller.h"

namespace kiv {

class MaterialListVC : public phone::ViewController, public MaterialDetailOwner, public phone::FormTableManagerDelegate {
 public:
  MaterialListVC();
  const char* className() const override { return "MaterialListVC"; }

  // The chosen list of the kind: the form's own list when it holds one.
  void setResultList(std::shared_ptr<MaterialList> list) { resultList_ = std::move(list); }
  const std::shared_ptr<MaterialList>& resultList() const { return resultList_; }
  // The form, the materials found and the kind (1 to 4).
  void initLastVC(const std::shared_ptr<CusfaultRevertVC>& form, const MaterialList& materials, int kind);
  // A detail screen saved the chosen material of that row.
  void refreshMatVO(std::shared_ptr<MaterialVO> material, const std::string& row, const std::string& kind) override;
  // Hands the chosen rows back to the form.
  void saveData();

  void loadView() override;
  // Back to the opener; nothing is handed back.
  void backPressed();
  void setEditing(bool editing);
  bool isEditing() const { return editing_; }

  phone::FormTableManager* manager() const { return manager_.get(); }
  phone::BarButtonItem* editItem() const { return editItem_.get(); }
  phone::TableView* tableView() const { return table_.get(); }
  int type() const { return type_; }
  const MaterialList& owneMatList() const { return owneMatList_; }
  // Adds the found material of that section (after the checks).
  void addMaterial(int foundIndex);

 private:
  std::shared_ptr<phone::FormRowItem> chosenRow(const std::shared_ptr<MaterialVO>& m);
  void buildSections();
  void editPressed();

  phone::WeakRef<CusfaultRevertVC> lastVC_;
  MaterialList owneMatList_;
  std::shared_ptr<MaterialList> resultList_;
  int type_ = 1;
  bool editing_ = false;
  std::shared_ptr<phone::TableView> table_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::BarButtonItem> editItem_;
  std::shared_ptr<phone::FormSection> chosen_;
  // Per found material: its use-way row (kind 4) and quantity row (kinds 2, 4).
  std::vector<std::shared_ptr<phone::FormOptionRow>> useWayRows_;
  std::vector<std::shared_ptr<phone::FormNumberRow>> amountRows_;
  std::shared_ptr<phone::ViewController> detail_;
};

}  // namespace kiv
