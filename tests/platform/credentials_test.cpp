// The sign-in's platform pieces: the credential store (file and Secret
// Service), local notifications, password check values and the device
// identifiers.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/credential_store.h"
#include "platform/foundation/date.h"
#include "platform/foundation/device.h"
#include "platform/foundation/files.h"
#include "platform/foundation/local_notification.h"
#include "platform/foundation/password_check.h"
#include "platform/foundation/run_loop.h"
#include "support/temp_dir.h"

// Runs one set of round-trip and overwrite checks against both forms of the credential store, then
// covers notifications, password check values and device identifiers. The file form is tested in
// this process, in a temporary data folder. The Secret Service form is tested by starting this
// same executable again as a child with its own home and bus; the disabled tests do the checking
// there, and the parent judges them by exit code and printed output. The data folder, shared
// store, notice handler, run loop and notification center are process-wide, so tests that change
// them set them back before they end.
extern char** environ;

namespace fs = std::filesystem;
using phone::CredentialStore;

namespace {

// Names and secrets the store must give back byte for byte.
const std::vector<std::pair<std::string, std::string>>& credentialCases() {
  // The rows hold characters a line-based file could mistake for its own syntax: equals signs,
  // percent signs, line breaks, leading and trailing spaces, a backslash, an empty name and an
  // empty secret. The last secret passes its length, 12 (6 letters, the NUL, 5 letters), because a
  // string built from the bare literal would end at the NUL.
  static const std::vector<std::pair<std::string, std::string>> cases = {
      {"alice", "s3cret"},
      {"password.bob", "pass=word=="},
      {"user=name", "a=b"},
      {"two\nlines", "line one\nline two\r\n"},
      {"spaces and % signs", "  leading and trailing  "},
      {"tab\there", "tab\tinside\\backslash"},
      {"名前", "密码-пароль"},
      {"empty-secret", ""},
      {"", "the empty name"},
      {"nul", std::string("before\0after", 12)},
  };
  return cases;
}

// Puts every case, then reads them all back: no item disturbs another.
void expectRoundTrips(CredentialStore& store) {
  for (const auto& [name, secret] : credentialCases()) ASSERT_TRUE(store.put(name, secret)) << name;
  for (const auto& [name, secret] : credentialCases()) {
    auto got = store.get(name);
    // Stops here if the item is missing, since the next line dereferences the optional. The ASSERT
    // macros return from this helper alone; the calling test goes on.
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(*got, secret) << name;
  }
  // Near misses of a stored name must find nothing: names are neither trimmed nor compared without
  // regard to case.
  EXPECT_FALSE(store.get("nobody").has_value());
  EXPECT_FALSE(store.get("alice ").has_value());
  EXPECT_FALSE(store.get("ALICE").has_value());
}

// Works on any back end and makes no demand on what the store held before, because it starts by
// writing "alice" itself. "carol" is the bystander that must survive the removal of "alice".
// Reading through value_or("?") turns a missing item into an ordinary mismatch.
void expectOverwriteAndRemove(CredentialStore& store) {
  ASSERT_TRUE(store.put("alice", "first"));
  ASSERT_TRUE(store.put("alice", "second"));
  EXPECT_EQ(store.get("alice").value_or("?"), "second");
  ASSERT_TRUE(store.put("carol", "kept"));
  EXPECT_TRUE(store.remove("alice"));
  EXPECT_FALSE(store.get("alice").has_value());
  EXPECT_EQ(store.get("carol").value_or("?"), "kept");
  EXPECT_TRUE(store.remove("alice")) << "removing what is gone still leaves it gone";
  EXPECT_TRUE(store.remove("never-stored"));
  EXPECT_TRUE(store.remove("carol"));
  EXPECT_FALSE(store.get("carol").has_value());
}

// ---------------------------------------------------------------------------
// The file form.

class CredentialFileTest : public ::testing::Test {
 protected:
  // The store finds its file through the process-wide data folder, so the folder must be set
  // before a test touches a store. `dir` is a member and therefore outlives TearDown, which stops
  // using the folder before the directory object is destroyed.
  void SetUp() override { phone::setDataFolder(dir.path()); }
  void TearDown() override {
    phone::setDataFolder({});
    // Handlers set by these tests capture local variables by reference. Clearing the handler here
    // also covers a test that left early through a failed ASSERT, and resetting the shared store
    // drops a forced back end before the next test.
    CredentialStore::setNoticeHandler(nullptr);
    CredentialStore::resetShared();
  }
  fs::path file() const { return dir.path() / "credentials"; }
  testsupport::TempDir dir;
};

TEST_F(CredentialFileTest, GivesBackEveryNameAndSecretExactly) {
  CredentialStore store(CredentialStore::Backend::File);
  EXPECT_EQ(store.backend(), CredentialStore::Backend::File);
  EXPECT_FALSE(store.get("alice").has_value()) << "no file yet";
  expectRoundTrips(store);
}

TEST_F(CredentialFileTest, OverwritesAndRemoves) {
  CredentialStore store(CredentialStore::Backend::File);
  // Removal reports whether the name is absent afterwards, so it succeeds with no file at all, and
  // it must not create one as a side effect.
  EXPECT_TRUE(store.remove("alice")) << "nothing to remove and no file";
  EXPECT_FALSE(fs::exists(file()));
  expectOverwriteAndRemove(store);
}

TEST_F(CredentialFileTest, IsReadableByTheUserAloneAndShowsNoSecret) {
  CredentialStore store(CredentialStore::Backend::File);
  ASSERT_TRUE(store.put("alice", "Tr0ub4dor&3"));
  ASSERT_TRUE(store.put("bob", "correct horse"));
  const fs::perms userOnly = fs::perms::owner_read | fs::perms::owner_write;
  // The mask keeps only the nine read, write and execute bits, so the comparison demands exactly
  // 0600 and not merely that the owner's bits are present.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, userOnly);

  std::string text = phone::readFile(file()).value_or("");
  // Without this check an unreadable file would give an empty text, and the searches below would
  // pass without having examined anything.
  ASSERT_FALSE(text.empty());
  // The last two entries look for a plain name=value layout, so names must not stand in clear in
  // that form either.
  for (const char* clear : {"Tr0ub4dor&3", "Tr0ub4dor", "correct horse", "alice=", "bob="})
    EXPECT_EQ(text.find(clear), std::string::npos) << clear;

  // A loosened mode does not survive the next write; no temporary is left.
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  // Any later write will do; it is the act of rewriting the file for another name that has to
  // bring the narrow mode back.
  ASSERT_TRUE(store.put("carol", "x"));
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, userOnly);
  EXPECT_EQ(phone::listFolder(dir.path()).value_or(std::vector<std::string>{}),
            std::vector<std::string>{"credentials"});
}

