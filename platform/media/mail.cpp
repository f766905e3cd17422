/*
 * Shows a mail form and hands the finished message to the desktop's mail client through the
 * xdg-email tool. The setters fill message_ and refresh the form; send() checks the addresses,
 * writes any attachment to a private folder and spawns the tool. ChildWatch polls the child from
 * the main run loop, and its exit status becomes the result that finish() gives the delegate.
 * While the process-wide recording is on, messages are stored instead of being handed over.
 */
#include "platform/media/mail.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/run_loop.h"
#include "platform/ui/bars.h"

// posix_spawnp takes the environment as an argument, and POSIX leaves the declaration of this
// variable to the program.
extern char** environ;

namespace phone {

namespace {

// While on is set, canSendMail() answers canSend, and send() stores the message and finishes with
// result without starting a process.
struct Recording {
  bool on = false;
  bool canSend = true;
  MailComposeResult result = MailComposeResult::Sent;
  std::vector<MailMessage> messages;
};

Recording& recording() {
  static Recording r;
  return r;
}

// Waits for the spawned mail tools from the main run loop and reaps them,
// also when the composer that started one has gone.
class ChildWatch : public RunLoop::Source {
 public:
  static ChildWatch& shared() {
    static ChildWatch watch;
    return watch;
  }
  void watch(pid_t pid, std::function<void(int status)> done) {
    children_.push_back({pid, std::move(done)});
    // Attached only while there are children to wait for; dispatch() detaches the watch when the
    // last one has ended.
    if (loop_ && !attached_) {
      loop_->addSource(this);
      attached_ = true;
    }
  }
  // No descriptor signals a child's exit, so the loop's wait is capped at 0.05 seconds and the
  // children are polled on each turn.
  void prepare(std::vector<pollfd>&, Seconds& timeout) override { timeout = std::min(timeout, 0.05); }
  void dispatch(const std::vector<pollfd>&) override {
    // Callbacks are collected first and run after the loop, because one may start another mail and
    // so push into children_ while it is being walked.
    std::vector<std::pair<std::function<void(int)>, int>> ended;
    for (auto it = children_.begin(); it != children_.end();) {
      int status = 0;
      pid_t r = ::waitpid(it->first, &status, WNOHANG);
      // ECHILD means the child was already reaped elsewhere and its status is lost. It is passed
      // on as -1, which send() treats as a failure. A result of 0 means the child still runs, so
      // it stays in the list.
      if (r == it->first || (r < 0 && errno == ECHILD)) {
        ended.push_back({std::move(it->second), r == it->first ? status : -1});
        it = children_.erase(it);
      } else {
        ++it;
      }
    }
    if (children_.empty() && loop_ && attached_) {
      loop_->removeSource(this);
      attached_ = false;
    }
    for (auto& [done, status] : ended)
      if (done) done(status);
  }
  bool active() const override { return !children_.empty(); }
  // With loop_ null the destructor no longer touches the loop.
  void loopWillBeDestroyed() override { loop_ = nullptr; }

