/*
 * Shows the key window in an SDL window: SDL events become touches, scrolling and text input, and
 * cairo paints the view tree into a bitmap that is copied to a texture. Two paths drive it: step()
 * polls, drains the run loop and draws once, while run() registers the presenter as a run-loop
 * source whose dispatch() polls and draws. Both work on the state in Impl, where a non-null
 * texture means "open". open() saves the animation and clock settings that close() puts back.
 */
#include "platform/present/presenter.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "platform/ui/animation.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace phone {

namespace {
// Seconds on a monotonic clock, so a change of the system time cannot stall or rush the frame
// pacing.
double realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The scroll view under a point that can move by (dx, dy), nearest first.
constexpr double kWheelStep = 40;  // points per notch
}  // namespace

struct Presenter::Impl {
  Options options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::shared_ptr<Bitmap> canvas;
  bool videoStarted = false;
  bool quit = false;
  bool mouseDown = false;
  // Whether run() has registered the presenter as a source; keeps it from being added twice, or
  // removed without having been added.
  bool attached = false;
  bool needsDraw = true;
  // What the renderer reported for the last frame. With Animator::inFlight() it decides whether
  // passing time alone makes a new frame due.
  bool lastAnimated = false;
  // The tree's generation at the last draw; a different value now means the picture is out of
  // date.
  uint64_t drawnGeneration = 0;
  double lastFrame = 0;
  int frames = 0;
  bool savedTimed = false, savedVirtual = false;
  int pixelW = 0, pixelH = 0;

  // Event positions are in pixels, views in points: at scale 2, pixel 101 is point 50.5.
  Point toPoints(int x, int y) const { return {x / options.scale, y / options.scale}; }
  int toPixels(double v) const { return int(std::lround(v * options.scale)); }

  void handle(const SDL_Event& e);
  void pump();
  void drawIfNeeded();
  void draw();
};

void Presenter::Impl::handle(const SDL_Event& e) {
  // Looked up afresh for each event, since handling the one before may have changed the key
  // window.
  Window* w = Window::keyWindow();
  switch (e.type) {
    case SDL_QUIT: quit = true; return;
    case SDL_WINDOWEVENT:
      // Other window events, such as being uncovered, may mean the shown pixels were lost, so the
      // frame is drawn again.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
      else needsDraw = true;
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || !w) return;
      mouseDown = true;
      w->sendTouch(TouchPhase::Began, toPoints(e.button.x, e.button.y));
      return;
    case SDL_MOUSEMOTION:
      // Movement counts as a drag only after a press seen here and with the left button still
      // down; plain hovering sends no touch.
      if (!mouseDown || !w || !(e.motion.state & SDL_BUTTON_LMASK)) return;
      w->sendTouch(TouchPhase::Moved, toPoints(e.motion.x, e.motion.y));
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown || !w) return;
      mouseDown = false;
      w->sendTouch(TouchPhase::Ended, toPoints(e.button.x, e.button.y));
      return;
    case SDL_MOUSEWHEEL: {
      if (!w) return;
      int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      // SDL counts x to the right and y upwards as positive. One notch up gives dy = 40, one notch
      // to the right gives dx = -40.
      double dx = -e.wheel.x * flip * kWheelStep, dy = e.wheel.y * flip * kWheelStep;
      // The wheel turned up shows what is above: content moves down (dy > 0).
      Point at = toPoints(e.wheel.mouseX, e.wheel.mouseY);
      // With Ctrl held the wheel zooms what can zoom under the pointer.
      if ((SDL_GetModState() & KMOD_CTRL) && w->zoomWheel(at, e.wheel.y * flip)) return;
      w->scrollWheel(at, dx, dy);
      return;
    }
    case SDL_TEXTINPUT: {
      if (!w) return;
      // The cast gives null both when there is no first responder and when it takes no text; the
      // event is then dropped.
      if (auto* input = dynamic_cast<TextInput*>(w->firstResponder())) input->insertText(e.text.text);
      return;
    }
    case SDL_KEYDOWN: {
      if (!w) return;
      auto* input = dynamic_cast<TextInput*>(w->firstResponder());
      if (!input) return;
      SDL_Keycode k = e.key.keysym.sym;
      // Printable characters arrive as SDL_TEXTINPUT, so handling them here as well would insert
      // them twice.
      if (k == SDLK_BACKSPACE) input->deleteBackward();
      else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) input->returnKey();
      return;
    }
    default: return;
  }
}

