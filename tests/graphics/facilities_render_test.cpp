// The general screen facilities drawn by the presenter, one picture each in
// the tests' output folder (facility_<name>.png) for a person to look at,
// with a few cheap pixel checks that what should be seen is there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/render_support.h"
#include "platform/ui/driver.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/facilities/form_table.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/facilities/image_loader.h"
#include "platform/ui/facilities/page_dots.h"
#include "platform/ui/facilities/slide_up_bar.h"
#include "platform/ui/ui.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

constexpr double kScale = 2;

// Light ink: white text on a dark box.
bool isLightInk(const Bitmap::Pixel& p) { return p.r + p.g + p.b > 3 * 200; }

Rect inWindow(const View& v) { return v.convertRectTo(v.bounds(), nullptr); }

// The device pixel under a point of the window.
Bitmap::Pixel at(const Bitmap& shot, Point p) { return shot.pixel(int(p.x * kScale), int(p.y * kScale)); }

// How many device pixels inside a rect of the window pass the test.
int countIn(const Bitmap& shot, const Rect& r, const std::function<bool(const Bitmap::Pixel&)>& test) {
  int n = 0;
  int x0 = std::max(0, int(r.minX() * kScale)), x1 = std::min(shot.pixelWidth(), int(r.maxX() * kScale));
  int y0 = std::max(0, int(r.minY() * kScale)), y1 = std::min(shot.pixelHeight(), int(r.maxY() * kScale));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(shot.pixel(x, y));
  return n;
}

// A plain white screen with a line of text and a button, under whatever the
// facility lays over it.
struct PlainScreen : ViewController {
  std::shared_ptr<Label> text = std::make_shared<Label>(Rect{20, 40, 280, 24});
  std::shared_ptr<Button> button = Button::make(ButtonType::System, {20, 440, 120, 40});
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    text->setText("工单 GD-2024-1001 宽带故障");
    view()->addSubview(text);
    button->setTitle("提交");
    view()->addSubview(button);
  }
};

class FacilitiesRender : public ::testing::Test {
 protected:
  void SetUp() override {
    installGraphics();
    RunLoop::main().reset();
    Animator::setTimed(false);
    ui_ = std::make_unique<UiDriver>();
  }
  void TearDown() override {
    ui_.reset();
    Animator::setTimed(false);
    RunLoop::main().reset();
    uninstallGraphics();
  }
  // The driver's window at scale 2 without the status bar, written to
  // <output>/facility_<name>.png.
  std::shared_ptr<Bitmap> shoot(const std::string& name) {
    ui_->settle();
    RenderOptions o;
    o.scale = kScale;
    o.statusBar = false;
    auto shot = renderScreen(&ui_->window(), o);
    EXPECT_TRUE(shot);
    if (shot) {
      EXPECT_TRUE(shot->writePNG(kivtest::outputDir() / ("facility_" + name + ".png")));
    }
    return shot;
  }
  std::shared_ptr<PlainScreen> showPlain() {
    auto s = std::make_shared<PlainScreen>();
    ui_->show(s);
    return s;
  }
  std::unique_ptr<UiDriver> ui_;
};

}  // namespace

// ----- activity overlay -----

TEST_F(FacilitiesRender, PlainOverlayDimsTheWholeScreenAndShowsItsLabel) {
  auto s = showPlain();
  auto overlay = ActivityOverlay::show(s->view(), "系统处理中...");
  auto shot = shoot("overlay_plain");
  ASSERT_TRUE(shot);
  // White under black at 50 %, in a corner and where the screen's text is.
  auto corner = at(*shot, {5, 5});
  EXPECT_NEAR(corner.r, 128, 6) << describe(corner);
  EXPECT_NEAR(corner.g, 128, 6) << describe(corner);
  EXPECT_EQ(countIn(*shot, inWindow(*s->text), isLightInk), 0) << "the screen's text is dimmed too";
  // The label's white text shows in the middle.
  Rect label = inWindow(*overlay->label());
  EXPECT_GT(label.height(), 0);
  EXPECT_GT(countIn(*shot, label, isLightInk), 100);
  overlay->hide(false);
}