// The two objects share nothing but the file, and their calls alternate. A store that kept the
// contents it first read would return "one\ntwo" instead of "three", or would lose one name while
// writing the other.
TEST_F(CredentialFileTest, ASecondStoreReadsWhatTheFirstWrote) {
  CredentialStore first(CredentialStore::Backend::File);
  CredentialStore second(CredentialStore::Backend::File);
  ASSERT_TRUE(first.put("alice", "one\ntwo"));
  EXPECT_EQ(second.get("alice").value_or("?"), "one\ntwo");
  ASSERT_TRUE(second.put("alice", "three"));
  ASSERT_TRUE(second.put("bob", "four"));
  EXPECT_EQ(first.get("alice").value_or("?"), "three");
  EXPECT_TRUE(first.remove("bob"));
  EXPECT_FALSE(second.get("bob").has_value());
}

// The same store object is used across the folder changes, so the file's place must be worked out
// at each call and not fixed at construction. Reading "here" at the end also shows that "there"
// went to the other folder.
TEST_F(CredentialFileTest, BelongsToTheDataFolder) {
  CredentialStore store(CredentialStore::Backend::File);
  ASSERT_TRUE(store.put("alice", "here"));
  testsupport::TempDir other;
  phone::setDataFolder(other.path());
  EXPECT_FALSE(store.get("alice").has_value());
  ASSERT_TRUE(store.put("alice", "there"));
  phone::setDataFolder(dir.path());
  EXPECT_EQ(store.get("alice").value_or("?"), "here");
}

TEST_F(CredentialFileTest, UnreadableLinesDoNotCostTheOthers) {
  CredentialStore store(CredentialStore::Backend::File);
  ASSERT_TRUE(store.put("alice", "good"));
  // Damaged lines are added behind a good one: one without a separator, one with a percent escape
  // that is not hexadecimal, one whose secret is not Base64. The first addition carries no line
  // break of its own in front and so counts on the stored text ending with one.
  std::string text = phone::readFile(file()).value_or("");
  text += "no-space-in-this-line\n";
  text += "bad%zzname c2VjcmV0\n";
  text += "bob not*base64\n";
  ASSERT_TRUE(phone::writeFileAtomically(file(), text, fs::perms::owner_read | fs::perms::owner_write));
  EXPECT_EQ(store.get("alice").value_or("?"), "good");
  EXPECT_FALSE(store.get("bob").has_value());
  // A put after the damage makes the store rewrite what it could read, so the good entry has to
  // survive a write as well as a read.
  ASSERT_TRUE(store.put("carol", "new"));
  EXPECT_EQ(store.get("alice").value_or("?"), "good");
  EXPECT_EQ(store.get("carol").value_or("?"), "new");
}

