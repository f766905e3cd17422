// The mail composer: a message with subject, body, recipients and one
// attachment, presented modally by a screen. "Send" hands the message to the
// desktop's mail client (xdg-email, the attachment written to a private
// temporary file), where the user sends it; the delegate then hears the
// result, and dismisses the composer (a composer whose delegate has gone
// dismisses itself).
//
//   if (!MailComposeViewController::canSendMail()) ...tell the user...
//   auto mail = std::make_shared<MailComposeViewController>();
//   mail->setMailComposeDelegate(this);
//   mail->addAttachmentData(bytes, "image/jpeg", "Image.jpg");
//   mail->setMessageBody("Image attached", false);
//   navigationController()->presentViewController(mail, true);
//
// Tests record what would be sent instead (startRecording()).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace phone {

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

struct MailAttachment {
  std::string data;
  std::string mimeType;
  std::string fileName;
};

struct MailMessage {
  std::string subject;
  std::string body;
  bool bodyIsHTML = false;
  std::vector<std::string> to, cc, bcc;
  std::optional<MailAttachment> attachment;
};

class MailComposeViewController;

class MailComposeDelegate : public virtual Trackable {
 public:
  // `error` says what went wrong when the result is Failed.
  virtual void mailComposeControllerDidFinish(MailComposeViewController& composer, MailComposeResult result,
                                              const std::string& error) {}
};

class MailComposeViewController : public NavigationController {
 public:
  // Whether a message can be handed over: xdg-email is found and the desktop
  // has a mail client for "mailto:" (or, while recording, as told).
  static bool canSendMail();

  MailComposeViewController();
  ~MailComposeViewController() override;
  const char* className() const override { return "MailComposeViewController"; }

  void setSubject(const std::string& subject);
  void setToRecipients(std::vector<std::string> to);
  void setCcRecipients(std::vector<std::string> cc);
  void setBccRecipients(std::vector<std::string> bcc);
  void setMessageBody(const std::string& body, bool isHTML);
  // The message carries one attachment; a second call replaces the first.
  void addAttachmentData(std::string data, const std::string& mimeType, const std::string& fileName);
  const MailMessage& message() const { return message_; }
  void setMailComposeDelegate(WeakRef<MailComposeDelegate> d) { delegate_ = std::move(d); }
  MailComposeDelegate* mailComposeDelegate() const { return delegate_.get(); }

  // ----- the user's acts (what the Send and Cancel buttons do) -----
  // Hands the message over; the result follows when the mail client has it
  // (or at once when recording). Addresses that are not plain addresses
  // fail the message, and nothing is handed over.
  void send();
  void cancel();
  bool isSending() const { return sending_; }

  // ----- tests -----
  // From now on messages are recorded, not handed over; canSendMail()
  // answers `canSend` and every send ends with `result`.
  static void startRecording(bool canSend = true, MailComposeResult result = MailComposeResult::Sent);
  static void stopRecording();
  static const std::vector<MailMessage>& recordedMessages();

  // A plain address: local part and domain, nothing a mail link could read
  // as more (no blanks, "?", "&", "%", "<", ">", ",", and no leading "-").
  static bool isPlainAddress(const std::string& address);
  // A file name safe for the attachment's temporary file.
  static std::string safeFileName(const std::string& name);

 private:
  class FormController;
  void finish(MailComposeResult result, const std::string& error);
  void refresh();
  MailMessage message_;
  WeakRef<MailComposeDelegate> delegate_;
  std::shared_ptr<FormController> form_;
  bool sending_ = false;
  bool finished_ = false;
  int child_ = -1;
};

}  // namespace phone
