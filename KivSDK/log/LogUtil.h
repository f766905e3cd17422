// Levelled logging into one file a day under Documents/logs, each entry also
// echoed to the console. Fields are separated by "※".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/crash_hook.h"

namespace kiv {

class LogUtil {
 public:
  // Written when Global::debugLevel() is at least 1 (error and warning), 2
  // (debug), 3 (info).
  static void error(const std::string& message, const std::string& title, const std::string& isException);
  static void error(const std::string& message, const std::string& title);
  static void error(const std::string& message);
  static void warning(const std::string& message, const std::string& title);
  static void debug(const std::string& message, const std::string& title);
  static void debug(const std::string& message);
  static void info(const std::string& message, const std::string& title);
  static void info(const std::string& message);

  // The entry text: "1※time※level※flag※title※message※system※version※login※name\n".
  static std::string getLogInfo(const std::string& level, const std::string& title, const std::string& message,
                                const std::string& isException);
  // Appends one entry to the current day's file (chosen at the run's first entry);
  // with the log switch off (Global::isWriteLog()) it goes to the console only.
  // Control characters but tab and line feed are written escaped ("\x1b"), so
  // that no text logged (a reply as it came) can drive the terminal that
  // later shows the file or the console.
  static void wirteLog(const std::string& entry);
  // Documents/logs, created (readable by the user alone) when missing.
  static std::string getLogPath();
  // The ".log" file names of the log folder; nothing when it cannot be listed.
  static std::optional<std::vector<std::string>> logAllList();
  static bool removeLogFile(const std::string& fileName);
  // Deletes the log files older than that many days.
  static void removeOutTimeLogFile(int days);
  static std::string exceptionToString(const phone::Exception& exception);
  // The text with its control characters escaped as wirteLog writes them:
  // C0 controls but tab and line feed, and DEL, as "\xNN"; the C1 controls
  // (U+0080 to U+009F, in UTF-8) as "\u00NN".
  static std::string escapeControls(const std::string& text);

  // Whether entries also go to the console (on unless turned off).
  static void setConsoleEcho(bool on);
  // Forgets the current file (tests switch data folders).
  static void resetForTesting();
};

// The process-wide uncaught-exception handler that logs "system_error".
class UncaughtExceptionHandler {
 public:
  static phone::UncaughtExceptionHandler getHandler();
  // Installs the handler that logs the exception and lets the process end.
  static void setDefaultHandler();
  // What the installed handler does with an exception.
  static void handle(const phone::Exception& exception);
};

}  // namespace kiv