void Presenter::Impl::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void Presenter::Impl::draw() {
  Window* w = Window::keyWindow();
  cairo_surface_t* s = canvas->surface();
  {
    // The enclosing block ends this context before the surface's bytes are read below.
    GraphicsContext context(s, options.scale);
    RenderOptions ro;
    ro.scale = options.scale;
    ro.statusBar = options.statusBar;
    if (w) {
      w->layoutTree();
      renderWindow(*w, context, ro);
      lastAnimated = lastRenderAnimated();
    } else {
      cairo_t* cr = context.cairo();
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
      lastAnimated = false;
    }
  }
  // Cairo requires a flush before its pixels are read directly. The stride is passed on because
  // rows may be padded.
  cairo_surface_flush(s);
  SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  ++frames;
  needsDraw = false;
  // Read after layout and painting, so that changes made by the layout in this draw do not call
  // for another frame.
  drawnGeneration = treeGeneration();
  lastFrame = realNow();
}

void Presenter::Impl::drawIfNeeded() {
  // Layout comes first because it may itself change the tree, which the generation test below then
  // notices.
  if (Window* w = Window::keyWindow()) w->layoutTree();
  bool moving = lastAnimated || Animator::inFlight() > 0;
  bool due = moving && realNow() - lastFrame >= 1.0 / 60;
  if (needsDraw || drawnGeneration != treeGeneration() || due) draw();
}

Presenter::Presenter() : Presenter(Options{}) {}
Presenter::Presenter(Options options) : impl_(std::make_unique<Impl>()) {
  // toPoints() divides by the scale, so zero must not get through.
  if (options.scale <= 0) options.scale = 1;
  impl_->options = std::move(options);
}

Presenter::~Presenter() { close(); }

bool Presenter::open(std::string* error) {
  if (isOpen()) return true;
  Impl& m = *impl_;
  // What is shown needs the real fonts and images.
  installGraphics();
  // The frames are drawn by cairo and only copied to the window: SDL's
  // software renderer does that without bringing up OpenGL (on a machine
  // without a GPU driver, Mesa's LLVM pipeline: some 70 MB and a good part
  // of the start-up). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
  // the environment still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Set as soon as SDL's video is up, so that close() shuts it down even if creating the window
  // fails below.
  m.videoStarted = true;
  Rect screen = Screen::main().bounds();
  m.pixelW = m.toPixels(screen.width());
  m.pixelH = m.toPixels(screen.height());
  m.window = SDL_CreateWindow(m.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m.pixelW,
                              m.pixelH, SDL_WINDOW_SHOWN);
  // Each object is made only if the one before exists, so testing the texture covers the whole
  // chain.
  if (m.window) m.renderer = SDL_CreateRenderer(m.window, -1, 0);
  if (m.renderer)
    m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m.pixelW, m.pixelH);
  if (!m.texture) {
    // The message is copied first, because the SDL calls in close() could replace it.
    if (error) *error = SDL_GetError();
    close();
    return false;
  }
  m.canvas = std::make_shared<Bitmap>(m.pixelW, m.pixelH, m.options.scale);
  SDL_StartTextInput();
  // Animations now move over real time.
  m.savedTimed = Animator::timed();
  m.savedVirtual = RunLoop::main().virtualClock();
  Animator::setTimed(true);
  RunLoop::main().setVirtualClock(false);
  m.quit = false;
  m.needsDraw = true;
  // Draws the first frame at once, without waiting for a step or a dispatch.
  m.draw();
  return true;
}

bool Presenter::isOpen() const { return impl_->texture != nullptr; }

// May be called repeatedly and after a failed open(): each part is released only if it exists.
void Presenter::close() {
  Impl& m = *impl_;
  if (m.attached) {
    RunLoop::main().removeSource(this);
    m.attached = false;
  }
  // Noted before the pointer is cleared. A failed open() did not get as far as changing the clock
  // settings, so there is nothing to put back then.
  bool wasOpen = m.texture != nullptr;
  // The reverse of the order of creation: the texture belongs to the renderer, and the renderer to
  // the window.
  if (m.texture) SDL_DestroyTexture(m.texture);
  if (m.renderer) SDL_DestroyRenderer(m.renderer);
  if (m.window) SDL_DestroyWindow(m.window);
  m.texture = nullptr;
  m.renderer = nullptr;
  m.window = nullptr;
  if (m.videoStarted) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    m.videoStarted = false;
  }
  if (wasOpen) {
    Animator::setTimed(m.savedTimed);
    RunLoop::main().setVirtualClock(m.savedVirtual);
  }
}

