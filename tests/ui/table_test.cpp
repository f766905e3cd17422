/*
 * Checks a table view by recording what it asks of its data source and tells its delegate, then
 * comparing that log with the expected calls. A helper puts a table on a shown view controller,
 * the test sets its own object as both data source and delegate, and a layout or settle pass makes
 * the table pull counts, heights and cells. Clearing the log before a step limits the next
 * comparison to what that step caused. Cell identity, creation counts and geometry show whether
 * cells are kept, reused or asked for again.
 */
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {
struct TableTest : ::testing::Test {
  // The main run loop is shared by the whole process, so work queued by one test must not reach
  // the next.
  void TearDown() override { RunLoop::main().reset(); }
};

// Both roles write to one list, so a test sees how data source and delegate calls interleave.
// Entries carry the section number or index path, such as "rows1" or "cell[0,2]".
struct Recorder : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> calls;
  int sections = 2, rows = 3;
  // When false, heightForRow answers nullopt and logs nothing, and the table falls back to its own
  // row height; the large table test shows that to be 44.
  bool heights = true;
  bool recordHeights = true;
  int numberOfSections(TableView&) override {
    calls.push_back("sections");
    return sections;
  }
  int numberOfRows(TableView&, int s) override {
    calls.push_back("rows" + std::to_string(s));
    return rows;
  }
  // A dequeued cell may still hold the text of its former row, so the text is set whether the cell
  // is reused or new.
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    calls.push_back("cell" + p.toString());
    auto cell = t.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->textLabel()->setText("row " + std::to_string(p.section) + "." + std::to_string(p.row));
    return cell;
  }
  std::optional<std::string> titleForHeader(TableView&, int s) override {
    calls.push_back("title" + std::to_string(s));
    return "Section " + std::to_string(s);
  }
  // Row 1 is taller than the others so that a wrong offset shows up. With its header a section
  // measures 30 + 44 + 80 + 44 = 198.
  std::optional<double> heightForRow(TableView&, IndexPath p) override {
    if (!heights) return std::nullopt;
    if (recordHeights) calls.push_back("height" + p.toString());
    return p.row == 1 ? 80.0 : 44.0;
  }
  std::optional<double> heightForHeader(TableView&, int s) override {
    calls.push_back("headerHeight" + std::to_string(s));
    return 30.0;
  }
  void willDisplayCell(TableView&, TableViewCell&, IndexPath p) override { calls.push_back("willDisplay" + p.toString()); }
  std::optional<IndexPath> willSelectRow(TableView&, IndexPath p) override {
    calls.push_back("willSelect" + p.toString());
    return p;
  }
  void didSelectRow(TableView&, IndexPath p) override { calls.push_back("didSelect" + p.toString()); }
  void didDeselectRow(TableView&, IndexPath p) override { calls.push_back("didDeselect" + p.toString()); }
  void accessoryButtonTapped(TableView&, IndexPath p) override { calls.push_back("accessory" + p.toString()); }
};

// The controller is shown before the table is added, so the table joins a hierarchy that is
// already up. Setting the data source and delegate is left to the caller.
std::shared_ptr<TableView> tableIn(UiDriver& ui, Rect frame, TableViewStyle style = TableViewStyle::Plain) {
  auto vc = std::make_shared<ViewController>();
  ui.show(vc);
  auto t = std::make_shared<TableView>(frame, style);
  vc->view()->addSubview(t);
  return t;
}
}  // namespace

