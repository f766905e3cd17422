// The stored-tree picker: levels opened by a tap, single and multiple
// choice, the up control, confirm with and without a choice, the pop-up's
// layout, and trees that list nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/UITree.h"
#include "support/screen_fixture.h"

namespace {

using kiv::TreeNodeModel;
using kiv::UITree;
using Nodes = std::vector<std::shared_ptr<TreeNodeModel>>;

class Receiver : public kiv::UITreeDelegate {
 public:
  void didConfirmTreeValue(UITree& tree, const Nodes& selectedNodes) override {
    std::vector<std::string> ids;
    for (const auto& n : selectedNodes) ids.push_back(n->tid.value_or("<none>"));
    reports.push_back(ids);
    lastNodes = selectedNodes;
  }
  std::vector<std::vector<std::string>> reports;
  Nodes lastNodes;
};

std::vector<std::string> ids(const Nodes& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n->tid.value_or("<none>"));
  return out;
}

class KitTree : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    ASSERT_TRUE(kiv::Global::DB());
    // Specialty S1. Top (empty parent): A with A1, A2 and A3 (A3 with A31),
    // B without children, C with C1. Types: 1 for the top, 2 below, 3 deeper.
    addCause("A", "线路故障", "", "1");
    addCause("A1", "光缆中断", "A", "2");
    addCause("A2", "接头进水", "A", "2");
    addCause("A3", "杆路倒伏", "A", "2");
    addCause("A31", "车辆撞断", "A3", "3");
    addCause("B", "电源故障", "", "1");
    addCause("C", "设备故障", "", "1");
    addCause("C1", "板卡损坏", "C", "2");
    screen = std::make_shared<phone::ViewController>();
    ui->show(screen);
    screen->view()->setBackgroundColor(phone::Color::white());
  }

  void exec(const std::string& sql, const std::vector<std::string>& params) {
    auto db = kiv::Global::DB();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execute(sql, params)) << sql << ": " << db->lastErrorMessage();
    db->close();
  }
  void addCause(const std::string& code, const std::string& name, const std::string& parent, const std::string& type,
                const std::string& specialty = "S1") {
    exec(
        "INSERT INTO KIV_CL_ZUR_FAULTCAUSE (recordId, faultCause, faultCauseName, specialtyId, parentId, nodeType) "
        "VALUES (?,?,?,?,?,?)",
        {"r-" + specialty + "-" + code, code, name, specialty, parent, type});
  }

  std::shared_ptr<UITree> makePicker(const std::optional<std::vector<std::string>>& selectAble = std::nullopt,
                                     const std::string& treeId = "faultCauseTree",
                                     const std::string& specialty = "S1") {
    auto picker = std::make_shared<UITree>(phone::Rect(20, 120, 280, 31));
    picker->setLabelText("- 请选择故障原因 -");
    picker->setTitle("故障原因");
    picker->setTreeDelegate(&receiver);
    screen->view()->addSubview(picker);
    picker->loadTree("", treeId, {specialty}, selectAble);
    return picker;
  }
  void open(UITree& picker) {
    ASSERT_TRUE(ui->tap(*picker.button()));
    ui->settle();
    ASSERT_TRUE(picker.isOpen());
  }
  std::vector<std::string> rows(UITree& picker) { return ui->rowTexts(*picker.listTable()); }
  bool tapRow(UITree& picker, int row) { return ui->selectRow(*picker.listTable(), {0, row}); }
  bool checked(UITree& picker, int row) {
    auto* cell = picker.listTable()->cellForRow({0, row});
    return cell && cell->accessoryType() == phone::TableViewCellAccessory::Checkmark;
  }
  std::shared_ptr<phone::ViewController> screen;
  Receiver receiver;
};