 private:
  ChildWatch() : loop_(&RunLoop::main()) {}
  ~ChildWatch() override {
    if (loop_ && attached_) loop_->removeSource(this);
  }
  RunLoop* loop_;
  bool attached_ = false;
  std::vector<std::pair<pid_t, std::function<void(int)>>> children_;
};

// A folder only this user can read, for the attachments handed to the mail
// client; removed when the application ends (the client has read them by
// then, or the user has closed its window).
class AttachmentFolder {
 public:
  static AttachmentFolder& shared() {
    static AttachmentFolder folder;
    return folder;
  }
  // Returns the written file's path, or nullopt with *error filled, so error must not be null. The
  // top folder is made on first use, and path_ is set only once that worked, so a later call tries
  // again after a failure.
  std::optional<std::filesystem::path> write(const MailAttachment& a, std::string* error) {
    if (path_.empty()) {
      const char* base = g_get_user_runtime_dir();
      std::string tmpl = (std::filesystem::path(base && *base ? base : "/tmp") / "kiv-mail-XXXXXX").string();
      // mkdtemp replaces the X characters in place, so tmpl then holds the real path. It creates
      // the folder with access for its owner only.
      if (!::mkdtemp(tmpl.data())) {
        *error = "no temporary folder for the attachment";
        return std::nullopt;
      }
      path_ = tmpl;
    }
    // One sub-folder per message, so two attachments of one name never meet.
    std::string sub = (path_ / "m-XXXXXX").string();
    if (!::mkdtemp(sub.data())) {
      *error = "no temporary folder for the attachment";
      return std::nullopt;
    }
    std::filesystem::path file = std::filesystem::path(sub) / MailComposeViewController::safeFileName(a.fileName);
    // O_EXCL makes the open fail if the name exists, even as a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of spawned programs.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = "cannot write the attachment " + file.string();
      return std::nullopt;
    }
    size_t done = 0;
    // A write may take only part of the data, so it continues from done. An interrupted write is
    // repeated, and any other stop leaves done short, which is caught below. Empty data skips the
    // loop and gives an empty file.
    while (done < a.data.size()) {
      ssize_t n = ::write(fd, a.data.data() + done, a.data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fd);
    if (done != a.data.size()) {
      *error = "cannot write the attachment " + file.string();
      return std::nullopt;
    }
    return file;
  }

 private:
  ~AttachmentFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor that
    // runs at exit.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

std::string joined(const std::vector<std::string>& list) {
  std::string s;
  for (auto& e : list) s += (s.empty() ? "" : ", ") + e;
  return s;
}

// Kilobytes are the largest unit: 1023 gives "1023 bytes", 1536 gives "2 KB" and 5242880 gives
// "5120 KB".
std::string sizeText(size_t bytes) {
  char buf[32];
  if (bytes < 1024) std::snprintf(buf, sizeof buf, "%zu bytes", bytes);
  else std::snprintf(buf, sizeof buf, "%.0f KB", bytes / 1024.0);
  return buf;
}

}  // namespace

// ----- the form shown -----

class MailComposeViewController::FormController : public ViewController {
 public:
  FormController() {
    setEdgesForExtendedLayout(RectEdge::None);
    setTitle("New Message");
  }
  void setOwner(MailComposeViewController* owner) { owner_ = owner; }