TEST_F(TableTest, DataSourceAndDelegateCallsComeInTheDocumentedOrder) {
  UiDriver ui;
  auto t = tableIn(ui, {0, 0, 320, 200});
  Recorder r;
  t->setDataSource(&r);
  t->setDelegate(&r);
  t->reloadData();
  t->layoutIfNeeded();
  // Counts, headers and heights of both sections come first, because the content size depends on
  // all of them. Cells follow only for rows that meet the visible area: row [1,0] would start at
  // 198 + 30 = 228, below the 200 point frame, so it is not asked for.
  std::vector<std::string> want = {
      "sections",
      "rows0", "headerHeight0", "title0", "height[0,0]", "height[0,1]", "height[0,2]",
      "rows1", "headerHeight1", "title1", "height[1,0]", "height[1,1]", "height[1,2]",
      // on screen (200 high): header 0 (0-30), rows 0..2 (30-198), header 1 at 198
      "cell[0,0]", "willDisplay[0,0]", "cell[0,1]", "willDisplay[0,1]", "cell[0,2]", "willDisplay[0,2]"};
  EXPECT_EQ(r.calls, want);
  EXPECT_EQ(t->contentSize().height, 2 * (30 + 44 + 80 + 44));
  // Row 1 starts after the header and row 0, at 30 + 44 = 74, and ends at 154, so the point at y =
  // 100 falls in it.
  EXPECT_EQ(t->rectForRow({0, 1}), (Rect{0, 74, 320, 80}));
  ASSERT_NE(t->headerViewForSection(0), nullptr);
  EXPECT_EQ(t->indexPathForRowAtPoint({10, 100}), (IndexPath{0, 1}));
  EXPECT_EQ(t->indexPathForRowAtPoint({10, 10}), std::nullopt);  // the header

  r.calls.clear();
  ASSERT_TRUE(ui.selectRow(*t, {0, 2}));
  ASSERT_TRUE(ui.selectRow(*t, {0, 0}));
  // The first selection has nothing to deselect. In the second, the new row is asked about before
  // the old one is let go, and didSelect comes last.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"willSelect[0,2]", "didSelect[0,2]", "willSelect[0,0]",
                                               "didDeselect[0,2]", "didSelect[0,0]"}));
  EXPECT_EQ(t->indexPathForSelectedRow(), (IndexPath{0, 0}));
  EXPECT_TRUE(t->cellForRow({0, 0})->isSelected());
  t->deselectRow({0, 0}, true);
  EXPECT_FALSE(t->cellForRow({0, 0})->isSelected());
}

TEST_F(TableTest, BeginEndUpdatesAsksHeightsAgainButKeepsTheCells) {
  UiDriver ui;
  auto t = tableIn(ui, {0, 0, 320, 400});
  Recorder r;
  r.sections = 1;
  t->setDataSource(&r);
  t->setDelegate(&r);
  ui.settle();
  // The raw pointer serves as the cell's identity: if it still matches after the update, the same
  // object is in place.
  auto* cell = t->cellForRow({0, 1});
  ASSERT_NE(cell, nullptr);
  r.calls.clear();
  t->beginUpdates();
  t->endUpdates();
  EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "height[0,1]"), r.calls.end());
  // Finding "cell" at position 0 is a prefix test, so this counts cell requests and expects none.
  EXPECT_EQ(std::count_if(r.calls.begin(), r.calls.end(), [](auto& c) { return c.rfind("cell", 0) == 0; }), 0);
  EXPECT_EQ(t->cellForRow({0, 1}), cell);
  r.calls.clear();
  // Unlike the empty update block, this must ask for the named row's cell again, and leave its
  // neighbour alone.
  t->reloadRows({{0, 1}}, TableViewRowAnimation::Fade);
  ui.settle();
  EXPECT_EQ(t->lastRowAnimation(), TableViewRowAnimation::Fade);
  EXPECT_NE(std::find(r.calls.begin(), r.calls.end(), "cell[0,1]"), r.calls.end());
  EXPECT_EQ(std::find(r.calls.begin(), r.calls.end(), "cell[0,0]"), r.calls.end());
}

TEST_F(TableTest, AHundredThousandRowsMakeOnlyTheCellsOnScreen) {
  UiDriver ui;
  auto t = tableIn(ui, {0, 0, 320, 568});
  Recorder r;
  r.sections = 1;
  r.rows = 100000;
  r.heights = false;
  t->setDataSource(&r);
  t->setDelegate(&r);
  ui.settle();
  EXPECT_EQ(t->contentSize().height, 30 + 100000 * 44.0);
  size_t onScreen = t->visibleCells().size();
  EXPECT_EQ(onScreen, 13u);  // (568 - 30) / 44, rounded up
  EXPECT_EQ(t->cellsCreated(), onScreen);
  // 50 steps of 500 come to 25000 points; the check below asks only for more than 20000.
  for (int i = 0; i < 50; ++i) ui.scrollBy(*t, 0, 500);
  EXPECT_GT(t->contentOffset().y, 20000);
  // With the header scrolled away, a row can be cut at both the top and the bottom edge. 568
  // points hold 12 whole rows and 40 points more, so up to 14 rows can show.
  EXPECT_LE(t->visibleCells().size(), 14u);
  EXPECT_LE(t->cellsCreated(), 15u);  // scrolling reuses them
  // A jump across nearly the whole table must not create cells for the rows it passes, hence the
  // same limit of 15 afterwards.
  t->scrollToRow({0, 99999}, TableViewScrollPosition::Bottom, false);
  auto rows = ui.rowTexts(*t);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "row 0.99999");
  EXPECT_LE(t->cellsCreated(), 15u);
}

