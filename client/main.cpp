// The client's entry point: the application's life cycle with
// KivClientAppDelegate as its delegate, then the main run loop, in a desktop
// window where a display is available, else headless (the first screen that
// settles is written as a PNG).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/log/LogUtil.h"
#include "client/KivClientAppDelegate.h"
#include "client/ScreenCatalogue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#ifdef KIV_HAVE_PRESENT
#include "platform/graphics/graphics.h"
#include "platform/present/desktop_urls.h"
#include "platform/present/presenter.h"
#include "platform/present/renderer.h"
#endif

// For the leak checker of the sanitizer builds: fontconfig, under pango,
// keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

void usage() {
  std::printf(
      "usage: kivclient [--data DIR] [--resources DIR] [--scale S] [--headless] [--screenshot PNG]\n"
      "                 [--open-url URL]\n"
      "  --data DIR       the data folder (default $KIV_HOME, else $XDG_DATA_HOME/kivclient)\n"
      "  --resources DIR  the resources folder (default $KIV_RESOURCES, else ../share/kivclient\n"
      "                   beside the installed program, else the build's)\n"
      "  --scale S        window pixels per point (default 2; 1 or 1.5 for small desktops)\n"
      "  --headless       no window: writes the first screen that settles as a PNG and ends\n"
      "  --screenshot PNG headless, writing the first screen that settles to PNG\n"
      "  --open-url URL   a URL handed over by another application (kivClientApp:...)\n");
}

// Runs the loop until the screen on top has stayed the same, with nothing
// moving, for a moment (or a time limit passed).
void runUntilSettled() {
  phone::RunLoop& loop = phone::RunLoop::main();
  // Wakes the loop often enough to look.
  auto tick = loop.scheduleTimer(0.05, true, [](phone::Timer&) {});
  const phone::ViewController* last = nullptr;
  phone::Seconds since = loop.now();
  loop.runUntil([&] {
    phone::Window* w = phone::Window::keyWindow();
    const phone::ViewController* top = w ? w->topPresentedController() : nullptr;
    bool moving = phone::Animator::inFlight() > 0 || (top && (top->isBeingPresented() || top->isBeingDismissed()));
    if (top != last || moving) {
      last = top;
      since = loop.now();
    }
    return loop.now() - since >= 1.5;
  }, 20);
  tick->invalidate();
}

#ifdef KIV_HAVE_PRESENT
// With KIV_TRACE_FRAMES set (the start-up measurements of bench/ set it),
// each drawn frame that shows another screen on top, or the same one come
// to rest, is written to standard output as "frame: NAME moving|still" as
// it is drawn.
std::shared_ptr<phone::Timer> traceFrames(phone::Presenter& presenter) {
  struct Seen {
    int frames = 0;
    const phone::ViewController* top = nullptr;
    bool moving = true;
  };
  auto seen = std::make_shared<Seen>();
  return phone::RunLoop::main().scheduleTimer(0.002, true, [&presenter, seen](phone::Timer&) {
    if (presenter.framesDrawn() == seen->frames) return;
    seen->frames = presenter.framesDrawn();
    phone::Window* w = phone::Window::keyWindow();
    const phone::ViewController* top = w ? w->topPresentedController() : nullptr;
    bool moving = top && (top->isBeingPresented() || top->isBeingDismissed());
    if (top == seen->top && moving == seen->moving) return;
    seen->top = top;
    seen->moving = moving;
    std::printf("frame: %s %s\n", top ? top->className() : "-", moving ? "moving" : "still");
    std::fflush(stdout);
  });
}
#endif

