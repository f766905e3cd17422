// The expandable two-level table: row heights, the expand button, states kept
// by position across reloads, sub-row recording, the detail button.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "client/workorder/TierNestedTableViewController.h"
#include "support/screen_fixture.h"

namespace {

// Feeds a small in-memory table to kiv::TierNestedTableViewController and checks what taps and
// reloads do to it. SampleTable answers the controller's hooks from rows and writes what it is
// told into heard and detailRows, while the fixture shows it inside a navigation controller and
// lets the UI settle. The rows have to be filled before the table is shown; the test that replaces
// them later calls reloadData.
struct Row {
  std::string title;
  std::vector<std::string> subs;
};

class SampleTable : public kiv::TierNestedTableViewController {
 public:
  const char* className() const override { return "SampleTable"; }
  std::vector<Row> rows;
  std::vector<std::string> heard;
  std::vector<int> detailRows;

  int mainTableNumberOfItemsInSection(phone::TableView&, int) override { return int(rows.size()); }
  std::shared_ptr<kiv::TierGroupCell> mainTableSetItem(phone::TableView&, std::shared_ptr<kiv::TierGroupCell> item,
                                                       phone::IndexPath p) override {
    item->itemText()->setText(rows.at(size_t(p.row)).title);
    return item;
  }
  int mainTableNumberOfSubItemsforItem(phone::TableView&, kiv::TierGroupCell&, phone::IndexPath p) override {
    return int(rows.at(size_t(p.row)).subs.size());
  }
  // Two paths meet here: the group cell's own path picks the Row, and p.row picks the string in
  // its subs. An index out of range throws from at().
  std::shared_ptr<kiv::TierSubCell> itemSetSubItem(kiv::TierGroupCell& item, std::shared_ptr<kiv::TierSubCell> sub,
                                                   phone::IndexPath p) override {
    auto label = std::make_shared<phone::Label>(phone::Rect{40, 4, 240, 20});
    label->setFont(phone::Font::system(13));
    label->setText(rows.at(size_t(item.groupIndexPath().row)).subs.at(size_t(p.row)));
    sub->contentView()->addSubview(label);
    // The label is the visible text; itemText keeps the same string hidden so that
    // itemSubItemDidChange can read it back for entries such as "sub a2".
    sub->itemText()->setText(label->text());
    sub->itemText()->setHidden(true);
    return sub;
  }
  // What a bill list does: a tap on a row opens or closes it.
  void mainTableItemDidChange(phone::TableView& table, kiv::TierGroupCell& item) override {
    auto path = item.groupIndexPath();
    // The open state is kept under the row's path, not in the cell. With three sub-rows, the first
    // tap takes the height from 80 to 165 and the second back to 80.
    expandedIndexes()[path] = !expandedIndexes()[path];
    heard.push_back("row " + std::to_string(path.row));
    // Nothing is reloaded here: the empty update pair lets the table take up the new height, so
    // the flag must be flipped before it.
    table.beginUpdates();
    table.endUpdates();
  }
  void itemSubItemDidChange(kiv::TierGroupCell& item, kiv::TierSubCell& sub) override {
    heard.push_back("sub " + sub.itemText()->text());
  }
  void gotoNextWithIndexPath(phone::IndexPath p) override { detailRows.push_back(p.row); }
};

class TierTable : public testsupport::ScreenTest {
 protected:
  void showSample(std::vector<Row> rows) {
    table = std::make_shared<SampleTable>();
    table->setTitle("工单");
    table->rows = std::move(rows);
    ui->show(std::make_shared<kiv::CommonNC>(table));
    ui->settle();
  }
  // Null when the row has no cell or one of another type, so tests assert on it before use. The
  // pointer is not owned; look it up again after a reload.
  kiv::TierGroupCell* cell(int row) {
    return dynamic_cast<kiv::TierGroupCell*>(table->baseTableView()->cellForRow({0, row}));
  }
  double height(int row) { return table->baseTableView()->rectForRow({0, row}).height(); }
  std::shared_ptr<SampleTable> table;
};

TEST_F(TierTable, RowsOpenToTheirSubRowsAndCloseAgain) {
  showSample({{"GD-001 光缆中断", {"受理", "派单", "处理"}}, {"GD-002 无子项", {}}, {"GD-003", {"受理"}}});
  // Made 568 - 44 high, then kept inside the view the navigation controller gives it.
  EXPECT_EQ(table->baseTableView()->frame().height(), std::min(568.0 - 44, table->view()->bounds().height()));
  EXPECT_EQ(height(0), 80);
  ASSERT_TRUE(cell(0) && cell(1));
  EXPECT_FALSE(cell(0)->expandBtn()->isHidden());
  EXPECT_TRUE(cell(1)->expandBtn()->isHidden());
  snapshot("workorder_tier_collapsed");

  table->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  // 80 for the row, 28 for each of three sub-rows and 1 for being open make 165; the inner table
  // takes 84 of that.
  EXPECT_EQ(height(0), 80 + 28 * 3 + 1);
  ASSERT_TRUE(cell(0));
  EXPECT_EQ(cell(0)->subTable()->frame().height(), 28 * 3);
  EXPECT_EQ(ui->rowTexts(*cell(0)->subTable()), (std::vector<std::string>{"受理", "派单", "处理"}));
  snapshot("workorder_tier_expanded");

  // A row without sub-rows opened anyway is one point taller.
  table->baseTableView()->userSelectRow({0, 1});
  ui->settle();
  EXPECT_EQ(height(1), 81);

  table->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  EXPECT_EQ(height(0), 80);
  EXPECT_EQ(table->heard, (std::vector<std::string>{"row 0", "row 1", "row 0"}));
}

TEST_F(TierTable, ExpansionBelongsToThePositionAcrossReloads) {
  showSample({{"A", {"a1"}}, {"B", {}}});
  table->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  // New records in the same positions: the first position stays open, and a
  // reused cell for a row with sub-rows shows its expand button again.
  table->rows = {{"C", {}}, {"D", {"d1", "d2"}}};
  table->baseTableView()->reloadData();
  ui->settle();
  ASSERT_TRUE(cell(0) && cell(1));
  // C has no sub-rows but stands where A was opened, so it comes up expanded. Its button is hidden
  // all the same, because that follows the sub-row count.
  EXPECT_TRUE(cell(0)->isExpanded());
  EXPECT_FALSE(cell(1)->isExpanded());
  EXPECT_FALSE(cell(1)->expandBtn()->isHidden());
  EXPECT_TRUE(cell(0)->expandBtn()->isHidden());
}

// The button turns the cell's own state without calling mainTableItemDidChange, the hook that runs
// the update pair, so heard stays empty and the height stays 80.
TEST_F(TierTable, ExpandButtonTurnsTheArrowButLeavesTheHeight) {
  showSample({{"A", {"a1", "a2"}}});
  ASSERT_TRUE(cell(0));
  ui->tap(*cell(0)->expandBtn());
  ui->settle();
  EXPECT_TRUE(cell(0)->isExpanded());
  EXPECT_NEAR(cell(0)->expandBtn()->transform().rotationAngle(), std::numbers::pi / 2, 1e-9);
  EXPECT_EQ(height(0), 80);
  EXPECT_TRUE(table->heard.empty());
}

TEST_F(TierTable, SubRowTapsRecordTheirStateAndReachTheDelegate) {
  showSample({{"A", {"a1", "a2"}}});
  table->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  ASSERT_TRUE(cell(0));
  cell(0)->check();
  ui->selectRow(*cell(0)->subTable(), {0, 1});
  const phone::IndexPath first{0, 0}, second{0, 1};
  // Both records are keyed by the group's path; sub-rows add a second level keyed by their own
  // path.
  EXPECT_EQ(table->selectableCellsState()[first], 1);
  EXPECT_EQ(table->selectableSubCellsState()[first].count(second), 1u);
  cell(0)->subCellsToggleCheck();
  // The opening tap gives "row 0" and selecting {0, 1} gives "sub a2"; the toggle then reports a1
  // and a2 in order. Calling check() on the group cell adds no entry.
  EXPECT_EQ(table->heard, (std::vector<std::string>{"row 0", "sub a2", "sub a1", "sub a2"}));
  // The recorded check state comes back on the next display.
  table->baseTableView()->reloadData();
  ui->settle();
  EXPECT_EQ(cell(0)->selectableCellState(), 1);
  snapshot("workorder_tier_checked");
}

TEST_F(TierTable, DetailButtonGoesToItsOwnRow) {
  showSample({{"A", {}}, {"B", {}}, {"C", {}}});
  ASSERT_TRUE(cell(2));
  ui->tap(*cell(2)->detailBtn());
  ui->tap(*cell(0)->detailBtn());
  // The last row is tapped first, so buttons that all reported one fixed row, or rows in display
  // order, would give a different list.
  EXPECT_EQ(table->detailRows, (std::vector<int>{2, 0}));
}

TEST_F(TierTable, ABaseTableWithoutHooksIsEmpty) {
  auto base = std::make_shared<kiv::TierNestedTableViewController>();
  auto tabs = std::make_shared<phone::TabBarController>();
  tabs->setViewControllers({std::make_shared<kiv::CommonNC>(base)});
  // Capture must start before show, since the messages are written while the table is being
  // displayed; GetCapturedStderr ends it and returns the text.
  testing::internal::CaptureStderr();
  ui->show(tabs);
  ui->settle();
  std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(base->mainItemsAmt(), 0);
  EXPECT_NE(console.find("Oops! You didn't specify the amount of Items in the Main tableview"), std::string::npos);
  EXPECT_NE(console.find("Please implement \"mainTable:numberOfItemsInSection:\" in your TierNestedTables subclass."),
            std::string::npos);
  // The screen's 568 less 49 for the tab bar and 44 for the navigation bar,
  // then kept inside the view the containers give it.
  EXPECT_EQ(base->baseTableView()->frame().height(), std::min(568.0 - 93, base->view()->bounds().height()));
}

}  // namespace