TEST_F(CredentialFileTest, SharedStoreTakesTheForcedBackend) {
  CredentialStore::resetShared(CredentialStore::Backend::File);
  CredentialStore& shared = CredentialStore::shared();
  EXPECT_EQ(shared.backend(), CredentialStore::Backend::File);
  // Comparing addresses shows that repeated calls hand out one object and do not choose a back end
  // again.
  EXPECT_EQ(&CredentialStore::shared(), &shared);
  ASSERT_TRUE(shared.put("alice", "s"));
  EXPECT_TRUE(fs::exists(file()));
  // Forcing the Secret Service makes no call to it until the store is used.
  CredentialStore::resetShared(CredentialStore::Backend::SecretService);
  EXPECT_EQ(CredentialStore::shared().backend(), CredentialStore::Backend::SecretService);
}

// The file store says what it is when it is chosen, once: where the file is
// and that only its permissions protect it.
TEST_F(CredentialFileTest, TheChosenFileStoreIsAnnouncedOnce) {
  std::vector<std::string> notices;
  // The handler must be in place before the shared store is chosen, because the notice is given at
  // that moment and is not repeated for a later handler.
  CredentialStore::setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  CredentialStore::resetShared(CredentialStore::Backend::File);
  // The first call to shared() makes the choice; the second one, on the next line, would add a
  // second notice if the choice were made per call.
  CredentialStore::shared().put("alice", "s");
  CredentialStore::shared().get("alice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], CredentialStore::fileStoreNotice());
  EXPECT_NE(notices[0].find(file().string()), std::string::npos);
  EXPECT_NE(notices[0].find("0600"), std::string::npos);
  EXPECT_NE(notices[0].find("Secret Service"), std::string::npos);
  EXPECT_EQ(CredentialStore::fileLocation(), file());
  // The Secret Service chosen: nothing to say.
  CredentialStore::resetShared(CredentialStore::Backend::SecretService);
  CredentialStore::shared();
  EXPECT_EQ(notices.size(), 1u);
  // Without a handler the warning goes to standard error.
  CredentialStore::setNoticeHandler(nullptr);
  CredentialStore::resetShared(CredentialStore::Backend::File);
  // Capture begins after the reset, so the warning must come from the first shared() call and not
  // from resetShared(). Comparing the whole text also proves that the second call prints nothing.
  testing::internal::CaptureStderr();
  CredentialStore::shared();
  CredentialStore::shared();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "warning: " + CredentialStore::fileStoreNotice() + "\n");
}

// ---------------------------------------------------------------------------
// The Secret Service form, and the choice of backend. These run in a child
// process of this program with a home, data folder and session bus of their
// own, so that nothing reaches the user's real keyring. The child's tests are
// disabled in an ordinary run and refuse to run outside such a child.

constexpr const char* kChildVariable = "KIV_CREDENTIAL_CHILD";

// The variable must equal the wanted mode, not just be set. A keyring test therefore skips itself
// in a fallback child, even when disabled tests are switched on and the filter is too wide.
bool inChild(const char* mode) {
  const char* v = std::getenv(kChildVariable);
  return v && std::strcmp(v, mode) == 0;
}

// Walks PATH the way a shell does. For "/usr/bin:/bin" the first colon is at 8, giving "/usr/bin";
// start becomes 9, no further colon is found, and the rest, "/bin", is tried before the loop ends.
// Empty entries are skipped, and an unset PATH falls back to the two usual folders.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// The status keeps its -1 when the child could not be started or was ended by a signal, so these
// cases can't be mistaken for an exit code of 0.
struct ChildResult {
  int status = -1;  // exit code; -1 when it did not exit normally
  std::string output;
};