TEST_F(TableTest, DefaultCellAccessoriesAndDetailButton) {
  UiDriver ui;
  auto t = tableIn(ui, {0, 0, 320, 300}, TableViewStyle::Grouped);
  // Reuses the recording cellForRow and then sets the accessory for every row, so a reused cell
  // cannot keep the one of another row.
  struct DS : Recorder {
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
      auto c = Recorder::cellForRow(t, p);
      c->setAccessoryType(p.row == 0 ? TableViewCellAccessory::DisclosureIndicator
                                     : p.row == 1 ? TableViewCellAccessory::Checkmark
                                                  : TableViewCellAccessory::DetailDisclosureButton);
      c->setSelectionStyle(TableViewCellSelectionStyle::None);
      return c;
    }
  } r;
  r.sections = 1;
  t->setDataSource(&r);
  t->setDelegate(&r);
  ui.settle();
  auto* c0 = t->cellForRow({0, 0});
  ASSERT_NE(c0, nullptr);
  EXPECT_STREQ(c0->shownAccessory()->className(), "DisclosureIndicator");
  // The content view gives up 33 of the table's 320 points when the accessory is shown.
  EXPECT_EQ(c0->contentView()->frame().width(), 287);
  EXPECT_STREQ(t->cellForRow({0, 1})->shownAccessory()->className(), "Checkmark");
  // The detail accessory must be a real Button, since the test taps it directly.
  auto* detail = dynamic_cast<Button*>(t->cellForRow({0, 2})->shownAccessory());
  ASSERT_NE(detail, nullptr);
  r.calls.clear();
  ui.tap(*detail);
  // The tap reaches the button alone: no willSelect or didSelect for the row may appear.
  EXPECT_EQ(r.calls, std::vector<std::string>{"accessory[0,2]"});
  // Selection style none: still selected and told, just not highlighted.
  ui.selectRow(*t, {0, 0});
  EXPECT_EQ(r.calls.back(), "didSelect[0,0]");
  EXPECT_FALSE(t->cellForRow({0, 0})->textLabel()->isHighlighted());
}

TEST_F(TableTest, TablesInsideCellsWorkOnTheirOwn) {
  UiDriver ui;
  auto outer = tableIn(ui, {0, 0, 320, 568});
  // One Inner serves the nested tables of all outer rows, so their selections land in a single
  // list.
  struct Inner : TableViewDataSource, TableViewDelegate {
    std::vector<IndexPath> selected;
    int numberOfRows(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
      auto c = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "SubCell");
      c->textLabel()->setText("sub " + std::to_string(p.row));
      return c;
    }
    std::optional<double> heightForRow(TableView&, IndexPath) override { return 28.0; }
    void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
  };
  struct Outer : TableViewDataSource, TableViewDelegate {
    Inner inner;
    std::vector<IndexPath> selected;
    int numberOfRows(TableView&, int) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
      auto c = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Group");
      // Three inner rows of 28 fill the 84 points exactly. The table starts 80 points down, which
      // leaves the top of the outer cell free to be tapped.
      auto sub = std::make_shared<TableView>(Rect{0, 80, 320, 84});
      sub->setDataSource(&inner);
      sub->setDelegate(&inner);
      sub->setScrollEnabled(false);
      c->contentView()->addSubview(sub);
      return c;
    }
    // 80 above the nested table, 84 for the table and 1 point below it make 165 per outer row.
    std::optional<double> heightForRow(TableView&, IndexPath) override { return 80 + 84 + 1; }
    void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p); }
  } o;
  outer->setDataSource(&o);
  outer->setDelegate(&o);
  ui.settle();
  auto* sub = ui.find<TableView>(outer->cellForRow({0, 1}));
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(ui.selectRow(*sub, {0, 2}));
  EXPECT_EQ(o.inner.selected, (std::vector<IndexPath>{IndexPath{0, 2}}));
  // Selecting in the nested table must not also select the outer row around it.
  EXPECT_TRUE(o.selected.empty());
  // The second outer row begins at 165, so this is 20 points into it and above its nested table,
  // which starts at 165 + 80 = 245.
  ui.tapAt({100, 165 + 20});  // the top part of the second group row
  EXPECT_EQ(o.selected, (std::vector<IndexPath>{IndexPath{0, 1}}));
}
