/*
 * Writes log entries under a fixed clock and reads the files back, to pin down the entry format,
 * which levels are written, how control characters are escaped and how files are named, listed and
 * deleted. An entry passes the level test, is escaped and is added to a file named after the day
 * of the first entry. LogUtil holds its state for the whole process, so a test that needs a fresh
 * start, another level or the console echo sets it itself. The last tests follow an uncaught
 * exception into the same file.
 */
#include <gtest/gtest.h>

#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "support/kiv_fixture.h"

using kiv::Global;
using kiv::LogUtil;
namespace fs = std::filesystem;

namespace {

// Empty pieces are kept, so n separators always give n + 1 parts and field numbers stay fixed. The
// separator must not be empty, or the loop would never move on.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + sep.size()) out.push_back(s.substr(start, p - start));
  out.push_back(s.substr(start));
  return out;
}

class LogTest : public testsupport::KivTest {
 protected:
  fs::path logs() { return data.path() / "Documents" / "logs"; }
  // The file gets the real time as its modification time, whatever clock the test has set, so only
  // the name can carry the age that a test wants.
  void touch(const std::string& name) {
    fs::create_directories(logs());
    phone::writeFileAtomically(logs() / name, "", fs::perms::owner_read | fs::perms::owner_write);
  }
  void at(int y, int mo, int d, int h, int mi, int s) { phone::setNowForTesting(*phone::makeLocalDate(y, mo, d, h, mi, s)); }
};

TEST_F(LogTest, EachLevelWritesWhatTheConfiguredLevelAllows) {
  struct Case {
    int level;
    const char* expected;
  };
  // Each level adds one kind to those below it: 1 writes errors, 2 adds debug entries, 3 adds
  // information, and 0 writes nothing.
  for (const auto& c : {Case{0, ""}, Case{1, "E"}, Case{2, "ED"}, Case{3, "EDI"}}) {
    // Each round has to start without text, or entries of the level before would be found again.
    fs::remove_all(logs());
    LogUtil::resetForTesting();
    Global::setDebugLevel(c.level);
    LogUtil::error("e");
    LogUtil::debug("d");
    LogUtil::info("i");
    std::string written;
    std::string text = logText();
    if (text.find("※ERROR※0※error※e※") != std::string::npos) written += "E";
    if (text.find("※DEBUG※0※debug※d※") != std::string::npos) written += "D";
    if (text.find("※INFO※0※info※i※") != std::string::npos) written += "I";
    EXPECT_EQ(written, c.expected) << "level " << c.level;
  }
}

TEST_F(LogTest, AnEntryHasTenFieldsAndEndsWithTheUserOrSystem) {
  at(2013, 5, 1, 8, 9, 10);
  LogUtil::error("boom", "title");
  auto user = std::make_shared<kiv::UserModel>();
  user->loginName = "zhang3";
  user->userName = "张三";
  Global::setUser(user);
  LogUtil::error("first\nsecond", "multi", "1");
  std::string text = logText();
  // A message may contain line breaks, so entries are split where a new line starts with the first
  // field, "1※". "first\nsecond" therefore stays in one piece.
  auto entries = split(text, "\n1※");
  ASSERT_EQ(entries.size(), 2u) << text;
  // The cut keeps the line feed, so it shows up at the end of the tenth field. It works by line
  // because the first message has no break of its own.
  auto fields = split(text.substr(0, text.find('\n') + 1), "※");
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[0], "1");
  EXPECT_EQ(fields[1], "2013-05-01 08:09:10");
  EXPECT_EQ(fields[2], "ERROR");
  EXPECT_EQ(fields[3], "0");
  EXPECT_EQ(fields[4], "title");
  EXPECT_EQ(fields[5], "boom");
  EXPECT_EQ(fields[7], "8.0");
  // The first entry was written before setUser(), so both user fields say "System". The second
  // ends with the login name and the user name, which shows that the user is read anew for each
  // entry.
  EXPECT_EQ(fields[8], "System");
  EXPECT_EQ(fields[9], "System\n");
  EXPECT_NE(text.find("※ERROR※1※multi※first\nsecond※"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - std::string("※zhang3※张三\n").size()), "※zhang3※张三\n");
  EXPECT_EQ(LogUtil::logAllList().value(), std::vector<std::string>{"2013-05-01.log"});
}

