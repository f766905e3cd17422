// The signature pad: strokes and dots on the canvas, the JPEG it stores
// (ink where drawn, white elsewhere), reopening, wiping, and every way a
// save can fail.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <functional>

#include "KivSDK/core/Global.h"
#include "KivSDK/sign/PaintMaskVC.h"
#include "KivSDK/sign/SignUtil.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/graphics/bitmap.h"
#include "support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Draws on a PaintMaskVC with simulated touches, then checks the canvas, the message box and the
// bytes on disk. The user is signed in before each test because the file name is built from the
// user id. A typical test opens a pad, draws with drag() or tap(), calls finish() to press the
// button and collect the message, and decodes the file with storedPicture(). Finished keeps the
// picture handed to the delegate. The pixel check takes a distance function, so a test describes
// its marks as geometry and not as a reference picture.
struct Finished : kiv::SignDelegate {
  std::shared_ptr<phone::Image> image;
  void signDidfinished(const std::shared_ptr<phone::Image>& i) override { image = i; }
};

class SignPad : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    signIn("U1001");
  }
  // Replaces the global user, so a test can switch users midway. The id is not checked here, which
  // lets a test sign in with an id that the pad must refuse.
  void signIn(const std::string& userId) {
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = userId;
    user->loginName = "zhangwei";
    kiv::Global::setUser(user);
  }
  fs::path signFolder() { return phone::documentsFolder() / "Sign"; }
  fs::path signFile(const std::string& userId) { return signFolder() / ("sign_" + userId + ".png"); }

  // Each call makes a new pad in a new navigation controller, so a picture found on it at once was
  // not drawn on that pad.
  std::shared_ptr<kiv::PaintMaskVC> open() {
    auto pad = std::make_shared<kiv::PaintMaskVC>();
    ui->show(std::make_shared<kiv::CommonNC>(pad));
    return pad;
  }
  // A point of the pad's view in window coordinates.
  phone::Point inWindow(kiv::PaintMaskVC& pad, phone::Point p) { return pad.view()->convertPointTo(p, nullptr); }
  // A finger drag from a to b (view coordinates), then a pause so that the
  // next touch does not count as a repeated tap.
  void drag(kiv::PaintMaskVC& pad, phone::Point a, phone::Point b) {
    auto& w = ui->window();
    w.sendTouch(phone::TouchPhase::Began, inWindow(pad, a));
    // The last step, i = 8, lands exactly on b, so the Ended touch adds no further distance. From
    // x = 40 to 260, step 4 is at 150.
    for (int i = 1; i <= 8; ++i)
      w.sendTouch(phone::TouchPhase::Moved, inWindow(pad, {a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8}));
    w.sendTouch(phone::TouchPhase::Ended, inWindow(pad, b));
    ui->wait(1);
  }
  // With pause false the next tap follows at once and counts as a repeat, which the wiping test
  // needs.
  void tap(kiv::PaintMaskVC& pad, phone::Point p, bool pause = true) {
    ui->tapAt(inWindow(pad, p));
    if (pause) ui->wait(1);
  }
  // Taps the right button and answers the message box's text (closing it,
  // after writing the picture of it when named).
  std::string finish(kiv::PaintMaskVC& pad, const std::string& picture = "") {
    EXPECT_TRUE(pad.rightButton());
    // ASSERT_ macros return void and cannot be used in a function that returns a string. The
    // failure is recorded by EXPECT_, and the early return keeps a null pointer from being used.
    if (!pad.rightButton()) return "";
    EXPECT_EQ(pad.rightButton()->currentTitle(), kiv::Global::lang("finished"));
    EXPECT_TRUE(ui->tap(*pad.rightButton()));
    auto* alert = ui->alert();
    EXPECT_TRUE(alert);
    if (!alert) return "";
    EXPECT_EQ(alert->title(), kiv::Global::lang("systemTip"));
    // Copied before the button is pressed, because alert points at the box that the press closes.
    std::string message = alert->message();
    if (!picture.empty()) snapshot(picture);
    ui->pressAlertButton("确定");
    return message;
  }
  std::shared_ptr<phone::Bitmap> storedPicture(const std::string& userId) {
    auto bytes = phone::readFile(signFile(userId));
    if (!bytes) return nullptr;
    auto format = phone::sniffImageFormat(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // A wrong format is only recorded as a failure; decoding still goes on. Null comes back when
    // the file cannot be read, so callers assert the result.
    EXPECT_EQ(format, phone::ImageFormat::JPEG) << "the file holds JPEG data despite its name";
    return phone::Bitmap::fromData(*bytes);
  }
};

