// The materials of a customer-fault close-out as a technician handles them,
// against the test back office as zhangwei: from the bill's detail to the
// form, a serial typed and the stock found, the material added with the "+"
// of the list, saved, seen on the form, removed with a left drag or with the
// list's "−", and the close-out, whose "materialStr" the back office records.
#include <gtest/gtest.h>

#include "client/fault/CusfaultDetailVC.h"
#include "client/fault/CusfaultRevertVC.h"
#include "client/fault/MaterialDetailVC.h"
#include "client/fault/MaterialListVC.h"
#include "cusfault_support.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

class CusfaultMaterials : public CusfaultScreenTest {
 protected:
  // The bill's detail, its menu, "回单": the close-out form.
  kiv::CusfaultRevertVC* openForm(const std::string& taskId = "CT20261201002") {
    auto* detail = openDetail(taskId);
    if (!detail) return nullptr;
    EXPECT_TRUE(ui->tap(*detail->rightButton()));
    bool chosen = false;
    if (detail->menuBar())
      for (const auto& item : detail->menuBar()->items())
        if (item->title() == "回单") chosen = ui->tap(*item->containView());
    EXPECT_TRUE(chosen) << "no \"回单\" in the menu";
    EXPECT_TRUE(waitFor([&] {
      auto* f = ui->visible<kiv::CusfaultRevertVC>();
      return f && f->checkMatFlag();
    }));
    form = ui->visible<kiv::CusfaultRevertVC>();
    return form;
  }
  phone::TableView* formTable() { return form->manager()->tableView(); }
  // Scrolls the table with the finger until the row lies whole inside it.
  phone::TableViewCell* reveal(phone::TableView& table, phone::IndexPath path) {
    for (int i = 0; i < 40; ++i) {
      ui->settle();
      phone::Rect row = table.rectForRow(path);
      phone::Rect shown{table.contentOffset().x, table.contentOffset().y, table.bounds().width(),
                        table.bounds().height() - table.contentInset().bottom};
      if (row.minY() >= shown.minY() && row.maxY() <= shown.maxY()) return table.cellForRow(path);
      double step = row.minY() < shown.minY() ? std::max(-150.0, row.minY() - shown.minY())
                                              : std::min(150.0, row.maxY() - shown.maxY());
      double before = table.contentOffset().y;
      ui->scrollBy(table, 0, step);
      if (table.contentOffset().y == before) break;
    }
    ADD_FAILURE() << "row " << path.toString() << " cannot be scrolled into view";
    return table.cellForRow(path);
  }
  void tapRow(phone::TableView& table, phone::IndexPath path) {
    auto* cell = reveal(table, path);
    ASSERT_TRUE(cell) << path.toString();
    ASSERT_TRUE(ui->tap(*cell)) << path.toString();
  }
  void typeIntoRow(phone::TableView& table, phone::IndexPath path, const std::string& text) {
    auto* cell = reveal(table, path);
    ASSERT_TRUE(cell);
    auto* field = ui->find<phone::TextField>(cell);
    ASSERT_TRUE(field) << path.toString();
    ASSERT_TRUE(ui->typeInto(*field, text));
  }
  // Types the serial into the kind's section (1 or 3) and taps "添加实例化";
  // or taps "查询非实例化" (kinds 2 and 4). Answers the material list.
  kiv::MaterialListVC* query(int kind, const std::string& serial = "") {
    auto* table = formTable();
    if (kind == 1 || kind == 3) {
      typeIntoRow(*table, {kind, 1}, serial);
      tapRow(*table, {kind, 2});
    } else {
      tapRow(*table, {kind, 1});
    }
    EXPECT_TRUE(waitFor([&] { return ui->visible<kiv::MaterialListVC>() != nullptr; }));
    return ui->visible<kiv::MaterialListVC>();
  }
  // The "+" of the found material's "材料ID" row (section 2 + its index).
  void add(kiv::MaterialListVC& screen, int found) {
    int idRow = screen.type() == 4 ? 1 : 0;
    auto* cell = reveal(*screen.tableView(), {2 + found, idRow});
    ASSERT_TRUE(cell && cell->editingControl());
    EXPECT_EQ(cell->editingControl()->editingStyle(), phone::TableViewCellEditingStyle::Insert);
    ASSERT_TRUE(ui->tap(*cell->editingControl()));
  }
  // "保存", then back to the form.
  void saveAndGoBack(kiv::MaterialListVC& screen) {
    ASSERT_TRUE(ui->tapBarItem(*screen.editItem()));
    ASSERT_TRUE(ui->tapBackButton());
    ui->settle();
    ASSERT_EQ(ui->visible<kiv::CusfaultRevertVC>(), form);
  }
  std::vector<std::string> titles(kiv::MaterialListVC& screen, int section) {
    std::vector<std::string> out;
    for (const auto& r : screen.manager()->section(section)->rows()) out.push_back(r->title());
    return out;
  }
  // The titles drawn in the rows of a form section after its fixed rows.
  std::vector<std::string> formMaterials(int section, int fixedRows) {
    std::vector<std::string> out;
    for (int r = fixedRows; r < formTable()->numberOfRows(section); ++r) {
      auto* cell = reveal(*formTable(), {section, r});
      out.push_back(cell ? cell->textLabel()->text() : "?");
    }
    return out;
  }
  // A left drag across the form's row (a PNG of the delete button), then its "删除".
  void swipeDelete(phone::IndexPath path, const std::string& png) {
    auto* cell = reveal(*formTable(), path);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui->swipe(*cell, phone::SwipeDirection::Left));
    cell = formTable()->cellForRow(path);
    ASSERT_TRUE(cell && cell->deleteConfirmationButton());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), "删除");
    snapshot(png);
    ASSERT_TRUE(ui->tap(*cell->deleteConfirmationButton()));
  }
  // Taps the form's "回单" row and confirms; answers the close-out the back office recorded.
  testsupport::Json closeOut() {
    auto* table = formTable();
    int last = table->numberOfSections() - 1;
    tapRow(*table, {last, 0});
    EXPECT_TRUE(ui->alert());
    if (!ui->alert() || ui->alert()->message() != "确认回单？") return {};
    ui->pressAlertButton("确定");
    waitFor([&] { return actions("close").size() > 0; });
    auto closed = actions("close");
    EXPECT_EQ(closed.size(), 1u);
    return closed.size() ? closed[0]["params"] : testsupport::Json();
  }
  kiv::CusfaultRevertVC* form = nullptr;
};

