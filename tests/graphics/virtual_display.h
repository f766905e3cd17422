// An X server of our own for the window tests: Xvfb on a display it picks
// itself (-displayfd), stopped with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Starts a private Xvfb process and learns through a pipe which display it chose. The constructor
// does all the work and blocks until the server answers or ends; afterwards either display() or
// why() holds text, and ok() tells which. The destructor stops the process.
extern char** environ;

namespace kivtest {

class VirtualDisplay {
 public:
  VirtualDisplay() {
    std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
      why_ = "Xvfb is not installed (tools/install-deps.sh installs xvfb)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = std::string("pipe: ") + std::strerror(errno);
      return;
    }
    std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "800x1200x24",
                          "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, whose number it gets as text in its arguments.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the read below would never see the end of the pipe if Xvfb died early,
    // and would wait forever.
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = -1;
      // posix_spawn returns the error number itself, hence rc and not errno.
      why_ = std::string("Xvfb could not be started: ") + std::strerror(rc);
      return;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    // Reads up to the newline: "99" gives the display ":99".
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb started but did not open a display";
      stop();
      return;
    }
    display_ = ":" + number;
  }
  ~VirtualDisplay() { stop(); }
  bool ok() const { return !display_.empty(); }
  static std::string findProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
      size_t end = dirs.find(':', pos);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(pos, end - pos) + "/" + name;
      // An empty PATH entry, as in "/usr/bin::/bin", is skipped.
      if (end > pos && access(candidate.c_str(), X_OK) == 0) return candidate;
      pos = end + 1;
    }
    return "";
  }
  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  void stop() {
    // The check matters because kill() with -1 would signal every process it may reach.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid_ = -1;
  std::string display_, why_;
};

}  // namespace kivtest
