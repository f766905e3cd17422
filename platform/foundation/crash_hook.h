// The process-wide uncaught-exception handler. An exception that leaves the
// program (std::terminate) and the fatal signals reach the handler as an
// Exception record before the process ends.
#pragma once

#include <string>
#include <vector>

namespace phone {

struct Exception {
  std::string name;
  std::string reason;
  std::vector<std::string> callStackSymbols;
};

using UncaughtExceptionHandler = void (*)(const Exception&);

UncaughtExceptionHandler getUncaughtExceptionHandler();
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);

// Installs the terminate handler and the handlers of SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT once; each calls the current handler, then lets the
// process end as it would have.
void installCrashHook();

// The record of the exception being handled (in a catch block or in the
// terminate handler), with the current call stack.
Exception describeCurrentException();
// The current call stack as symbol texts.
std::vector<std::string> callStackSymbols();

}  // namespace phone
