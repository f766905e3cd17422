#include "platform/foundation/credential_store.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/foundation/files.h"

namespace phone {

namespace {

// ---------------------------------------------------------------------------
// The Secret Service. Items carry our own schema, so lookups and removals only
// ever see this application's items; they go to the default collection.

const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "com.lorvane.kivclient.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// How long the first use waits for a Secret Service to answer, and how long
// one operation may take once it did.
constexpr guint kProbeTimeoutMs = 3000;
constexpr guint kOperationTimeoutMs = 10000;

// Every call to the Secret Service runs on a main context of its own, made
// the thread's default for the call, and ends by its deadline: at the
// deadline the call is cancelled and fails. The context lives as long as the
// process, since the service's D-Bus proxies keep delivering to it.
std::recursive_mutex& serviceMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

GMainContext* serviceContext() {
  static GMainContext* context = g_main_context_new();
  return context;
}

class ServiceCall {
 public:
  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

  explicit ServiceCall(guint timeoutMs) : lock_(serviceMutex()), context_(serviceContext()) {
    g_main_context_push_thread_default(context_);
    cancellable_ = g_cancellable_new();
    deadline_ = g_timeout_source_new(timeoutMs);
    g_source_set_callback(deadline_, &ServiceCall::expire, cancellable_, nullptr);
    g_source_attach(deadline_, context_);
  }

  ~ServiceCall() {
    g_source_destroy(deadline_);
    g_source_unref(deadline_);
    clearResult();
    // What the finished calls left behind (idle callbacks, releases).
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_object_unref(cancellable_);
    g_main_context_pop_thread_default(context_);
  }

  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

  // Starts an asynchronous call and runs the context until it completes (a
  // cancelled call completes too). The result stays valid until the next run.
  GAsyncResult* run(const Start& start) {
    clearResult();
    start(cancellable_, &ServiceCall::ready, this);
    while (!result_) g_main_context_iteration(context_, TRUE);
    return result_;
  }

 private:
  static void ready(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<ServiceCall*>(self)->result_ = G_ASYNC_RESULT(g_object_ref(result));
  }
  static gboolean expire(gpointer cancellable) {
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
  }
  void clearResult() {
    if (result_) g_object_unref(result_);
    result_ = nullptr;
  }

  std::lock_guard<std::recursive_mutex> lock_;
  GMainContext* context_;
  GCancellable* cancellable_ = nullptr;
  GSource* deadline_ = nullptr;
  GAsyncResult* result_ = nullptr;
};

// True when a Secret Service answers on the session bus and its default
// collection is there and unlocked (nothing here can answer an unlock
// prompt), and a lookup with our schema goes through.
bool secretServiceAnswers() {
  ServiceCall call(kProbeTimeoutMs);
  GError* error = nullptr;

  SecretService* service = secret_service_get_finish(
      call.run([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) { secret_service_get(SECRET_SERVICE_NONE, c, cb, d); }),
      &error);
  if (!service) {
    g_clear_error(&error);
    return false;
  }
  // The shared session connection would otherwise end the whole process
  // when the bus goes away.
  g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), FALSE);

  SecretCollection* collection = secret_collection_for_alias_finish(
      call.run([service](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_collection_for_alias(service, "default", SECRET_COLLECTION_NONE, c, cb, d);
      }),
      &error);
  g_object_unref(service);
  bool usable = collection && !secret_collection_get_locked(collection);
  if (collection) g_object_unref(collection);
  g_clear_error(&error);
  if (!usable) return false;

  SecretValue* value = secret_password_lookup_binary_finish(
      call.run([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_password_lookup(credentialSchema(), c, cb, d, "name", "", nullptr);
      }),
      &error);
  if (value) secret_value_unref(value);
  if (error) {
    g_clear_error(&error);
    return false;
  }
  return true;
}

std::string itemLabel(const std::string& name) { return "KivClient credential: " + name; }

bool servicePut(const std::string& name, const std::string& secret) {
  ServiceCall call(kOperationTimeoutMs);
  GError* error = nullptr;
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  std::string label = itemLabel(name);
  gboolean stored = secret_password_store_finish(
      call.run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_password_store_binary(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, c, cb, d,
                                     "name", name.c_str(), nullptr);
      }),
      &error);
  secret_value_unref(value);
  g_clear_error(&error);
  return stored;
}

std::optional<std::string> serviceGet(const std::string& name) {
  ServiceCall call(kOperationTimeoutMs);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_finish(
      call.run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_password_lookup(credentialSchema(), c, cb, d, "name", name.c_str(), nullptr);
      }),
      &error);
  g_clear_error(&error);
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string secret(bytes, length);
  secret_value_unref(value);
  return secret;
}

bool serviceRemove(const std::string& name) {
  ServiceCall call(kOperationTimeoutMs);
  GError* error = nullptr;
  // False without an error means there was no such item: gone all the same.
  secret_password_clear_finish(call.run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                                 secret_password_clear(credentialSchema(), c, cb, d, "name", name.c_str(), nullptr);
                               }),
                               &error);
  bool ok = error == nullptr;
  g_clear_error(&error);
  return ok;
}

// ---------------------------------------------------------------------------
// The file. Only its permissions (0600) protect it. One item per line: the
// name, percent-escaped, a space, and the secret in Base64, so that nothing
// in it reads as a password at a glance nor matches a search for one.