std::string wipedCopy(char* arg) {
  std::string copy = arg;
  // Out of the process's argument list, so that it does not stay readable.
  std::memset(arg, 0, std::strlen(arg));
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  std::string openURL;
  bool headless = false;
  double scale = 2;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if ((arg == "--data" || arg == "--resources" || arg == "--screenshot" || arg == "--scale") && hasValue) {
      std::string value = argv[++i];
      if (arg == "--data") phone::setDataFolder(value);
      else if (arg == "--resources") phone::Bundle::main().setResourcesFolder(value);
      else if (arg == "--screenshot") screenshot = value;
      else {
        char* end = nullptr;
        scale = std::strtod(value.c_str(), &end);
        if (!end || *end || !(scale >= 0.5 && scale <= 4)) {
          std::fprintf(stderr, "kivclient: --scale takes a number from 0.5 to 4\n");
          return 2;
        }
      }
    } else if (arg == "--open-url") {
      // The desktop entry's "--open-url %u" started from the menu: no URL.
      if (hasValue) openURL = wipedCopy(argv[++i]);
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "-h" || arg == "--help") {
      usage();
      return 0;
    } else {
      // The text is not repeated: it may be a misplaced hand-over URL.
      std::fprintf(stderr, "kivclient: unknown option or missing value (argument %d)\n", i);
      usage();
      return 2;
    }
  }
  if (!screenshot.empty()) headless = true;

#ifdef KIV_HAVE_PRESENT
  // Screens load their images as they are built: the real ones from here on.
  phone::installGraphics();
#endif
  kiv::registerAllScreens();
  auto delegate = std::make_shared<kiv::KivClientAppDelegate>();
  phone::Application& app = phone::Application::shared();
  app.setDelegate(delegate);
  app.launch();
  if (!openURL.empty()) {
    app.handleOpenURL(openURL);
    for (auto& c : openURL) c = '\0';
    openURL.clear();
  }

  auto db = kiv::Global::DB();
  auto version = phone::UserDefaults::standard().stringForKey("db_version");
  std::printf("data folder:   %s\n", phone::dataFolder().c_str());
  std::printf("resources:     %s\n", phone::Bundle::main().resourcesFolder().c_str());
  std::printf("user defaults: %s\n", phone::UserDefaults::standard().file().c_str());
  std::printf("database:      %s\n", db ? db->path().c_str() : "(could not be created; see the log)");
  std::printf("db_version:    %s\n", version ? version->c_str() : "(none)");
  std::printf("server:        %s\n", kiv::Global::getWsdlUrl().c_str());
  std::printf("logs:          %s\n", kiv::LogUtil::getLogPath().c_str());
  std::fflush(stdout);

  int status = 0;
#ifdef KIV_HAVE_PRESENT
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  std::string why = display ? "" : "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  if (!headless && display) {
    phone::Presenter::Options options;
    options.scale = scale;
    options.title = "KIV field client";
    phone::Presenter presenter(options);
    std::string error;
    if (presenter.open(&error)) {
      phone::installDesktopURLHandler();
      std::printf("window:        open (%gx); close it to end the run\n", scale);
      std::fflush(stdout);
      std::shared_ptr<phone::Timer> trace;
      if (std::getenv("KIV_TRACE_FRAMES")) trace = traceFrames(presenter);
      presenter.run();
      if (trace) trace->invalidate();
      presenter.close();
      app.terminate();
      app.setDelegate(nullptr);
      delegate.reset();
      std::printf("window:        closed; the run ended cleanly\n");
      return 0;
    }
    why = "the window could not be opened: " + error;
  }
  runUntilSettled();
  bool named = !screenshot.empty();
  if (!named) screenshot = (phone::dataFolder() / "first-screen.png").string();
  if (phone::writeScreenPNG(screenshot)) {
    std::printf("screenshot:    %s\n", screenshot.c_str());
  } else {
    std::printf("screenshot:    no screen is shown\n");
    status = 1;
  }
  if (!headless) {
    std::printf("headless:      %s; ran without a window and wrote the first screen above.\n", why.c_str());
    std::printf("               For a window, run on a desktop session (DISPLAY or WAYLAND_DISPLAY set),\n"
                "               for example: DISPLAY=:0 bash tools/run.sh\n");
  }
#else
  (void)headless;
  (void)scale;
  std::printf("window:        this build has no presenter; nothing is shown\n");
  phone::RunLoop::main().runFor(2);
#endif
  app.terminate();
  // The screens go while the run loop they used is still there.
  app.setDelegate(nullptr);
  delegate.reset();
  std::fflush(stdout);
  return db ? status : 1;
}
