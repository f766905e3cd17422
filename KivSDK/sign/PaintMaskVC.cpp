/*
 * A signature pad that turns touches into ink on an image and saves the result as a JPEG named
 * after the signed-in user. Each touch step redraws the whole picture: strokeTo copies the current
 * image into a new bitmap, adds one line and puts it back in drawImage_, so that image view holds
 * the only copy of the drawing. An earlier signature is loaded as the starting picture. The right
 * bar button runs cutCanvas, which flattens, encodes and saves the drawing before it tells the
 * delegate.
 */
#include "KivSDK/sign/PaintMaskVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/sign/SignUtil.h"
#include "KivSDK/user/UserModel.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics_context.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
// The ink runs this far above the fingertip.
constexpr double kInkAbove = 10;
constexpr double kLineWidth = 3.0;
constexpr double kDotWidth = 6.0;
}  // namespace

PaintMaskVC::PaintMaskVC() { initialize(); }

void PaintMaskVC::initialize() {
  // Without a usable user id path_ stays empty, and viewDidLoad then starts with a blank pad.
  if (auto name = getFileName()) path_ = getSignSaveFullPath() / *name;
  setTitle(Global::lang("sign"));
}

void PaintMaskVC::loadView() {
  BaseVC::loadView();
  view()->setFrame({0, 0, 320, 416});
}

void PaintMaskVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  v->setBackgroundColor(phone::Color::white());
  drawImage_ = std::make_shared<phone::ImageView>(v->bounds());
  drawImage_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  // The loaded signature becomes the canvas itself: new strokes are added to it, and finishing
  // without drawing saves it again.
  if (path_) drawImage_->setImage(SignUtil::getSignImage(*path_));
  v->addSubview(drawImage_);
}

void PaintMaskVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle(Global::lang("finished"));
  // Dropping the target first keeps one press from running cutCanvas twice when the same button is
  // set up again.
  rightButton_->removeTarget(this, phone::ControlEvents::TouchUpInside);
  rightButton_->addTarget(this, &PaintMaskVC::cutCanvas, phone::ControlEvents::TouchUpInside);
}

std::filesystem::path PaintMaskVC::getSignSaveFullPath() const { return SignUtil::getDefaultSignSavePath(); }

std::optional<std::string> PaintMaskVC::getFileName() const {
  auto user = Global::user();
  // The id becomes part of a file name, so one that isUsableUserId rejects gives no name at all.
  if (!user || !SignUtil::isUsableUserId(user->userId)) return std::nullopt;
  return SignUtil::fileNameForUser(user->userId);
}

void PaintMaskVC::pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated) {
  auto* nav = superVC.navigationController();
  if (!nav) return;
  // The tab bar is hidden while the pad is on the stack.
  setHidesBottomBarWhenPushed(true);
  nav->pushViewController(self(), animated);
}

phone::Point PaintMaskVC::touchPoint(const phone::Touch& touch) {
  phone::Point p = touch.locationIn(view());
  // A finger at y = 200 draws at y = 190, so the line is not hidden under it.
  p.y -= kInkAbove;
  return p;
}

void PaintMaskVC::wipe() {
  // Removes the image but keeps the view; cutCanvas reads the missing image as no signature.
  if (drawImage_) drawImage_->setImage(nullptr);
}

void PaintMaskVC::touchesBegan(const std::vector<phone::Touch>& touches, const phone::Event&) {
  if (touches.empty()) return;
  if (!drawImage_) {
    drawImage_ = std::make_shared<phone::ImageView>(view()->bounds());
    drawImage_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
    view()->addSubview(drawImage_);
  }
  // Cleared at each touch so that touchesEnded can tell a tap from a stroke.
  mouseSwiped_ = false;
  // A third quick tap clears the pad, along with the dots the first two taps left.
  if (touches.front().tapCount == 3) {
    wipe();
    return;
  }
  lastPoint_ = touchPoint(touches.front());
}

