/*
 * Turns log calls into text entries and appends them to a log file, with an optional console echo.
 * Each level passes one filter against the global debug level; what remains is formatted with
 * time, user and system fields, has its control characters escaped and is written out. The chosen
 * file path and the echo switch are process-wide state. Old log files are listed and removed here
 * too, and an uncaught-exception handler sends its text down the same path as an error.
 */
#include "KivSDK/log/LogUtil.h"

#include <cstdio>
#include <filesystem>

#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/date.h"
#include "platform/foundation/device.h"
#include "platform/foundation/files.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {
// Empty until the first entry goes to a file. The path then stays in use until that file is
// removed or resetForTesting is called, after which the next entry chooses again.
std::optional<fs::path>& currentFile() {
  static std::optional<fs::path> file;
  return file;
}
bool& consoleEcho() {
  static bool on = true;
  return on;
}
const char* const kSeparator = "\u203B";

// At least five characters, since ".log" alone has no name before its ending. The size test comes
// first because size() - 4 would wrap round for names under four characters.
bool isLogName(const std::string& name) {
  return name.size() >= 5 && name.compare(name.size() - 4, 4, ".log") == 0;
}

void write(const char* level, int minLevel, const std::string& message, const std::string& title,
           const std::string& flag) {
  // Tested before the entry is built, so a dropped message costs no user lookup or date
  // formatting. At level 1, errors and warnings pass while debug (2) and info (3) are dropped.
  if (Global::debugLevel() < minLevel) return;
  LogUtil::wirteLog(LogUtil::getLogInfo(level, title, message, flag));
}
}  // namespace

void LogUtil::error(const std::string& message, const std::string& title, const std::string& isException) {
  write("ERROR", 1, message, title, isException);
}
void LogUtil::error(const std::string& message, const std::string& title) { write("ERROR", 1, message, title, "0"); }
void LogUtil::error(const std::string& message) { write("ERROR", 1, message, "error", "0"); }
void LogUtil::warning(const std::string& message, const std::string& title) { write("WARN", 1, message, title, "0"); }
void LogUtil::debug(const std::string& message, const std::string& title) { write("DEBUG", 2, message, title, "0"); }
void LogUtil::debug(const std::string& message) { write("DEBUG", 2, message, "debug", "0"); }
void LogUtil::info(const std::string& message, const std::string& title) { write("INFO", 3, message, title, "0"); }
void LogUtil::info(const std::string& message) { write("INFO", 3, message, "info", "0"); }

// The flag is the last parameter but comes before the title in the text. Without a signed-in user
// both name fields read "System".
std::string LogUtil::getLogInfo(const std::string& level, const std::string& title, const std::string& message,
                                const std::string& isException) {
  auto user = Global::user();
  std::string loginName = user ? user->loginName : "System";
  std::string userName = user ? user->userName : "System";
  const std::string time = FormatUtil::dateToString(phone::now());
  std::string s = "1";
  for (const std::string* field : {&time, &level, &isException, &title, &message}) {
    s += kSeparator;
    s += *field;
  }
  for (const std::string& field : {phone::systemName(), phone::systemVersion(), loginName, userName}) {
    s += kSeparator;
    s += field;
  }
  // Ends the entry. Line feeds inside a message are kept, so one entry, such as an exception with
  // its stack, can span several lines.
  s += '\n';
  return s;
}

