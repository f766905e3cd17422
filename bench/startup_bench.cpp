// The client's start-up as a whole process, in a window on a virtual X
// display (Xvfb, started here when there is one), on a fresh data folder and
// again on the same folder: the client runs with KIV_TRACE_FRAMES set, which
// makes it write a line as it draws a frame showing another screen, and the
// times are taken from this side as the lines arrive, from just before the
// process is started. Reported, as medians over the iterations:
//  - splash_ms: to the splash (the root screen) drawn once;
//  - login_ms: to the first frame of the login form (it comes up after the
//    splash's one-second wait), login_late_ms = login_ms - splash_ms - 1000;
//  - login_still_ms: to the login form drawn at rest (its presentation over);
//  - rss_MiB: the resident size when the form is at rest, and peak_MiB;
// and the targets as ratios (under 1 meets them): splash_over_100ms_ratio,
// login_late_over_100ms_ratio, rss_over_40MiB_ratio.
#if defined(KIV_HAVE_PRESENT) && defined(KIV_CLIENT_PATH)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// A display for the windows: $DISPLAY, else an Xvfb of our own.
struct Display {
  std::string name;
  pid_t server = -1;
  Display() {
    if (const char* d = std::getenv("KIV_BENCH_DISPLAY")) {
      name = d;
      return;
    }
    int n = 90 + int(getpid() % 100);
    std::string display = ":" + std::to_string(n);
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "800x1200x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&server, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) != 0) server = -1;
    posix_spawn_file_actions_destroy(&fa);
    if (server < 0) return;
    for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (std::filesystem::exists(socket)) name = display;
  }
  ~Display() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
};

Display& display() {
  static Display d;
  return d;
}

struct Start {
  double splash = -1, login = -1, loginStill = -1, rssMiB = -1, peakMiB = -1;
};

double statusMiB(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return -1;
}

// One start of the client on the data folder, until its login form is at rest.
Start startOnce(const std::string& data) {
  Start out;
  int pipefd[2];
  if (pipe(pipefd) != 0) return out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) env.emplace_back(*e);
  env.push_back("DISPLAY=" + display().name);
  env.push_back("KIV_TRACE_FRAMES=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* argv[] = {KIV_CLIENT_PATH, "--data", data.c_str(), "--scale", "1", nullptr};
  pid_t pid = -1;
  auto t0 = clock_type::now();
  int rc = posix_spawn(&pid, KIV_CLIENT_PATH, &fa, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return out;
  }
  std::string pending;
  auto ms = [&] { return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count(); };
  while (out.loginStill < 0 && ms() < 15000) {
    pollfd p{pipefd[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(pipefd[0], buffer, sizeof buffer);
    if (n <= 0) break;
    double at = ms();
    pending.append(buffer, size_t(n));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (line.rfind("frame: ", 0) != 0) continue;
      if (out.splash < 0) out.splash = at;
      if (line.find("LoginVC") != std::string::npos && out.login < 0) out.login = at;
      if (line == "frame: LoginVC still") {
        out.loginStill = at;
        out.rssMiB = statusMiB(pid, "VmRSS:");
        out.peakMiB = statusMiB(pid, "VmHWM:");
      }
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pipefd[0]);
  return out;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StartupToLoginForm(benchmark::State& state) {
  const bool second = state.range(0) == 1;
  if (display().name.empty()) {
    state.SkipWithError("no X display (set DISPLAY or install Xvfb)");
    return;
  }
  std::vector<double> splash, login, late, still, rss, peak;
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = (std::filesystem::temp_directory_path() / "kivstart.XXXXXX").string();
    mkdtemp(dir.data());
    if (second) startOnce(dir);
    state.ResumeTiming();
    Start s = startOnce(dir);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    if (s.loginStill < 0) {
      state.SkipWithError("the login form was not reached");
      break;
    }
    splash.push_back(s.splash);
    login.push_back(s.login);
    late.push_back(s.login - s.splash - 1000);
    still.push_back(s.loginStill);
    rss.push_back(s.rssMiB);
    peak.push_back(s.peakMiB);
  }
  state.counters["splash_ms"] = median(splash);
  state.counters["login_ms"] = median(login);
  state.counters["login_late_ms"] = median(late);
  state.counters["login_still_ms"] = median(still);
  state.counters["rss_MiB"] = median(rss);
  state.counters["peak_MiB"] = median(peak);
  state.counters["splash_over_100ms_ratio"] = median(splash) / 100;
  state.counters["login_late_over_100ms_ratio"] = median(late) / 100;
  state.counters["rss_over_40MiB_ratio"] = median(rss) / 40;
  state.SetLabel(second ? "second start" : "fresh data folder");
}
BENCHMARK(BM_StartupToLoginForm)->Arg(0)->Arg(1)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