// Runs argv with the environment of this process less anything that could
// lead to the user's own session, plus `extra`. Output goes to a file in
// `dir`. A child that outlives the watchdog is killed with its group.
ChildResult runChild(const fs::path& dir, const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& extra) {
  // Applies to inherited variables only. A caller may still supply one of these names through
  // `extra`, as the test without a session bus does with the bus address.
  static const std::set<std::string> dropped = {
      "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK",
      "KIV_HOME", "HOME", "GTEST_FILTER", kChildVariable};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    // Names present in `extra` are left out here and appended below, so each appears once with the
    // caller's value. With two entries of one name, a lookup would usually return the first, the
    // inherited one.
    if (dropped.count(key) || key.rfind("XDG_", 0) == 0 || extra.count(key)) continue;
    env.push_back(entry);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  // The pointer arrays refer into the strings of `env` and `argvCopy`, so neither vector may
  // change from here until the spawn call. The arguments are copied because the call wants
  // pointers to mutable characters, and both arrays must end with a null pointer.
  std::vector<char*> envp, args;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& s : argvCopy) args.push_back(s.data());
  args.push_back(nullptr);

  std::string log = (dir / "child.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in the order they are added. Standard output has to be opened on the log
  // before descriptor 2 is duplicated from it; the other way round, standard error would still go
  // to this process's own. Input comes from /dev/null so the child cannot wait on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 makes the child the leader of a new process group whose id is its own pid. That lets
  // the watchdog signal -pid and reach the shell and the test run below it without hitting this
  // process.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // The spawn call looks args[0] up on PATH, so tool names work as well as full paths. It returns
  // the error number directly instead of setting errno, which is why `rc` goes to strerror.
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ChildResult result;
  if (rc != 0) {
    result.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  // A watchdog only: a hung child must not hang the suite.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  while (true) {
    // With WNOHANG the call returns 0 while the child is still running and its pid once it has
    // ended, so the loop polls about every 20 milliseconds and can look at the deadline in
    // between.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // The signal goes to the whole group, and the wait after it blocks until the child is reaped.
    // A killed child did not exit normally, so its status stays -1 and the parent test fails with
    // the log as its message.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.output = "killed after the watchdog's time\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // Appended, not assigned, so the watchdog's line stays in front of whatever the child managed to
  // print.
  result.output += phone::readFile(log).value_or("");
  return result;
}

// A home of its own for the child: HOME, the XDG folders and the data folder.
std::map<std::string, std::string> childHome(const fs::path& root, const char* mode) {
  fs::path home = root / "home";
  fs::path runtime = root / "run";
  fs::create_directories(home / ".local/share");
  fs::create_directories(runtime);
  // The XDG base directory specification requires mode 0700 for the runtime folder, whatever the
  // umask gave it on creation.
  fs::permissions(runtime, fs::perms::owner_all);
  // The result is meant as `extra` for runChild: these values replace inherited ones. The data,
  // config and cache folders are named but not created here.
  return {{"HOME", home.string()},
          {"XDG_DATA_HOME", (home / ".local/share").string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()},
          {"XDG_CACHE_HOME", (home / ".cache").string()},
          {"XDG_RUNTIME_DIR", runtime.string()},
          {"KIV_HOME", (root / "data").string()},
          {kChildVariable, mode}};
}

// The kernel's link gives the full path of the running executable, independent of how it was
// invoked and of the current folder.
std::string self() { return fs::read_symlink("/proc/self/exe").string(); }

// The child must have run (not skipped) `expected` tests, all passing.
void expectChildPassed(const ChildResult& r, int expected) {
  // An exit code of 0 is not enough, since a googletest program also returns 0 when its filter
  // matches nothing or its tests skip. The count is matched right after the bracket, so 2 is not
  // found in 12, and the text stops at "test" to fit both singular and plural.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[  PASSED  ] " + std::to_string(expected) + " test"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[  SKIPPED ]"), std::string::npos) << r.output;
}

// The session: a keyring daemon unlocked with a password on its standard
// input, waited for on the bus, and stopped when the tests are done.
constexpr const char* kSessionScript = R"(
printf '%s' 'kiv-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets &
keyring=$!
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then echo "the keyring daemon did not come up"; kill "$keyring"; exit 3; fi
  sleep 0.1
done
"$0" --gtest_also_run_disabled_tests "--gtest_filter=$1"
rc=$?
kill "$keyring" 2>/dev/null
wait "$keyring" 2>/dev/null
exit $rc
)";

// Gives the caller the first tool not found, for its skip message; `missing` is left untouched
// when all are present.
bool sessionToolsPresent(std::string* missing) {
  for (const char* tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"}) {
    if (!onPath(tool)) {
      *missing = tool;
      return false;
    }
  }
  return true;
}

TEST(CredentialSecretServiceTest, WorksInAPrivateSessionWithAnUnlockedKeyring) {
  std::string missing;
  if (!sessionToolsPresent(&missing))
    GTEST_SKIP() << missing << " is not installed (tools/install-deps.sh installs it): no private Secret Service";
  testsupport::TempDir root;
  // The arguments after the script text become $0 and $1 of `sh -c`: this executable and the test
  // filter. The script asks the bus up to 100 times, 0.1 seconds apart, so a keyring that never
  // appears ends in exit code 3 after roughly ten seconds of sleeping, well inside the 90-second
  // watchdog.
  auto r = runChild(root.path(),
                    {"dbus-run-session", "--", "sh", "-c", kSessionScript, self(),
                     "DISABLED_CredentialChild.SecretService*"},
                    childHome(root.path(), "keyring"));
  // The wildcard matches the two child tests whose names begin with SecretService. Adding or
  // renaming one changes this number.
  expectChildPassed(r, 2);
}

TEST(CredentialSecretServiceTest, BusWithoutAnUnlockedKeyringFallsBackToTheFile) {
  std::string missing;
  if (!sessionToolsPresent(&missing))
    GTEST_SKIP() << missing << " is not installed (tools/install-deps.sh installs it): no private session bus";
  testsupport::TempDir root;
  // A bus, but no keyring unlocked on it: whatever the bus starts for the
  // Secret Service name has no default collection to give.
  auto r = runChild(root.path(),
                    {"dbus-run-session", "--", self(), "--gtest_also_run_disabled_tests",
                     "--gtest_filter=DISABLED_CredentialChild.FallsBackToTheFile"},
                    childHome(root.path(), "fallback"));
  expectChildPassed(r, 1);
}

