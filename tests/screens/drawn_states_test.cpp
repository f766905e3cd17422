// What the user must see on the screens: a control that cannot be used looks
// so (the data-update row's button while its set runs, the password button
// while the change is sent, the photo viewer's arrows at the first and last
// photo), an address longer than its label stays inside it, and the photo
// library's bars and the picture picker speak Chinese, with the system items
// drawn as glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KivSDK/Photo/PhotoVC/PhotoMainVC.h"
#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"
#include "KivSDK/Photo/PhotoVC/ZeltThumbsViewController.h"
#include "KivSDK/Photo/ZeltThumbView.h"
#include "KivSDK/Photo/ZeltThumbsView.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/setting/DataUpdateVC.h"
#include "KivSDK/system/SystemPasswordVC.h"
#include "cusfault_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/media/image_picker.h"
#include "platform/ui/application.h"
#include "settings_support.h"

namespace {

// The mean colour of a rectangle (points, at scale 1) of a picture.
struct Mean {
  // Stays at zero for a rectangle that holds no whole pixel, so an empty area reads as black.
  double r = 0, g = 0, b = 0;
  // The sum of the three channels' differences, not a straight-line distance: (200,100,50) and
  // (190,110,50) are 20 apart. The limits in the tests below are on this scale.
  double distance(const Mean& o) const { return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b); }
};
// Reads every pixel it is asked for without clipping to the picture, unlike inkIn, so the
// rectangle must lie wholly on the screen.
Mean meanIn(const phone::Bitmap& shot, const phone::Rect& rect) {
  Mean m;
  int n = 0;
  // The lower edge is rounded up and the upper edge down, so pixels the rectangle covers only
  // partly stay out of the mean: from 10.4 to 20.6 the rows 11 to 19 are read.
  for (int y = int(std::ceil(rect.minY())); y < int(rect.maxY()); ++y)
    for (int x = int(std::ceil(rect.minX())); x < int(rect.maxX()); ++x) {
      auto p = shot.pixel(x, y);
      m.r += p.r, m.g += p.g, m.b += p.b;
      ++n;
    }
  // The guard keeps a rectangle without a whole pixel from dividing by zero.
  if (n) m.r /= n, m.g /= n, m.b /= n;
  return m;
}
std::string describe(const Mean& m) {
  return "(" + std::to_string(int(m.r)) + "," + std::to_string(int(m.g)) + "," + std::to_string(int(m.b)) + ")";
}
// The result serves directly as picture coordinates, which holds because one point is one pixel in
// the snapshots.
phone::Rect onScreen(const phone::View& v) { return v.convertRectTo(v.bounds(), nullptr); }

// Pixels that differ from the background colour sampled at the rectangle's corner.
int inkIn(const phone::Bitmap& shot, const phone::Rect& rect, const phone::Bitmap::Pixel& background) {
  int n = 0;
  // Clamped to the picture, so a rectangle that reaches past an edge counts only its visible part.
  // An empty or inverted one counts nothing.
  for (int y = std::max(0, int(rect.minY())); y < std::min(shot.pixelHeight(), int(rect.maxY())); ++y)
    for (int x = std::max(0, int(rect.minX())); x < std::min(shot.pixelWidth(), int(rect.maxX())); ++x) {
      auto p = shot.pixel(x, y);
      // The sum over the channels must exceed 90, which leaves out faint edge smoothing: on white
      // (255 each), a grey of 225 differs by exactly 90 and is not ink, while 224 gives 93 and is.
      if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 90) ++n;
    }
  return n;
}

// ----- the settings and system screens -----

class DrawnSettingsStates : public settingstest::SettingsScreens {};