  void viewDidLoad() override {
    View* v = view();
    v->setBackgroundColor(Color::white());
    double w = v->bounds().size.width;
    // Adds a label with a margin of 12 on both sides, so a view 320 wide gets lines of 296.
    auto line = [&](double y, double h, int lines) {
      auto l = std::make_shared<Label>(Rect{12, y, w - 24, h});
      l->setFont(Font::system(15));
      l->setNumberOfLines(lines);
      v->addSubview(l);
      return l;
    };
    to_ = line(8, 22, 1);
    subject_ = line(36, 22, 1);
    attachment_ = line(64, 40, 2);
    attachment_->setTextColor(Color::darkGray());
    body_ = line(112, 22, 0);
    status_ = line(400, 44, 2);
    status_->setTextColor(Color::gray());
    auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel);
    cancel->setAction([this] {
      if (auto* o = owner_.get()) o->cancel();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    auto send = std::make_shared<BarButtonItem>("Send", BarButtonItemStyle::Done);
    send->setAction([this] {
      if (auto* o = owner_.get()) o->send();
    });
    navigationItem()->setRightBarButtonItem(send);
    // Shows what the setters stored before the view was loaded, when their own refresh had no
    // labels to fill.
    refresh();
  }

  void refresh() {
    auto* o = owner_.get();
    // The labels exist only after viewDidLoad(), and to_ stands for all of them here.
    if (!o || !to_) return;
    const MailMessage& m = o->message_;
    to_->setText("To: " + joined(m.to));
    subject_->setText("Subject: " + m.subject);
    attachment_->setText(m.attachment ? "Attachment: " + m.attachment->fileName + " (" + m.attachment->mimeType + ", " +
                                            sizeText(m.attachment->data.size()) + ")"
                                      : "");
    body_->setText(m.body);
    // The body from the top of its place, as long as it is (up to the status).
    Size fit = body_->sizeThatFits({body_->frame().width(), 280});
    // The height is kept between 22 and 280, so the body ends at 392 at the latest, above the
    // status line at 400.
    body_->setFrame({body_->frame().x(), 112, body_->frame().width(), std::min(280.0, std::max(22.0, fit.height))});
    status_->setText(o->sending_ ? "Handing the message to your mail client..." : "");
    // Matches the sending_ checks in send() and cancel(), which would ignore the taps anyway.
    if (auto left = navigationItem()->leftBarButtonItem()) left->setEnabled(!o->sending_);
    if (auto right = navigationItem()->rightBarButtonItem()) right->setEnabled(!o->sending_);
  }

 private:
  WeakRef<MailComposeViewController> owner_;
  std::shared_ptr<Label> to_, subject_, attachment_, body_, status_;
};

// ----- the composer -----

MailComposeViewController::MailComposeViewController() : NavigationController(std::make_shared<FormController>()) {
  // The front controller is the FormController given to the base constructor, so the static cast
  // holds.
  form_ = std::static_pointer_cast<FormController>(viewControllers().front());
  form_->setOwner(this);
}

MailComposeViewController::~MailComposeViewController() = default;

// Outside a recording this needs both xdg-email on the PATH and a default application for mailto
// links.
bool MailComposeViewController::canSendMail() {
  if (recording().on) return recording().canSend;
  gchar* tool = g_find_program_in_path("xdg-email");
  if (!tool) return false;
  g_free(tool);
  GAppInfo* client = g_app_info_get_default_for_uri_scheme("mailto");
  if (!client) return false;
  g_object_unref(client);
  return true;
}

void MailComposeViewController::setSubject(const std::string& subject) {
  message_.subject = subject;
  refresh();
}
void MailComposeViewController::setToRecipients(std::vector<std::string> to) {
  message_.to = std::move(to);
  refresh();
}
// The form has no line for these or for the Bcc recipients; they reach the mail client through the
// options send() builds.
void MailComposeViewController::setCcRecipients(std::vector<std::string> cc) {
  message_.cc = std::move(cc);
  refresh();
}
void MailComposeViewController::setBccRecipients(std::vector<std::string> bcc) {
  message_.bcc = std::move(bcc);
  refresh();
}
void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
  message_.body = body;
  message_.bodyIsHTML = isHTML;
  refresh();
}
// A message holds one attachment, so a second call replaces the first.
void MailComposeViewController::addAttachmentData(std::string data, const std::string& mimeType,
                                                  const std::string& fileName) {
  message_.attachment = MailAttachment{std::move(data), mimeType, fileName};
  refresh();
}

void MailComposeViewController::refresh() {
  if (form_) form_->refresh();
}

// Accepts one '@' with text on both sides and at most 254 bytes in all. Recipients are passed to
// xdg-email as bare arguments, where a leading '-' would read as an option, so that is refused.
bool MailComposeViewController::isPlainAddress(const std::string& a) {
  if (a.empty() || a.size() > 254 || a.front() == '-' || a.front() == '.') return false;
  size_t at = a.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
    return false;
  static const std::string localExtra = "!#$'*+/=^_`{|}~.-";
  for (size_t i = 0; i < at; ++i) {
    // isalnum is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (!std::isalnum(c) && localExtra.find(char(c)) == std::string::npos) return false;
  }
  for (size_t i = at + 1; i < a.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(a[i]);
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  }
  return true;
}

// Reduces a name to a single path component. "../../a.txt" loses its slashes, then its leading
// dots, and becomes "a.txt"; "a..b" still holds two dots in a row and becomes "attachment", as
// does a name with nothing left.
std::string MailComposeViewController::safeFileName(const std::string& name) {
  std::string s;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') continue;
    s += char(c);
  }
  while (!s.empty() && (s.front() == '.' || s.front() == '-' || s.front() == ' ')) s.erase(s.begin());
  // The cut takes bytes from the front, so the extension survives: a name of 130 bytes loses its
  // first 10.
  if (s.size() > 120) s = s.substr(s.size() - 120);
  if (s.empty() || s.find("..") != std::string::npos) return "attachment";
  return s;
}

void MailComposeViewController::send() {
  if (sending_ || finished_) return;
  // Checked ahead of the recording branch, so a recorded send fails on a bad address as well.
  // Empty lists pass.
  for (const auto* list : {&message_.to, &message_.cc, &message_.bcc})
    for (const auto& a : *list)
      if (!isPlainAddress(a)) {
        finish(MailComposeResult::Failed, "not a mail address: \"" + a + "\"");
        return;
      }

  if (recording().on) {
    recording().messages.push_back(message_);
    finish(recording().result, recording().result == MailComposeResult::Failed ? "the recorded send failed" : "");
    return;
  }

  // xdg-email with an argument vector: nothing passes through a shell, and
  // every text goes as the argument of its option.
  std::vector<std::string> args{"xdg-email", "--utf8"};
  if (!message_.subject.empty()) args.insert(args.end(), {"--subject", message_.subject});
  if (!message_.body.empty()) args.insert(args.end(), {"--body", message_.body});
  for (auto& a : message_.cc) args.insert(args.end(), {"--cc", a});
  for (auto& a : message_.bcc) args.insert(args.end(), {"--bcc", a});
  if (message_.attachment) {
    std::string error;
    auto file = AttachmentFolder::shared().write(*message_.attachment, &error);
    if (!file) {
      finish(MailComposeResult::Failed, error);
      return;
    }
    args.insert(args.end(), {"--attach", file->string()});
  }
  for (auto& a : message_.to) args.push_back(a);

  // argv points into the strings of args, so args must stay unchanged until the spawn has
  // returned. The null entry ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool reads end of file on standard input instead of sharing the application's.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // Returns the error number instead of setting errno, which is why the message below uses rc.
  int rc = posix_spawnp(&pid, "xdg-email", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    finish(MailComposeResult::Failed, "the mail client could not be started (xdg-email: " + std::string(strerror(rc)) + ")");
    return;
  }
  // Set before refresh(), which reads it to disable the buttons and show the status text.
  sending_ = true;
  child_ = pid;
  refresh();
  WeakRef<MailComposeViewController> ref(this);
  // The weak reference lets the composer go away while the tool runs; ChildWatch still reaps the
  // child, and the callback then does nothing.
  ChildWatch::shared().watch(pid, [ref](int status) {
    auto* self = ref.get();
    if (!self) return;
    self->sending_ = false;
    self->child_ = -1;
    // Sent means that xdg-email exited with 0, not that the mail was delivered. An exit status of
    // 3 is reported as 3, while a child killed by a signal, or one whose status was lost, is
    // reported as -1.
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      self->finish(MailComposeResult::Sent, "");
    } else {
      int code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      self->finish(MailComposeResult::Failed,
                   "the mail client did not take the message (xdg-email ended with " + std::to_string(code) + ")");
    }
  });
}

void MailComposeViewController::cancel() {
  if (sending_ || finished_) return;
  finish(MailComposeResult::Cancelled, "");
}

void MailComposeViewController::finish(MailComposeResult result, const std::string& error) {
  // Set first, so a send() or cancel() made from the delegate's callback is ignored. Nothing in
  // this class's methods clears it, so one composer finishes once.
  finished_ = true;
  refresh();
  // Held to the end of the call, since the delegate may let go of this controller while it is
  // being told.
  auto keep = self();
  if (auto* d = delegate_.get()) {
    d->mailComposeControllerDidFinish(*this, result, error);
  } else {
    // Only without a delegate does the composer dismiss itself; otherwise that is left to the
    // delegate.
    dismissViewController(true);
  }
}

void MailComposeViewController::startRecording(bool canSend, MailComposeResult result) {
  // Replaces the whole record, so messages from an earlier recording are dropped.
  recording() = Recording{true, canSend, result, {}};
}

void MailComposeViewController::stopRecording() { recording() = Recording{}; }

// The reference is to the live list, which startRecording() and stopRecording() empty, so copy
// what has to outlast them.
const std::vector<MailMessage>& MailComposeViewController::recordedMessages() { return recording().messages; }

}  // namespace phone
