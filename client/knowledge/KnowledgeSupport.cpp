/*
 * Holds the two server addresses, builds and checks the URLs made from them, and carries one
 * request of a screen to its handler. The addresses sit in a single process-wide record, filled
 * from sys_parameter.xml on first use, and their getters and setters reach it through loaded().
 * The URL functions ask for the server address on each call, so a changed setting takes effect at
 * once. A KnowledgeQuery starts in send and ends in deliver; the handler can then use
 * knowledgeReplyArrived to tell a reply from a failure.
 */
#include "client/knowledge/KnowledgeSupport.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/web_view.h"

namespace kiv {

namespace {

struct Addresses {
  bool loaded = false;
  std::string server, portal;
};

Addresses& addresses() {
  static Addresses a;
  return a;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '/' || std::isspace(static_cast<unsigned char>(s.back())))) s.pop_back();
  size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
  return s.substr(start);
}

Addresses& loaded() {
  Addresses& a = addresses();
  if (a.loaded) return a;
  // Set before the file is read, so a missing or incomplete file is tried once and leaves the
  // addresses empty until a setter or reset() is called.
  a.loaded = true;
  if (auto path = phone::Bundle::main().pathForResource("sys_parameter", "xml")) {
    xml::Document doc = xml::Document::parseFile(path->string());
    if (xmlNodePtr parameters = doc.lastNode("/parameters")) {
      a.server = trimmed(xml::childText(parameters, "knowledgeServerIP").value_or(""));
      a.portal = trimmed(xml::childText(parameters, "knowledgePortalIP").value_or(""));
    }
  }
  return a;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Looks for a letter followed by letters, digits, "+", "-" or "." up to the first colon.
// "img/a:b.png" fails at the slash, before its colon is reached, and so counts as a path.
bool hasScheme(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// The portal's area code of each of the fourteen network ids.
const std::map<std::string, std::string>& areaTable() {
  static const std::map<std::string, std::string> table = {
      {"0000002", "GZ"}, {"0000003", "SZ"}, {"0000004", "ZH"}, {"0000005", "ST"}, {"0000006", "FS"},
      {"0000007", "SG"}, {"0000008", "HY"}, {"0000009", "MZ"}, {"0000010", "SW"}, {"0000011", "HZ"},
      {"0000012", "ZJ"}, {"0000013", "JM"}, {"0000014", "YJ"}, {"0000015", "MM"},
  };
  return table;
}

}  // namespace

std::string KnowledgeSettings::serverAddress() { return loaded().server; }
// Going through loaded() reads the file first; otherwise the next getter would load the file over
// the value just set.
void KnowledgeSettings::setServerAddress(const std::string& address) { loaded().server = trimmed(address); }
std::string KnowledgeSettings::portalAddress() { return loaded().portal; }
void KnowledgeSettings::setPortalAddress(const std::string& address) { loaded().portal = trimmed(address); }
void KnowledgeSettings::reset() { addresses() = Addresses{}; }

std::string KnowledgeSettings::articleBaseAddress() { return serverAddress() + "/kbs/jsp/knowledge/"; }

std::optional<std::string> KnowledgeSettings::areaCode(const std::string& nativeNetId) {
  auto it = areaTable().find(nativeNetId);
  if (it == areaTable().end()) return std::nullopt;
  return it->second;
}

std::string KnowledgeSettings::portalURL(const std::string& nativeNetId, const std::string& loginName,
                                         const std::string& mobile) {
  using knowledgeurl::encodeQueryValue;
  return portalAddress() + "/index.asp?areaID=" + encodeQueryValue(areaCode(nativeNetId).value_or("")) +
         "&loginName=" + encodeQueryValue(loginName) + "&mobile=" + encodeQueryValue(mobile);
}

namespace knowledgeurl {

std::optional<std::string> origin(const std::string& url) {
  if (!phone::isLoadableWebURL(url)) return std::nullopt;
  size_t colon = url.find(':');
  std::string scheme = lower(url.substr(0, colon));
  size_t start = colon + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = lower(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  // The port made explicit (a bracketed IPv6 host keeps its colons).
  size_t portColon = authority.rfind(':');
  // In "[::1]:8080" no "]" follows the last colon, so 8080 is the port; in "[::1]" one does, so
  // there is no port.
  bool hasPort = portColon != std::string::npos && authority.find(']', portColon) == std::string::npos;
  std::string host = hasPort ? authority.substr(0, portColon) : authority;
  std::string port = hasPort ? authority.substr(portColon + 1) : "";
  if (port.empty()) port = scheme == "https" ? "443" : "80";
  if (host.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  return scheme + "://" + host + ":" + port;
}

std::optional<std::string> pictureURL(const std::string& imageSrc) {
  if (imageSrc.empty()) return std::nullopt;
  std::string url;
  if (hasScheme(imageSrc)) url = imageSrc;
  else if (imageSrc.rfind("//", 0) == 0) {
    // An address starting with "//" borrows the server's scheme. This case has to come before the
    // single slash, which would take the host for a path on the knowledge server.
    std::string server = KnowledgeSettings::serverAddress();
    url = server.substr(0, server.find(':')) + ":" + imageSrc;
  }
  else if (imageSrc[0] == '/') url = KnowledgeSettings::serverAddress() + imageSrc;
  else url = KnowledgeSettings::serverAddress() + "/" + imageSrc;
  if (!phone::isLoadableWebURL(url)) return std::nullopt;
  return url;
}

bool isOnKnowledgeServer(const std::string& url) {
  auto server = origin(KnowledgeSettings::serverAddress());
  auto target = origin(url);
  // Both must exist: two empty optionals compare equal, so a server without an origin would
  // otherwise match every address without one.
  return server && target && *server == *target;
}

std::string encodeQueryValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Goes byte by byte, unsigned so that c >> 4 stays within 0 to 15: a space (0x20) becomes "%20",
  // and a three-byte UTF-8 character becomes three such groups.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace knowledgeurl

KnowledgeQuery::KnowledgeQuery(phone::WeakRef<phone::Trackable> owner, Handler handler)
    : owner_(std::move(owner)), handler_(std::move(handler)) {
  registerOperation(kAction, [this](const SoapResult& r) { deliver(r); });
}

std::shared_ptr<KnowledgeQuery> KnowledgeQuery::send(const std::string& code, Value::Map data,
                                                     phone::WeakRef<phone::Trackable> owner, Handler handler) {
  // The constructor is private, which rules out make_shared and keeps each query owned by a
  // shared_ptr, as shared_from_this() in deliver requires.
  std::shared_ptr<KnowledgeQuery> query(new KnowledgeQuery(std::move(owner), std::move(handler)));
  WsCaller::service()->invokeServer(query, kAction, code, data);
  return query;
}

void KnowledgeQuery::deliver(const SoapResult& result) {
  if (done_) return;
  // Set before the handler runs, so that a second delivery is dropped even if it comes from within
  // the handler.
  done_ = true;
  // The handler may release the last outside reference to this query; this one keeps it alive
  // until the method returns.
  auto keep = shared_from_this();
  if (!owner_) return;
  // Moved to a local so that whatever the handler captured is released when this call ends, not
  // when the query goes.
  Handler handler = std::move(handler_);
  handler_ = nullptr;
  if (handler) handler(result);
}

// Tests for an error, then a fault, then an empty result, and logs the first that applies with the
// service code. Callers should read the reply text only after true.
bool knowledgeReplyArrived(const SoapResult& result, const std::string& code) {
  if (auto e = errorOf(result)) {
    LogUtil::error(e->description() + " (" + code + ")", "NSError");
    return false;
  }
  if (auto f = faultOf(result)) {
    LogUtil::error(f->description().value_or("") + " (" + code + ")", "SoapFault");
    return false;
  }
  if (isNothing(result)) {
    LogUtil::error("no reply (" + code + ")", "knowledge");
    return false;
  }
  return true;
}

}  // namespace kiv
