/*
 * Tests the mail composer in two ways: recorded, where messages are kept in memory for inspection,
 * and with a small script that takes the place of xdg-email on PATH. A MailingScreen acts as the
 * delegate and collects each result with its error text. Recording and PATH both apply to the
 * whole process, so the fixture puts them back after each test. With the script in place, sending
 * finishes only while the main run loop runs; the script's arguments are then read back from a
 * file.
 */
#include "platform/media/mail.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/animation.h"
#include "platform/ui/driver.h"
#include "support/temp_dir.h"

using namespace phone;

namespace {

// Made on demand; creating a folder that already exists changes nothing, so tests can share it.
std::filesystem::path outputDir() {
#ifdef KIV_TEST_OUTPUT_DIR
  std::filesystem::path dir = KIV_TEST_OUTPUT_DIR;
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kiv-test-output";
#endif
  std::filesystem::create_directories(dir);
  return dir;
}

// Results are kept in the order they arrive. Several tests call send() on a composer that was
// never presented, so the dismissal here also runs with nothing on screen.
struct MailingScreen : ViewController, MailComposeDelegate {
  std::vector<std::pair<MailComposeResult, std::string>> results;
  void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                      const std::string& error) override {
    results.push_back({result, error});
    dismissViewController(true);
  }
};

// The composer as the photo library sends a photo.
std::shared_ptr<MailComposeViewController> photoMail(MailComposeDelegate* delegate) {
  auto mail = std::make_shared<MailComposeViewController>();
  mail->setMailComposeDelegate(delegate);
  // The length is given because the data holds a zero byte; without it the string would end there,
  // after 15 bytes. The 27 is what the composer's text and the recorded attachment are checked
  // against.
  mail->addAttachmentData(std::string("\xff\xd8\xff\xe0 jpeg bytes\0 with a zero", 27), "image/jpeg", "Image.jpg");
  mail->setMessageBody("Image attached", false);
  return mail;
}

struct MailTest : ::testing::Test {
  testsupport::TempDir dir;
  // Read when the fixture is built, before a test can change PATH. An unset variable is taken as
  // an empty string, since a std::string cannot be made from null.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  void SetUp() override {
    installGraphics();
    Animator::setTimed(false);
  }
  void TearDown() override {
    MailComposeViewController::stopRecording();
    setenv("PATH", oldPath.c_str(), 1);
    RunLoop::main().reset();
    uninstallGraphics();
  }
  // A stand-in for xdg-email on PATH: it writes its arguments, NUL after
  // each, to args.bin and ends with `code`.
  void fakeMailTool(int code) {
    auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    auto tool = bin / "xdg-email";
    // The quoted "$@" keeps every argument whole, even one with spaces or a newline, and printf
    // repeats its format for each of them. The stream is a temporary, so the script is written and
    // closed by the end of this statement.
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << (dir.path() / "args.bin").string() << "'\nexit "
                        << code << "\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    // The folder goes in front, so this script is found before an installed xdg-email. Building on
    // oldPath keeps a second call from adding the folder twice.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  }
  // Each NUL closes one argument: "a", NUL, "b", NUL gives two strings. Empty arguments are kept,
  // and anything after the last NUL is dropped.
  std::vector<std::string> toolArgs() {
    std::ifstream in(dir.path() / "args.bin", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == '\0') {
        args.push_back(all.substr(start, i - start));
        start = i + 1;
      }
    return args;
  }
};

}  // namespace