TEST(CredentialSecretServiceTest, NoSessionBusFallsBackToTheFile) {
  testsupport::TempDir root;
  auto env = childHome(root.path(), "fallback");
  // An address where no socket exists is given outright. Leaving the variable unset would let the
  // bus library search for a session by its default rules. No D-Bus tools are needed, so this test
  // has no skip.
  env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (root.path() / "no-bus-here").string();
  auto r = runChild(root.path(),
                    {self(), "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_CredentialChild.FallsBackToTheFile"},
                    env);
  expectChildPassed(r, 1);
}

// In the child, with the private keyring unlocked.
TEST(DISABLED_CredentialChild, SecretServiceIsChosenAndKeepsItemsOutOfTheDataFolder) {
  // A skip here counts as a failure in the parent, so a wrong mode can't pass unnoticed.
  if (!inChild("keyring")) GTEST_SKIP() << "runs only in the private session the parent test starts";
  std::vector<std::string> notices;
  CredentialStore::setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  // Called without an argument, the reset forces no back end, so the next shared() has to find the
  // Secret Service by itself. The handler is set first to catch a notice from a wrong choice.
  CredentialStore::resetShared();
  CredentialStore& store = CredentialStore::shared();
  ASSERT_EQ(store.backend(), CredentialStore::Backend::SecretService);
  EXPECT_TRUE(notices.empty());
  expectRoundTrips(store);
  // A new object has nothing in memory, so the value must come from the service. It relies on the
  // round-trip helper leaving its items stored.
  CredentialStore second(CredentialStore::Backend::SecretService);
  EXPECT_EQ(second.get("alice").value_or("?"), "s3cret");
  EXPECT_FALSE(fs::exists(phone::dataFolder() / "credentials"));
  // These are plain tests without a fixture, so the handler, which refers to the local `notices`,
  // is cleared by hand before that vector goes out of scope.
  CredentialStore::setNoticeHandler(nullptr);
  CredentialStore::resetShared();
}

TEST(DISABLED_CredentialChild, SecretServiceOverwritesAndRemoves) {
  if (!inChild("keyring")) GTEST_SKIP() << "runs only in the private session the parent test starts";
  // Built directly and not through shared(), so the automatic choice plays no part. "alice" may
  // still be in the keyring from the test above; the helper overwrites it first.
  CredentialStore store(CredentialStore::Backend::SecretService);
  expectOverwriteAndRemove(store);
}

// In the child, where no Secret Service answers.
TEST(DISABLED_CredentialChild, FallsBackToTheFile) {
  if (!inChild("fallback")) GTEST_SKIP() << "runs only in the child the parent test starts";
  std::vector<std::string> notices;
  CredentialStore::setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
  CredentialStore::resetShared();
  CredentialStore& store = CredentialStore::shared();
  ASSERT_EQ(store.backend(), CredentialStore::Backend::File);
  // Comparing the whole vector checks the text and also that the fallback was announced exactly
  // once.
  EXPECT_EQ(notices, std::vector<std::string>{CredentialStore::fileStoreNotice()});
  ASSERT_TRUE(store.put("alice", "kept in the file"));
  EXPECT_EQ(store.get("alice").value_or("?"), "kept in the file");
  // No data folder is set in code here: it is the one childHome named through the environment,
  // which the store has to be able to write to although childHome did not create it.
  fs::path file = phone::dataFolder() / "credentials";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  CredentialStore::setNoticeHandler(nullptr);
  CredentialStore::resetShared();
}

// ---------------------------------------------------------------------------
// Local notifications.

class NotificationTest : public ::testing::Test {
 protected:
  // The center and the run loop are singletons that keep work from earlier tests, so both are
  // emptied first. The virtual clock lets a test step over a minute with advance() without waiting
  // for it.
  void SetUp() override {
    phone::RunLoop::main().reset();
    phone::RunLoop::main().setVirtualClock(true);
    center().reset();
  }
  // The handlers capture the fixture, and the singletons outlive it. Everything pending is
  // therefore dropped here, while the fixture still exists, and both clocks return to real time.
  void TearDown() override {
    center().reset();
    phone::RunLoop::main().reset();
    phone::RunLoop::main().setVirtualClock(false);
    phone::setNowForTesting(std::nullopt);
  }
  static phone::NotificationCenter& center() { return phone::NotificationCenter::shared(); }

  // Leaves the fire date unset, which means delivery at the next turn of the loop; tests that need
  // a date set it on their copy.
  static phone::LocalNotification versionNotice() {
    phone::LocalNotification n;
    n.applicationIconBadgeNumber = 3;
    n.alertAction = "View";
    n.alertBody = "A new version is available";
    n.soundName = phone::kDefaultSoundName;
    n.userInfo = {{"type", "version"}, {"url", "https://example.invalid/app"}};
    return n;
  }