void PaintMaskVC::touchesMoved(const std::vector<phone::Touch>& touches, const phone::Event&) {
  if (touches.empty() || !drawImage_) return;
  mouseSwiped_ = true;
  phone::Point current = touchPoint(touches.front());
  strokeTo(lastPoint_, current, kLineWidth);
  // The end of this piece is the start of the next, so the short lines join into one stroke.
  lastPoint_ = current;
}

void PaintMaskVC::touchesEnded(const std::vector<phone::Touch>& touches, const phone::Event&) {
  if (touches.empty() || !drawImage_) return;
  // The closing touch of a triple tap wipes again instead of leaving a dot on the cleared pad.
  if (touches.front().tapCount == 3) {
    wipe();
    return;
  }
  // A tap without movement draws a line of no length; its round caps make a dot 6 wide.
  if (!mouseSwiped_) strokeTo(lastPoint_, lastPoint_, kDotWidth);
}

void PaintMaskVC::strokeTo(phone::Point from, phone::Point to, double width) {
  phone::Size size = view()->bounds().size;
  // Keeps the bitmap at least one pixel each way, even when the view has no size.
  int w = std::max(1, int(size.width)), h = std::max(1, int(size.height));
  std::shared_ptr<phone::Image> old = drawImage_->image();
  phone::Size canvasSize = drawImage_->frame().size;
  auto image = phone::Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    // The old picture goes in first, so the new line lies on top and earlier ink is kept.
    if (old) c.drawImage(*old, {0, 0, canvasSize.width, canvasSize.height});
    c.setLineCap(phone::LineCap::Round);
    c.setLineWidth(width);
    c.setStrokeColor(phone::Color::black());
    c.beginPath();
    c.moveTo(from.x, from.y);
    c.addLineTo(to.x, to.y);
    c.strokePath();
  });
  drawImage_->setImage(image);
}

void PaintMaskVC::cutCanvas(phone::Button*) {
  const std::string tip = Global::lang("systemTip");
  std::shared_ptr<phone::Image> canvas = drawImage_ ? drawImage_->image() : nullptr;
  if (!canvas) {
    UIMessageShow::showMsgWithTitle(tip, Global::lang("noSign"));
    return;
  }
  // The name is asked for again instead of taken from path_, so the file belongs to the user
  // signed in at this moment.
  auto name = getFileName();
  if (!name) {
    auto user = Global::user();
    LogUtil::error("the user id cannot name a signature file: \"" + (user ? user->userId : std::string()) + "\"",
                   "sign");
    UIMessageShow::showMsgWithTitle(tip, Global::lang("signUserInvalid"));
    return;
  }
  // A JPEG has no transparency: the canvas goes onto white first, so the
  // ink never ends up black on black.
  phone::Size size = canvas->size();
  // A bitmap gives its real pixel count, so nothing is lost to scaling; other images fall back to
  // their size.
  auto* bitmap = dynamic_cast<phone::Bitmap*>(canvas.get());
  int w = bitmap ? bitmap->pixelWidth() : int(size.width);
  int h = bitmap ? bitmap->pixelHeight() : int(size.height);
  auto flat = phone::Bitmap::draw(std::max(1, w), std::max(1, h), 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(phone::Color::white());
    c.fillRect({0, 0, double(w), double(h)});
    c.drawImage(*canvas, {0, 0, double(w), double(h)});
  });
  std::vector<uint8_t> jpeg = flat ? flat->encodeJPEG(1.0) : std::vector<uint8_t>{};
  std::string error = jpeg.empty() ? "the canvas could not be encoded" : "";
  // With no JPEG data the test stops here, so saveCanvas is not run and the encoding message stays
  // in error for the log.
  if (jpeg.empty() ||
      !SignUtil::saveCanvas(std::string(jpeg.begin(), jpeg.end()), getSignSaveFullPath(), *name, &error)) {
    LogUtil::error("the signature was not saved: " + error, "sign");
    UIMessageShow::showMsgWithTitle(tip, Global::lang("signSaveFailed"));
    return;
  }
  // Reached only after a successful save. The delegate gets the canvas as drawn, not the copy on
  // white.
  if (auto* d = signDelegate_.get()) d->signDidfinished(canvas);
  UIMessageShow::showMsgWithTitle(tip, Global::lang("signFinished"));
}

}  // namespace kiv
