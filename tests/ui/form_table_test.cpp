// The sectioned form-table manager: its rows, the options screen, typing,
// switches, deletion and the row items' remark.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/facilities/form_table.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {

// Resets the shared main loop after each test. Animation timing is not touched, as no test here
// turns it on.
struct FormTableTest : ::testing::Test {
  void TearDown() override { RunLoop::main().reset(); }
};

// The record hung on a material row as its remark. It is stored through a shared pointer, so that
// pointer type is what remarkAs has to be asked for.
struct Material {
  std::string id;
};

// A close-out form of a few rows of every kind.
struct FormScreen : ViewController, FormTableManagerDelegate {
  std::shared_ptr<TableView> table;
  std::shared_ptr<FormTableManager> manager;
  // The rows are shared with the manager, so a test can read or change a row's value directly and
  // compare it with what the cell shows.
  std::shared_ptr<FormOptionRow> level;
  std::shared_ptr<FormTextRow> serial;
  std::shared_ptr<FormNumberRow> mileage;
  std::shared_ptr<FormLongTextRow> remark;
  std::shared_ptr<FormSwitchRow> accurate;
  std::shared_ptr<FormRowItem> submit;
  std::vector<std::string> log;
  std::vector<std::string> chosenMaterials{"M1", "M2"};
  std::optional<std::string> deleteTitle;

  void viewDidLoad() override {
    table = std::make_shared<TableView>(Rect{0, 5, 320, 400}, TableViewStyle::Grouped);
    view()->addSubview(table);
    // The table's sections and rows come from this manager, and the screen serves as its delegate
    // for delete titles and chosen options.
    manager = std::make_shared<FormTableManager>(table, this);
    auto options = manager->addSection("回单选项");
    level = options->add(std::make_shared<FormOptionRow>("故障级别", "本地网", std::vector<std::string>{"本地网", "省网", "骨干网"}));
    // Logs the label it is given next to the row's own value text; the two agree only if the row
    // was updated before the handler ran.
    level->setChoiceHandler([this](FormOptionRow& r, int i, const std::string& l) {
      log.push_back("chose " + std::to_string(i) + " " + l + " value " + r.valueText());
    });
    serial = options->add(std::make_shared<FormTextRow>("", std::nullopt, "请输入串号"));
    // Each X in the mask takes one digit, so the thirteen here set the longest number that can be
    // typed.
    mileage = options->add(std::make_shared<FormNumberRow>("里程数", "0", "XXXXXXXXXXXXX"));
    accurate = options->add(std::make_shared<FormSwitchRow>("派单是否准确", true, [this](FormSwitchRow&, bool on) {
      log.push_back(on ? "on" : "off");
      // Off: a reason row is appended; on: it goes again.
      auto* sec = manager->section(0);
      // Switching on removes by position: the reason row was appended by the switch-off before it,
      // so it is the last one, index 5 of six rows.
      if (!on) sec->add(std::make_shared<FormOptionRow>("派单不准确原因", "重复告警"));
      else sec->removeAt(sec->rowCount() - 1);
      // Changing the section's rows does not redraw the table; the section has to be reloaded for
      // the new row count to show.
      manager->reloadSection(0);
    }));
    // No value, "备注" as the placeholder, and 120 as the row's height.
    remark = options->add(std::make_shared<FormLongTextRow>(std::nullopt, "备注", 120));
    auto materials = manager->addSection("材料消耗");
    for (auto& id : chosenMaterials) {
      auto row = materials->add(std::make_shared<FormRowItem>(id + "[数量:1]"));
      row->setRemark(std::make_shared<Material>(Material{id}));
      row->setEditingStyle(TableViewCellEditingStyle::Delete);
      row->setDeletionHandler([this](FormTableManager&, FormRowItem& item, IndexPath p) {
        // Asks for exactly the stored type, the shared pointer and not Material itself. Any other
        // type gives null, which the next line turns into "?".
        auto* m = item.remarkAs<std::shared_ptr<Material>>();
        std::string id = m ? (*m)->id : "?";
        // The manager takes the row out of the table, while this keeps the screen's own list in
        // step. Deleting M1 from {M1, M2} leaves {M2}; an id that is not in the list changes
        // nothing.
        chosenMaterials.erase(std::remove(chosenMaterials.begin(), chosenMaterials.end(), id), chosenMaterials.end());
        log.push_back("deleted " + id + " at " + p.toString());
      });
    }
    auto last = manager->addSection();
    submit = last->add(std::make_shared<FormRowItem>("回单"));
    submit->setTextAlignment(TextAlignment::Center);
    submit->setSelectionHandler([this](FormTableManager& m, FormRowItem& item, IndexPath p) {
      // A tapped row stays selected until someone deselects it, and with a handler of its own that
      // is the handler's job.
      m.deselectRow(item);
      log.push_back("submit " + p.toString());
    });
    manager->reloadData();
  }
  // An empty result lets the manager fall back to its default title "删除"; any text set here takes
  // its place.
  std::optional<std::string> titleForDeleteConfirmationButton(FormTableManager&, TableView&, IndexPath) override {
    return deleteTitle;
  }
  // Hears of a choice in whichever option row made it, after the row's own choice handler has run.
  void formTableManagerDidChooseOption(FormTableManager&, FormOptionRow& row, int index) override {
    log.push_back("delegate " + row.title() + " " + std::to_string(index));
  }
};

