// The desktop window under a virtual X server (Xvfb): a click sent through
// the window's own event queue reaches a button; typing reaches the first
// responder; the wheel scrolls. Skipped where no X server can be started.
#include <gtest/gtest.h>

#include <thread>

#include "graphics/render_support.h"
#include "graphics/virtual_display.h"
#include "platform/present/presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

// SDL loads the X libraries with dlopen and unloads them when its video
// stops; what they keep for the life of a connection would then be reported
// by the leak checker without a name to suppress it by. In this test program
// nothing is unloaded.
extern "C" int dlclose(void*) { return 0; }

// The X and SDL libraries, and fontconfig under pango, keep allocations for
// the life of the process; the shared test main leaves them out of the leak
// checker's report.

namespace {

// Steps the presenter until `done` or a number of steps passed.
bool stepUntil(phone::Presenter& p, const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) {
    p.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace

class PresenterWindow : public kivtest::RenderTest {
 protected:
  void SetUp() override {
    display_ = std::make_unique<kivtest::VirtualDisplay>();
    if (!display_->ok()) GTEST_SKIP() << "no X server for the window test: " << display_->why();
    setenv("DISPLAY", display_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    kivtest::RenderTest::SetUp();
  }
  void TearDown() override {
    if (!display_ || !display_->ok()) return;
    kivtest::RenderTest::TearDown();
    display_.reset();
  }
  std::unique_ptr<kivtest::VirtualDisplay> display_;
};

TEST_F(PresenterWindow, ClickThroughTheWindowReachesAButton) {
  auto button = phone::Button::make(phone::ButtonType::System, {60, 200, 200, 44});
  button->setTitle("提交工单");
  button->setBackgroundColor(phone::Color::rgb255(230, 240, 255));
  int taps = 0;
  button->addAction([&] { ++taps; }, phone::ControlEvents::TouchUpInside);
  window_->addSubview(button);

  phone::Presenter presenter;
  std::string error;
  if (!presenter.open(&error)) GTEST_SKIP() << "the window could not be opened on " << display_->display() << ": " << error;
  EXPECT_GE(presenter.framesDrawn(), 1);

  presenter.postClick({160, 222});
  EXPECT_TRUE(stepUntil(presenter, [&] { return taps == 1; })) << "taps: " << taps;
  // A click beside it does nothing.
  presenter.postClick({20, 400});
  for (int i = 0; i < 5; ++i) presenter.step();
  EXPECT_EQ(taps, 1);
  // A press, a drag out and a release outside is no tap.
  presenter.postMouseButton({160, 222}, true);
  presenter.postMouseMotion({160, 400}, true);
  presenter.postMouseButton({160, 400}, false);
  for (int i = 0; i < 5; ++i) presenter.step();
  EXPECT_EQ(taps, 1);
  // Moving the pointer onto the button first (no button held) takes nothing
  // from the click that follows: the first click acts.
  presenter.postMouseMotion({20, 400}, false);
  presenter.postMouseMotion({150, 220}, false);
  for (int i = 0; i < 5; ++i) presenter.step();
  presenter.postClick({150, 220});
  EXPECT_TRUE(stepUntil(presenter, [&] { return taps == 2; })) << "taps: " << taps;

  EXPECT_TRUE(presenter.saveScreenshot(kivtest::outputDir() / "presenter_window.png"));
  auto shot = phone::Bitmap::fromFile(kivtest::outputDir() / "presenter_window.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->pixelWidth(), 640);
  EXPECT_EQ(shot->pixelHeight(), 1136);
  EXPECT_LE(kivtest::colourDistance(shot->pixel(130, 410), 230, 240, 255), 6);
  presenter.close();
  EXPECT_FALSE(presenter.isOpen());
}

TEST_F(PresenterWindow, TypingReachesTheFirstResponderAndTheWheelScrolls) {
  auto field = std::make_shared<phone::TextField>(phone::Rect{20, 60, 280, 31});
  field->setBorderStyle(phone::TextBorderStyle::RoundedRect);
  field->setPlaceholder("工单号");
  window_->addSubview(field);
  auto scroll = std::make_shared<phone::ScrollView>(phone::Rect{0, 120, 320, 300});
  scroll->setContentSize({320, 2000});
  scroll->setBackgroundColor(phone::Color::white(0.9));
  window_->addSubview(scroll);

  phone::Presenter presenter;
  std::string error;
  if (!presenter.open(&error)) GTEST_SKIP() << "the window could not be opened: " << error;

  presenter.postClick({160, 75});
  ASSERT_TRUE(stepUntil(presenter, [&] { return field->isFirstResponder(); }));
  presenter.postText("GD2024");
  presenter.postText("派单");
  presenter.postKey("Backspace");
  EXPECT_TRUE(stepUntil(presenter, [&] { return field->text() == "GD2024派"; })) << field->text();

  int before = presenter.framesDrawn();
  presenter.postWheel({160, 250}, -3);  // turned down: the content moves up
  EXPECT_TRUE(stepUntil(presenter, [&] { return scroll->contentOffset().y > 0; }));
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 120);
  presenter.postWheel({160, 250}, 10);  // back up, stopping at the top
  EXPECT_TRUE(stepUntil(presenter, [&] { return scroll->contentOffset().y == 0; }));
  // A drag with the button held scrolls too: the content follows the pointer.
  presenter.postMouseButton({160, 350}, true);
  for (int y = 340; y >= 250; y -= 10) presenter.postMouseMotion({160, double(y)}, true);
  presenter.postMouseButton({160, 250}, false);
  EXPECT_TRUE(stepUntil(presenter, [&] { return scroll->contentOffset().y >= 80; })) << scroll->contentOffset().y;
  EXPECT_GT(presenter.framesDrawn(), before) << "changes are drawn";
  presenter.saveScreenshot(kivtest::outputDir() / "presenter_typing.png");
}

namespace {
struct ZoomDelegate : phone::ScrollViewDelegate {
  phone::View* zoomed = nullptr;
  phone::View* viewForZoomingInScrollView(phone::ScrollView&) override { return zoomed; }
};
}  // namespace

TEST_F(PresenterWindow, TheWheelWithCtrlHeldZoomsWhatCanZoom) {
  auto page = std::make_shared<phone::ScrollView>(phone::Rect{0, 100, 320, 300});
  auto content = std::make_shared<phone::View>(phone::Rect{0, 0, 320, 300});
  content->setBackgroundColor(phone::Color(0.2, 0.4, 0.8));
  page->addSubview(content);
  page->setContentSize({320, 300});
  page->setMaximumZoomScale(5);
  ZoomDelegate zoom;
  zoom.zoomed = content.get();
  page->setDelegate(&zoom);
  window_->addSubview(page);

  phone::Presenter presenter;
  std::string error;
  if (!presenter.open(&error)) GTEST_SKIP() << "the window could not be opened: " << error;
  presenter.postWheel({160, 250}, 2, true);
  EXPECT_TRUE(stepUntil(presenter, [&] { return page->zoomScale() > 1; }));
  EXPECT_NEAR(page->zoomScale(), 1.5625, 1e-9);
  // Without Ctrl the same wheel scrolls the zoomed content.
  presenter.postWheel({160, 250}, -1, false);
  EXPECT_TRUE(stepUntil(presenter, [&] { return page->contentOffset().y > 100; })) << page->contentOffset().y;
  EXPECT_NEAR(page->zoomScale(), 1.5625, 1e-9);
}