TEST_F(CusfaultMaterials, ASerialMaterialIsFoundAddedShownAndRemovedAgain) {
  ASSERT_TRUE(openForm());
  auto* consumed = query(1, "ZTEG00000001");
  ASSERT_TRUE(consumed);
  EXPECT_EQ(ui->navigationTitle(), "材料列表");
  EXPECT_TRUE(consumed->isEditing());
  EXPECT_EQ(ui->rowTexts(*consumed->tableView()).front(), "材料ID");
  add(*consumed, 0);
  EXPECT_EQ(titles(*consumed, 0), std::vector<std::string>{"光猫 F663N[数量:1]"});
  // The chosen row shows its "−".
  auto* chosen = reveal(*consumed->tableView(), {0, 0});
  ASSERT_TRUE(chosen && chosen->editingControl());
  EXPECT_EQ(chosen->editingControl()->editingStyle(), phone::TableViewCellEditingStyle::Delete);
  snapshot("cusfault_materials_list_added");
  saveAndGoBack(*consumed);
  EXPECT_EQ(formMaterials(1, 3), std::vector<std::string>{"光猫 F663N[数量:1]"});

  // A consumed material without serial, two of it.
  auto* cable = query(2);
  ASSERT_TRUE(cable);
  typeIntoRow(*cable->tableView(), {2, 4}, "2");
  add(*cable, 0);
  EXPECT_EQ(titles(*cable, 0), std::vector<std::string>{"皮线光缆[数量:2]"});
  saveAndGoBack(*cable);
  EXPECT_EQ(formMaterials(2, 2), std::vector<std::string>{"皮线光缆[数量:2]"});
  snapshot("cusfault_materials_form_two");

  // The serial material goes again, by a left drag on its row.
  swipeDelete({1, 3}, "cusfault_materials_form_swiped");
  EXPECT_TRUE(formMaterials(1, 3).empty());
  EXPECT_TRUE(form->matResultList(1) && form->matResultList(1)->empty());
  EXPECT_EQ(formMaterials(2, 2), std::vector<std::string>{"皮线光缆[数量:2]"});

  auto sent = closeOut();
  EXPECT_EQ(sent["materialStr"].string, "1,01,M-FIB-01,2,N,ST-2001,,1;");
}

TEST_F(CusfaultMaterials, OneConsumedAndOneReclaimedAreClosedOut) {
  ASSERT_TRUE(openForm());
  auto* consumed = query(1, "ZTEG00000001");
  ASSERT_TRUE(consumed);
  add(*consumed, 0);
  saveAndGoBack(*consumed);
  auto* reclaimed = query(3, "ZTEG00000002");
  ASSERT_TRUE(reclaimed);
  add(*reclaimed, 0);
  saveAndGoBack(*reclaimed);
  EXPECT_EQ(formMaterials(3, 3), std::vector<std::string>{"旧光猫 F460[数量:1]"});

  // Two consumed without serial chosen; the box is taken off the list again
  // with its "−" and "删除".
  auto* more = query(2);
  ASSERT_TRUE(more);
  typeIntoRow(*more->tableView(), {2, 4}, "1");
  add(*more, 0);
  typeIntoRow(*more->tableView(), {3, 4}, "1");
  add(*more, 1);
  EXPECT_EQ(titles(*more, 0), (std::vector<std::string>{"皮线光缆[数量:1]", "机顶盒[数量:1]"}));
  auto* box = reveal(*more->tableView(), {0, 1});
  ASSERT_TRUE(box && box->editingControl());
  ASSERT_TRUE(ui->tap(*box->editingControl()));
  box = more->tableView()->cellForRow({0, 1});
  ASSERT_TRUE(box && box->deleteConfirmationButton());
  EXPECT_EQ(titles(*more, 0).size(), 2u);  // nothing deleted before "删除"
  snapshot("cusfault_materials_list_delete_button");
  ASSERT_TRUE(ui->tap(*box->deleteConfirmationButton()));
  EXPECT_EQ(titles(*more, 0), std::vector<std::string>{"皮线光缆[数量:1]"});
  saveAndGoBack(*more);
  EXPECT_EQ(formMaterials(2, 2), std::vector<std::string>{"皮线光缆[数量:1]"});
  snapshot("cusfault_materials_form_three");

  auto sent = closeOut();
  EXPECT_EQ(sent["materialStr"].string,
            "1,01,M-ONU-01,1,ZTEG00000001,ST-1001,新品,1;1,01,M-FIB-01,1,N,ST-2001,,1;"
            "2,null,M-ONU-02,1,ZTEG00000002,ST-1002,回收,1;");
  EXPECT_EQ(ui->visible<kiv::CusfaultBillListVC>(), list.get());
}