TEST_F(MailTest, RecordsThePhotoMailAndReportsSent) {
  MailComposeViewController::startRecording();
  EXPECT_TRUE(MailComposeViewController::canSendMail());
  UiDriver ui;
  auto screen = std::make_shared<MailingScreen>();
  auto nav = std::make_shared<NavigationController>(screen);
  ui.show(nav);
  auto mail = photoMail(screen.get());
  nav->presentViewController(mail, true);
  ui.settle();
  EXPECT_EQ(ui.navigationTitle(), "New Message");
  EXPECT_TRUE(ui.isShown("Image attached"));
  EXPECT_TRUE(ui.isShown("Attachment: Image.jpg (image/jpeg, 27 bytes)"));
  {
    RenderOptions o;
    o.scale = 1;
    o.statusBar = false;
    auto picture = renderScreen(&ui.window(), o);
    ASSERT_TRUE(picture);
    picture->writePNG(outputDir() / "mail_composer.png");
  }
  auto send = mail->topViewController()->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(send);
  EXPECT_EQ(send->title(), "Send");
  ASSERT_TRUE(ui.tapBarItem(*send));
  ui.settle();

  // Exactly one message is recorded, and the reference taken next points into that shared list.
  ASSERT_EQ(MailComposeViewController::recordedMessages().size(), 1u);
  const MailMessage& m = MailComposeViewController::recordedMessages()[0];
  EXPECT_EQ(m.body, "Image attached");
  EXPECT_FALSE(m.bodyIsHTML);
  EXPECT_TRUE(m.subject.empty());
  EXPECT_TRUE(m.to.empty());
  ASSERT_TRUE(m.attachment);
  EXPECT_EQ(m.attachment->fileName, "Image.jpg");
  EXPECT_EQ(m.attachment->mimeType, "image/jpeg");
  EXPECT_EQ(m.attachment->data.size(), 27u);
  ASSERT_EQ(screen->results.size(), 1u);
  EXPECT_EQ(screen->results[0].first, MailComposeResult::Sent);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  // A finished composer sends nothing more.
  mail->send();
  // The result has been delivered already, so the second send() must leave the count at 1.
  EXPECT_EQ(MailComposeViewController::recordedMessages().size(), 1u);
}