  std::vector<phone::LocalNotification> delivered;
};

TEST_F(NotificationTest, IsRecordedAtOnceAndDeliveredOnTheLoop) {
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  center().scheduleLocalNotification(versionNotice());
  ASSERT_EQ(center().scheduled().size(), 1u);
  EXPECT_EQ(center().scheduled()[0].alertBody, "A new version is available");
  EXPECT_TRUE(delivered.empty()) << "delivered inside the call";
  // Scheduling only records the notice. The badge changes together with the delivery, from 0 here
  // to 3 after the drain.
  EXPECT_EQ(center().applicationIconBadgeNumber(), 0);

  phone::RunLoop::main().drain();
  ASSERT_EQ(delivered.size(), 1u);
  // A reference into the vector, used only before the next drain, because another delivery could
  // make the vector move its elements.
  const auto& n = delivered[0];
  EXPECT_EQ(n.applicationIconBadgeNumber, 3);
  EXPECT_EQ(n.alertAction, "View");
  EXPECT_EQ(n.alertBody, "A new version is available");
  EXPECT_EQ(n.soundName, "default");
  EXPECT_EQ(n.userInfo, (std::map<std::string, std::string>{{"type", "version"}, {"url", "https://example.invalid/app"}}));
  EXPECT_FALSE(n.fireDate.has_value());
  EXPECT_EQ(center().applicationIconBadgeNumber(), 3);

  phone::RunLoop::main().drain();
  EXPECT_EQ(delivered.size(), 1u) << "delivered once";
}

TEST_F(NotificationTest, SeveralAreDeliveredInOrderAndTheBadgeFollowsTheLast) {
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  // The numbers are out of order on purpose: the final badge of 2 is the last one, while the
  // largest would be 5 and the sum 8.
  for (int badge : {1, 5, 2}) {
    auto n = versionNotice();
    n.applicationIconBadgeNumber = badge;
    n.alertBody = "notice " + std::to_string(badge);
    center().scheduleLocalNotification(n);
  }
  phone::RunLoop::main().drain();
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[0].alertBody, "notice 1");
  EXPECT_EQ(delivered[1].alertBody, "notice 5");
  EXPECT_EQ(delivered[2].alertBody, "notice 2");
  EXPECT_EQ(center().applicationIconBadgeNumber(), 2);
  // Delivery does not take a notice off the record, so scheduled() still counts all three.
  EXPECT_EQ(center().scheduled().size(), 3u);
}

TEST_F(NotificationTest, TheHandlerOfTheMomentOfDeliveryGetsIt) {
  // Scheduled while no handler is set: the handler has to be looked up at delivery, not stored
  // with the notice.
  center().scheduleLocalNotification(versionNotice());
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  phone::RunLoop::main().drain();
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(NotificationTest, WithoutAHandlerTheBadgeIsStillSet) {
  center().scheduleLocalNotification(versionNotice());
  phone::RunLoop::main().drain();
  EXPECT_EQ(center().applicationIconBadgeNumber(), 3);
}

TEST_F(NotificationTest, AFireDateDelaysTheDeliveryByItsDistanceFromNow) {
  // Fixing the present makes the delays exact: one notice lies 60 seconds ahead, the other 60
  // seconds back. The one in the past is scheduled second yet arrives first, at the next drain,
  // and is not thrown away.
  phone::Date t0 = phone::makeLocalDate(2015, 6, 1, 8, 0, 0).value();
  phone::setNowForTesting(t0);
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  auto later = versionNotice();
  later.alertBody = "later";
  later.fireDate = t0 + std::chrono::seconds(60);
  auto past = versionNotice();
  past.alertBody = "past";
  past.fireDate = t0 - std::chrono::seconds(60);
  center().scheduleLocalNotification(later);
  center().scheduleLocalNotification(past);
  EXPECT_EQ(center().scheduled().size(), 2u);

  phone::RunLoop::main().drain();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].alertBody, "past");
  // After 59.0 seconds the later notice is still one second off; the further 1.5 bring the loop to
  // 60.5, past its time.
  phone::RunLoop::main().advance(59.0);
  EXPECT_EQ(delivered.size(), 1u);
  phone::RunLoop::main().advance(1.5);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].alertBody, "later");
}

TEST_F(NotificationTest, ResetForgetsRecordsBadgeAndPendingDeliveries) {
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  center().scheduleLocalNotification(versionNotice());
  auto later = versionNotice();
  later.fireDate = phone::now() + std::chrono::seconds(5);
  center().scheduleLocalNotification(later);
  // A badge set by hand, different from the 3 of the pending notices, so the 0 checked after the
  // reset must come from the reset itself.
  center().setApplicationIconBadgeNumber(7);
  center().reset();
  EXPECT_TRUE(center().scheduled().empty());
  EXPECT_EQ(center().applicationIconBadgeNumber(), 0);
  // The handler is installed again so that a delivery surviving the reset would be seen. The drain
  // would bring out the immediate notice, and the ten seconds the one due after five. The badge
  // staying at 0 confirms it a second way.
  center().setHandler([this](const phone::LocalNotification& n) { delivered.push_back(n); });
  phone::RunLoop::main().drain();
  phone::RunLoop::main().advance(10.0);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(center().applicationIconBadgeNumber(), 0);
}

