// Starts the test back office (tools/backoffice/server.py) on a free loopback
// port for one test suite, and talks to its control endpoint.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/http.h"
#include "support/temp_dir.h"

// Runs the Python server as a child process that lives as long as the BackOffice object. The
// constructor spawns it and polls a file in the temporary folder until the server has written its
// port there; requests then go synchronously to the address built from that port. A failed start
// leaves the port at 0, so callers check running() before using url() or the control calls.
extern char** environ;

namespace testsupport {

class BackOffice {
 public:
  static constexpr const char* kPath = "/kiv/services/KivService";
  static constexpr const char* kKey = "kiv-dev-key-2026";

  BackOffice() {
    std::string portFile = (dir_.path() / "port").string();
    std::string server = std::string(KIV_SOURCE_DIR) + "/tools/backoffice/server.py";
    std::vector<std::string> args = {"python3", server, "--port", "0", "--port-file", portFile,
                                     "--idle-timeout", "300", "--quiet", "--state-dir", (dir_.path() / "state").string()};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn; the closing null marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // Waits at most about 6 seconds, 300 rounds of 20 ms. A missing or empty file means the server
    // is not ready yet; a failed spawn skips the loop.
    for (int i = 0; i < 300 && pid_ > 0; ++i) {
      if (auto text = phone::readFile(portFile); text && !text->empty()) {
        port_ = std::stoi(*text);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~BackOffice() {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting afterwards reaps the child before dir_ is destroyed.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  BackOffice(const BackOffice&) = delete;
  BackOffice& operator=(const BackOffice&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return address() + path; }

  // POST /control with a JSON body (a misbehaviour rule or a list of them).
  bool control(const std::string& json) { return post("/control", json).has_value(); }
  bool reset() { return post("/control/reset", "{}").has_value(); }
  // The requests received, as the server's JSON text.
  std::string requests() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = url("/control/requests");
    return phone::HttpConnection::sendSynchronous(req).value_or("");
  }

 private:
  std::optional<std::string> post(const std::string& path, const std::string& json) {
    phone::HttpRequest req;
    req.url = url(path);
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    phone::HttpResponse response;
    auto body = phone::HttpConnection::sendSynchronous(req, &response);
    // Integer division keeps the hundreds, so 204 gives 2 and passes while 404 gives 4 and yields
    // nullopt, the same as no answer.
    if (!body || response.status / 100 != 2) return std::nullopt;
    return body;
  }

  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
