// The in-memory tree picker: the whole given list first, levels of type "0"
// copies below, the up control leading to the root's type "0" nodes, who is
// reported, and lists that hold nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/workorder/UITreeLoaclView.h"
#include "support/screen_fixture.h"

namespace {

using kiv::UITreeLoaclModel;
using kiv::UITreeLoaclView;
using Nodes = std::vector<std::shared_ptr<UITreeLoaclModel>>;
using Texts = std::vector<std::string>;

std::shared_ptr<UITreeLoaclModel> node(const std::string& tid, const std::string& name, const std::string& parent,
                                       const std::string& type, bool selectable = true) {
  auto n = std::make_shared<UITreeLoaclModel>();
  n->tid = tid;
  n->name = name;
  n->parentId = parent;
  n->type = type;
  n->isLeaf = "Y";
  n->isSelected = false;
  n->selectAble = selectable;
  return n;
}

Texts ids(const Nodes& nodes) {
  Texts out;
  for (const auto& n : nodes) out.push_back(n->tid);
  return out;
}

class Receiver : public kiv::UITreeLoaclViewDelegate {
 public:
  void didConfirmTreeLoaclValue(UITreeLoaclView& tree, const Nodes& selectedNodes) override {
    reports.push_back(selectedNodes);
    tag = tree.tag();
  }
  std::vector<Nodes> reports;
  int tag = 0;
};

class KitLocalTree : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    screen = std::make_shared<phone::ViewController>();
    ui->show(screen);
    screen->view()->setBackgroundColor(phone::Color::white());
  }
  // Loaded as the transfer form loads it (placed below the status bar).
  std::shared_ptr<UITreeLoaclView> makePicker(const std::string& root, Nodes nodes) {
    auto picker = std::make_shared<UITreeLoaclView>(phone::Rect(20, 80, 280, 31));
    picker->setTag(701);
    picker->setLabelText("- 正在加载转派对象 -");
    picker->setTitle("转派对象");
    picker->setTreeLocalDelegate(&receiver);
    screen->view()->addSubview(picker);
    picker->loadTreeArray(root, "dictionaryTree", {"IDD_ZUR_CSALARM_TYPE"}, std::vector<std::string>{"Y"},
                          std::move(nodes));
    return picker;
  }
  void open(UITreeLoaclView& picker) {
    ASSERT_TRUE(ui->tap(*picker.button()));
    ui->settle();
    ASSERT_TRUE(picker.isOpen());
  }
  Texts rows(UITreeLoaclView& picker) { return ui->rowTexts(*picker.listTable()); }
  bool tapRow(UITreeLoaclView& picker, int row) { return ui->selectRow(*picker.listTable(), {0, row}); }
  std::shared_ptr<phone::ViewController> screen;
  Receiver receiver;
};

TEST_F(KitLocalTree, TheFirstLevelIsTheWholeListAndUpLeadsToTheRootsTypeZeroNodes) {
  // A (under R, type 0), B (under R, type 1), C (under A, type 0).
  auto a = node("A", "杭州分公司", "R", "0");
  auto b = node("B", "网络维护中心", "R", "1");
  auto c = node("C", "西湖营业部", "A", "0");
  auto picker = makePicker("R", {a, b, c});
  EXPECT_EQ(picker->tempTreeDataArray(), (Nodes{a, b, c}));
  EXPECT_EQ(picker->dataList(), (Nodes{a, b, c}));  // the caller's own nodes
  EXPECT_EQ(picker->rootId(), "R");
  open(*picker);
  EXPECT_EQ(rows(*picker), (Texts{"杭州分公司", "网络维护中心", "西湖营业部"}));
  EXPECT_FALSE(picker->upButton());  // the first node's parent is the root
  snapshot("kit_local_tree_first_level");

  // A opens its type "0" children, as copies.
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_EQ(rows(*picker), (Texts{"西湖营业部"}));
  ASSERT_EQ(picker->dataList().size(), 1u);
  EXPECT_NE(picker->dataList()[0], c);
  EXPECT_EQ(picker->dataList()[0]->isLeaf, "N");
  EXPECT_TRUE(picker->dataList()[0]->selectAble);
  EXPECT_TRUE(picker->upButton());
  snapshot("kit_local_tree_child_level");

  // Up: the root's type "0" nodes, A alone, not the first level.
  ASSERT_TRUE(ui->tap(*picker->upButton()));
  EXPECT_EQ(rows(*picker), (Texts{"杭州分公司"}));
  EXPECT_NE(picker->dataList()[0], a);
  EXPECT_FALSE(picker->upButton());
  EXPECT_TRUE(receiver.reports.empty());
  snapshot("kit_local_tree_up");
}

