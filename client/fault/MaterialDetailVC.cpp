/*
 * Shows one material as a form whose rows depend on its kind, and writes the edits into the record
 * shared with the opener. The kind and the record have to be set before the view loads, since
 * loadView builds the rows once. saveData checks the input, changes the record at once and later
 * passes it, with its row number, to the opener's refreshMatVO.
 */
#include "client/fault/MaterialDetailVC.h"

#include <cstdlib>

#include "client/fault/CusfaultActions.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/bars.h"

namespace kiv {

using namespace cusfault;

MaterialDetailVC::MaterialDetailVC() {
  setTitle("材料详情");
  // The view starts below the navigation bar.
  setEdgesForExtendedLayout(phone::RectEdge::None);
}

void MaterialDetailVC::backPressed() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void MaterialDetailVC::loadView() {
  phone::ViewController::loadView();
  phone::Rect b = view()->bounds();
  table_ = std::make_shared<phone::TableView>(phone::Rect{0, 0, b.width(), b.height()}, phone::TableViewStyle::Grouped);
  // The view is made at the screen's size; the table follows it below the bars.
  table_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  view()->addSubview(table_);
  manager_ = std::make_shared<phone::FormTableManager>(table_, this);
  auto save = std::make_shared<phone::BarButtonItem>("保存", phone::BarButtonItemStyle::Bordered);
  save->setTarget(this, &MaterialDetailVC::saveData);
  save->setTintColor(phone::Color::white());
  navigationItem()->setRightBarButtonItem(save);
  auto back = std::make_shared<phone::BarButtonItem>("返回", phone::BarButtonItemStyle::Bordered);
  back->setTintColor(phone::Color::white());
  back->setTarget(this, &MaterialDetailVC::backPressed);
  navigationItem()->setLeftBarButtonItem(back);

  auto section = manager_->addSection("");
  // Without a record the rows show bare captions, and saveData returns at once.
  MaterialVO empty;
  const MaterialVO& m = materialVO_ ? *materialVO_ : empty;
  auto t = [](const OptionalText& v) { return v.value_or(""); };
  auto plain = [&](const std::string& title) {
    auto row = section->add(std::make_shared<phone::FormRowItem>(title));
    row->setSelectionHandler([](phone::FormTableManager& mgr, phone::FormRowItem& item, phone::IndexPath) { mgr.deselectRow(item); });
  };
  // Only kind 4 has a use way; a record with none, or with a code other than "1", starts as "折旧料".
  if (type_ == "4")
    useWay_ = section->add(std::make_shared<phone::FormOptionRow>(
        "使用方式", m.useWay && *m.useWay == "1" ? "勘用料" : "折旧料", std::vector<std::string>{"折旧料", "勘用料"}));
  plain(type_ == "1" || type_ == "2" ? "材料方式:消耗" : "材料方式:回收");
  plain("材料ID:" + t(m.materialId));
  plain("材料名称:" + t(m.name));
  plain("材料规格:" + t(m.specs));
  plain("库存数量:" + t(m.matAmount) + t(m.unit));
  if (type_ == "2" || type_ == "4") amount_ = section->add(std::make_shared<phone::FormNumberRow>("使用数量", m.usedMatNum, "XXX"));
  plain("批次号:" + t(m.sock_batch));
  plain("备注:" + t(m.remark));
  if (type_ == "1" || type_ == "3") plain("扫描串:" + t(m.termSerial));
  plain("材料类型:" + t(m.type));
  manager_->reloadData();
}

void MaterialDetailVC::saveData() {
  if (!materialVO_) return;
  if (type_ == "2" || type_ == "4") {
    std::optional<std::string> amount = amount_ ? amount_->value() : std::nullopt;
    // Missing or non-numeric text reads as 0 and is refused, so past this check amount holds a
    // value and can be dereferenced.
    int used = amount ? std::atoi(amount->c_str()) : 0;
    if (isNull(amount) || used == 0) {
      showSystemTip("请输入使用数量！");
      return;
    }
    // Only kind 2 is held to the stock: with 5 in stock, 5 passes and 6 is refused.
    if (type_ == "2" && used > std::atoi(materialVO_->matAmount.value_or("").c_str())) {
      showSystemTip("使用数量不能大于库存数量！");
      return;
    }
    materialVO_->usedMatNum = *amount;
    if (type_ == "4") materialVO_->useWay = useWay_ && useWay_->valueText() == "折旧料" ? "2" : "1";
  }
  // The opener hears of it even when the user has gone back meanwhile.
  auto owner = lastVC_;
  auto material = materialVO_;
  std::string index = index_, type = type_;
  // The lambda captures copies and a weak owner, not this screen, so it can run after the screen
  // is gone.
  phone::RunLoop::main().performAfter(1.5, [owner, material, index, type] {
    if (auto* o = owner.get()) o->refreshMatVO(material, index, type);
  });
}

}  // namespace kiv