// Compares the tapped row's button with its own idle look and with a neighbour's in the same
// picture, so a change of the whole screen cannot pass for the disabled look.
TEST_F(DrawnSettingsStates, TheDataUpdateButtonOfTheRunningSetLooksDisabled) {
  ASSERT_TRUE(signIn());
  auto* screen = push(std::make_shared<kiv::DataUpdateVC>());
  // Looks the cell up afresh on each call and answers the first button in it, or null when the row
  // has no cell. Callers ask again after each change, since a table may give the row another cell.
  auto rowButton = [&](int row) -> phone::Button* {
    ui->settle();
    auto* cell = screen->baseTableView()->cellForRow(phone::IndexPath::forRow(row, 0));
    return cell ? dynamic_cast<phone::Button*>(
                      ui->findIf([](phone::View& v) { return dynamic_cast<phone::Button*>(&v) != nullptr; }, cell))
                : nullptr;
  };
  auto* running = rowButton(2);
  ASSERT_TRUE(running);
  // Must be taken before the tap: this idle look is the measure for the other rows now and for the
  // same row at the end.
  auto before = snapshot("drawn_data_update_idle");
  Mean idle = meanIn(*before, onScreen(*running));
  ASSERT_TRUE(ui->tap(*running));
  // A very short wait, so that the checks below meet the set while it still runs; the longer wait
  // further down lets it finish.
  ui->wait(0.01);
  running = rowButton(2);
  auto* other = rowButton(1);
  ASSERT_TRUE(running && other);
  EXPECT_FALSE(running->isEnabled());
  EXPECT_TRUE(other->isEnabled());
  EXPECT_EQ(running->currentTitle(), "更新");
  EXPECT_EQ(running->currentTitleColor().r, phone::Button::disabledTitleColor().r);
  auto shot = snapshot("drawn_data_update_running");
  Mean disabled = meanIn(*shot, onScreen(*running)), enabled = meanIn(*shot, onScreen(*other));
  // The other rows' buttons look as before; the running one does not.
  EXPECT_LT(enabled.distance(idle), 6) << describe(enabled) << " " << describe(idle);
  // Ten times the tolerance allowed for an unchanged button, so small drawing differences cannot
  // satisfy it.
  EXPECT_GT(disabled.distance(enabled), 60) << describe(disabled) << " vs " << describe(enabled);
  ui->wait(3.5);
  EXPECT_TRUE(rowButton(2)->isEnabled());
  auto after = snapshot("drawn_data_update_done");
  EXPECT_LT(meanIn(*after, onScreen(*rowButton(2))).distance(idle), 6);
}

// The button is compared at one place in three pictures: ready, busy, and after the refusal.
TEST_F(DrawnSettingsStates, ThePasswordButtonLooksDisabledWhileTheChangeIsSent) {
  ASSERT_TRUE(signIn());
  auto* screen = push(std::make_shared<kiv::SystemPasswordVC>());
  // A wrong old password on purpose: the change is refused, so the test also covers the button's
  // return after an error.
  ASSERT_TRUE(ui->typeInto(*screen->oldField(), "not-the-password"));
  ASSERT_TRUE(ui->typeInto(*screen->newField(), "Zw#changed2027"));
  ASSERT_TRUE(ui->typeInto(*screen->confirmField(), "Zw#changed2027"));
  ui->pressReturn();
  auto form = snapshot("drawn_password_ready");
  // Measured once and used for all three pictures, which relies on the button not moving while the
  // request runs.
  phone::Rect button = onScreen(*screen->modifyBtn());
  Mean ready = meanIn(*form, button);
  // Holds back the answer to one request by 1.5 seconds. Without it the reply could arrive before
  // the busy state is checked and pictured.
  ASSERT_TRUE(server->control(R"({"code": "iphone_changePassword", "mode": "delay", "seconds": 1.5, "times": 1})"));
  ASSERT_TRUE(ui->tap(*screen->modifyBtn()));
  ui->settle();
  EXPECT_TRUE(screen->isBusy());
  EXPECT_FALSE(screen->modifyBtn()->isEnabled());
  auto busy = snapshot("drawn_password_busy");
  EXPECT_GT(meanIn(*busy, button).distance(ready), 60) << describe(meanIn(*busy, button)) << " vs " << describe(ready);
  ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }));
  EXPECT_EQ(alertMessage(), "原密码错误！");
  // The alert has to go before the last picture, or it could change the colours measured at the
  // button.
  dismissBoxes();
  ui->settle();
  EXPECT_TRUE(screen->modifyBtn()->isEnabled());
  EXPECT_LT(meanIn(*snapshot("drawn_password_answered"), button).distance(ready), 6);
}

// ----- the photo screens -----