TEST_F(MailTest, CancelAndRecordedFailureReachTheDelegate) {
  // Messages are still recorded in this mode, but each send reports Failed.
  MailComposeViewController::startRecording(true, MailComposeResult::Failed);
  UiDriver ui;
  auto screen = std::make_shared<MailingScreen>();
  ui.show(screen);
  auto cancelled = photoMail(screen.get());
  screen->presentViewController(cancelled, false);
  ui.settle();
  ASSERT_TRUE(ui.tapBarItem(*cancelled->topViewController()->navigationItem()->leftBarButtonItem()));
  ui.settle();
  auto failed = photoMail(screen.get());
  screen->presentViewController(failed, false);
  ui.settle();
  failed->send();
  ui.settle();
  ASSERT_EQ(screen->results.size(), 2u);
  EXPECT_EQ(screen->results[0].first, MailComposeResult::Cancelled);
  EXPECT_EQ(screen->results[1].first, MailComposeResult::Failed);
  EXPECT_FALSE(screen->results[1].second.empty());
  // Only the failed message was recorded; cancelling hands nothing over.
  EXPECT_EQ(MailComposeViewController::recordedMessages().size(), 1u);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(MailTest, CannotSendWithoutTheMailTool) {
  // Recording can also act as a device that is not able to send mail.
  MailComposeViewController::startRecording(false);
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  MailComposeViewController::stopRecording();
  // This folder is never created, so a search along PATH finds no tool at all.
  setenv("PATH", (dir.path() / "empty").c_str(), 1);
  EXPECT_FALSE(MailComposeViewController::canSendMail());

  // Sending anyway fails and says why.
  auto screen = std::make_shared<MailingScreen>();
  auto mail = photoMail(screen.get());
  mail->send();
  // The loop has not run since send(), so a missing tool is reported before send() returns.
  ASSERT_EQ(screen->results.size(), 1u);
  EXPECT_EQ(screen->results[0].first, MailComposeResult::Failed);
  EXPECT_NE(screen->results[0].second.find("xdg-email"), std::string::npos);
}

// Recipients end up on a command line and file names on disk, so both are held to narrow forms
// before use.
TEST_F(MailTest, AddressesAndFileNamesAreCheckedBeforeAnythingIsHandedOver) {
  struct {
    const char* address;
    bool plain;
  } addresses[] = {
      {"tech@example.com", true},
      {"first.last+tag@mail.example.org", true},
      {"", false},
      {"no-at-sign", false},
      {"two@@example.com", false},
      {"--attach=/etc/passwd", false},
      {"a@example.com?attach=/etc/passwd", false},
      {"a@example.com&cc=x@y.z", false},
      {"a%3F@example.com", false},
      {"a b@example.com", false},
      {"a@example.com,b@example.com", false},
      {"<a@example.com>", false},
      {"a@exa mple.com", false},
  };
  // Rejected are texts that could be read as something other than one address: a leading dash as
  // an option, ? & and % as parts of a mailto address, commas and angle brackets as lists or
  // display names.
  for (auto& c : addresses) EXPECT_EQ(MailComposeViewController::isPlainAddress(c.address), c.plain) << c.address;

  struct {
    const char* name;
    const char* safe;
  } names[] = {
      {"Image.jpg", "Image.jpg"},
      {"../../.bashrc", "bashrc"},
      {"dir/evil.sh", "direvil.sh"},
      {"-rf", "rf"},
      {"..", "attachment"},
      {"", "attachment"},
      {"new\nline.jpg", "newline.jpg"},
  };
  // Slashes and control characters are removed, not treated as separators, and leading dots and
  // dashes go too: "../../.bashrc" becomes "....bashrc" and then "bashrc". When nothing is left
  // the name is "attachment".
  for (auto& c : names) EXPECT_EQ(MailComposeViewController::safeFileName(c.name), c.safe) << c.name;

  MailComposeViewController::startRecording();
  auto screen = std::make_shared<MailingScreen>();
  auto mail = photoMail(screen.get());
  mail->setToRecipients({"tech@example.com", "x@example.com?attach=/etc/passwd"});
  mail->send();
  // One bad recipient stops the whole message, although the other one is fine.
  EXPECT_TRUE(MailComposeViewController::recordedMessages().empty());
  ASSERT_EQ(screen->results.size(), 1u);
  EXPECT_EQ(screen->results[0].first, MailComposeResult::Failed);
}

TEST_F(MailTest, HandsTheMessageToXdgEmailAsArguments) {
  fakeMailTool(0);
  auto screen = std::make_shared<MailingScreen>();
  auto mail = photoMail(screen.get());
  // Shell syntax on purpose: if the subject ever went through a shell, the touch would leave the
  // file that is looked for below.
  mail->setSubject("Site photo; $(touch /tmp/kiv-pwned) `id`");
  mail->setToRecipients({"tech@example.com"});
  mail->setCcRecipients({"lead@example.com"});
  mail->setMessageBody("Image attached\nsecond line", false);
  mail->send();
  // The tool runs on its own while send() returns; the result comes only once the loop has run.
  EXPECT_TRUE(mail->isSending());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen->results.empty(); }, 10));
  EXPECT_EQ(screen->results[0].first, MailComposeResult::Sent) << screen->results[0].second;
  EXPECT_FALSE(mail->isSending());

  auto args = toolArgs();
  ASSERT_EQ(args.size(), 10u);
  // The first eight arguments are known in advance. The ninth is the path of the attachment, which
  // is examined on its own, and the recipient comes last.
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 8),
            (std::vector<std::string>{"--utf8", "--subject", "Site photo; $(touch /tmp/kiv-pwned) `id`", "--body",
                                      "Image attached\nsecond line", "--cc", "lead@example.com", "--attach"}));
  EXPECT_EQ(args[9], "tech@example.com");
  // The attachment is a private file of that name holding the bytes.
  std::filesystem::path attached = args[8];
  EXPECT_EQ(attached.filename(), "Image.jpg");
  std::ifstream in(attached, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, mail->message().attachment->data);
  struct stat st {};
  ASSERT_EQ(stat(attached.c_str(), &st), 0);
  // The mask leaves out the file type bits. Only the owner may read or write the attachment.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Two levels up from the file: this outer folder is closed to other users, which also shuts off
  // everything below it.
  ASSERT_EQ(stat(attached.parent_path().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists("/tmp/kiv-pwned"));

  // A mail tool that fails: the result says so.
  fakeMailTool(3);
  // A new screen and composer, because a finished composer does not send again.
  auto screen2 = std::make_shared<MailingScreen>();
  auto failing = photoMail(screen2.get());
  failing->send();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen2->results.empty(); }, 10));
  EXPECT_EQ(screen2->results[0].first, MailComposeResult::Failed);
  // The exit code of the tool has to appear in the error text.
  EXPECT_NE(screen2->results[0].second.find("3"), std::string::npos);
}