TEST_F(KitTree, SingleChoiceOpensLevelsReportsALeafAtOnceAndUnchoosesOnASecondTap) {
  auto picker = makePicker();
  EXPECT_FALSE(picker->isOpen());
  EXPECT_EQ(picker->displayedText(), "- 请选择故障原因 -");
  snapshot("kit_tree_closed");

  open(*picker);
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"线路故障", "电源故障", "设备故障"}));
  EXPECT_EQ(picker->rootId(), "");
  EXPECT_EQ(picker->parentId(), std::optional<std::string>(""));
  EXPECT_TRUE(ui->isShown("故障原因"));
  EXPECT_FALSE(picker->upButton());  // the top is the root's level
  EXPECT_FALSE(ui->isShown("上一层"));
  // Three rows: 90 high at the whole part of (568 - 90) / 2 + 30.
  EXPECT_EQ(picker->listTable()->frame(), phone::Rect(10, 269, 300, 90));
  EXPECT_EQ(picker->headerView()->frame(), phone::Rect(10, 239, 300, 30));
  EXPECT_EQ(picker->closeButton()->frame(), phone::Rect(0, 229, 22, 22));
  snapshot("kit_tree_top_level");

  // A node with children opens its level; nothing is chosen or reported.
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"光缆中断", "接头进水", "杆路倒伏"}));
  EXPECT_EQ(picker->parentId(), std::optional<std::string>("A"));
  ASSERT_TRUE(picker->upButton());
  EXPECT_TRUE(ui->isShown("上一层"));
  EXPECT_TRUE(picker->itemListSelected().empty());
  // The pop-up's package images loaded, at their sizes in points.
  ASSERT_TRUE(picker->closeButton()->currentImage());
  EXPECT_EQ(picker->closeButton()->currentImage()->size(), (phone::Size{22, 22}));
  ASSERT_TRUE(picker->upButton()->currentBackgroundImage());
  EXPECT_EQ(picker->upButton()->currentBackgroundImage()->size(), (phone::Size{20, 20}));
  ASSERT_TRUE(picker->headerView()->backgroundColor().pattern);
  EXPECT_EQ(picker->headerView()->backgroundColor().pattern->size(), (phone::Size{8, 30}));
  EXPECT_TRUE(receiver.reports.empty());
  snapshot("kit_tree_second_level");

  // A leaf is chosen at once: reported, the pop-up closes, the button names it.
  ASSERT_TRUE(tapRow(*picker, 1));
  ui->settle();
  EXPECT_EQ(receiver.reports, (std::vector<std::vector<std::string>>{{"A2"}}));
  EXPECT_FALSE(picker->isOpen());
  EXPECT_EQ(picker->displayedText(), "接头进水");
  EXPECT_EQ(picker->selectedIndex(), 1);
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"A2"}));
  snapshot("kit_tree_chosen");

  // Opened again: the same level with its check mark; a second tap un-chooses
  // the node, empties the selection and reports nothing.
  open(*picker);
  EXPECT_EQ(picker->parentId(), std::optional<std::string>("A"));
  EXPECT_TRUE(checked(*picker, 1));
  EXPECT_FALSE(checked(*picker, 0));
  snapshot("kit_tree_reopened_checked");
  ASSERT_TRUE(tapRow(*picker, 1));
  EXPECT_TRUE(picker->itemListSelected().empty());
  EXPECT_FALSE(checked(*picker, 1));
  EXPECT_TRUE(picker->isOpen());
  EXPECT_EQ(receiver.reports.size(), 1u);

  // Up: the root's level, without the up control.
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"线路故障", "电源故障", "设备故障"}));
  EXPECT_FALSE(picker->upButton());
  EXPECT_FALSE(ui->isShown("上一层"));
}

TEST_F(KitTree, ANodeWithChildrenIsNeverChosenAndTypesDecideWhatMayBe) {
  // Only type 2 may be chosen.
  auto picker = makePicker(std::vector<std::string>{"2"});
  open(*picker);
  // B has no children but is of type 1: a tap does nothing.
  ASSERT_TRUE(tapRow(*picker, 1));
  EXPECT_TRUE(picker->isOpen());
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"线路故障", "电源故障", "设备故障"}));
  EXPECT_TRUE(picker->itemListSelected().empty());
  // A3 (type 2) has a child: it opens, it is not chosen.
  ASSERT_TRUE(tapRow(*picker, 0));
  ASSERT_TRUE(tapRow(*picker, 2));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"车辆撞断"}));
  EXPECT_TRUE(picker->itemListSelected().empty());
  // A31 is of type 3: not chosen either.
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_TRUE(picker->isOpen());
  EXPECT_TRUE(receiver.reports.empty());
  // Up leads straight back to the top.
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"线路故障", "电源故障", "设备故障"}));
}