// Input is handled before the run loop is drained and drawing comes last, so what an event sets
// off can show in the same step.
bool Presenter::step() {
  if (!isOpen()) return false;
  impl_->pump();
  RunLoop::main().drain();
  impl_->drawIfNeeded();
  return !impl_->quit;
}

void Presenter::run() {
  if (!isOpen()) return;
  // The source stays registered after run() returns, until close() removes it.
  if (!impl_->attached) {
    RunLoop::main().addSource(this);
    impl_->attached = true;
  }
  // isOpen() is tested too, because work done by the loop may call close() without a quit event.
  RunLoop::main().runUntil([this] { return impl_->quit || !isOpen(); }, 1e12);
}

bool Presenter::closeRequested() const { return impl_->quit; }

void Presenter::redraw() {
  if (isOpen()) impl_->draw();
}

int Presenter::framesDrawn() const { return impl_->frames; }

// The canvas outlives close(), so the last picture can still be saved; false if no window was ever
// opened.
bool Presenter::saveScreenshot(const std::filesystem::path& path) const {
  return impl_->canvas && impl_->canvas->writePNG(path);
}

void Presenter::prepare(std::vector<pollfd>&, Seconds& timeout) {
  // SDL offers no descriptor to wait on: the loop wakes at the frame rate
  // while something moves, and often enough for input otherwise.
  bool moving = impl_->lastAnimated || Animator::inFlight() > 0;
  // Only ever shortens the wait others asked for: to about 17 ms while something moves, 20 ms
  // otherwise.
  timeout = std::min(timeout, moving ? 1.0 / 60 : 1.0 / 50);
}

void Presenter::dispatch(const std::vector<pollfd>&) {
  if (!isOpen()) return;
  impl_->pump();
  impl_->drawIfNeeded();
}

// ----- native events for tests and scripts -----

void Presenter::postMouseButton(Point p, bool down) {
  if (!isOpen()) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.windowID = SDL_GetWindowID(impl_->window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // Converted to pixels as the desktop would send them; handle() turns them back into points.
  e.button.x = impl_->toPixels(p.x);
  e.button.y = impl_->toPixels(p.y);
  SDL_PushEvent(&e);
}

void Presenter::postMouseMotion(Point p, bool held) {
  if (!isOpen()) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.windowID = SDL_GetWindowID(impl_->window);
  e.motion.state = held ? SDL_BUTTON_LMASK : 0;
  e.motion.x = impl_->toPixels(p.x);
  e.motion.y = impl_->toPixels(p.y);
  SDL_PushEvent(&e);
}

void Presenter::postClick(Point p) {
  postMouseButton(p, true);
  postMouseButton(p, false);
}

// handle() reads the modifier state when it takes the event off the queue, so let the queue be
// handled before posting with a different `ctrl`.
void Presenter::postWheel(Point p, int dy, bool ctrl) {
  if (!isOpen()) return;
  // The wheel event carries no modifiers: the keyboard state says them.
  SDL_SetModState(ctrl ? KMOD_LCTRL : KMOD_NONE);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.timestamp = SDL_GetTicks();
  e.wheel.windowID = SDL_GetWindowID(impl_->window);
  e.wheel.y = dy;
  e.wheel.preciseY = float(dy);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = impl_->toPixels(p.x);
  e.wheel.mouseY = impl_->toPixels(p.y);
  SDL_PushEvent(&e);
}

void Presenter::postText(const std::string& text) {
  if (!isOpen()) return;
  // An event carries up to 31 bytes: whole UTF-8 characters per event.
  size_t i = 0;
  // Twelve characters of 3 bytes make 36 bytes: n starts at 31, byte 31 is a continuation byte, so
  // n drops to 30. Ten characters go in the first event and two in the second.
  while (i < text.size()) {
    size_t n = std::min<size_t>(text.size() - i, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (i + n < text.size() && n > 0 && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
    // Reached only by malformed text with no character boundary in reach; without the break the
    // loop would not advance.
    if (n == 0) break;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    e.text.windowID = SDL_GetWindowID(impl_->window);
    std::memcpy(e.text.text, text.data() + i, n);
    SDL_PushEvent(&e);
    i += n;
  }
}

void Presenter::postKey(const std::string& name) {
  if (!isOpen()) return;
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  // A name SDL does not know posts nothing.
  if (k == SDLK_UNKNOWN) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = SDL_GetWindowID(impl_->window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = k;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
  SDL_PushEvent(&e);
}

}  // namespace phone
