// The whole back-office call, against the test back office on loopback: the
// client's invokeServer (template lookup, network check, filling, deflate,
// Base64, envelope, send, read) beside a bare libcurl POST of the same
// envelope on one reused handle, in the same process and the same run. Each
// iteration makes one call of each, so both see the same machine load.
//
// Counters: client_cpu_us and bare_cpu_us are this process's CPU time per
// call (user and system; the server runs in a process of its own), and
// client_call_cpu_us the part spent in the sending call itself (template
// lookup, network check, filling, deflate, Base64, envelope, transfer set up);
// client_rtt_us and bare_rtt_us the wall time per call; rtt_ratio and
// cpu_ratio the client's over the bare POST's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapReachability.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/backoffice.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPath = testsupport::BackOffice::kPath;
constexpr const char* kKey = testsupport::BackOffice::kKey;
// A small request with a small answer: the version set, nothing changed since.
constexpr const char* kCode = "iphone_versionItem";

double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The test back office in a process of its own, on a free loopback port, and
// a folder for the client's data.
struct BackOffice : testsupport::BackOffice {
  testsupport::TempDir data;
  int port() const { return running() ? testsupport::BackOffice::port() : 0; }
  const fs::path& dir() const { return data.path(); }
};

// The client as the application sets it up: its data folder with the
// pre-built database (templates included), the configuration read, the
// server the test back office.
struct Client {
  explicit Client(const BackOffice& office) {
    phone::setDataFolder(office.dir() / "client");
    phone::UserDefaults::resetStandard();
    phone::Bundle::main().setResourcesFolder(KIV_TEST_RESOURCES_DIR);
    kiv::Global::reset();
    kiv::LogUtil::setConsoleEcho(false);
    kiv::ConfigInitialize config;
    config.initGlobalData(1);
    config.initDatabase(1);
    kiv::Global::setServiceIP(office.address());
    kiv::Global::setWsdlUri(std::string(kPath));
    kiv::Global::setAuthorKey(std::string(kKey));
  }
  ~Client() {
    phone::HttpConnection::cancelAll();
    phone::RunLoop::main().reset();
    kiv::Global::reset();
  }
};

struct Receiver : kiv::SoapTarget {
  int answers = 0;
  bool text = false;
  Receiver() {
    registerOperation("answer", [this](const kiv::SoapResult& r) {
      ++answers;
      text = kiv::replyText(r) != nullptr;
    });
  }
};

kiv::Value::Map requestMap() {
  return {{"lastUpdateTime", kiv::Value("2099-01-01 00:00:00")}, {"clientType", kiv::Value("IPHONE")}};
}

// One asynchronous call as a screen makes it, run to its answer. `started`
// gets the CPU time of the sending call itself (lookup, check, build, start).
bool clientCall(std::string* envelope = nullptr, double* started = nullptr) {
  double t0 = started ? cpuNow() : 0;
  auto receiver = std::make_shared<Receiver>();
  kiv::Value::Map data = requestMap();
  auto request = kiv::WsCaller::service()->invokeServer(receiver, "answer", kCode, data);
  if (started) *started += cpuNow() - t0;
  if (!request) return false;
  if (envelope) *envelope = request->postData();
  phone::RunLoop::main().runUntil([&] { return receiver->answers > 0; }, 10);
  return receiver->answers == 1 && receiver->text;
}

size_t collect(char* data, size_t size, size_t count, void* userp) {
  static_cast<std::string*>(userp)->append(data, size * count);
  return size * count;
}

// A bare libcurl POST of an envelope: one handle, kept for every call.
class BarePost {
 public:
  BarePost(const std::string& url, const std::string& envelope) : envelope_(envelope) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    easy_ = curl_easy_init();
    headers_ = curl_slist_append(headers_, "SOAPAction;");
    headers_ = curl_slist_append(headers_, "Content-Type: text/xml; charset=utf-8");
    headers_ = curl_slist_append(headers_, "Expect:");
    headers_ = curl_slist_append(headers_, "Accept:");
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, envelope_.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope_.size()));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  }
  ~BarePost() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }
  bool post() {
    body_.clear();
    long status = 0;
    bool ok = curl_easy_perform(easy_) == CURLE_OK;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return ok && status == 200 && !body_.empty();
  }

 private:
  std::string envelope_;
  std::string body_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
};