TEST_F(KitTree, MultipleChoiceCollectsUntilConfirmAndUnchoosingEmptiesTheWholeSelection) {
  auto picker = makePicker();
  picker->setMultiable(true);
  open(*picker);
  ASSERT_TRUE(tapRow(*picker, 0));
  // Three rows and the footer: 130 high.
  EXPECT_EQ(picker->listTable()->frame().height(), 130);
  EXPECT_EQ(picker->listTable()->frame().y(), 249);
  ASSERT_TRUE(tapRow(*picker, 0));
  ASSERT_TRUE(tapRow(*picker, 1));
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_TRUE(checked(*picker, 0));
  EXPECT_TRUE(checked(*picker, 1));
  EXPECT_TRUE(receiver.reports.empty());
  EXPECT_TRUE(picker->isOpen());
  ASSERT_TRUE(ui->findButton("确定"));
  snapshot("kit_tree_multiple_two_chosen");

  // Un-choosing one empties the whole selection; the other keeps its own flag,
  // so its next tap un-chooses it (emptying again) and a further one chooses it.
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_TRUE(picker->itemListSelected().empty());
  EXPECT_FALSE(checked(*picker, 1));  // its row shows what the selection holds
  ASSERT_TRUE(tapRow(*picker, 1));
  EXPECT_TRUE(picker->itemListSelected().empty());
  ASSERT_TRUE(tapRow(*picker, 1));
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"A2"}));

  // Chosen nodes stay chosen on another level; listed again, their rows show
  // no check mark (the listing makes new nodes).
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  ASSERT_TRUE(tapRow(*picker, 2));
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"A2", "C1"}));
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_FALSE(checked(*picker, 1));
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"A2", "C1"}));

  // Confirm: the first name and ",...", both chosen reported, the pop-up gone.
  ASSERT_TRUE(ui->findButton("确定"));
  ASSERT_TRUE(ui->tap(*ui->findButton("确定")));
  ui->settle();
  EXPECT_EQ(receiver.reports, (std::vector<std::vector<std::string>>{{"A2", "C1"}}));
  EXPECT_FALSE(picker->isOpen());
  EXPECT_EQ(picker->displayedText(), "接头进水,...");
  snapshot("kit_tree_multiple_confirmed");
}

TEST_F(KitTree, ConfirmWithNothingChosenSaysSoAndStaysOpen) {
  auto picker = makePicker();
  picker->setMultiable(true);
  open(*picker);
  // Turned on after loading: the listed level makes room for the footer.
  EXPECT_EQ(picker->listTable()->frame(), phone::Rect(10, 249, 300, 130));
  ASSERT_TRUE(ui->findButton("确定"));
  ASSERT_TRUE(ui->tap(*ui->findButton("确定")));
  ui->settle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->title(), kiv::Global::lang("systemTip"));
  EXPECT_EQ(ui->alert()->message(), "你还没选择任何内容。");
  snapshot("kit_tree_confirm_nothing");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_TRUE(picker->isOpen());
  EXPECT_TRUE(receiver.reports.empty());
  EXPECT_EQ(picker->displayedText(), "- 请选择故障原因 -");
}

TEST_F(KitTree, ClosingKeepsTheLevelAndTheSelectionAndReportsNothing) {
  auto picker = makePicker();
  picker->setMultiable(true);
  open(*picker);
  ASSERT_TRUE(tapRow(*picker, 2));
  ASSERT_TRUE(tapRow(*picker, 0));
  // A tap on the header is no tap outside the list.
  ASSERT_TRUE(ui->tapAt(picker->headerView()->frame().center()));
  ui->settle();
  EXPECT_TRUE(picker->isOpen());
  ASSERT_TRUE(ui->tap(*picker->closeButton()));
  ui->settle();
  EXPECT_FALSE(picker->isOpen());
  EXPECT_TRUE(receiver.reports.empty());
  EXPECT_EQ(picker->displayedText(), "- 请选择故障原因 -");
  open(*picker);
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"板卡损坏"}));
  EXPECT_TRUE(checked(*picker, 0));
  EXPECT_EQ(ids(picker->itemListSelected()), (std::vector<std::string>{"C1"}));
  // A new loading starts with an empty selection at the top.
  picker->loadTree("", "faultCauseTree", {"S1"}, std::nullopt);
  EXPECT_TRUE(picker->itemListSelected().empty());
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"线路故障", "电源故障", "设备故障"}));
}

TEST_F(KitTree, TheListGrowsWithItsLevelUpToTheScreenLessEighty) {
  struct Case {
    int nodes;
    bool multiple;
    double height, y;
  } cases[] = {
      {1, false, 30, 299},  {1, true, 70, 279},  {16, false, 480, 74},
      {30, false, 488, 70},  // capped at 568 - 80
      {30, true, 488, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nodes) + (c.multiple ? " multiple" : ""));
    std::string specialty = "L" + std::to_string(c.nodes) + (c.multiple ? "m" : "");
    for (int i = 0; i < c.nodes; ++i)
      addCause(specialty + "-" + std::to_string(i), "原因 " + std::to_string(i + 1), "", "1", specialty);
    auto picker = makePicker(std::nullopt, "faultCauseTree", specialty);
    picker->setMultiable(c.multiple);
    picker->loadTree("", "faultCauseTree", {specialty}, std::nullopt);
    EXPECT_EQ(picker->dataList().size(), size_t(c.nodes));
    EXPECT_EQ(picker->listTable()->frame(), phone::Rect(10, c.y, 300, c.height));
    EXPECT_EQ(picker->headerView()->frame(), phone::Rect(10, c.y - 30, 300, 30));
    EXPECT_EQ(picker->closeButton()->frame().origin, (phone::Point{0, c.y - 40}));
    if (c.nodes == 30 && !c.multiple) {
      open(*picker);
      snapshot("kit_tree_thirty_nodes");
      picker->hide();
      ui->settle();
    }
    picker->removeFromSuperview();
  }
}

