// What the knowledge screens share: the addresses of the knowledge server and
// of the knowledge portal (settings "knowledgeServerIP" and
// "knowledgePortalIP" of sys_parameter.xml), the portal's area codes, the
// address rules (pictures only over http or https, article links only on the
// knowledge server's origin) and the one-shot query of a screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "platform/ui/trackable.h"

namespace kiv {

class KnowledgeSettings {
 public:
  // The knowledge server, e.g. "http://kbs.example:8080" (no trailing "/").
  static std::string serverAddress();
  static void setServerAddress(const std::string& address);
  // The knowledge portal, e.g. "http://portal.example:8000".
  static std::string portalAddress();
  static void setPortalAddress(const std::string& address);
  // Read from the application's sys_parameter.xml again on next use.
  static void reset();

  // The base of an article's relative links and pictures.
  static std::string articleBaseAddress();
  // The portal's area code of a network id; nothing for an id not in the table.
  static std::optional<std::string> areaCode(const std::string& nativeNetId);
  // The portal's address for the user (every value encoded as a query value;
  // an unknown area sends the empty value).
  static std::string portalURL(const std::string& nativeNetId, const std::string& loginName,
                               const std::string& mobile);
};

// Address rules.
namespace knowledgeurl {
// "scheme://host:port" in lower case with the port made explicit, for an
// absolute http or https address; nothing for anything else.
std::optional<std::string> origin(const std::string& url);
// A board picture's address: a path taken relative to the knowledge server,
// a full address unchanged. Nothing when the result is not an http or https
// address (nothing is fetched then).
std::optional<std::string> pictureURL(const std::string& imageSrc);
// Whether an article page may go to the address: the knowledge server's
// origin, over http or https.
bool isOnKnowledgeServer(const std::string& url);
// Percent-encoding of a query value (all but A-Z a-z 0-9 - . _ ~).
std::string encodeQueryValue(const std::string& value);
}  // namespace knowledgeurl

// One request of a screen: its outcome reaches the handler once (the empty
// second delivery after a fault is not passed on), and not at all when the
// owner has gone.
class KnowledgeQuery : public SoapTarget, public std::enable_shared_from_this<KnowledgeQuery> {
 public:
  using Handler = std::function<void(const SoapResult&)>;
  static constexpr const char* kAction = "oncomplete:";
  static std::shared_ptr<KnowledgeQuery> send(const std::string& code, Value::Map data,
                                              phone::WeakRef<phone::Trackable> owner, Handler handler);
  bool isDone() const { return done_; }

 private:
  KnowledgeQuery(phone::WeakRef<phone::Trackable> owner, Handler handler);
  void deliver(const SoapResult& result);
  phone::WeakRef<phone::Trackable> owner_;
  Handler handler_;
  bool done_ = false;
};

// Logs a failed delivery as the screens do ("NSError", "SoapFault"); true
// when the result is a reply text.
bool knowledgeReplyArrived(const SoapResult& result, const std::string& code);

}  // namespace kiv