// Finds the first view of type T in a cell, looking at the cell itself and then depth first
// through its subviews, so a test need not know how a row nests its field. The result is null for
// a null cell or when nothing matches.
template <class T>
T* cellView(TableViewCell* cell) {
  if (!cell) return nullptr;
  // A std::function because the lambda calls itself by name; it captures that name by reference,
  // which is fine as it is used only within this call.
  std::function<T*(View*)> find = [&](View* v) -> T* {
    if (auto* t = dynamic_cast<T*>(v)) return t;
    for (auto& s : v->subviews())
      if (auto* t = find(s.get())) return t;
    return nullptr;
  };
  return find(cell);
}

}  // namespace

TEST_F(FormTableTest, RowsShowTheirTitlesValuesAndSectionTitles) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  TableView& t = *s->table;
  EXPECT_EQ(t.numberOfSections(), 3);
  EXPECT_EQ(t.numberOfRows(0), 5);
  EXPECT_EQ(s->manager->titleForHeader(t, 0), "回单选项");
  // The third section was added without a title, which comes back as no value and not as an empty
  // string.
  EXPECT_EQ(s->manager->titleForHeader(t, 2), std::nullopt);
  TableViewCell* levelCell = t.cellForRow({0, 0});
  ASSERT_NE(levelCell, nullptr);
  EXPECT_EQ(levelCell->textLabel()->text(), "故障级别");
  EXPECT_EQ(levelCell->detailTextLabel()->text(), "本地网");
  EXPECT_EQ(levelCell->accessoryType(), TableViewCellAccessory::DisclosureIndicator);
  EXPECT_EQ(cellView<TextField>(t.cellForRow({0, 1}))->placeholder(), "请输入串号");
  EXPECT_EQ(cellView<TextField>(t.cellForRow({0, 2}))->text(), "0");
  EXPECT_TRUE(cellView<Switch>(t.cellForRow({0, 3}))->isOn());
  EXPECT_EQ(t.rectForRow({0, 4}).height(), 120);
  EXPECT_EQ(t.rectForRow({0, 0}).height(), 44);
  // The long text row alone takes 120 of the table's 400 points, so the submit row can lie below
  // the edge. It is scrolled in and settled before its cell is asked for.
  t.scrollToRow({2, 0}, TableViewScrollPosition::None, false);
  ui.settle();
  TableViewCell* submitCell = t.cellForRow({2, 0});
  ASSERT_NE(submitCell, nullptr);
  EXPECT_EQ(submitCell->textLabel()->textAlignment(), TextAlignment::Center);
  ASSERT_TRUE(ui.selectRow(t, {2, 0}));
  EXPECT_EQ(s->log, std::vector<std::string>{"submit [2,0]"});
  EXPECT_FALSE(t.indexPathForSelectedRow());
}

