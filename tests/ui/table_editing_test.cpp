// Editing a table as a user does: the "−" and "+" controls while editing,
// the delete button they and a left drag show, and what the data source hears.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {
struct TableEditingTest : ::testing::Test {
  void TearDown() override { RunLoop::main().reset(); }
};

// Row 0 cannot be edited, row 1 deletes, row 2 inserts, row 3 deletes.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> rows = {"固定", "光猫", "材料ID", "皮线"};
  std::vector<std::string> log;
  std::optional<std::string> deleteTitle;
  int numberOfRows(TableView&, int) override { return int(rows.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->textLabel()->setText(rows[size_t(p.row)]);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
  }
  bool canEditRow(TableView&, IndexPath p) override { return rows[size_t(p.row)] != "固定"; }
  TableViewCellEditingStyle editingStyleForRow(TableView&, IndexPath p) override {
    return rows[size_t(p.row)] == "材料ID" ? TableViewCellEditingStyle::Insert : TableViewCellEditingStyle::Delete;
  }
  std::optional<std::string> deleteConfirmationTitle(TableView&, IndexPath) override { return deleteTitle; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, IndexPath p) override {
    log.push_back((style == TableViewCellEditingStyle::Delete ? "delete " : "insert ") + rows[size_t(p.row)]);
    if (style == TableViewCellEditingStyle::Delete) {
      rows.erase(rows.begin() + p.row);
      t.deleteRows({p}, TableViewRowAnimation::Fade);
    }
  }
  void didSelectRow(TableView&, IndexPath p) override { log.push_back("select " + rows[size_t(p.row)]); }
};

struct EditScreen {
  std::shared_ptr<ViewController> vc = std::make_shared<ViewController>();
  std::shared_ptr<TableView> table;
  Rows rows;
  explicit EditScreen(UiDriver& ui) {
    ui.show(vc);
    table = std::make_shared<TableView>(Rect{0, 20, 320, 400}, TableViewStyle::Grouped);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    vc->view()->addSubview(table);
    ui.settle();
  }
  TableViewCell* cell(int row) { return table->cellForRow({0, row}); }
};

Point centreOf(View& v) { return v.convertRectTo(v.bounds(), nullptr).center(); }
}  // namespace

TEST_F(TableEditingTest, WhileEditingTheControlsShowAndCommitOnlyWhenTapped) {
  UiDriver ui;
  EditScreen s(ui);
  EXPECT_FALSE(s.cell(1)->editingControl());  // not editing yet
  s.table->setEditing(true);
  ui.settle();
  EXPECT_FALSE(s.cell(0)->editingControl());
  ASSERT_TRUE(s.cell(1)->editingControl());
  EXPECT_EQ(s.cell(1)->editingControl()->editingStyle(), TableViewCellEditingStyle::Delete);
  ASSERT_TRUE(s.cell(2)->editingControl());
  EXPECT_EQ(s.cell(2)->editingControl()->editingStyle(), TableViewCellEditingStyle::Insert);
  // The control sits at the row's left, the content moves right of it, and
  // the accessory gives way.
  EXPECT_EQ(s.cell(1)->editingControl()->frame().x(), 0);
  EXPECT_GE(s.cell(1)->contentView()->frame().x(), s.cell(1)->editingControl()->frame().maxX());
  EXPECT_FALSE(s.cell(1)->shownAccessory());
  EXPECT_EQ(s.cell(0)->contentView()->frame().x(), 0);

  // "+" commits the insert at once.
  ASSERT_TRUE(ui.tap(*s.cell(2)->editingControl()));
  EXPECT_EQ(s.rows.log, std::vector<std::string>{"insert 材料ID"});
  // "−" only shows the delete button at the row's right.
  ASSERT_TRUE(ui.tap(*s.cell(1)->editingControl()));
  EXPECT_EQ(s.rows.log.size(), 1u);
  Button* confirm = s.cell(1)->deleteConfirmationButton();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->currentTitle(), "删除");
  EXPECT_EQ(confirm->frame().maxX(), s.cell(1)->bounds().width());
  EXPECT_LE(s.cell(1)->contentView()->frame().maxX(), confirm->frame().x());
  // A touch elsewhere (here on the "+") only hides it: nothing is selected,
  // deleted or inserted.
  EXPECT_FALSE(ui.tap(*s.cell(2)->editingControl()));  // the table takes the touch
  ASSERT_TRUE(ui.tapAt(centreOf(*s.cell(2)->editingControl())));
  EXPECT_FALSE(s.cell(1)->deleteConfirmationButton());
  EXPECT_EQ(s.rows.log.size(), 1u);
  // "−", then "删除": the data source hears the delete of that row.
  ASSERT_TRUE(ui.tap(*s.cell(3)->editingControl()));
  ASSERT_TRUE(s.cell(3)->deleteConfirmationButton());
  ASSERT_TRUE(ui.tap(*s.cell(3)->deleteConfirmationButton()));
  EXPECT_EQ(s.rows.log, (std::vector<std::string>{"insert 材料ID", "delete 皮线"}));
  EXPECT_EQ(s.table->numberOfRows(0), 3);
  EXPECT_FALSE(s.table->rowShowingDeleteConfirmation());
  // Ending editing takes the controls away.
  s.table->setEditing(false);
  ui.settle();
  EXPECT_FALSE(s.cell(1)->editingControl());
  EXPECT_TRUE(s.cell(1)->shownAccessory());
  EXPECT_EQ(s.cell(1)->contentView()->frame().x(), 0);
}