std::shared_ptr<phone::Bitmap> swatch(int index, int w, int h) {
  // Plain, clearly different colours; the index wraps, so 3 gives the first colour again.
  static const phone::Color colours[] = {phone::Color(0.85, 0.2, 0.2), phone::Color(0.2, 0.6, 0.25),
                                         phone::Color(0.2, 0.35, 0.85)};
  return phone::Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(colours[index % 3]);
    c.fillRect({0, 0, double(w), double(h)});
  });
}

struct ThreePhotos : kiv::ZeltPhotoBrowserDataSource {
  using Op = kiv::ZeltPhotoBrowserDataSource::Operation;
  // Parallel lists: the same index gives the same colour in both, large and small.
  std::vector<std::shared_ptr<phone::Image>> photos, thumbs;
  ThreePhotos() {
    for (int i = 0; i < 3; ++i) photos.push_back(swatch(i, 640, 480)), thumbs.push_back(swatch(i, 75, 75));
  }
  // Delete and export are announced although their bodies are empty: the viewer test looks at the
  // action and trash items but never presses them.
  bool respondsTo(Op op) const override {
    return op == Op::ImageAtIndex || op == Op::ThumbImageAtIndex || op == Op::DeleteImageAtIndex ||
           op == Op::ExportImageAtIndex;
  }
  int numberOfPhotos() override { return int(photos.size()); }
  // The checked access throws for an index outside 0 to 2; a negative one turns into a huge
  // unsigned value and throws as well.
  std::shared_ptr<phone::Image> imageAtIndex(int i) override { return photos.at(size_t(i)); }
  std::shared_ptr<phone::Image> thumbImageAtIndex(int i) override { return thumbs.at(size_t(i)); }
  void deleteImageAtIndex(int) override {}
  void exportImageAtIndex(int) override {}
  using kiv::ZeltPhotoBrowserDataSource::imageAtIndex;
  using kiv::ZeltPhotoBrowserDataSource::thumbImageAtIndex;
};

struct ThreePhotoGrid : kiv::ZeltThumbsViewController {
  std::shared_ptr<ThreePhotos> source = std::make_shared<ThreePhotos>();
  // The base class loads its view first; the source is handed over afterwards and stays owned by
  // this grid.
  void viewDidLoad() override {
    kiv::ZeltThumbsViewController::viewDidLoad();
    setTitle("照片");
    setDataSource(source);
  }
};

class DrawnPhotoStates : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    // The picker's environment is shared by the whole process, so it is reset here and again in
    // TearDown to keep tests independent.
    phone::ImagePickerController::resetEnvironment();
    kiv::registerAllScreens();
  }
  void TearDown() override {
    // Lets the library's photo work finish, for at most 60 seconds, before the screen is released.
    // The viewer test leaves library null and skips this.
    if (library && library->photos())
      phone::RunLoop::main().runUntil([&] { return library->photos()->isIdle(); }, 60);
    library.reset();
    nav.reset();
    ui->settle();
    phone::ImagePickerController::resetEnvironment();
    // The status bar belongs to the shared application, so whatever a photo screen set would
    // otherwise carry over into the next test.
    phone::Application::shared().setStatusBarHidden(false);
    phone::Application::shared().setStatusBarStyle(phone::StatusBarStyle::Default);
    testsupport::ScreenTest::TearDown();
  }
  phone::Rect itemRect(phone::BarButtonItem& item) { return onScreen(*item.view()); }
  std::shared_ptr<kiv::PhotoMainVC> library;
  std::shared_ptr<kiv::CommonNC> nav;
};