constexpr const char* kFileName = "credentials";
constexpr std::string_view kFileHeader = "kivclient-credentials 1";

fs::path credentialFile() { return dataFolder() / kFileName; }

bool keptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '@' || c == '+' || c == ':';
}

std::string escapeName(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (keptAsIs(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unescapeName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text[text.size() - 2] == '=') ++pad;
  for (size_t i = 0; i < text.size() - pad; ++i) {
    char c = text[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!ok) return std::nullopt;
  }
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
  out.resize(static_cast<size_t>(n) - pad);  // the padding decodes as zero bytes
  // Only the one canonical text of the bytes is taken (no stray low bits).
  if (base64Encode(out) != text) return std::nullopt;
  return out;
}

void wipe(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

// The items of the file; a line that cannot be read is left out.
struct FileItems {
  std::map<std::string, std::string> items;
  ~FileItems() {
    for (auto& [name, secret] : items) wipe(secret);
  }
};

void readItems(FileItems& out) {
  auto text = readFile(credentialFile());
  if (!text) return;
  std::string_view rest(*text);
  bool first = true;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (first) {
      first = false;
      if (line != kFileHeader) break;  // not a file of ours: nothing in it is taken
      continue;
    }
    size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    auto name = unescapeName(line.substr(0, space));
    auto secret = base64Decode(line.substr(space + 1));
    if (!name || !secret) continue;
    std::string& slot = out.items[*name];
    wipe(slot);
    slot = std::move(*secret);
  }
  wipe(*text);
}

bool writeItems(const FileItems& in) {
  std::string text(kFileHeader);
  text += '\n';
  for (const auto& [name, secret] : in.items) {
    text += escapeName(name);
    text += ' ';
    text += base64Encode(secret);
    text += '\n';
  }
  bool ok = writeFileAtomically(credentialFile(), text, fs::perms::owner_read | fs::perms::owner_write);
  wipe(text);
  return ok;
}

std::mutex& fileMutex() {
  static std::mutex mutex;
  return mutex;
}

bool filePut(const std::string& name, const std::string& secret) {
  std::lock_guard<std::mutex> lock(fileMutex());
  FileItems file;
  readItems(file);
  std::string& slot = file.items[name];
  wipe(slot);
  slot = secret;
  return writeItems(file);
}

std::optional<std::string> fileGet(const std::string& name) {
  std::lock_guard<std::mutex> lock(fileMutex());
  FileItems file;
  readItems(file);
  auto it = file.items.find(name);
  if (it == file.items.end()) return std::nullopt;
  return it->second;
}

bool fileRemove(const std::string& name) {
  std::lock_guard<std::mutex> lock(fileMutex());
  std::error_code ec;
  if (!fs::exists(credentialFile(), ec)) return true;
  FileItems file;
  readItems(file);
  auto it = file.items.find(name);
  if (it == file.items.end()) return true;
  wipe(it->second);
  file.items.erase(it);
  return writeItems(file);
}

// ---------------------------------------------------------------------------

struct SharedSlot {
  std::unique_ptr<CredentialStore> store;
  std::optional<CredentialStore::Backend> forced;
  CredentialStore::NoticeHandler notice;
};

SharedSlot& sharedSlot() {
  static SharedSlot slot;
  return slot;
}

void noticeToStandardError(const std::string& text) { std::fprintf(stderr, "warning: %s\n", text.c_str()); }

std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

CredentialStore::CredentialStore(Backend backend) : backend_(backend) {}

CredentialStore& CredentialStore::shared() {
  NoticeHandler notice;
  CredentialStore* store = nullptr;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    SharedSlot& slot = sharedSlot();
    if (!slot.store) {
      Backend backend = slot.forced ? *slot.forced : secretServiceAnswers() ? Backend::SecretService : Backend::File;
      slot.store = std::make_unique<CredentialStore>(backend);
      // Said once, when the store of the process is chosen.
      if (backend == Backend::File) notice = slot.notice ? slot.notice : NoticeHandler(&noticeToStandardError);
    }
    store = slot.store.get();
  }
  // Outside the lock: the handler may well use the store itself.
  if (notice) notice(fileStoreNotice());
  return *store;
}

std::string CredentialStore::fileStoreNotice() {
  return "no Secret Service answers: remembered passwords are kept in " + fileLocation().string() +
         ", Base64-encoded and protected only by the file's permissions (0600); with a Secret Service "
         "(gnome-keyring, KWallet) running and unlocked on the session bus they are kept there instead";
}

std::filesystem::path CredentialStore::fileLocation() { return credentialFile(); }

void CredentialStore::setNoticeHandler(NoticeHandler handler) {
  std::lock_guard<std::mutex> lock(sharedMutex());
  sharedSlot().notice = std::move(handler);
}

void CredentialStore::resetShared(std::optional<Backend> force) {
  std::lock_guard<std::mutex> lock(sharedMutex());
  sharedSlot().store.reset();
  sharedSlot().forced = force;
}

bool CredentialStore::put(const std::string& name, const std::string& secret) {
  return backend_ == Backend::SecretService ? servicePut(name, secret) : filePut(name, secret);
}

std::optional<std::string> CredentialStore::get(const std::string& name) {
  return backend_ == Backend::SecretService ? serviceGet(name) : fileGet(name);
}

bool CredentialStore::remove(const std::string& name) {
  return backend_ == Backend::SecretService ? serviceRemove(name) : fileRemove(name);
}

}  // namespace phone
