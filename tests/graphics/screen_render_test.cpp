// A whole screen as the client builds them (navigation bar, widgets, a table,
// a tab bar), drawn through the driver's key window.
#include <gtest/gtest.h>

#include "graphics/render_support.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

// Draws a complete screen, a navigation controller inside a tab bar, and checks that its standard
// widgets look right. The screen class lays out one of each widget in viewDidLoad and feeds its
// own table. The test shows it through the driver, renders the driver's window once, then asks the
// live views for their rectangles and samples the picture there. Positions thus follow the layout
// instead of being fixed numbers.
class WidgetScreen : public ViewController, public TableViewDataSource {
 public:
  WidgetScreen() { setTitle("工单列表"); }
  void viewDidLoad() override {
    View* v = view();
    v->setBackgroundColor(Color::groupTableViewBackground());
    setEdgesForExtendedLayout(RectEdge::None);
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"待处理", "处理中", "已完成"});
    seg->setFrame({10, 10, 300, 29});
    seg->setSelectedSegmentIndex(0);
    v->addSubview(seg);
    auto sw = std::make_shared<Switch>(Rect{10, 50, 51, 31});
    sw->setOn(true);
    v->addSubview(sw);
    auto slider = std::make_shared<Slider>(Rect{80, 50, 150, 31});
    slider->setValue(0.3);
    v->addSubview(slider);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner->setFrame({260, 55, 20, 20});
    // The turning spinner is what the check on lastRenderAnimated() at the end of the test relies
    // on.
    spinner->startAnimating();
    v->addSubview(spinner);
    auto field = std::make_shared<TextField>(Rect{10, 90, 300, 31});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入工单号");
    v->addSubview(field);
    auto button = Button::make(ButtonType::System, {10, 130, 300, 40});
    button->setTitle("查询");
    button->setBackgroundColor(Color::white());
    button->layer().setCornerRadius(6);
    v->addSubview(button);
    table_ = std::make_shared<TableView>(Rect{0, 180, 320, 200});
    table_->setDataSource(this);
    v->addSubview(table_);
    auto dots = std::make_shared<PageControl>(Rect{0, 380, 320, 20});
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    dots->setPageIndicatorTintColor(Color::lightGray());
    dots->setCurrentPageIndicatorTintColor(Color::darkGray());
    v->addSubview(dots);
  }
  int numberOfRows(TableView&, int) override { return 20; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCell("c");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "c");
    // Row 3 becomes GD-2024-1003. Texts and accessory are set for new and reused cells alike,
    // since a reused one still shows another row's values.
    cell->textLabel()->setText("GD-2024-" + std::to_string(1000 + p.row) + " 宽带故障");
    cell->detailTextLabel()->setText("派单时间 2024-05-01 08:30");
    // Odd rows get the checkmark and even rows the arrow, so both kinds appear in the picture.
    cell->setAccessoryType(p.row % 2 ? TableViewCellAccessory::Checkmark : TableViewCellAccessory::DisclosureIndicator);
    return cell;
  }
  std::shared_ptr<TableView> table_;
};

}  // namespace

TEST(ScreenRender, NavigationScreenWithWidgets) {
  installGraphics();
  {
    // The inner block destroys the driver and its views before uninstallGraphics() runs.
    UiDriver ui;
    auto screen = std::make_shared<WidgetScreen>();
    auto nav = std::make_shared<NavigationController>(screen);
    auto tabs = std::make_shared<TabBarController>();
    nav->tabBarItem()->setTitle("工单");
    auto other = std::make_shared<ViewController>();
    other->tabBarItem()->setTitle("设置");
    tabs->setViewControllers({nav, other});
    ui.show(tabs);
    RenderOptions o;
    o.statusBarTime = "09:41";
    auto shot = renderScreen(&ui.window(), o);
    ASSERT_TRUE(shot);
    shot->writePNG(kivtest::outputDir() / "screen_widgets.png");

    // The navigation bar reaches up behind the status bar; its title is ink
    // in the middle of the bar.
    Label* title = ui.navigationController()->navigationBar()->titleLabel();
    ASSERT_TRUE(title);
    // Converting to nullptr gives the rectangle in window coordinates, still in points; the loops
    // double it to reach pixels, as the default scale is 2.
    Rect t = title->convertRectTo(title->bounds(), nullptr);
    int ink = 0;
    for (int y = int(t.minY() * 2); y < int(t.maxY() * 2); ++y)
      for (int x = int(t.minX() * 2); x < int(t.maxX() * 2); ++x) ink += isInk(shot->pixel(x, y));
    EXPECT_GT(ink, 200);
    // Point (200, 15) lies within the status bar's 20 points and to the right of the centred time,
    // so it shows the bar's background and not a digit.
    auto behindStatus = shot->pixel(400, 30);
    EXPECT_GT(behindStatus.r, 240) << describe(behindStatus);
    // The selected segment is filled with the tint.
    auto seg = ui.find<SegmentedControl>();
    ASSERT_TRUE(seg);
    Rect s = seg->convertRectTo(seg->rectForSegment(0), nullptr);
    // Four points in from the segment's left edge and six above its middle, which keeps the sample
    // on the fill and off the centred title.
    auto segPixel = shot->pixel(int(s.minX() * 2) + 8, int(s.midY() * 2) - 12);
    EXPECT_LE(colourDistance(segPixel, 0, 122, 255), 10) << describe(segPixel);
    // The switch is on: green track.
    auto sw = ui.find<Switch>();
    Rect w = sw->convertRectTo(sw->bounds(), nullptr);
    // Six points inside the left end of the track. With the switch on, the knob sits at the right
    // end and leaves the green visible here.
    auto swPixel = shot->pixel(int(w.minX() * 2) + 12, int(w.midY() * 2));
    EXPECT_LE(colourDistance(swPixel, 76, 217, 100), 10) << describe(swPixel);
    EXPECT_TRUE(lastRenderAnimated()) << "the spinner turns";
  }
  uninstallGraphics();
}