// Steps from photo 0 to 1 to 2. The middle picture, where both arrows are usable, is the reference
// for each arrow's disabled look at its end.
TEST_F(DrawnPhotoStates, TheViewersArrowsLookDisabledAtTheFirstAndLastPhoto) {
  auto grid = std::make_shared<ThreePhotoGrid>();
  nav = std::make_shared<kiv::CommonNC>(grid);
  ui->show(nav);
  ui->settle();
  kiv::ZeltThumbView* first = nullptr;
  // Finds the first photo's thumbnail by its tag, so the order of the views in the grid does not
  // matter.
  for (auto* t : grid->scrollView()->thumbViews())
    if (t->tag() == 0) first = t;
  ASSERT_TRUE(first);
  ASSERT_TRUE(ui->tap(*first));
  ui->settle();
  auto* viewer = dynamic_cast<kiv::ZeltPhotoScrollViewController*>(nav->topViewController());
  ASSERT_TRUE(viewer);
  auto& previous = *viewer->previousButton();
  auto& next = *viewer->nextButton();
  // Taken once, before any step: the taps and the colour comparisons all rely on the arrows
  // keeping their places.
  phone::Rect prevRect = itemRect(previous), nextRect = itemRect(next);

  EXPECT_FALSE(previous.isEnabled());
  auto atFirst = snapshot("drawn_photo_viewer_first");
  ASSERT_TRUE(ui->tapAt(nextRect.center()));
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_TRUE(previous.isEnabled() && next.isEnabled());
  auto middle = snapshot("drawn_photo_viewer_middle");
  ASSERT_TRUE(ui->tapAt(nextRect.center()));
  EXPECT_EQ(viewer->currentIndex(), 2);
  EXPECT_FALSE(next.isEnabled());
  auto atLast = snapshot("drawn_photo_viewer_last");

  // Each arrow drawn lighter while it leads nowhere, as it was when it did.
  Mean prevOff = meanIn(*atFirst, prevRect), prevOn = meanIn(*middle, prevRect);
  Mean nextOn = meanIn(*middle, nextRect), nextOff = meanIn(*atLast, nextRect);
  // A small limit, because a thin glyph fills little of its rectangle: if a tenth of the pixels
  // change by 90, the mean moves by only 9.
  EXPECT_GT(prevOff.distance(prevOn), 8) << describe(prevOff) << " vs " << describe(prevOn);
  EXPECT_GT(nextOff.distance(nextOn), 8) << describe(nextOff) << " vs " << describe(nextOn);
  EXPECT_LT(meanIn(*atLast, prevRect).distance(prevOn), 3);
  // The action and trash items are glyphs: no word on the toolbar.
  for (const auto& item : {viewer->actionButton(), viewer->trashButton()}) {
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<phone::Button>(item->view());
    EXPECT_EQ(button->currentTitle(), "");
    phone::Rect r = itemRect(*item);
    // The background is sampled one pixel inside the corner, where the glyph must not reach; the
    // count then shows that something is drawn in place of the missing title.
    EXPECT_GT(inkIn(*middle, r, middle->pixel(int(r.minX()) + 1, int(r.minY()) + 1)), 40);
  }
  for (const char* word : {"Action", "Trash", "Camera"}) EXPECT_FALSE(ui->isShown(word)) << word;
}

TEST_F(DrawnPhotoStates, TheLibrarysBarAndThePickerAreInChinese) {
  auto menu = std::make_shared<kiv::MenuModel>();
  menu->menuName = "照片";
  menu->linkUri = "PhotoMainVC";
  // Built by name through the screen registry, so it depends on the registration in SetUp. An
  // unknown name or another type of screen ends the test at the next check.
  library = std::dynamic_pointer_cast<kiv::PhotoMainVC>(kiv::createScreen(*menu->linkUri, kiv::ScreenInput(menu)));
  ASSERT_TRUE(library);
  library->setTitle(*menu->menuName);
  nav = std::make_shared<kiv::CommonNC>(library);
  ui->show(nav);
  ui->settle();
  auto& camera = *library->navigationItem()->rightBarButtonItem();
  EXPECT_EQ(camera.systemItem(), phone::BarButtonSystemItem::Camera);
  auto cameraButton = std::dynamic_pointer_cast<phone::Button>(camera.view());
  EXPECT_EQ(cameraButton->currentTitle(), "") << "the camera is a glyph";
  auto bar = snapshot("drawn_photo_library_bar");
  phone::Rect r = itemRect(camera);
  EXPECT_GT(inkIn(*bar, r, bar->pixel(int(r.minX()) + 1, int(r.minY()) + 1)), 60) << "the camera glyph shows";
  EXPECT_FALSE(ui->isShown("Camera"));

  // No camera here: the library opens at once, in the application's language.
  ASSERT_TRUE(ui->tapBarItem(camera));
  // The picker is presented over the navigation controller, not pushed, so it is looked for there;
  // the cast gives null for any other screen.
  auto* picker = dynamic_cast<phone::ImagePickerController*>(nav->presentedViewController());
  ASSERT_TRUE(picker);
  ui->settle();
  EXPECT_EQ(ui->navigationTitle(), "照片");
  EXPECT_TRUE(ui->isShown("没有照片"));
  EXPECT_TRUE(ui->findButton("取消"));
  for (const char* word : {"Photos", "Cancel", "No Pictures"}) EXPECT_FALSE(ui->isShown(word)) << word;
  snapshot("drawn_photo_picker");
  ASSERT_TRUE(ui->tap(*ui->findButton("取消")));
  ui->settle();
  EXPECT_FALSE(nav->presentedViewController());
}