// ---------------------------------------------------------------------------
// Password check values.

// Values made by hand with few rounds (Python's hashlib.pbkdf2_hmac gives the
// same bytes): the rounds travel in the value, and a value of 100000 rounds
// costs half a second under the sanitizers, so most cases use these.
constexpr const char* kThousandRounds =
    "pbkdf2-sha256$1000$c2FsdA==$YywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33LM=";  // "password", salt "salt"

// The password is a std::string so that it can hold a NUL. The field order matters: the tests
// unpack it as password, then stored value.
struct HandMade {
  std::string password;
  std::string stored;
};

const std::vector<HandMade>& handMadeValues() {
  // The rows cover an empty password, non-ASCII text, a NUL in the middle (length 10: 3 + 1 + 6)
  // and 200 characters, longer than the 64-byte block of SHA-256, which makes HMAC hash the key
  // first. Two rows use 2 rounds and 1 round, so small counts must be accepted. A test below picks
  // the NUL row by its index, 3, so the order has to stay.
  static const std::vector<HandMade> values = {
      {"password", kThousandRounds},
      {"", "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$1SowFvcyM8WmWKE5mw1mE6SzWhTrQkI1ozLfFjQpvY4="},
      {"密码 with spaces", "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$nT1WUmvJfpT1d6ahOD1nxKKsPV1xf6EbPr7QNNvz9MI="},
      {std::string("nul\0inside", 10),
       "pbkdf2-sha256$2$/////////////////////w==$75bpeTdVSq6JOM7jHzbo8w5ut2Vsw+9KCp8H6QALUOI="},
      {std::string(200, 'p'), "pbkdf2-sha256$1$c2FsdA==$+87QR2NnWumhxVzkBAS9gy8QM2LamHLpkyNoxhKBBXM="},
  };
  return values;
}

TEST(PasswordCheckTest, TheRightPasswordPassesAndAnotherDoesNot) {
  std::string value = phone::makePasswordCheck("Tr0ub4dor&3");
  EXPECT_TRUE(phone::verifyPasswordCheck("Tr0ub4dor&3", value));
  // Only the case of the first letter differs, so the comparison must be exact.
  EXPECT_FALSE(phone::verifyPasswordCheck("tr0ub4dor&3", value));
  EXPECT_EQ(value.find("Tr0ub4dor"), std::string::npos);
}

TEST(PasswordCheckTest, HasTheSelfDescribingFormWithAFreshSalt) {
  std::string a = phone::makePasswordCheck("same");
  std::string b = phone::makePasswordCheck("same");
  EXPECT_NE(a, b);
  // scheme, rounds, 16 bytes of salt and 32 of hash in Base64 without breaks
  for (const std::string& v : {a, b}) {
    // The prefix is 21 characters long: 13 for the scheme, 6 for the rounds and two dollar signs.
    // That is why the salt is cut from position 21.
    ASSERT_EQ(v.rfind("pbkdf2-sha256$100000$", 0), 0u) << v;
    auto salt = v.substr(21, v.find('$', 21) - 21);
    auto hash = v.substr(v.rfind('$') + 1);
    // Base64 writes 3 bytes as 4 characters. 16 bytes are five groups and one byte over, so 24
    // characters ending in two padding signs; 32 bytes are ten groups and two bytes over, so 44
    // characters ending in one.
    EXPECT_EQ(salt.size(), 24u) << v;
    EXPECT_EQ(salt.substr(22), "==") << v;
    EXPECT_EQ(hash.size(), 44u) << v;
    EXPECT_EQ(hash.back(), '=') << v;
    EXPECT_EQ(v.find_first_of("\r\n "), std::string::npos) << v;
  }
  // Compares the salts themselves: the whole values could differ for another reason.
  EXPECT_NE(a.substr(21, 24), b.substr(21, 24));
}

TEST(PasswordCheckTest, HandMadeValuesWithTheirOwnRoundsVerify) {
  for (const auto& [password, stored] : handMadeValues()) {
    EXPECT_TRUE(phone::verifyPasswordCheck(password, stored)) << stored;
    // Tries a longer password, its first half and one fixed word. For the empty password the half
    // is empty too and therefore right, which is what the comparison below filters out.
    for (const std::string& wrong : {password + "x", password.substr(0, password.size() / 2), std::string("Password")})
      if (wrong != password) {
        EXPECT_FALSE(phone::verifyPasswordCheck(wrong, stored)) << stored << " / " << wrong;
      }
  }
  // The rounds are part of the value: the same salt and hash with another
  // count is another value.
  EXPECT_FALSE(phone::verifyPasswordCheck(
      "password", "pbkdf2-sha256$1001$c2FsdA==$YywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33LM="));
  // Row 3's password has a NUL after these three letters. Code that treated it as a C string would
  // see the same text in both and accept.
  EXPECT_FALSE(phone::verifyPasswordCheck("nul", handMadeValues()[3].stored)) << "the whole password counts";
}