// Plain integer average of the three colour channels: 0 is black, 255 is white, and pure red gives
// 85. Alpha is not looked at.
int grey(const phone::Bitmap& b, int x, int y) {
  auto p = b.pixel(x, y);
  return (p.r + p.g + p.b) / 3;
}

// `distance` answers how far a pixel centre lies outside the nearest mark
// (negative inside): pixels well inside a mark are ink, pixels more than 4
// pixels outside every mark are white.
void expectInkOnlyAt(const phone::Bitmap& b, const std::function<double(double, double)>& distance) {
  // Counted over the whole bitmap and reported as two totals, so a misplaced mark does not print
  // one failure for each pixel.
  int stray = 0, missing = 0;
  for (int y = 0; y < b.pixelHeight(); ++y)
    for (int x = 0; x < b.pixelWidth(); ++x) {
      // Distance is taken from the pixel's centre: pixel (150, 200) is measured at (150.5, 200.5).
      double d = distance(x + 0.5, y + 0.5);
      int g = grey(b, x, y);
      // Nothing is asked of pixels between -0.5 and 4, where soft edges and JPEG losses make the
      // grey value uncertain.
      if (d > 4 && g < 235) ++stray;
      if (d < -0.5 && g > 100) ++missing;
    }
  EXPECT_EQ(stray, 0) << "ink (or black) where nothing was drawn";
  EXPECT_EQ(missing, 0) << "no ink where a mark was drawn";
}

double segmentDistance(double px, double py, phone::Point a, phone::Point b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  // t is the nearest point's place along the segment, clamped so that points beyond an end measure
  // to that end. len is the squared length; when it is 0 the segment is a point and the division
  // is skipped. For (150, 210) against (40, 200)-(260, 200), t = 110 * 220 / 48400 = 0.5 and the
  // distance is 10.
  double t = len > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len, 0.0, 1.0) : 0;
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

}  // namespace

TEST_F(SignPad, NothingDrawnSavesNothing) {
  auto pad = open();
  EXPECT_EQ(ui->navigationTitle(), kiv::Global::lang("sign"));
  EXPECT_FALSE(pad->drawImage()->image());
  snapshot("sign_empty");
  EXPECT_EQ(finish(*pad, "sign_empty_no_sign"), kiv::Global::lang("noSign"));
  // Looks for the folder and not just the file: the attempt must stop before anything is created
  // on disk.
  EXPECT_FALSE(fs::exists(signFolder()));
}