void BM_CallRoundTrip(benchmark::State& state) {
  BackOffice office;
  if (!office.port()) {
    state.SkipWithError("the test back office did not start");
    return;
  }
  Client client(office);
  std::string envelope;
  if (!clientCall(&envelope)) {
    state.SkipWithError("the client's call failed");
    return;
  }
  BarePost bare(office.address() + kPath, envelope);
  if (!bare.post()) {
    state.SkipWithError("the bare POST failed");
    return;
  }
  // Warm both connections up before timing.
  for (int i = 0; i < 20; ++i) {
    clientCall();
    bare.post();
  }
  double clientCpu = 0, clientWall = 0, bareCpu = 0, bareWall = 0, sending = 0;
  for (auto _ : state) {
    double c0 = cpuNow(), w0 = wallNow();
    bool ok = clientCall(nullptr, &sending);
    double c1 = cpuNow(), w1 = wallNow();
    ok = bare.post() && ok;
    double c2 = cpuNow(), w2 = wallNow();
    if (!ok) {
      state.SkipWithError("a call failed");
      break;
    }
    clientCpu += c1 - c0;
    clientWall += w1 - w0;
    bareCpu += c2 - c1;
    bareWall += w2 - w1;
  }
  double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["client_cpu_us"] = clientCpu / n * 1e6;
  state.counters["client_call_cpu_us"] = sending / n * 1e6;
  state.counters["bare_cpu_us"] = bareCpu / n * 1e6;
  state.counters["client_rtt_us"] = clientWall / n * 1e6;
  state.counters["bare_rtt_us"] = bareWall / n * 1e6;
  state.counters["cpu_ratio"] = clientCpu / bareCpu;
  state.counters["rtt_ratio"] = clientWall / bareWall;
}

// The client's steps before sending, one by one, without the network: what
// each costs of the call's CPU time (µs per call).
void BM_CallSteps(benchmark::State& state) {
  BackOffice office;
  if (!office.port()) {
    state.SkipWithError("the test back office did not start");
    return;
  }
  Client client(office);
  auto caller = kiv::WsCaller::service();
  std::string host = kiv::hostOfUrl(caller->serviceUrl);
  double lookup = 0, check = 0, build = 0, start = 0;
  for (auto _ : state) {
    double t0 = cpuNow();
    auto model = std::dynamic_pointer_cast<kiv::InterfaceModel>(kiv::InterfaceBO().getData(kCode));
    double t1 = cpuNow();
    bool up = kiv::SoapReachability::connectedToNetwork() && kiv::SoapReachability::hostAvailable(host);
    double t2 = cpuNow();
    kiv::Value::Map data = requestMap();
    std::string envelope = caller->envelopeFor(caller->handerXML(*model->parameterTmp, data));
    double t3 = cpuNow();
    auto request = kiv::SoapRequest::create(nullptr, std::nullopt, *caller, std::string(), envelope,
                                            kiv::SoapRequest::ResultKind::Text);
    request->send();
    double t4 = cpuNow();
    request->cancel();
    start += t4 - t3;
    benchmark::DoNotOptimize(up);
    benchmark::DoNotOptimize(envelope);
    lookup += t1 - t0;
    check += t2 - t1;
    build += t3 - t2;
  }
  double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["lookup_us"] = lookup / n * 1e6;
  state.counters["check_us"] = check / n * 1e6;
  state.counters["build_us"] = build / n * 1e6;
  state.counters["start_us"] = start / n * 1e6;
}

}  // namespace

BENCHMARK(BM_CallRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CallSteps)->Unit(benchmark::kMicrosecond);