std::string LogUtil::escapeControls(const std::string& text) {
  static const char* hex = "0123456789abcdef";
  // Written as it is: tab, line feed and every byte from space up but DEL
  // and 0xc2 (the lead byte of U+0080 to U+00BF, looked at below).
  auto plain = [](unsigned char c) { return c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7f && c != 0xc2); };
  // Text with nothing to escape is returned unchanged after this one scan; otherwise the part
  // already scanned is copied whole and the loop goes on from there.
  size_t i = 0;
  while (i < text.size() && plain(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return text;
  std::string out(text, 0, i);
  out.reserve(text.size() + 16);
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // At the end of the text next is 0, outside 0x80 to 0x9f, so a lone final 0xc2 is written as
    // it is.
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (plain(c) || (c == 0xc2 && !(next >= 0x80 && next <= 0x9f))) {
      out += static_cast<char>(c);
    } else if (c == 0xc2) {
      // U+0080 to U+009F: the C1 controls (CSI among them).
      out += "\\u00";
      out += hex[next >> 4];
      out += hex[next & 15];
      ++i;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void LogUtil::wirteLog(const std::string& raw) {
  // Escaped once, ahead of both outputs, so the console and the file get the same text.
  const std::string entry = escapeControls(raw);
  // The log switch off: the entry reaches the console only, no file is made.
  if (!Global::isWriteLog()) {
    if (consoleEcho()) {
      std::fwrite(entry.data(), 1, entry.size(), stderr);
      std::fflush(stderr);
    }
    return;
  }
  if (!currentFile()) {
    // The first ten characters are the day; removeOutTimeLogFile later reads the file's age back
    // from this name.
    std::string day = FormatUtil::dateToString(phone::now()).substr(0, 10);
    fs::path file = fs::path(getLogPath()) / (day + ".log");
    std::error_code ec;
    // Appending an empty text creates the file.
    if (!fs::exists(file, ec)) phone::appendToFile(file, "");
    currentFile() = file;
  }
  if (consoleEcho()) {
    std::fwrite(entry.data(), 1, entry.size(), stderr);
    std::fflush(stderr);
  }
  // Each entry opens, appends and closes: nothing is lost in a crash.
  phone::appendToFile(*currentFile(), entry);
}

std::string LogUtil::getLogPath() {
  fs::path logs = phone::documentsFolder() / "logs";
  std::error_code ec;
  if (!fs::is_directory(logs, ec)) phone::createFolder(logs, fs::perms::owner_all);
  return logs.string();
}

std::optional<std::vector<std::string>> LogUtil::logAllList() {
  auto names = phone::listFolder(getLogPath());
  if (!names) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& n : *names)
    if (isLogName(n)) out.push_back(n);
  return out;
}

bool LogUtil::removeLogFile(const std::string& fileName) {
  // A name from outside must stay inside the log folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
      fileName == "." || fileName == "..")
    return false;
  fs::path file = fs::path(getLogPath()) / fileName;
  if (!phone::removeFile(file)) return false;
  // Only a successful removal forgets the path; the next entry then picks a file named for its own
  // day.
  if (currentFile() && currentFile()->filename() == fileName) currentFile().reset();
  return true;
}

void LogUtil::removeOutTimeLogFile(int days) {
  auto names = phone::listFolder(getLogPath());
  if (!names) return;
  // Computed as long long because the seconds pass the range of a 32-bit int from 24856 days on.
  long long limit = static_cast<long long>(days) * 3600LL * 24LL;
  phone::Date now = phone::now();
  for (const auto& name : *names) {
    if (!isLogName(name)) continue;
    // A file whose name is no date is kept.
    auto day = FormatUtil::stringToDate(name.substr(0, name.size() - 4) + " 00:00:00");
    if (!day) continue;
    // Age counts from the midnight that starts the file's day, not from its last entry. With days
    // 7 the limit is 604800 seconds: a file exactly that old is kept, and one second later it is
    // deleted.
    long long age = std::chrono::duration_cast<std::chrono::seconds>(now - *day).count();
    if (age > limit) removeLogFile(name);
  }
}

std::string LogUtil::exceptionToString(const phone::Exception& e) {
  std::string stack;
  // Line feeds go between the symbols only, so an empty stack adds nothing after the heading.
  for (size_t i = 0; i < e.callStackSymbols.size(); ++i) {
    if (i) stack += "\n";
    stack += e.callStackSymbols[i];
  }
  return "name:\n" + e.name + "\nreason:\n" + e.reason + "\ncallStackSymbols:\n" + stack;
}

void LogUtil::setConsoleEcho(bool on) { consoleEcho() = on; }
void LogUtil::resetForTesting() { currentFile().reset(); }

phone::UncaughtExceptionHandler UncaughtExceptionHandler::getHandler() { return phone::getUncaughtExceptionHandler(); }

// handle does not call any handler set earlier; a caller that wants to keep one must fetch it with
// getHandler first.
void UncaughtExceptionHandler::setDefaultHandler() {
  phone::installCrashHook();
  phone::setUncaughtExceptionHandler(&UncaughtExceptionHandler::handle);
}

// The flag "1" marks the entry as an exception. It is still subject to the level filter, so at
// debug level 0 nothing is written.
void UncaughtExceptionHandler::handle(const phone::Exception& exception) {
  LogUtil::error(LogUtil::exceptionToString(exception), "system_error", "1");
}

}  // namespace kiv