TEST_F(SignPad, StrokesAndDotsAreStoredAsJpegOnWhiteAndReopen) {
  auto pad = open();
  Finished told;
  pad->setSignDelegate(&told);
  // A stroke and a tap; the ink runs 10 points above the finger.
  const phone::Point a{40, 210}, b{260, 210}, dot{160, 320};
  drag(*pad, a, b);
  tap(*pad, dot);
  ASSERT_TRUE(pad->drawImage()->image());
  snapshot("sign_drawn");

  EXPECT_EQ(finish(*pad, "sign_saved"), kiv::Global::lang("signFinished"));
  ASSERT_TRUE(told.image) << "the delegate hears the finished picture";
  ASSERT_TRUE(fs::is_regular_file(signFile("U1001")));
  auto stored = storedPicture("U1001");
  ASSERT_TRUE(stored);
  // One pixel for each point of the view, so the view coordinates used for drawing also address
  // the stored bitmap.
  EXPECT_EQ(stored->pixelWidth(), int(pad->view()->bounds().width()));
  EXPECT_EQ(stored->pixelHeight(), int(pad->view()->bounds().height()));
  // The finger's y of 210 becomes ink at 200, and the dot's 320 becomes 310.
  const phone::Point inkA{a.x, a.y - 10}, inkB{b.x, b.y - 10}, inkDot{dot.x, dot.y - 10};
  // The line 3 points wide, the dot 6 points across.
  EXPECT_LT(grey(*stored, 150, 200), 60);
  EXPECT_GT(grey(*stored, 150, 210), 235) << "no ink under the finger itself";
  EXPECT_LT(grey(*stored, 160, 310), 60);
  // The centre of pixel 162 is about 2.55 from the dot's middle, inside its radius of 3. Pixel 165
  // below is about 5.52 away and must be white.
  EXPECT_LT(grey(*stored, 162, 310), 60);
  EXPECT_GT(grey(*stored, 165, 310), 235);
  // This centre, y = 204.5, lies 3 outside the line's edge at 201.5, closer than the margin of 4
  // that expectInkOnlyAt() leaves unchecked.
  EXPECT_GT(grey(*stored, 150, 204), 235);
  expectInkOnlyAt(*stored, [&](double x, double y) {
    // Taking off half the line's width turns the distance from the centre line into one from the
    // edge, negative inside. The smaller of the two results then describes both marks together.
    double line = segmentDistance(x, y, inkA, inkB) - 1.5;
    double round = std::hypot(x - inkDot.x, y - inkDot.y) - 3;
    return std::min(line, round);
  });

  // Opened again: the stored signature, and a new stroke adds to it.
  ui->show(std::make_shared<kiv::CommonNC>(std::make_shared<phone::ViewController>()));
  // Drops the test's own reference to the first pad once another controller is shown, so the next
  // one opens without it.
  pad.reset();
  auto again = open();
  ASSERT_TRUE(again->drawImage()->image());
  snapshot("sign_reopened");
  // The new ink runs from y = 50 to 150 at x = 160, clear of the old line at 200 and the dot at
  // 310, so a lost or shifted mark cannot hide behind another.
  const phone::Point c{160, 60}, d{160, 160};
  drag(*again, c, d);
  snapshot("sign_added");
  EXPECT_EQ(finish(*again), kiv::Global::lang("signFinished"));
  auto both = storedPicture("U1001");
  ASSERT_TRUE(both);
  expectInkOnlyAt(*both, [&](double x, double y) {
    double line = segmentDistance(x, y, inkA, inkB) - 1.5;
    double round = std::hypot(x - inkDot.x, y - inkDot.y) - 3;
    double added = segmentDistance(x, y, {c.x, c.y - 10}, {d.x, d.y - 10}) - 1.5;
    return std::min({line, round, added});
  });

  // Another user has a file of his own and starts empty.
  auto first = phone::readFile(signFile("U1001"));
  signIn("U1002");
  auto other = open();
  EXPECT_FALSE(other->drawImage()->image());
  tap(*other, {100, 100});
  EXPECT_EQ(finish(*other), kiv::Global::lang("signFinished"));
  EXPECT_TRUE(fs::is_regular_file(signFile("U1002")));
  // Compares all the bytes, so any change to the first user's file by the second user's save would
  // show.
  EXPECT_EQ(phone::readFile(signFile("U1001")), first);
}

TEST_F(SignPad, ThreeQuickTapsWipeAndTheStoredFileStays) {
  auto pad = open();
  drag(*pad, {50, 100}, {200, 100});
  EXPECT_EQ(finish(*pad), kiv::Global::lang("signFinished"));
  auto before = phone::readFile(signFile("U1001"));
  ASSERT_TRUE(before);

  tap(*pad, {100, 300}, false);
  tap(*pad, {100, 300}, false);
  // The earlier stroke is still on the canvas as well, so this pins that two quick taps do not
  // wipe yet.
  ASSERT_TRUE(pad->drawImage()->image()) << "two taps leave dots";
  tap(*pad, {100, 300}, false);
  EXPECT_FALSE(pad->drawImage()->image()) << "the third quick tap wipes";
  snapshot("sign_wiped");
  // A wiped canvas counts as nothing drawn, so the save is refused and the earlier file is neither
  // overwritten nor deleted.
  EXPECT_EQ(finish(*pad), kiv::Global::lang("noSign"));
  EXPECT_EQ(phone::readFile(signFile("U1001")), before);
}

TEST_F(SignPad, UserIdsThatCannotNameAFileSaveNothing) {
  for (const char* id : {"", "../U1001", "a/b", "a\\b", "..", "u 1", "张伟", "U1001.png"}) {
    SCOPED_TRACE(id);
    signIn(id);
    auto pad = open();
    EXPECT_FALSE(pad->drawImage()->image()) << "nothing read for such an id";
    // A dot has to be there first: an empty canvas would be answered with "noSign" and the id
    // would not be what stops the save.
    tap(*pad, {100, 100});
    EXPECT_EQ(finish(*pad), kiv::Global::lang("signUserInvalid"));
    EXPECT_FALSE(fs::exists(signFolder()));
    EXPECT_FALSE(fs::exists(phone::documentsFolder() / "U1001"));
  }
  // No user at all is answered in the same way as an id that cannot be used.
  kiv::Global::setUser(nullptr);
  auto pad = open();
  tap(*pad, {100, 100});
  EXPECT_EQ(finish(*pad, "sign_user_invalid"), kiv::Global::lang("signUserInvalid"));
  for (const char* id : {"U1001", "zhang_wei-2", "A"}) EXPECT_TRUE(kiv::SignUtil::isUsableUserId(id)) << id;
}

