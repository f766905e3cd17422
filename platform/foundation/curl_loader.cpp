// libcurl, loaded when HTTP is first used rather than at the program's start.
//
// libcurl brings some 25 libraries with it (its TLS, SSH, LDAP and Kerberos
// back ends and their own dependencies, several of which set themselves up
// as they load); a start that shows the login form sends nothing. The
// program is not linked with libcurl: these definitions of the functions
// http.cpp calls open "libcurl.so.4" on the first call (once, from any
// thread) and forward to it. Where it cannot be opened, every call fails as
// libcurl's own calls do when they cannot work (an error code, no handle),
// and the failure is said once on standard error.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

// The GCC type checks of curl.h are macros of these names.
#undef curl_easy_setopt
#undef curl_easy_getinfo
#undef curl_multi_setopt

namespace {

// The handle curl_url_get takes: const in newer releases of libcurl.
template <typename F>
struct FirstParameter;
template <typename R, typename A, typename... Rest>
struct FirstParameter<R(A, Rest...)> {
  using type = A;
};
using UrlGetHandle = FirstParameter<decltype(::curl_url_get)>::type;

struct Curl {
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_reset)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*free)(void*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
  CURLMcode (*multi_socket_action)(CURLM*, curl_socket_t, int, int*) = nullptr;
  CURLU* (*url)() = nullptr;
  void (*url_cleanup)(CURLU*) = nullptr;
  CURLUcode (*url_get)(UrlGetHandle, CURLUPart, char**, unsigned int) = nullptr;
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
  bool loaded = false;
};

template <typename F>
bool bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

const Curl& curl() {
  static const Curl api = [] {
    Curl c;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::fprintf(stderr, "HTTP is not available: %s\n", dlerror());
      return c;
    }
    bool all = bind(library, "curl_global_init", c.global_init) && bind(library, "curl_easy_init", c.easy_init) &&
               bind(library, "curl_easy_setopt", c.easy_setopt) && bind(library, "curl_easy_perform", c.easy_perform) &&
               bind(library, "curl_easy_cleanup", c.easy_cleanup) &&
               bind(library, "curl_easy_getinfo", c.easy_getinfo) && bind(library, "curl_easy_reset", c.easy_reset) &&
               bind(library, "curl_easy_strerror", c.easy_strerror) && bind(library, "curl_free", c.free) &&
               bind(library, "curl_slist_append", c.slist_append) &&
               bind(library, "curl_slist_free_all", c.slist_free_all) && bind(library, "curl_multi_init", c.multi_init) &&
               bind(library, "curl_multi_cleanup", c.multi_cleanup) &&
               bind(library, "curl_multi_add_handle", c.multi_add_handle) &&
               bind(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
               bind(library, "curl_multi_info_read", c.multi_info_read) &&
               bind(library, "curl_multi_setopt", c.multi_setopt) &&
               bind(library, "curl_multi_socket_action", c.multi_socket_action) && bind(library, "curl_url", c.url) &&
               bind(library, "curl_url_cleanup", c.url_cleanup) && bind(library, "curl_url_get", c.url_get) &&
               bind(library, "curl_url_set", c.url_set);
    if (!all) {
      std::fprintf(stderr, "HTTP is not available: libcurl.so.4 lacks %s\n", dlerror());
      return Curl{};
    }
    c.loaded = true;
    return c;
  }();
  return api;
}

// An option's value as libcurl reads it: its type is given by the range the
// option's number lies in (curl.h's CURLOPTTYPE_*, the same for the multi
// options).
template <typename Set, typename Handle, typename Option>
auto setOption(Set set, Handle handle, Option option, va_list args) {
  long number = long(option);
  if (number < CURLOPTTYPE_OBJECTPOINT) return set(handle, option, va_arg(args, long));
  if (number >= CURLOPTTYPE_OFF_T && number < CURLOPTTYPE_BLOB) return set(handle, option, va_arg(args, curl_off_t));
  // Pointers: objects, strings, functions, blobs.
  return set(handle, option, va_arg(args, void*));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return curl().loaded ? curl().easy_init() : nullptr; }

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode rc = setOption(curl().easy_setopt, handle, option, args);
  va_end(args);
  return rc;
}

CURLcode curl_easy_perform(CURL* handle) { return curl().loaded ? curl().easy_perform(handle) : CURLE_FAILED_INIT; }

void curl_easy_cleanup(CURL* handle) {
  if (curl().loaded) curl().easy_cleanup(handle);
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  // Every piece of information is answered through a pointer.
  CURLcode rc = curl().easy_getinfo(handle, info, va_arg(args, void*));
  va_end(args);
  return rc;
}

void curl_easy_reset(CURL* handle) {
  if (curl().loaded) curl().easy_reset(handle);
}

const char* curl_easy_strerror(CURLcode code) {
  return curl().loaded ? curl().easy_strerror(code) : "libcurl could not be loaded";
}

void curl_free(void* p) {
  if (curl().loaded) curl().free(p);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return curl().loaded ? curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (curl().loaded) curl().slist_free_all(list);
}

CURLM* curl_multi_init() { return curl().loaded ? curl().multi_init() : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return curl().loaded ? curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return curl().loaded ? curl().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return curl().loaded ? curl().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  if (curl().loaded) return curl().multi_info_read(multi, left);
  if (left) *left = 0;
  return nullptr;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  if (!curl().loaded) return CURLM_BAD_HANDLE;
  va_list args;
  va_start(args, option);
  CURLMcode rc = setOption(curl().multi_setopt, multi, option, args);
  va_end(args);
  return rc;
}

CURLMcode curl_multi_socket_action(CURLM* multi, curl_socket_t socket, int mask, int* running) {
  return curl().loaded ? curl().multi_socket_action(multi, socket, mask, running) : CURLM_BAD_HANDLE;
}

CURLU* curl_url() { return curl().loaded ? curl().url() : nullptr; }

void curl_url_cleanup(CURLU* url) {
  if (curl().loaded) curl().url_cleanup(url);
}

CURLUcode curl_url_get(UrlGetHandle url, CURLUPart part, char** out, unsigned int flags) {
  return curl().loaded ? curl().url_get(url, part, out, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  return curl().loaded ? curl().url_set(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