TEST_F(FormTableTest, AnOptionRowPushesItsOptionsScreenAndTheChoiceComesBackToTheRow) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  s->table->setBackgroundColor(Color::rgb255(230, 230, 230));
  // The form table itself is grouped, so a plain options table proves that the style came from the
  // section.
  s->manager->section(0)->setStyle(TableViewStyle::Plain);
  ASSERT_TRUE(ui.selectRow(*s->table, {0, 0}));
  auto* options = ui.visible<FormOptionsController>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(ui.navigationStack().size(), 2u);
  EXPECT_EQ(ui.navigationTitle(), "故障级别");
  EXPECT_FALSE(s->table->indexPathForSelectedRow());  // the form row was deselected
  // The section's style; the form table's colour, as it has no background view.
  EXPECT_EQ(options->tableView()->style(), TableViewStyle::Plain);
  EXPECT_EQ(options->tableView()->backgroundColor(), Color::rgb255(230, 230, 230));
  EXPECT_EQ(ui.rowTexts(*options->tableView()), (std::vector<std::string>{"本地网", "省网", "骨干网"}));
  // The mark stands on the row's present value, "本地网", which is option 0.
  EXPECT_EQ(options->tableView()->cellForRow({0, 0})->accessoryType(), TableViewCellAccessory::Checkmark);

  ASSERT_TRUE(ui.selectRow(*options->tableView(), {0, 2}));
  // Choosing is enough to leave the screen: it is popped, the row takes the value and the form's
  // cell is redrawn, with no further step by the test.
  EXPECT_EQ(ui.navigationStack().size(), 1u);
  EXPECT_EQ(s->level->value(), "骨干网");
  EXPECT_EQ(s->table->cellForRow({0, 0})->detailTextLabel()->text(), "骨干网");
  EXPECT_EQ(s->log, (std::vector<std::string>{"chose 2 骨干网 value 骨干网", "delegate 故障级别 2"}));
}

TEST_F(FormTableTest, AnOptionRowWithItsOwnHandlerDecidesItselfWhenToPush) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  int taps = 0;
  s->level->setOptions({"张三", "李四"});
  // A selection handler replaces the default push. The first tap therefore leaves the stack at one
  // screen, and only the second, through pushOptions, opens the options.
  s->level->setSelectionHandler([&](FormTableManager& m, FormRowItem& item, IndexPath) {
    ++taps;
    m.deselectRow(item);
    // The cast holds because this handler is set on level alone, which is an option row.
    if (taps == 2) m.pushOptions(static_cast<FormOptionRow&>(item));
  });
  ASSERT_TRUE(ui.selectRow(*s->table, {0, 0}));
  EXPECT_EQ(ui.navigationStack().size(), 1u);
  ASSERT_TRUE(ui.selectRow(*s->table, {0, 0}));
  auto* options = ui.visible<FormOptionsController>();
  ASSERT_NE(options, nullptr);
  // choose() has the effect of tapping option 1, but the pop it starts still needs settling before
  // the stack is checked.
  EXPECT_TRUE(options->choose(1));
  ui.settle();
  EXPECT_EQ(s->level->value(), "李四");
  EXPECT_EQ(ui.navigationStack().size(), 1u);
  // Without a navigation controller no screen is pushed.
  UiDriver bare;
  auto alone = std::make_shared<FormScreen>();
  bare.show(alone);
  EXPECT_EQ(alone->manager->pushOptions(*alone->level), nullptr);
}