TEST_F(SignPad, AFailedWriteSaysSoAndKeepsTheOldFile) {
  auto pad = open();
  drag(*pad, {50, 100}, {200, 100});
  EXPECT_EQ(finish(*pad), kiv::Global::lang("signFinished"));
  auto before = phone::readFile(signFile("U1001"));
  ASSERT_TRUE(before);
  auto drawn = pad->drawImage()->image();
  // Makes the canvas differ from the stored picture, so the later comparison with the old bytes
  // would notice a write that went through.
  drag(*pad, {50, 200}, {200, 200});
  ASSERT_NE(pad->drawImage()->image(), drawn) << "drawing goes on after a save";
  snapshot("sign_second_stroke");

  // The file may not grow past 1 KB, as on a full disk.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with an error that the save can report.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Tapped directly and not through finish(), so the limit can be lifted right after the tap,
  // before snapshot() writes its picture.
  ASSERT_TRUE(ui->tap(*pad->rightButton()));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("signSaveFailed"));
  snapshot("sign_save_failed");
  ui->pressAlertButton("确定");
  EXPECT_EQ(phone::readFile(signFile("U1001")), before);
  auto names = phone::listFolder(signFolder());
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 1u) << "no temporary file is left behind";

  // The folder cannot be made: a file stands where it would go.
  fs::remove_all(signFolder());
  phone::writeFileAtomically(signFolder(), "not a folder", fs::perms::owner_all);
  EXPECT_EQ(finish(*pad), kiv::Global::lang("signSaveFailed"));
  // The file in the folder's place must survive too: a failed save does not clear the way by
  // replacing it.
  EXPECT_EQ(phone::readFile(signFolder()), std::optional<std::string>("not a folder"));
}

TEST_F(SignPad, SavingMakesTheFolderButNotItsParents) {
  auto folder = phone::documentsFolder() / "missing" / "Sign";
  std::string error;
  // Only the last level, "Sign", may be created. Its parent "missing" does not exist, so the save
  // fails and leaves no part of the path behind.
  EXPECT_FALSE(kiv::SignUtil::saveCanvas("x", folder, "sign_U1001.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(phone::documentsFolder() / "missing"));
  // Joined to the folder, this name would land one level up in the documents folder, so it must be
  // refused as a file name.
  EXPECT_FALSE(kiv::SignUtil::saveCanvas("x", signFolder(), "../escape.png", &error));
  EXPECT_FALSE(fs::exists(phone::documentsFolder() / "escape.png"));
  EXPECT_TRUE(kiv::SignUtil::saveCanvas("x", signFolder(), "sign_U1001.png", &error)) << error;
  // The save just above put the single byte "x" in this file. Undecodable content and a file that
  // does not exist both read as no picture.
  EXPECT_FALSE(kiv::SignUtil::getSignImage(signFile("U1001"))) << "bytes that are no picture read as none";
  EXPECT_FALSE(kiv::SignUtil::getSignImage(signFile("nobody")));
}

TEST_F(SignPad, PushedFromATabbedScreenItHidesTheTabBarUntilPopped) {
  auto root = std::make_shared<phone::ViewController>();
  auto nav = std::make_shared<kiv::CommonNC>(root);
  auto tabs = std::make_shared<phone::TabBarController>();
  tabs->setViewControllers({nav});
  ui->show(tabs);
  auto pad = std::make_shared<kiv::PaintMaskVC>();
  // The pad is handed the root controller, not the navigation controller, yet must end up on top
  // of that controller's stack.
  pad->pushViewControllerFromSuperVC(*root, false);
  ui->settle();
  EXPECT_EQ(nav->topViewController(), pad.get());
  EXPECT_TRUE(tabs->isTabBarHidden());
  snapshot("sign_pushed_from_tabs");
  // A memory warning leaves the canvas as it is.
  tap(*pad, {120, 120});
  auto canvas = pad->drawImage()->image();
  pad->didReceiveMemoryWarning();
  EXPECT_EQ(pad->drawImage()->image(), canvas);
  nav->popViewController(false);
  ui->settle();
  EXPECT_FALSE(tabs->isTabBarHidden());
}