TEST_F(TableEditingTest, ALeftDragOnADeletableRowShowsTheDeleteButton) {
  UiDriver ui;
  EditScreen s(ui);
  s.rows.deleteTitle = "移除";
  // A row that cannot be deleted (or only inserts) shows nothing and is not selected.
  for (int row : {0, 2}) {
    ASSERT_TRUE(ui.swipe(*s.cell(row), SwipeDirection::Left)) << row;
    EXPECT_FALSE(s.table->rowShowingDeleteConfirmation()) << row;
  }
  EXPECT_TRUE(s.rows.log.empty());
  // A drag to the right does nothing either.
  ASSERT_TRUE(ui.swipe(*s.cell(1), SwipeDirection::Right));
  EXPECT_FALSE(s.table->rowShowingDeleteConfirmation());

  ASSERT_TRUE(ui.swipe(*s.cell(1), SwipeDirection::Left));
  ASSERT_TRUE(s.cell(1)->deleteConfirmationButton());
  EXPECT_EQ(s.cell(1)->deleteConfirmationButton()->currentTitle(), "移除");
  EXPECT_FALSE(s.cell(1)->editingControl());  // no "−" outside editing
  // A tap on another row hides it and selects nothing.
  ASSERT_TRUE(ui.tapAt(centreOf(*s.cell(3))));
  EXPECT_FALSE(s.cell(1)->deleteConfirmationButton());
  EXPECT_TRUE(s.rows.log.empty());
  // Now a tap selects again.
  ASSERT_TRUE(ui.tap(*s.cell(3)));
  EXPECT_EQ(s.rows.log, std::vector<std::string>{"select 皮线"});

  ASSERT_TRUE(ui.swipe(*s.cell(1), SwipeDirection::Left));
  ASSERT_TRUE(s.cell(1)->deleteConfirmationButton());
  ASSERT_TRUE(ui.tap(*s.cell(1)->deleteConfirmationButton()));
  EXPECT_EQ(s.rows.log, (std::vector<std::string>{"select 皮线", "delete 光猫"}));
  EXPECT_EQ(s.rows.rows, (std::vector<std::string>{"固定", "材料ID", "皮线"}));
  EXPECT_EQ(s.cell(1)->textLabel()->text(), "材料ID");
  EXPECT_FALSE(s.cell(1)->deleteConfirmationButton());
}

TEST_F(TableEditingTest, ScrollingOrReloadingHidesTheDeleteButton) {
  UiDriver ui;
  EditScreen s(ui);
  for (int i = 0; i < 12; ++i) s.rows.rows.push_back("行" + std::to_string(i));
  s.table->reloadData();
  ui.settle();
  ASSERT_TRUE(ui.swipe(*s.cell(1), SwipeDirection::Left));
  ASSERT_TRUE(s.table->rowShowingDeleteConfirmation());
  ui.scrollBy(*s.table, 0, 100);
  EXPECT_FALSE(s.table->rowShowingDeleteConfirmation());
  ui.scrollBy(*s.table, 0, -100);
  ASSERT_TRUE(ui.swipe(*s.cell(3), SwipeDirection::Left));
  ASSERT_TRUE(s.cell(3)->deleteConfirmationButton());
  s.table->reloadData();
  ui.settle();
  EXPECT_FALSE(s.table->rowShowingDeleteConfirmation());
  for (auto* c : s.table->visibleCells()) EXPECT_FALSE(c->deleteConfirmationButton());
  EXPECT_TRUE(s.rows.log.empty());
}