// ----- an address longer than its label -----

class DrawnAddresses : public cusfaulttest::CusfaultScreenTest {};

TEST_F(DrawnAddresses, AnAddressIsWrappedOrCutInsideItsLabel) {
  // Twenty-one characters (a label one line high: cut) and twenty-nine (a
  // label two lines high: wrapped), at 14 points in a 250-point label.
  const std::string cut = "杭州市西湖区文三路一百二十八号三单元五楼东";
  const std::string wrapped = "杭州市西湖区文一西路九百九十八号海创园五号楼一千二百零三室";
  // The addresses must reach the server before the list is shown, since the list loads its rows
  // then.
  ASSERT_TRUE(testsupport::postControl(
      *server, "/control/bills",
      R"({"module": "cusfault", "upsert": [{"taskId": "CT20261201001", "address": ")" + cut +
          R"("}, {"taskId": "CT20261201002", "address": ")" + wrapped + R"("}]})"));
  showList();
  // The address is held by reference; both strings are declared above and outlive the table.
  struct Case {
    const char* taskId;
    const std::string& address;
    double height;
    int lines;
  } cases[] = {{"CT20261201001", cut, 25, 1}, {"CT20261201002", wrapped, 50, 2}};
  // A Chinese character takes about 14 points here, so a line holds 17. Twenty-one need some 294
  // points and overrun the single line; twenty-nine split into 17 and 12 and fit in two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taskId);
    int row = rowOf(c.taskId);
    ASSERT_GE(row, 0);
    // The local variable hides the fixture's method of the same name, hence the explicit this. The
    // call scrolls the row into view, which the snapshot below needs.
    auto* cell = this->cell(row);
    ASSERT_TRUE(cell);
    phone::Label& tips = *cell->tipsName();
    EXPECT_EQ(tips.text(), c.address);
    EXPECT_EQ(tips.frame().width(), 250);
    EXPECT_EQ(tips.frame().height(), c.height);
    EXPECT_EQ(tips.maxLinesShown(), c.lines);
    // Exactly the one-line case must be cut; the two-line case has to show its whole text.
    EXPECT_TRUE(tips.isTruncated() == (c.lines == 1));
    auto shot = snapshot(std::string("drawn_address_") + (c.lines == 1 ? "cut" : "wrapped"));
    phone::Rect label = onScreen(tips);
    // Ink in the label, and none in the row to its right or below its lines.
    auto white = shot->pixel(int(label.maxX()) + 5, int(label.midY()));
    EXPECT_GT(inkIn(*shot, label, white), 200);
    // The strip runs from just right of the label to the edge of the 320-point screen: for a label
    // ending at 300 it covers x 301 to 319. A single differing pixel fails it.
    EXPECT_EQ(inkIn(*shot, {label.maxX() + 1, label.minY(), 320 - label.maxX() - 1, label.height()}, white), 0)
        << "the address runs past its label";
    // The text's own rectangle, usually smaller than the label's, moved to screen coordinates so
    // that it can be split into lines.
    phone::Rect text = tips.convertRectTo(tips.textRect(), nullptr);
    EXPECT_NEAR(text.height(), c.lines * tips.font().lineHeight(), 0.5);
    for (int line = 0; line < c.lines; ++line) {
      double lh = tips.font().lineHeight();
      // Each line needs ink of its own, so a two-line text drawn on one line only would fail at
      // the empty one.
      EXPECT_GT(inkIn(*shot, {label.minX(), text.minY() + line * lh, label.width(), lh}, white), 60) << line;
    }
  }
}

}  // namespace