TEST_F(FacilitiesRender, BezelOverlayDrawsADarkBoxInTheMiddleAndLeavesTheScreenAsItIs) {
  auto s = showPlain();
  auto overlay = ActivityOverlay::showBezel(s->view(), "正在加载数据...", 180);
  auto shot = shoot("overlay_bezel");
  ASSERT_TRUE(shot);
  ASSERT_NE(overlay->bezel(), nullptr);
  Rect box = inWindow(*overlay->bezel());
  EXPECT_NEAR(box.midX(), 160, 1);
  // Inside the box, beside the spinner: white under black at 80 %.
  auto inBox = at(*shot, {box.minX() + 12, box.minY() + 30});
  EXPECT_LE(colourDistance(inBox, 51, 51, 51), 12) << describe(inBox);
  // Around the box the clear layer leaves the white screen, text and all.
  auto outside = at(*shot, {5, 5});
  EXPECT_LE(colourDistance(outside, 255, 255, 255), 3) << describe(outside);
  EXPECT_GT(countIn(*shot, inWindow(*s->text), isInk), 100);
  // The label's white text inside the box.
  Rect label = inWindow(*overlay->label());
  EXPECT_TRUE(box.contains(label));
  EXPECT_GT(countIn(*shot, label, isLightInk), 100);
  overlay->hide(false);
}

// ----- drop-down list -----

TEST_F(FacilitiesRender, OpenDropDownShowsItsRowsOverALightlyDimmedScreen) {
  auto s = showPlain();
  auto list = std::make_shared<DropDownList>(Rect{22, 80, 240, 36});
  list->setPlaceholder("请选择");
  list->setEntries({"用户原因", "线路原因", "设备原因"});
  s->view()->addSubview(list);
  ui_->settle();
  list->selectIndex(1);
  list->setListFrame({22, 120, 240, 90});
  ASSERT_TRUE(ui_->tap(*list->button()));
  ASSERT_TRUE(list->isOpen());
  auto shot = shoot("drop_down_open");
  ASSERT_TRUE(shot);
  // The layer: black at 10 % over the white screen.
  auto dimmed = at(*shot, {160, 450});
  EXPECT_NEAR(dimmed.r, 230, 5) << describe(dimmed);
  // Every row of the list leaves ink (its entry's text) on a white ground.
  TableView* table = list->listTable();
  for (int row = 0; row < 3; ++row) {
    Rect r = table->convertRectTo(table->rectForRow({0, row}), nullptr);
    EXPECT_GT(countIn(*shot, r, isInk), 60) << "row " << row;
    auto ground = at(*shot, {r.maxX() - 60, r.minY() + 4});
    EXPECT_GT(ground.r, 240) << "row " << row << " " << describe(ground);
  }
  // The button under the layer shows the chosen entry.
  EXPECT_GT(countIn(*shot, inWindow(*list->button()), isInk), 60);
  list->hide();
}

// ----- page dots -----

TEST_F(FacilitiesRender, PageDotsLeaveInkOnTheDotsAndNoneBetween) {
  auto s = showPlain();
  auto dots = std::make_shared<PageDotControl>(Rect{0, 400, 320, 36});
  dots->setCurrentDotColor(Color::darkGray());
  dots->setDotColor(Color::darkGray());
  dots->setDotSize(8);
  dots->setDotSpacing(10);
  dots->setNumberOfPages(5);
  dots->setCurrentPage(2);
  s->view()->addSubview(dots);
  auto shot = shoot("page_dots");
  ASSERT_TRUE(shot);
  ASSERT_EQ(dots->dots().size(), 5u);
  for (size_t i = 0; i < dots->dots().size(); ++i) {
    Rect d = inWindow(*dots->dots()[i]);
    EXPECT_GT(countIn(*shot, d, isInk), 10) << "dot " << i;
    auto centre = at(*shot, {d.midX(), d.midY()});
    if (i == 2) {
      EXPECT_TRUE(isInk(centre)) << "the current page's dot is filled " << describe(centre);
    } else {
      EXPECT_FALSE(isInk(centre)) << "dot " << i << " is outlined " << describe(centre);
    }
    if (i + 1 < dots->dots().size()) {
      Rect gap(d.maxX() + 1, d.minY(), dots->dotSpacing() - 2, d.height());
      EXPECT_EQ(countIn(*shot, gap, isInk), 0) << "between dots " << i << " and " << i + 1;
    }
  }
  // Nothing left or right of the row of dots.
  Rect first = inWindow(*dots->dots().front()), last = inWindow(*dots->dots().back());
  EXPECT_EQ(countIn(*shot, Rect(0, 400, first.minX() - 1, 36), isInk), 0);
  EXPECT_EQ(countIn(*shot, Rect(last.maxX() + 1, 400, 320 - last.maxX() - 1, 36), isInk), 0);
}

