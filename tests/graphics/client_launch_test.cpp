// The client program itself: a headless run writes a picture of the first
// screen that settles (the login form), and where an X display is (a virtual
// one here) the window opens and closing it ends the run cleanly.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "graphics/render_support.h"
#include "graphics/virtual_display.h"
#include "platform/foundation/files.h"
#include "support/temp_dir.h"

#ifdef KIVCLIENT_EXE

namespace {

// The client started with its own environment and arguments; its standard
// output read as it comes.
class ClientProcess {
 public:
  ClientProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const std::vector<std::string>& unset) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool drop = env.count(name) > 0;
      for (const auto& u : unset) drop = drop || name == u;
      if (!drop) envText.push_back(entry);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = {KIVCLIENT_EXE};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, KIVCLIENT_EXE, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~ClientProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0; }

  // Reads the output until it holds `text`, the output ends or time is up.
  bool waitForOutput(const std::string& text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !readSome(int(left))) return false;
    }
    return true;
  }
  // Waits for the end of the process; its exit status, or -1.
  int wait(double seconds) {
    while (readSome(int(seconds * 1000))) {
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  const std::string& output() const { return output_; }

 private:
  bool readSome(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

// The sanitizers' own reports go to the output checked below.
const std::map<std::string, std::string> kQuiet = {{"SDL_AUDIODRIVER", "dummy"}};

TEST(ClientLaunch, AHeadlessRunWritesThePictureOfTheLoginForm) {
  testsupport::TempDir dir;
  auto shot = dir.path() / "first.png";
  ClientProcess client({"--data", (dir.path() / "data").string(), "--screenshot", shot.string()}, kQuiet,
                       {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_TRUE(client.started());
  EXPECT_EQ(client.wait(60), 0) << client.output();
  EXPECT_NE(client.output().find("screenshot:    " + shot.string()), std::string::npos) << client.output();
  ASSERT_GT(std::filesystem::file_size(shot), 1000u);

  phone::installGraphics();
  auto picture = phone::Bitmap::fromFile(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 640);
  EXPECT_EQ(picture->pixelHeight(), 1136);
  // The login form: its orange login button and the white panel of fields.
  auto button = picture->pixel(320, 790);
  EXPECT_TRUE(button.r > 200 && button.g > 110 && button.b < 120) << kivtest::describe(button);
  auto panel = picture->pixel(560, 600);
  EXPECT_LE(kivtest::colourDistance(panel, 255, 255, 255), 6) << kivtest::describe(panel);
  picture->writePNG(kivtest::outputDir() / "client_headless_first_screen.png");
  phone::uninstallGraphics();
}

TEST(ClientLaunch, WithoutADisplayItSaysSoAndHowToGetAWindow) {
  testsupport::TempDir dir;
  ClientProcess client({"--data", dir.path().string()}, kQuiet, {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_TRUE(client.started());
  EXPECT_EQ(client.wait(60), 0) << client.output();
  EXPECT_NE(client.output().find("headless:      no display"), std::string::npos) << client.output();
  EXPECT_NE(client.output().find("For a window"), std::string::npos);
  EXPECT_GT(std::filesystem::file_size(dir.path() / "first-screen.png"), 1000u);
}

TEST(ClientLaunch, TheWindowOpensAndClosingItEndsTheRunCleanly) {
  kivtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no X server for the window test: " << display.why();
  testsupport::TempDir dir;
  auto env = kQuiet;
  env["DISPLAY"] = display.display();
  env["SDL_VIDEODRIVER"] = "x11";
  // The X and SDL libraries keep memory for the life of a connection and
  // unload with it: their allocations cannot be told apart at exit. The
  // client's own code is checked by the in-process screen tests.
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ClientProcess client({"--data", dir.path().string(), "--scale", "1"}, env, {"WAYLAND_DISPLAY"});
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(client.waitForOutput("window:        open", 60)) << client.output();
  // Let the splash hand over to the login form, then close the window as
  // the desktop does when asked to end the program.
  std::this_thread::sleep_for(std::chrono::milliseconds(1800));
  client.signal(SIGTERM);
  EXPECT_EQ(client.wait(30), 0) << client.output();
  EXPECT_NE(client.output().find("window:        closed; the run ended cleanly"), std::string::npos) << client.output();
}

}  // namespace

#endif

// In process: the application's own launch into a desktop window, and a user
// signing in with the mouse and the keyboard against the test back office.
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/LoginVC.h"
#include "client/KivClientAppDelegate.h"
#include "client/ScreenCatalogue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/network_status.h"
#include "platform/foundation/user_defaults.h"
#include "platform/present/presenter.h"
#include "platform/ui/application.h"
#include "support/backoffice.h"

namespace {

// Runs the main loop, which also serves the window (and the transfers), as
// the client's own run does.
bool stepUntil(phone::Presenter&, const std::function<bool()>& done, double seconds) {
  return phone::RunLoop::main().runUntil(done, seconds);
}

phone::Point centreInWindow(phone::View& v) {
  phone::Rect r = v.convertRectTo(v.bounds(), nullptr);
  return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

TEST(ClientWindow, AUserSignsInWithTheMouseAndTheKeyboard) {
  kivtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no X server for the window test: " << display.why();
  setenv("DISPLAY", display.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  testsupport::BackOffice server;
  ASSERT_TRUE(server.running());
  testsupport::TempDir data;
  phone::setDataFolder(data.path());
  phone::UserDefaults::resetStandard();
  phone::Bundle::main().setResourcesFolder(KIV_TEST_RESOURCES_DIR);
  phone::Bundle::main().setLocalization("zh-Hans");
  phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
  phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
  phone::RunLoop::main().reset();
  kiv::Global::reset();
  kiv::LogUtil::resetForTesting();
  kiv::LogUtil::setConsoleEcho(false);
  phone::installGraphics();
  kiv::registerAllScreens();

  {
    auto delegate = std::make_shared<kiv::KivClientAppDelegate>();
    phone::Application::shared().setDelegate(delegate);
    phone::Application::shared().launch();
    kiv::Global::setServiceIP(server.address());
    phone::Presenter presenter(phone::Presenter::Options{1, "KIV", true});
    std::string error;
    if (!presenter.open(&error)) {
      phone::Application::resetForTesting();
      GTEST_SKIP() << "the window could not be opened: " << error;
    }
    phone::RunLoop::main().addSource(&presenter);
    struct Detach {
      phone::Presenter* p;
      ~Detach() { phone::RunLoop::main().removeSource(p); }
    } detach{&presenter};
    phone::Window* w = delegate->window();
    ASSERT_TRUE(w);
    auto form = [&] { return dynamic_cast<kiv::LoginVC*>(w->topPresentedController()); };
    ASSERT_TRUE(stepUntil(presenter, [&] { return form() && form()->isAppeared(); }, 10));
    kiv::LoginVC* f = form();

    presenter.postClick(centreInWindow(*f->loginNameText()));
    ASSERT_TRUE(stepUntil(presenter, [&] { return f->loginNameText()->isFirstResponder(); }, 5));
    presenter.postText("zhangwei");
    presenter.postClick(centreInWindow(*f->passwordText()));
    ASSERT_TRUE(stepUntil(presenter, [&] { return f->passwordText()->isFirstResponder(); }, 5));
    presenter.postText("Zw#field2026");
    presenter.postKey("Return");
    ASSERT_TRUE(stepUntil(presenter, [&] { return f->passwordText()->text() == "Zw#field2026"; }, 5));
    EXPECT_EQ(f->loginNameText()->text(), "zhangwei");
    // Let the form settle back from its lift, then draw what the user sees.
    stepUntil(presenter, [] { return false; }, 0.8);
    presenter.redraw();
    EXPECT_TRUE(presenter.saveScreenshot(kivtest::outputDir() / "client_window_login_filled.png"));

    presenter.postClick(centreInWindow(*f->loginBtn()));
    ASSERT_TRUE(stepUntil(presenter, [&] { return kiv::Global::user() != nullptr; }, 30));
    EXPECT_EQ(kiv::Global::user()->loginName, "zhangwei");
    stepUntil(presenter, [] { return false; }, 0.5);
    presenter.redraw();
    EXPECT_TRUE(presenter.saveScreenshot(kivtest::outputDir() / "client_window_signed_in.png"));
    phone::RunLoop::main().removeSource(&presenter);
    presenter.close();
    phone::Application::shared().terminate();
    phone::Application::resetForTesting();
  }
  phone::RunLoop::main().reset();
  kiv::Global::reset();
  phone::CredentialStore::resetShared();
  phone::setNetworkKindOverride(std::nullopt);
  phone::setDataFolder({});
  phone::UserDefaults::resetStandard();
  phone::Bundle::main().setLocalization("");
  phone::uninstallGraphics();
}

}  // namespace