TEST_F(KitLocalTree, OnlyTypeZeroNodesAreListedBelowTheTopAndOtherwiseANodeIsALeaf) {
  auto a = node("A", "市区", "R", "0");
  auto b = node("B", "郊县", "R", "0");
  auto closed = node("X", "已撤销", "R", "0", false);
  Nodes list = {a, b, closed, node("A1", "班组甲", "A", "2"), node("A2", "班组乙", "A", "0"),
                node("A3", "班组丙", "A", ""), node("B1", "维护点", "B", "2"), node("X1", "旧点", "X", "2")};
  auto picker = makePicker("R", list);
  EXPECT_EQ(ids(picker->getTreeDataArray("A")), (Texts{"A2"}));
  EXPECT_TRUE(picker->getTreeDataArray("B").empty());
  EXPECT_TRUE(picker->getTreeDataArray("nothing").empty());
  open(*picker);
  EXPECT_EQ(rows(*picker).size(), list.size());

  // X has no type "0" child and may not be chosen: nothing happens.
  ASSERT_TRUE(tapRow(*picker, 2));
  EXPECT_TRUE(picker->isOpen());
  EXPECT_TRUE(receiver.reports.empty());
  // B's only child is of type "2": B is chosen like a leaf, and the report
  // holds the caller's own node.
  ASSERT_TRUE(tapRow(*picker, 1));
  ui->settle();
  ASSERT_EQ(receiver.reports.size(), 1u);
  EXPECT_EQ(receiver.reports[0], (Nodes{b}));
  EXPECT_TRUE(b->isSelected);
  EXPECT_EQ(receiver.tag, 701);
  EXPECT_FALSE(picker->isOpen());
  EXPECT_EQ(picker->displayedText(), "郊县");
  snapshot("kit_local_tree_top_chosen");

  // Below the top every copy may be chosen; the report holds the copy.
  open(*picker);
  ASSERT_TRUE(tapRow(*picker, 0));
  EXPECT_EQ(rows(*picker), (Texts{"班组乙"}));
  ASSERT_TRUE(tapRow(*picker, 0));
  ui->settle();
  ASSERT_EQ(receiver.reports.size(), 2u);
  ASSERT_EQ(receiver.reports[1].size(), 1u);
  EXPECT_EQ(receiver.reports[1][0]->tid, "A2");
  EXPECT_NE(receiver.reports[1][0], list[4]);
  EXPECT_FALSE(list[4]->isSelected);
  EXPECT_EQ(picker->displayedText(), "班组乙");
}

TEST_F(KitLocalTree, MultipleChoiceConfirmsTheChosenNodes) {
  auto a = node("A", "市区", "R", "0");
  auto b = node("B", "郊县", "R", "0");
  auto picker = makePicker("R", {a, b, node("A1", "班组甲", "A", "0")});
  picker->setMultiable(true);
  open(*picker);
  EXPECT_EQ(picker->listTable()->frame().height(), 3 * 30 + 40);
  ASSERT_TRUE(tapRow(*picker, 1));  // B: no children, chosen
  ASSERT_TRUE(tapRow(*picker, 0));  // A: opens A1
  ASSERT_TRUE(tapRow(*picker, 0));  // A1 chosen
  EXPECT_EQ(ids(picker->itemListSelected()), (Texts{"B", "A1"}));
  snapshot("kit_local_tree_multiple");
  ASSERT_TRUE(ui->findButton("确定"));
  ASSERT_TRUE(ui->tap(*ui->findButton("确定")));
  ui->settle();
  ASSERT_EQ(receiver.reports.size(), 1u);
  EXPECT_EQ(ids(receiver.reports[0]), (Texts{"B", "A1"}));
  EXPECT_EQ(receiver.reports[0][0], b);
  EXPECT_EQ(picker->displayedText(), "郊县,...");
  EXPECT_FALSE(picker->isOpen());
}

TEST_F(KitLocalTree, AnEmptyListChangesNothing) {
  auto picker = makePicker("R", {});
  EXPECT_TRUE(picker->dataList().empty());
  EXPECT_TRUE(picker->tempTreeDataArray().empty());
  EXPECT_EQ(picker->listTable()->frame(), phone::Rect(10, 100, 300, 100));
  EXPECT_FALSE(picker->loadTreeItem("R", {}));
  EXPECT_FALSE(picker->loadTreeItem("R", {nullptr}));
  EXPECT_FALSE(picker->loadTreeItem("R"));  // no kept list: no level
  open(*picker);
  EXPECT_TRUE(rows(*picker).empty());
  snapshot("kit_local_tree_empty");

  // A list with holes shows its nodes; a later empty list keeps them.
  auto a = node("A", "市区", "R", "0");
  picker->loadTreeArray("R", "dictionaryTree", {}, std::nullopt, {nullptr, a});
  EXPECT_EQ(picker->dataList(), (Nodes{a}));
  picker->loadTreeArray("R", "dictionaryTree", {}, std::nullopt, {});
  EXPECT_EQ(picker->dataList(), (Nodes{a}));
  EXPECT_EQ(picker->tempTreeDataArray(), (Nodes{a}));
  EXPECT_TRUE(picker->itemListSelected().empty());
}

}  // namespace