// ----- slide-up bar -----

namespace {
struct BarScreen : ViewController {
  std::shared_ptr<SlideUpBar> bar = std::make_shared<SlideUpBar>(48);
  std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 320, 200});
  std::shared_ptr<Label> handle = std::make_shared<Label>(Rect{0, 0, 320, 48});
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    content->setBackgroundColor(Color::rgb255(113, 160, 203));
    handle->setText("工具栏");
    handle->setTextColor(Color::white());
    handle->setTextAlignment(TextAlignment::Center);
    handle->setBackgroundColor(Color::clear());
    content->addSubview(handle);
    bar->setBarView(content);
    view()->addSubview(bar);
  }
};
}  // namespace

TEST_F(FacilitiesRender, SlideUpBarShowsItsHandleWhileHiddenAndAllOfItWhenShown) {
  auto s = std::make_shared<BarScreen>();
  ui_->show(s);
  double bottom = inWindow(*s->view()).maxY();
  auto hidden = shoot("slide_up_bar_hidden");
  ASSERT_TRUE(hidden);
  EXPECT_LE(colourDistance(at(*hidden, {160, bottom - 10}), 113, 160, 203), 6) << describe(at(*hidden, {160, bottom - 10}));
  EXPECT_LE(colourDistance(at(*hidden, {160, bottom - 60}), 255, 255, 255), 3) << describe(at(*hidden, {160, bottom - 60}));

  s->bar->show(false);
  auto shown = shoot("slide_up_bar");
  ASSERT_TRUE(shown);
  Rect bar = inWindow(*s->bar);
  EXPECT_NEAR(bar.height(), 200, 0.5);
  EXPECT_NEAR(bar.maxY(), bottom, 0.5);
  // The bar's area is the bar's colour, the main view above it stays white.
  for (double y : {bar.minY() + 2, bar.midY(), bar.maxY() - 2})
    EXPECT_LE(colourDistance(at(*shown, {160, y}), 113, 160, 203), 6) << y << " " << describe(at(*shown, {160, y}));
  EXPECT_LE(colourDistance(at(*shown, {160, bar.minY() - 2}), 255, 255, 255), 3);
  // The handle's white text at the top of the bar.
  EXPECT_GT(countIn(*shown, inWindow(*s->handle), isLightInk), 50);
}

// ----- alert with handler buttons -----

TEST_F(FacilitiesRender, HandlerAlertDrawsItsBoxInTheMiddleOverADimmedScreen) {
  showPlain();
  auto alert = HandlerAlert::show("系统提示", "确认回单？", AlertItem{"取消", {}}, {AlertItem{"确定", {}}});
  auto shot = shoot("handler_alert");
  ASSERT_TRUE(shot);
  Rect box = alert->convertRectTo(alert->boxRect(), nullptr);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_NEAR(box.midX(), 160, 1);
  EXPECT_NEAR(box.midY(), 284, 40);
  auto dim = at(*shot, {5, 5});
  EXPECT_NEAR(dim.r, 153, 6) << describe(dim);  // white under black at 40 %
  auto inBox = at(*shot, {box.minX() + 4, box.midY()});
  EXPECT_GT(inBox.r, 235) << describe(inBox);
  // The title, the message and the two buttons leave ink in the box.
  EXPECT_GT(countIn(*shot, inWindow(*alert->titleLabel()), isInk), 100);
  EXPECT_GT(countIn(*shot, inWindow(*alert->messageLabel()), isInk), 100);
  EXPECT_GT(countIn(*shot, box, [](const Bitmap::Pixel& p) { return colourDistance(p, 0, 122, 255) < 60; }), 50)
      << "the buttons' titles in the tint";
  ASSERT_TRUE(ui_->pressAlertButton("取消"));
}

// ----- asynchronous image loader -----