// A text logged as it came (a reply) cannot put terminal controls into the
// file or the console: they are written escaped; tab, line feed and every
// other character stay as they are.
TEST_F(LogTest, ControlCharactersAreWrittenEscapedInTheFileAndOnTheConsole) {
  Global::setDebugLevel(3);
  struct Case {
    std::string given, written;
  } cases[] = {
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {"line\rover", "line\\x0dover"},
      {std::string("nul\0in", 6), "nul\\x00in"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "31m", "csi\\u009b31m"},
      {"tab\tand\nfeed", "tab\tand\nfeed"},
      {"维修·© 2026", "维修·© 2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogUtil::escapeControls(c.given), c.written) << c.written;

  LogUtil::setConsoleEcho(true);
  testing::internal::CaptureStderr();
  // The title carries a control character too, since it reaches the file and the console in the
  // same way as the message.
  for (const auto& c : cases) LogUtil::debug("<Root>" + c.given + "</Root>", "return xml\x1b[0m");
  std::string console = testing::internal::GetCapturedStderr();
  // The echo is a setting of the whole process, so it goes off again before the checks and does
  // not reach the tests after this one.
  LogUtil::setConsoleEcho(false);
  std::string text = logText();
  for (const auto& c : cases) {
    EXPECT_NE(text.find("<Root>" + c.written + "</Root>"), std::string::npos) << c.written;
    EXPECT_NE(console.find("<Root>" + c.written + "</Root>"), std::string::npos) << c.written;
  }
  EXPECT_NE(text.find("※return xml\\x1b[0m※"), std::string::npos);
  for (const std::string* written : {&text, &console}) {
    // The bytes are read as unsigned: with a signed char, the bytes of the Chinese text would be
    // negative, fall below 0x20 and count as controls.
    for (unsigned char ch : *written) {
      bool control = (ch < 0x20 && ch != '\t' && ch != '\n') || ch == 0x7f;
      EXPECT_FALSE(control) << "raw control " << int(ch);
    }
    EXPECT_EQ(written->find("\xc2\x9b"), std::string::npos);
  }
}

TEST_F(LogTest, ARunPastMidnightKeepsTheFileOfItsFirstEntry) {
  at(2013, 5, 1, 23, 59, 0);
  LogUtil::error("before");
  // Only the entry's own time follows the clock. The file name was settled by the first entry, so
  // this line dated 2 May stands in the file of 1 May.
  at(2013, 5, 2, 0, 0, 30);
  LogUtil::error("after");
  EXPECT_EQ(LogUtil::logAllList().value(), std::vector<std::string>{"2013-05-01.log"});
  std::string text = phone::readFile(logs() / "2013-05-01.log").value_or("");
  EXPECT_NE(text.find("※before※"), std::string::npos);
  EXPECT_NE(text.find("2013-05-02 00:00:30※ERROR※0※error※after※"), std::string::npos);
}

TEST_F(LogTest, RemovingTheCurrentFileMakesTheNextEntryCreateItAgain) {
  at(2013, 5, 1, 10, 0, 0);
  LogUtil::error("one");
  EXPECT_TRUE(LogUtil::removeLogFile("2013-05-01.log"));
  EXPECT_FALSE(LogUtil::removeLogFile("2013-05-01.log"));
  // The logger must not go on writing to the file it had before, which no longer has a name; it
  // has to create the file again, without the old entry.
  LogUtil::error("two");
  std::string text = phone::readFile(logs() / "2013-05-01.log").value_or("");
  EXPECT_EQ(text.find("※one※"), std::string::npos);
  EXPECT_NE(text.find("※two※"), std::string::npos);
}

TEST_F(LogTest, RemovingRefusesNamesOutsideTheLogFolder) {
  phone::writeFileAtomically(data.path() / "Documents" / "keep.log", "x", fs::perms::owner_all);
  // The name ends in ".log" and leads to a file that exists, so only a check for leaving the
  // folder can refuse it.
  EXPECT_FALSE(LogUtil::removeLogFile("../keep.log"));
  EXPECT_TRUE(fs::exists(data.path() / "Documents" / "keep.log"));
}

TEST_F(LogTest, ExpiryDeletesOnlyFilesOlderThanTheLimit) {
  struct Case {
    int hour, minute, second;
    bool kept;
  };
  // Seven days after the start of 1 May is 8 May 00:00:00. A file exactly that old is kept, and
  // one second later it goes.
  for (const auto& c : {Case{0, 0, 0, true}, Case{0, 0, 1, false}}) {
    touch("2013-05-01.log");
    touch("notes.log");
    at(2013, 5, 8, c.hour, c.minute, c.second);
    LogUtil::removeOutTimeLogFile(7);
    EXPECT_EQ(fs::exists(logs() / "2013-05-01.log"), c.kept) << c.second;
    EXPECT_TRUE(fs::exists(logs() / "notes.log"));  // no date: kept
  }
}

TEST_F(LogTest, OnlyNamesEndingInDotLogOfFiveOrMoreCharactersAreLogs) {
  for (const char* n : {"a.log", "2013-05-01.log", ".log", "x.log.txt", "log"}) touch(n);
  auto list = LogUtil::logAllList().value();
  // A folder is read in no fixed order, so the names are sorted before they are compared.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"2013-05-01.log", "a.log"}));
  at(2020, 1, 1, 0, 0, 0);
  // By 2020 the dated file is long past seven days, while names that hold no date are kept however
  // late it is.
  LogUtil::removeOutTimeLogFile(7);
  EXPECT_TRUE(fs::exists(logs() / ".log"));
  EXPECT_TRUE(fs::exists(logs() / "a.log"));
  EXPECT_FALSE(fs::exists(logs() / "2013-05-01.log"));
}

TEST_F(LogTest, TheLogFolderIsTheUsersAlone) {
  fs::path path = LogUtil::getLogPath();
  EXPECT_EQ(path, logs());
  // Not one permission bit for the group or for others may remain; a folder with mode 0755 would
  // leave 0055 here and fail.
  EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(LogTest, AnUncaughtExceptionIsOneSystemErrorEntry) {
  phone::Exception e{"NSRangeException", "index 3 beyond bounds", {"frame0", "frame1"}};
  EXPECT_EQ(LogUtil::exceptionToString(e),
            "name:\nNSRangeException\nreason:\nindex 3 beyond bounds\ncallStackSymbols:\nframe0\nframe1");
  kiv::UncaughtExceptionHandler::handle(e);
  std::string text = logText();
  // The 1 in the fourth field sets system errors apart from ordinary entries, which have 0 there
  // unless the caller gives another value.
  EXPECT_NE(text.find("※ERROR※1※system_error※name:\nNSRangeException"), std::string::npos) << text;
}

TEST_F(LogTest, TheInstalledHandlerLogsBeforeTheProcessEnds) {
  fs::path logFolder = logs();
  // The statement runs in a child process, so the end of that process does not stop the tests.
  // Calling terminate() inside the catch block keeps the exception current, which lets the handler
  // read its type and text.
  EXPECT_DEATH(
      {
        kiv::UncaughtExceptionHandler::setDefaultHandler();
        try {
          throw std::out_of_range("bad index");
        } catch (...) {
          std::terminate();
        }
      },
      "");
  // This is the parent process reading, so the entry can only be found if the handler had written
  // it to the file before the child ended.
  std::string text = logText();
  EXPECT_NE(text.find("※ERROR※1※system_error※name:\nstd::out_of_range\nreason:\nbad index"), std::string::npos)
      << text;
}

}  // namespace
