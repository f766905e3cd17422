/*
 * Turns uncaught exceptions and five fatal signals into an Exception record for the handler held
 * in currentHandler. onTerminate() and onSignal() each build a record, pass it to report() and
 * then let the process die. Nothing is intercepted until installCrashHook() has run; the handler
 * may be set before or after that.
 */
#include "platform/foundation/crash_hook.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace phone {

namespace {
std::atomic<UncaughtExceptionHandler> currentHandler{nullptr};
std::terminate_handler previousTerminate = nullptr;
std::atomic<bool> handling{false};

// __cxa_demangle() returns malloc'd memory, so the text is copied before free(); a name it cannot
// demangle comes back unchanged.
std::string demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

// The flag is never cleared, so a process gets one report, used up even when no handler is set.
void report(const Exception& e) {
  // A fault inside the handler must not loop back into it.
  if (handling.exchange(true)) return;
  if (auto h = currentHandler.load()) h(e);
}

// SIGABRT returns to its default before the end, or the closing abort() would enter onSignal().
[[noreturn]] void onTerminate() {
  report(describeCurrentException());
  ::signal(SIGABRT, SIG_DFL);
  if (previousTerminate) previousTerminate();
  std::abort();
}

void onSignal(int sig) {
  Exception e;
  e.name = "Signal";
  const char* d = strsignal(sig);
  e.reason = std::string(d ? d : "signal") + " (" + std::to_string(sig) + ")";
  e.callStackSymbols = callStackSymbols();
  report(e);
  ::signal(sig, SIG_DFL);
  // The signal is blocked while its handler runs, so this one stays pending and ends the process
  // when the handler returns.
  raise(sig);
}
}  // namespace

UncaughtExceptionHandler getUncaughtExceptionHandler() { return currentHandler.load(); }

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) { currentHandler.store(handler); }

void installCrashHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previousTerminate = std::set_terminate(onTerminate);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

std::vector<std::string> callStackSymbols() {
  void* frames[64];
  int n = backtrace(frames, 64);
  std::vector<std::string> out;
  // One block holds all the texts, hence the single free(); if it is null, the list stays empty.
  if (char** symbols = backtrace_symbols(frames, n)) {
    for (int i = 0; i < n; ++i) out.emplace_back(symbols[i]);
    std::free(symbols);
  }
  return out;
}

Exception describeCurrentException() {
  Exception e;
  e.callStackSymbols = callStackSymbols();
  std::exception_ptr p = std::current_exception();
  if (!p) {
    e.name = "std::terminate";
    e.reason = "terminate called without an active exception";
    return e;
  }
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& ex) {
    e.name = demangle(typeid(ex).name());
    e.reason = ex.what();
  } catch (...) {
    const std::type_info* t = abi::__cxa_current_exception_type();
    e.name = t ? demangle(t->name()) : "unknown";
    e.reason = "unknown exception";
  }
  return e;
}

}  // namespace phone