TEST_F(FacilitiesRender, ImageLoaderShowsThePlaceholderWhileThePictureIsOnItsWay) {
  auto s = showPlain();
  // A grey card with an orange square: easy to tell from the white screen.
  auto placeholder = Bitmap::draw(40, 40, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::lightGray());
    c.fillRect({0, 0, 40, 40});
    c.setFillColor(Color::orange());
    c.fillRect({10, 10, 20, 20});
  });
  std::vector<AsyncImageLoader::FetchDone> waiting;
  AsyncImageLoader loader;
  loader.setFetcher([&](const std::string&, AsyncImageLoader::FetchDone done) { waiting.push_back(std::move(done)); });
  auto view = std::make_shared<ImageView>(Rect{40, 100, 120, 120});
  s->view()->addSubview(view);
  loader.setImage(*view, "http://kb/img/board1.png", placeholder);
  ASSERT_EQ(waiting.size(), 1u);
  ASSERT_EQ(view->image(), placeholder);
  auto shot = shoot("image_loader_placeholder");
  ASSERT_TRUE(shot);
  Rect r = inWindow(*view);
  auto edge = at(*shot, {r.minX() + 6, r.minY() + 6});
  auto middle = at(*shot, {r.midX(), r.midY()});
  EXPECT_LE(colourDistance(edge, 170, 170, 170), 8) << describe(edge);
  EXPECT_LE(colourDistance(middle, 255, 128, 0), 8) << describe(middle);
  EXPECT_LE(colourDistance(at(*shot, {r.maxX() + 4, r.midY()}), 255, 255, 255), 3);
  loader.cancel(*view);
}

// ----- form table -----

namespace {
struct FormScreen : ViewController {
  std::shared_ptr<TableView> table;
  std::shared_ptr<FormTableManager> manager;
  void viewDidLoad() override {
    setTitle("回单");
    setEdgesForExtendedLayout(RectEdge::None);
    table = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    table->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->addSubview(table);
    manager = std::make_shared<FormTableManager>(table);
    auto options = manager->addSection("回单选项");
    options->add(std::make_shared<FormOptionRow>("故障级别", "本地网", std::vector<std::string>{"本地网", "省网", "骨干网"}));
    options->add(std::make_shared<FormTextRow>("串号", std::nullopt, "请输入串号"));
    options->add(std::make_shared<FormNumberRow>("里程数", "12", "XXXXX"));
    options->add(std::make_shared<FormSwitchRow>("派单是否准确", true));
    options->add(std::make_shared<FormLongTextRow>(std::nullopt, "备注"));
    auto last = manager->addSection();
    auto submit = last->add(std::make_shared<FormRowItem>("回单"));
    submit->setTextAlignment(TextAlignment::Center);
    manager->reloadData();
  }
};
}  // namespace

TEST_F(FacilitiesRender, FormTableDrawsItsSectionsRowsAndControls) {
  auto s = std::make_shared<FormScreen>();
  ui_->show(std::make_shared<NavigationController>(s));
  auto shot = shoot("form_table");
  ASSERT_TRUE(shot);
  TableView& t = *s->table;
  // The grouped table's ground between the sections, the white cells.
  Rect header = t.convertRectTo(t.rectForHeader(0), nullptr);
  Rect first = t.convertRectTo(t.rectForRow({0, 0}), nullptr);
  EXPECT_GT(countIn(*shot, header, isInk), 40) << "the section title";
  EXPECT_LE(colourDistance(at(*shot, {header.maxX() - 4, header.minY() + 2}), 239, 239, 244), 6);
  EXPECT_LE(colourDistance(at(*shot, {first.midX(), first.minY() + 3}), 255, 255, 255), 3);
  // Every row of the first section shows its title (or placeholder) in its left part.
  for (int row = 0; row < 5; ++row) {
    Rect r = t.convertRectTo(t.rectForRow({0, row}), nullptr);
    Rect left(r.minX(), r.minY(), r.width() / 2, std::min(r.height(), 44.0));
    EXPECT_GT(countIn(*shot, left, isInk), 40) << "row " << row;
  }
  // The option row's value at its right end; the switch's green track.
  Rect option = t.convertRectTo(t.rectForRow({0, 0}), nullptr);
  EXPECT_GT(countIn(*shot, Rect(option.midX(), option.minY(), option.width() / 2, option.height()), isInk), 40);
  Switch* sw = ui_->find<Switch>();
  ASSERT_NE(sw, nullptr);
  Rect w = inWindow(*sw);
  EXPECT_LE(colourDistance(at(*shot, {w.minX() + 6, w.midY()}), 76, 217, 100), 10)
      << describe(at(*shot, {w.minX() + 6, w.midY()}));
  // The centred submit row: ink around the middle, none at the ends.
  Rect submit = t.convertRectTo(t.rectForRow({1, 0}), nullptr);
  EXPECT_GT(countIn(*shot, Rect(submit.midX() - 30, submit.minY(), 60, submit.height()), isInk), 40);
  EXPECT_EQ(countIn(*shot, Rect(submit.minX() + 2, submit.minY() + 2, 80, submit.height() - 4), isInk), 0);
}