TEST_F(FormTableTest, TypingWritesTheRowValueAndNumberRowsFollowTheirMask) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  TextField* serialField = cellView<TextField>(s->table->cellForRow({0, 1}));
  ASSERT_TRUE(ui.typeInto(*serialField, "SN-001"));
  EXPECT_EQ(s->serial->value(), "SN-001");

  TextField* mileageField = cellView<TextField>(s->table->cellForRow({0, 2}));
  EXPECT_EQ(mileageField->keyboardType(), KeyboardType::NumberPad);
  ASSERT_TRUE(ui.typeInto(*mileageField, "12a.3"));
  // Typing continues after the "0" the row began with, and the letter and the dot are dropped: "0"
  // plus "12a.3" gives "0123".
  EXPECT_EQ(s->mileage->value(), "0123");
  // Goes to the field that still has the focus. Four digits plus thirteen make seventeen, and the
  // last four are cut off.
  ASSERT_TRUE(ui.type("4567890123456"));
  EXPECT_EQ(s->mileage->value(), "0123456789012");  // 13 digits at most
  ASSERT_TRUE(ui.deleteBackward(2));
  EXPECT_EQ(s->mileage->value(), "01234567890");

  // A tap on a text row puts the caret in its field.
  ASSERT_TRUE(ui.selectRow(*s->table, {0, 1}));
  EXPECT_TRUE(serialField->isFirstResponder());
}

TEST_F(FormTableTest, NumberMasksKeepDigitsOnlyAndWriteLiteralsBetween) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* shown;
  };
  // The literal is written only once a digit follows it: "0571888" becomes "057-1888", while "05"
  // does not fill the first group and gets no dash. An empty mask just strips what is not a digit,
  // so "4a2" gives "42".
  for (Case c : {Case{"XXX", "12345", "123"}, Case{"XXX", "a1b", "1"}, Case{"XXX-XXXX", "0571888", "057-1888"},
                 Case{"XXX-XXXX", "05", "05"}, Case{"", "4a2", "42"}, Case{"XXXXXXXXXXXXX", "", ""}}) {
    FormNumberRow row("n", std::nullopt, c.mask);
    EXPECT_EQ(row.format(c.typed), c.shown) << c.mask << " / " << c.typed;
  }
  EXPECT_EQ(FormNumberRow("n", std::nullopt, "XXX").maxDigits(), 3u);
  // The starting value passes through the mask too: "12x34" loses its letter and then everything
  // after the third digit.
  EXPECT_EQ(FormNumberRow("n", "12x34", "XXX").value(), "123");
}

TEST_F(FormTableTest, AMultiLineRowShowsItsPlaceholderUntilTextIsTyped) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  TableViewCell* cell = s->table->cellForRow({0, 4});
  auto* text = cellView<TextView>(cell);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(ui.isShown("备注"));
  // Selecting the row moves the focus into its text view, which is where the typing on the next
  // line goes.
  ASSERT_TRUE(ui.selectRow(*s->table, {0, 4}));
  ASSERT_TRUE(ui.type("现场已恢复"));
  EXPECT_EQ(s->remark->value(), "现场已恢复");
  EXPECT_FALSE(ui.isShown("备注"));
  // Redrawn, the row shows what was typed.
  s->manager->reloadRow(*s->remark);
  ui.settle();
  // Looked up again after the reload, since the redrawn row may have a new cell; the pointers
  // taken earlier should not be used past that point.
  EXPECT_EQ(cellView<TextView>(s->table->cellForRow({0, 4}))->text(), "现场已恢复");
  EXPECT_FALSE(ui.isShown("备注"));
}