TEST_F(KitTree, TreesThatListNothingLeaveTheFirstFrame) {
  struct Case {
    const char* name;
    std::string treeId, specialty;
  } cases[] = {
      {"no causes for the specialty", "faultCauseTree", "S9"},
      {"no such tree", "noSuchTree", "S1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = makePicker(std::nullopt, c.treeId, c.specialty);
    EXPECT_TRUE(picker->dataList().empty());
    EXPECT_EQ(picker->listTable()->frame(), phone::Rect(10, 100, 300, 100));
    EXPECT_EQ(picker->headerView()->frame(), phone::Rect(10, 70, 300, 30));
    EXPECT_EQ(picker->closeButton()->frame(), phone::Rect(0, 60, 22, 22));
    open(*picker);
    EXPECT_TRUE(rows(*picker).empty());
    EXPECT_FALSE(picker->upButton());  // no level was ever listed
    if (c.treeId == "noSuchTree") snapshot("kit_tree_empty");
    ASSERT_TRUE(ui->tap(*picker->closeButton()));
    ui->settle();
    EXPECT_FALSE(picker->isOpen());
    picker->removeFromSuperview();
  }
}

TEST_F(KitTree, TopNodesUnderAnotherParentShowTheUpControlAndRowsShowTheirTypeImage) {
  // Top nodes whose parent is "0", which is no node: the up control shows on
  // the top level too, and leads to the same level.
  addCause("T", "传输故障", "0", "1", "S2");
  addCause("T1", "误码", "T", "2", "S2");
  exec(
      "INSERT INTO KIV_CL_TREE (treeId, sql, paramter, idFile, nameFile, parentIdFile, typeFile, isLeafFile, image, "
      "fileList) VALUES (?,?,?,?,?,?,?,?,?,?)",
      {"imagedTree",
       "select faultCause, faultCauseName, parentId, nodeType from KIV_CL_ZUR_FAULTCAUSE where specialtyId=?",
       "specialtyId", "faultCause", "faultCauseName", "parentId", "nodeType", "", "1=pop_header_bg.png#2=", ""});
  auto picker = makePicker(std::nullopt, "imagedTree", "S2");
  open(*picker);
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"传输故障"}));
  EXPECT_EQ(picker->parentId(), std::optional<std::string>("0"));
  ASSERT_TRUE(picker->upButton());
  auto* cell = picker->listTable()->cellForRow({0, 0});
  ASSERT_TRUE(cell);
  auto* mark = cell->contentView()->viewWithTag<phone::ImageView>(100);
  ASSERT_TRUE(mark && mark->image());
  EXPECT_EQ(mark->image()->name(), "pop_header_bg.png");
  EXPECT_EQ(mark->frame(), phone::Rect(10, 10, 5, 30));
  snapshot("kit_tree_up_on_top");
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"传输故障"}));
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"误码"}));
  // No image for type 2 (an empty name): the row shows none.
  auto* leafMark = picker->listTable()->cellForRow({0, 0})->contentView()->viewWithTag<phone::ImageView>(100);
  ASSERT_TRUE(leafMark);
  EXPECT_FALSE(leafMark->image());
}

}  // namespace

namespace {

// A receiver that lets the picker go, or loads it anew, while it hears of the choice.
class Dropper : public kiv::UITreeDelegate {
 public:
  void didConfirmTreeValue(UITree& tree, const Nodes& selectedNodes) override {
    heard = ids(selectedNodes);
    if (reload) tree.loadTree("", "faultCauseTree", {"S1"}, std::nullopt);
    if (picker) {
      picker->removeFromSuperview();
      picker.reset();
    }
  }
  std::shared_ptr<UITree> picker;
  bool reload = false;
  std::vector<std::string> heard;
};

TEST_F(KitTree, TheReceiverMayDropOrReloadThePickerWhileHearingTheChoice) {
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "reload" : "drop");
    Dropper dropper;
    auto picker = makePicker();
    picker->setTreeDelegate(&dropper);
    dropper.reload = reload;
    if (!reload) dropper.picker = picker;
    open(*picker);
    ASSERT_TRUE(tapRow(*picker, 1));  // B: no children, chosen at once
    std::weak_ptr<UITree> watch = picker;
    picker.reset();
    ui->settle();
    EXPECT_EQ(dropper.heard, (std::vector<std::string>{"B"}));
    if (reload) {
      ASSERT_FALSE(watch.expired());
      EXPECT_TRUE(watch.lock()->itemListSelected().empty());
      watch.lock()->removeFromSuperview();
    }
    ui->settle();
    EXPECT_TRUE(watch.expired());
  }
}

}  // namespace
