/*
 * Decides what opening a URL does: start a program through `spawn`, show an alert, or answer
 * false. installDesktopURLHandler() puts a lambda holding `spawn` into the shared application, and
 * that lambda passes the URL to openURLOnDesktop(). Schemes are compared on a lowercased copy,
 * while the original spelling is what gets passed on or shown.
 */
#include "platform/present/desktop_urls.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/application.h"

extern char** environ;

namespace phone {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A detached child: argv only, no shell, standard input and output closed.
bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers refer to argv's own strings, so argv must stay alive and unchanged until
  // posix_spawnp() returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return the error number itself, so errno is not consulted.
  if (rc != 0) return false;
  // Reap it when it ends, without waiting here.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void tell(const std::string& title, const std::string& message) {
  auto alert = std::make_shared<AlertView>(title, message, nullptr, "好");
  alert->show();
}

}  // namespace

bool openURLOnDesktop(const std::string& url, const std::function<bool(const std::vector<std::string>&)>& spawn) {
  std::string l = lower(url);
  if (startsWith(l, "http://") || startsWith(l, "https://")) {
    // Nothing but a plain address reaches the browser.
    for (unsigned char c : url)
      if (c < 0x21 || c == 0x7f) return false;
    return spawn({"xdg-open", url});
  }
  for (const char* scheme : {"tel://", "telprompt://", "tel:"}) {
    if (startsWith(l, scheme)) {
      std::string number = url.substr(std::string(scheme).size());
      tell("拨打电话", "这台电脑不能打电话。要拨的号码：" + number);
      return true;
    }
  }
  if (startsWith(l, "prefs:")) {
    tell("网络设置", "请在这台电脑的系统设置中配置网络。");
    return true;
  }
  return false;
}

void installDesktopURLHandler(std::function<bool(const std::vector<std::string>& argv)> spawn) {
  // An empty std::function tests as false, so calling without an argument selects the real child
  // process.
  if (!spawn) spawn = spawnDetached;
  Application::shared().setOpenURLHandler(
      [spawn = std::move(spawn)](const std::string& url) { return openURLOnDesktop(url, spawn); });
}

}  // namespace phone