TEST_F(FormTableTest, ASwitchTellsItsHandlerAndTheHandlerMayReshapeTheSection) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  // The handler reloads the section from within the switch's own callback. The switch is therefore
  // fetched from the table again for the second tap.
  ASSERT_TRUE(ui.tap(*cellView<Switch>(s->table->cellForRow({0, 3}))));
  EXPECT_FALSE(s->accurate->isOn());
  EXPECT_EQ(s->table->numberOfRows(0), 6);
  EXPECT_EQ(s->table->cellForRow({0, 5})->detailTextLabel()->text(), "重复告警");
  ASSERT_TRUE(ui.tap(*cellView<Switch>(s->table->cellForRow({0, 3}))));
  EXPECT_TRUE(s->accurate->isOn());
  EXPECT_EQ(s->table->numberOfRows(0), 5);
  EXPECT_EQ(s->log, (std::vector<std::string>{"off", "on"}));
  // Setting the state from code tells nobody.
  s->accurate->setOn(false);
  EXPECT_EQ(s->log.size(), 2u);
}

TEST_F(FormTableTest, DeletingARowRemovesItAndItsHandlerGetsTheRecordOfItsRemark) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  TableView& t = *s->table;
  EXPECT_TRUE(s->manager->canEditRow(t, {1, 0}));
  EXPECT_FALSE(s->manager->canEditRow(t, {0, 0}));
  EXPECT_EQ(s->manager->editingStyleForRow(t, {1, 1}), TableViewCellEditingStyle::Delete);
  EXPECT_EQ(s->manager->titleForDeleteConfirmationButton(t, {1, 0}), "删除");
  s->deleteTitle = "移除";
  EXPECT_EQ(s->manager->titleForDeleteConfirmationButton(t, {1, 0}), "移除");

  // Kept to show later that the very same item, not a copy, moves up from {1, 1} to {1, 0} once
  // the first row is gone.
  FormRowItem* second = s->manager->rowAt({1, 1});
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->hasRemark());
  EXPECT_EQ((*second->remarkAs<std::shared_ptr<Material>>())->id, "M2");
  EXPECT_EQ(second->remarkAs<int>(), nullptr);  // not what it holds
  EXPECT_FALSE(s->submit->hasRemark());

  // Goes through the table's data source, the way a confirmed delete reaches the manager. The path
  // logged by the handler, [1,0], is where the row stood before its removal.
  t.dataSource()->commitEditingStyle(t, TableViewCellEditingStyle::Delete, {1, 0});
  ui.settle();
  EXPECT_EQ(s->log, std::vector<std::string>{"deleted M1 at [1,0]"});
  EXPECT_EQ(s->chosenMaterials, std::vector<std::string>{"M2"});
  EXPECT_EQ(t.numberOfRows(1), 1);
  EXPECT_EQ(s->manager->rowAt({1, 0}), second);
  // A row that is not deletable stays.
  t.dataSource()->commitEditingStyle(t, TableViewCellEditingStyle::Delete, {0, 0});
  // Row {0, 0} has no delete style, so the request is ignored and all five rows remain.
  EXPECT_EQ(t.numberOfRows(0), 5);
}

TEST_F(FormTableTest, ReloadingOneRowRedrawsOnlyThatRow) {
  UiDriver ui;
  auto s = std::make_shared<FormScreen>();
  ui.show(std::make_shared<NavigationController>(s));
  TableViewCell* before = s->table->cellForRow({0, 0});
  TableViewCell* other = s->table->cellForRow({1, 0});
  // Sets only the row's value; the cell keeps its old text until reloadRow() redraws it.
  s->level->setValue("省网");
  s->manager->reloadRow(*s->level);
  ui.settle();
  EXPECT_EQ(s->table->cellForRow({0, 0})->detailTextLabel()->text(), "省网");
  // Compares cell addresses: the reloaded row must have a new cell, while the row in the other
  // section must keep the one it had.
  EXPECT_NE(s->table->cellForRow({0, 0}), before);
  EXPECT_EQ(s->table->cellForRow({1, 0}), other);
  EXPECT_EQ(s->table->lastRowAnimation(), TableViewRowAnimation::None);
  // forRow takes the row first and the section second, so this is the path written {2, 0}
  // elsewhere.
  EXPECT_EQ(s->manager->indexPathOf(*s->submit), IndexPath::forRow(0, 2));
}