TEST(PasswordCheckTest, EmptyOrMalformedStoredValuesAcceptNothing) {
  // The hash of the 1000-round value that does verify for "password". Most rows below change one
  // part of that value, so each refusal can be traced to that change.
  const char* hash = "YywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33LM=";
  // The rows go through missing fields, the scheme, the round count, the salt, the hash and text
  // outside the value. Rounds must be plain digits without sign, leading zero or suffix, and
  // within range. The stray-bit rows alter bits that Base64 leaves unused before the padding: a
  // lenient decoder would produce the same bytes, so only strict decoding refuses them.
  const std::vector<std::string> bad = {
      "",
      "password",
      "pbkdf2-sha256",
      "pbkdf2-sha256$1000$c2FsdA==",
      std::string("pbkdf2-sha1$1000$c2FsdA==$") + hash,
      std::string("PBKDF2-SHA256$1000$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$0$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$-1000$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$01000$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$1000x$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$99999999999$c2FsdA==$") + hash,
      std::string("pbkdf2-sha256$1000$$") + hash,
      std::string("pbkdf2-sha256$1000$c2FsdA=$") + hash,
      std::string("pbkdf2-sha256$1000$c2F*dA==$") + hash,
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + "",
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + "YywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33A==",  // 31 bytes
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + "ZywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33LM=",  // another hash
      std::string("pbkdf2-sha256$1000$c2FsdB==$") + hash,  // "salt" written with stray bits
      std::string("pbkdf2-sha256$1000$c2FsdQ==$") + hash,  // another salt
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + "YywoEuRtRgQQK6dhjp1tfS+BKPYma0oDJk0qBGC33LN=",  // stray bits
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + hash + "$",
      std::string("pbkdf2-sha256$1000$c2FsdA==$") + hash + "\n",
      std::string(" pbkdf2-sha256$1000$c2FsdA==$") + hash,
  };
  for (const auto& stored : bad) {
    EXPECT_FALSE(phone::verifyPasswordCheck("password", stored)) << stored;
    // The empty password is tried as well, because an empty stored value or an empty hash field
    // must not count as a match for it.
    EXPECT_FALSE(phone::verifyPasswordCheck("", stored)) << stored;
  }
}

// ---------------------------------------------------------------------------
// Device identifiers.

TEST(DeviceIdentifierTest, ThePerDeviceIdentifierIsAbsent) { EXPECT_FALSE(phone::uniqueIdentifier().has_value()); }

// Checks the 8-4-4-4-12 layout: 32 hexadecimal digits of either case and dashes at 8, 13, 18 and
// 23, 36 characters in all. It does not look at the version or variant digits.
bool looksLikeUUID(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast is needed because isxdigit is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

TEST(DeviceIdentifierTest, TheVendorIdentifierIsKeptPerDataFolder) {
  testsupport::TempDir a, b;
  phone::setDataFolder(a.path());
  std::string first = phone::identifierForVendor();
  EXPECT_TRUE(looksLikeUUID(first)) << first;
  EXPECT_EQ(phone::identifierForVendor(), first);
  EXPECT_TRUE(fs::exists(a.path() / "vendor-id"));

  // Moving to a second folder must give another identifier. It also displaces any value remembered
  // for the first, so the later return to that folder has to read its file.
  phone::setDataFolder(b.path());
  std::string second = phone::identifierForVendor();
  EXPECT_TRUE(looksLikeUUID(second)) << second;
  EXPECT_NE(second, first);

  phone::setDataFolder(a.path());
  EXPECT_EQ(phone::identifierForVendor(), first) << "kept in the folder, not only in memory";
  // Set back by hand, as there is no fixture, and while the temporary folders still exist.
  phone::setDataFolder({});
}

TEST(DeviceIdentifierTest, ADamagedVendorFileGetsANewIdentifier) {
  testsupport::TempDir a;
  phone::setDataFolder(a.path());
  ASSERT_TRUE(phone::writeFileAtomically(a.path() / "vendor-id", "not a uuid\n", fs::perms::owner_read | fs::perms::owner_write));
  std::string id = phone::identifierForVendor();
  EXPECT_TRUE(looksLikeUUID(id)) << id;
  // A second call returning the same value shows that the replacement was kept; an identifier made
  // afresh at every call would differ.
  EXPECT_EQ(phone::identifierForVendor(), id);
  phone::setDataFolder({});
}

}  // namespace
