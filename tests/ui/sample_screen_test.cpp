// A small sample screen, used like a person would: a list of work orders in a
// navigation controller; a row opens its detail; the detail's button asks for
// confirmation in an alert; confirming marks the order done and goes back.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;

namespace {

struct Order {
  std::string code, status;
};

class DetailScreen : public ViewController, public AlertViewDelegate {
 public:
  explicit DetailScreen(Order* order) : order_(order) { setTitle("详情"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    setEdgesForExtendedLayout(RectEdge::None);
    code_ = std::make_shared<Label>(Rect{20, 20, 280, 30});
    code_->setText("工单 " + order_->code);
    status_ = std::make_shared<Label>(Rect{20, 60, 280, 30});
    done_ = Button::make(ButtonType::RoundedRect, {20, 120, 280, 44});
    done_->setTitle("回单");
    done_->addTarget(this, &DetailScreen::donePressed, ControlEvents::TouchUpInside);
    view()->addSubview(code_);
    view()->addSubview(status_);
    view()->addSubview(done_);
  }
  void viewWillAppear(bool) override { status_->setText("状态: " + order_->status); }
  void donePressed(Button&) {
    auto alert = std::make_shared<AlertView>("提示", "确定回单吗?", this, "取消", std::vector<std::string>{"确定"});
    alert->show();
  }
  void alertViewClickedButtonAtIndex(AlertView&, int index) override {
    if (index != 1) return;
    order_->status = "已回单";
    navigationController()->popViewController(true);
  }

 private:
  Order* order_;
  std::shared_ptr<Label> code_, status_;
  std::shared_ptr<Button> done_;
};

class ListScreen : public TableViewController {
 public:
  ListScreen() { setTitle("工单列表"); }
  std::vector<Order> orders{{"GD-001", "待接单"}, {"GD-002", "处理中"}, {"GD-003", "待接单"}};
  int numberOfRows(TableView&, int) override { return int(orders.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Cell");
    cell->textLabel()->setText(orders[size_t(p.row)].code);
    cell->detailTextLabel()->setText(orders[size_t(p.row)].status);
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
  }
  void didSelectRow(TableView& t, IndexPath p) override {
    navigationController()->pushViewController(std::make_shared<DetailScreen>(&orders[size_t(p.row)]), true);
  }
  void viewWillAppear(bool animated) override {
    TableViewController::viewWillAppear(animated);
    tableView()->reloadData();
  }
};

}  // namespace

TEST(SampleScreen, ATechnicianClosesAWorkOrder) {
  UiDriver ui;
  auto list = std::make_shared<ListScreen>();
  ui.show(std::make_shared<NavigationController>(list));

  // The list shows the three orders under its title.
  EXPECT_EQ(ui.navigationTitle(), "工单列表");
  auto* table = ui.find<TableView>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ui.rowTexts(*table), (std::vector<std::string>{"GD-001", "GD-002", "GD-003"}));

  // She opens the second order.
  ASSERT_TRUE(ui.selectRow(*table, {0, 1}));
  EXPECT_EQ(ui.navigationTitle(), "详情");
  EXPECT_TRUE(ui.isShown("工单 GD-002"));
  EXPECT_TRUE(ui.isShown("状态: 处理中"));
  EXPECT_EQ(ui.navigationStack().size(), 2u);

  // She taps 回单 and changes her mind.
  ASSERT_TRUE(ui.tap(*ui.findButton("回单")));
  ASSERT_NE(ui.alert(), nullptr);
  EXPECT_EQ(ui.alert()->message(), "确定回单吗?");
  EXPECT_EQ(ui.findButton("回单"), nullptr);  // the alert covers the screen
  ui.pressAlertButton("取消");
  EXPECT_EQ(ui.alert(), nullptr);
  EXPECT_EQ(ui.navigationTitle(), "详情");

  // Then she confirms: the order is closed and the list is back.
  ui.tap(*ui.findButton("回单"));
  ui.pressAlertButton("确定");
  EXPECT_EQ(ui.navigationTitle(), "工单列表");
  EXPECT_EQ(ui.navigationStack().size(), 1u);
  EXPECT_TRUE(ui.isShown("已回单"));
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());

  // And goes back into it with the back button.
  ui.selectRow(*table, {0, 1});
  EXPECT_TRUE(ui.isShown("状态: 已回单"));
  ASSERT_TRUE(ui.tapBackButton());
  EXPECT_EQ(ui.visibleController(), list.get());
  RunLoop::main().reset();
}