TEST_F(CusfaultMaterials, TheUseWayOfAReclaimedMaterialWithoutSerial) {
  ASSERT_TRUE(openForm());
  // One consumed terminal, so that the reclaimed router balances the counts.
  auto* consumed = query(1, "ZTEG00000001");
  ASSERT_TRUE(consumed);
  add(*consumed, 0);
  saveAndGoBack(*consumed);

  auto* router = query(4);
  ASSERT_TRUE(router);
  EXPECT_EQ(titles(*router, 2).front(), "使用方式");
  EXPECT_EQ(router->manager()->section(2)->rowAt(0)->value(), "折旧料");
  // Added with the use way left at "折旧料": "2".
  typeIntoRow(*router->tableView(), {2, 5}, "1");
  add(*router, 0);
  ASSERT_EQ(router->resultList()->size(), 1u);
  EXPECT_EQ(router->resultList()->front()->useWay, "2");
  // "勘用料" chosen on the options screen.
  tapRow(*router->tableView(), {2, 0});
  auto* options = ui->visible<phone::FormOptionsController>();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->options(), (std::vector<std::string>{"勘用料", "折旧料"}));
  tapRow(*options->tableView(), {0, 0});
  ASSERT_EQ(ui->visible<kiv::MaterialListVC>(), router);
  EXPECT_EQ(router->manager()->section(2)->rowAt(0)->value(), "勘用料");
  // Added again: "1", for both rows (they share the record); the second goes again.
  add(*router, 0);
  ASSERT_EQ(router->resultList()->size(), 2u);
  EXPECT_EQ(router->resultList()->front()->useWay, "1");
  EXPECT_EQ(router->resultList()->front(), router->resultList()->back());
  auto* second = reveal(*router->tableView(), {0, 1});
  ASSERT_TRUE(second && second->editingControl());
  ASSERT_TRUE(ui->tap(*second->editingControl()));
  second = router->tableView()->cellForRow({0, 1});
  ASSERT_TRUE(second && second->deleteConfirmationButton());
  ASSERT_TRUE(ui->tap(*second->deleteConfirmationButton()));
  EXPECT_EQ(router->resultList()->size(), 1u);
  EXPECT_EQ(titles(*router, 0), std::vector<std::string>{"旧路由器[数量:1]"});
  saveAndGoBack(*router);
  EXPECT_EQ(formMaterials(4, 2), std::vector<std::string>{"旧路由器[数量:1]"});
  ASSERT_TRUE(form->dealWithMat());
  EXPECT_EQ(form->cusRevertVO().materialStr,
            "1,01,M-ONU-01,1,ZTEG00000001,ST-1001,新品,1;2,1,M-RTR-09,1,N,N,,1;");

  // Its detail shows "勘用料"; "折旧料" saved there makes the use way "2".
  tapRow(*formTable(), {4, 2});
  auto* detail = ui->visible<kiv::MaterialDetailVC>();
  ASSERT_TRUE(detail);
  auto* useWay = detail->manager()->section(0)->rowAt(0);
  EXPECT_EQ(useWay->title(), "使用方式");
  EXPECT_EQ(useWay->value(), "勘用料");
  tapRow(*detail->manager()->tableView(), {0, 0});
  options = ui->visible<phone::FormOptionsController>();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->options(), (std::vector<std::string>{"折旧料", "勘用料"}));
  tapRow(*options->tableView(), {0, 0});
  ASSERT_EQ(ui->visible<kiv::MaterialDetailVC>(), detail);
  snapshot("cusfault_materials_detail_use_way");
  auto* save = detail->navigationItem()->rightBarButtonItem().get();
  ASSERT_TRUE(save);
  ASSERT_TRUE(ui->tapBarItem(*save));
  ui->wait(1.6);
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();

  auto sent = closeOut();
  EXPECT_EQ(sent["materialStr"].string,
            "1,01,M-ONU-01,1,ZTEG00000001,ST-1001,新品,1;2,2,M-RTR-09,1,N,N,,1;");
}

}  // namespace
