/*
 * Lets the user pick materials of one kind from those on offer and hands the chosen list to the
 * close-out form. The first section holds the chosen rows; each material on offer has a section of
 * its own, whose id row inserts it. initLastVC has to run before the view loads, as buildSections
 * reads the offered list and the kind there. Leaving edit mode, or a save in the detail screen,
 * rebuilds resultList_ from the chosen rows and calls the form's choseSlhMat.
 */
#include "client/fault/MaterialListVC.h"

#include <cstdlib>

#include "client/fault/CusfaultActions.h"
#include "client/fault/MaterialDetailVC.h"
#include "client/workorder/BillRequest.h"

namespace kiv {

using namespace cusfault;

MaterialListVC::MaterialListVC() {
  setTitle("材料列表");
  // The view starts below the navigation bar.
  setEdgesForExtendedLayout(phone::RectEdge::None);
}

void MaterialListVC::backPressed() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void MaterialListVC::initLastVC(const std::shared_ptr<CusfaultRevertVC>& form, const MaterialList& materials, int kind) {
  lastVC_ = phone::WeakRef<CusfaultRevertVC>(form);
  owneMatList_ = materials;
  type_ = kind;
}

void MaterialListVC::loadView() {
  phone::ViewController::loadView();
  phone::Rect b = view()->bounds();
  table_ = std::make_shared<phone::TableView>(phone::Rect{0, 0, b.width(), b.height()}, phone::TableViewStyle::Grouped);
  // The view is made at the screen's size; the table follows it below the bars.
  table_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  view()->addSubview(table_);
  manager_ = std::make_shared<phone::FormTableManager>(table_, this);
  // The sections need manager_, and setEditing below needs editItem_ to set its title.
  buildSections();
  editItem_ = std::make_shared<phone::BarButtonItem>("编辑", phone::BarButtonItemStyle::Bordered);
  editItem_->setTarget(this, &MaterialListVC::editPressed);
  editItem_->setTintColor(phone::Color::white());
  navigationItem()->setRightBarButtonItem(editItem_);
  auto back = std::make_shared<phone::BarButtonItem>("返回", phone::BarButtonItemStyle::Bordered);
  back->setTintColor(phone::Color::white());
  back->setTarget(this, &MaterialListVC::backPressed);
  navigationItem()->setLeftBarButtonItem(back);
  setEditing(true);
}

void MaterialListVC::editPressed() { setEditing(!editing_); }

void MaterialListVC::setEditing(bool editing) {
  // Only the step from editing to not editing saves; the call in loadView turns editing on and
  // hands nothing over.
  bool ending = editing_ && !editing;
  editing_ = editing;
  if (table_) table_->setEditing(editing, true);
  if (editItem_) editItem_->setTitle(editing ? "保存" : "编辑");
  if (ending) saveData();
}

std::shared_ptr<phone::FormRowItem> MaterialListVC::chosenRow(const std::shared_ptr<MaterialVO>& m) {
  auto row = std::make_shared<phone::FormRowItem>(CusfaultRevertVC::materialTitle(*m));
  row->setEditingStyle(phone::TableViewCellEditingStyle::Delete);
  // The remark ties the row to its record: the selection handler and saveData read it, and
  // refreshMatVO replaces it.
  row->setRemark(m);
  // The rows are held through this screen's own manager, so handlers holding the screen strongly
  // would keep it alive.
  phone::WeakRef<MaterialListVC> self(this);
  row->setDeletionHandler([self](phone::FormTableManager&, phone::FormRowItem&, phone::IndexPath at) {
    auto* s = self.get();
    // addMaterial appends to resultList_ and to the chosen section together, so the row number
    // serves as the index in the list.
    if (s && s->resultList_ && at.row >= 0 && at.row < int(s->resultList_->size()))
      s->resultList_->erase(s->resultList_->begin() + at.row);
  });
  row->setSelectionHandler([self](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath at) {
    m.deselectRow(item);
    auto* s = self.get();
    auto* held = item.remarkAs<std::shared_ptr<MaterialVO>>();
    if (!s || !held) return;
    auto detail = std::make_shared<MaterialDetailVC>();
    // This screen is the detail's owner, so a save there comes back to refreshMatVO with the row
    // number given below.
    detail->setLastVC(phone::WeakRef<MaterialDetailOwner>(s));
    detail->setMaterialVO(*held);
    detail->setType(std::to_string(s->type_));
    detail->setIndex(std::to_string(at.row));
    s->detail_ = detail;
    if (auto* nav = s->navigationController()) nav->pushViewController(detail, true);
  });
  return row;
}

void MaterialListVC::buildSections() {
  chosen_ = manager_->addSection("已选材料");
  if (resultList_)
    for (const auto& m : *resultList_) chosen_->add(chosenRow(m));
  manager_->addSection("可选材料");
  phone::WeakRef<MaterialListVC> self(this);
  auto plain = [](const std::string& title, const std::optional<std::string>& value) {
    auto row = std::make_shared<phone::FormRowItem>(title);
    row->setValue(value.value_or(""));
    row->setSelectionHandler([](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) { m.deselectRow(item); });
    return row;
  };
  for (size_t i = 0; i < owneMatList_.size(); ++i) {
    const auto& m = owneMatList_[i];
    auto section = manager_->addSection("");
    std::shared_ptr<phone::FormOptionRow> useWay;
    if (type_ == 4)
      useWay = section->add(std::make_shared<phone::FormOptionRow>("使用方式", "折旧料", std::vector<std::string>{"勘用料", "折旧料"}));
    auto id = section->add(plain("材料ID", m->materialId));
    id->setEditingStyle(phone::TableViewCellEditingStyle::Insert);
    int index = int(i);
    id->setInsertionHandler([self, index](phone::FormTableManager&, phone::FormRowItem&, phone::IndexPath) {
      if (auto* s = self.get()) s->addMaterial(index);
    });
    section->add(plain("材料名称", m->name));
    section->add(plain("材料规格", m->specs));
    std::shared_ptr<phone::FormNumberRow> amount;
    if (type_ == 2 || type_ == 4) {
      section->add(plain("库存数量", m->matAmount.value_or("") + m->unit.value_or("")));
      amount = section->add(std::make_shared<phone::FormNumberRow>("使用数量", std::nullopt, "XXX"));
    }
    // Pushed for each material, null where the kind has no such row, so both vectors share the
    // index of owneMatList_.
    useWayRows_.push_back(useWay);
    amountRows_.push_back(amount);
  }
  manager_->reloadData();
}

void MaterialListVC::addMaterial(int foundIndex) {
  if (foundIndex < 0 || foundIndex >= int(owneMatList_.size())) return;
  const auto& m = owneMatList_[size_t(foundIndex)];
  if (type_ == 2 || type_ == 4) {
    std::optional<std::string> amount = amountRows_[size_t(foundIndex)]->value();
    int used = amount ? std::atoi(amount->c_str()) : 0;
    // Kind 4 has no stock limit. For kind 2 with 5 in stock, 6 is refused here; an empty entry
    // reads as 0, passes and is caught by the next check.
    if (type_ == 2 && std::atoi(m->matAmount.value_or("").c_str()) < used) {
      showSystemTip("使用数量不能大于库存数量！");
      return;
    }
    if (isNull(amount) || used == 0) {
      showSystemTip("请输入使用数量！");
      return;
    }
    // The record is shared with owneMatList_ and changed only after the checks, so a refused entry
    // leaves it as it was.
    m->usedMatNum = *amount;
    if (type_ == 4) m->useWay = useWayRows_[size_t(foundIndex)]->valueText() == "勘用料" ? "1" : "2";
  } else {
    m->usedMatNum = "1";
  }
  if (!resultList_) resultList_ = std::make_shared<MaterialList>();
  resultList_->push_back(m);
  // The row's title shows the used quantity, so that has to be stored before chosenRow is called.
  chosen_->add(chosenRow(m));
  manager_->reloadData();
}

// Rebuilds the list from the records the rows hold. With no rows chosen the form gets an empty
// list, not null.
void MaterialListVC::saveData() {
  if (!resultList_)
    resultList_ = std::make_shared<MaterialList>();
  else
    resultList_->clear();
  for (const auto& row : chosen_->rows())
    if (auto* m = row->remarkAs<std::shared_ptr<MaterialVO>>()) resultList_->push_back(*m);
  if (auto* form = lastVC_.get()) form->choseSlhMat(resultList_, std::to_string(type_));
}

// The kind is ignored, as this screen holds a single one. A row number outside the chosen section
// is dropped: with two rows, "1" is the last one accepted.
void MaterialListVC::refreshMatVO(std::shared_ptr<MaterialVO> material, const std::string& row, const std::string&) {
  int number = std::atoi(row.c_str());
  if (!chosen_ || number < 0 || number >= chosen_->rowCount()) return;
  auto* item = chosen_->rowAt(number);
  // The remark has to be replaced before saveData, which collects the remarks for the form.
  item->setRemark(material);
  item->setTitle(CusfaultRevertVC::materialTitle(*material));
  saveData();
  manager_->reloadRow(*item);
}

}  // namespace kiv
