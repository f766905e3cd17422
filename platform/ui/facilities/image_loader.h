// The asynchronous image loader: an image view is given the address of a
// picture and a placeholder image. A picture already in the in-memory cache
// is shown at once; otherwise the view shows the placeholder, the picture is
// fetched (over HTTP, callbacks on the main run loop), decoded, kept in the
// cache and shown on the view, unless the view was given another address or
// went away meanwhile. A fetch or decoding that fails leaves the placeholder
// and caches nothing (the next request tries again). Requests for an address
// already being fetched wait for that fetch.
//
// Two seams: the fetch (an HTTP GET through phone::HttpConnection by
// default; tests put a function of their own) and the decoding (by default
// the picture's type and pixel size are read from a PNG, JPEG or GIF header,
// which is what the headless view tree needs; the graphics layer installs a
// real decoder).
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"

namespace phone {

class AsyncImageLoader {
 public:
  // The bytes of the picture, or nothing when it could not be fetched.
  using FetchDone = std::function<void(std::optional<std::string> bytes)>;
  // Fetches the address and calls done once, later, on the main run loop.
  using Fetcher = std::function<void(const std::string& url, FetchDone done)>;
  // Makes an image of the bytes; nothing when they are no picture.
  using Decoder = std::function<std::shared_ptr<Image>(const std::string& bytes, const std::string& url)>;
  // The image shown in the end (the picture, or nothing when it failed).
  using Completion = std::function<void(std::shared_ptr<Image> image)>;

  static constexpr size_t kDefaultCacheCapacity = 200;

  // The loader the screens share.
  static AsyncImageLoader& shared();

  AsyncImageLoader();
  ~AsyncImageLoader();
  AsyncImageLoader(const AsyncImageLoader&) = delete;
  AsyncImageLoader& operator=(const AsyncImageLoader&) = delete;

  // nullptr puts the default back.
  void setFetcher(Fetcher fetcher);
  void setDecoder(Decoder decoder);

  // Shows the picture at `url` on the view (see above). `completion` runs
  // with the picture once it is shown (at once for a cached one) or with
  // nothing when it failed; not when the view went away or was given another
  // address first. An empty address only shows the placeholder.
  void setImage(ImageView& view, const std::string& url, std::shared_ptr<Image> placeholder,
                Completion completion = {});
  // The view no longer waits for its picture.
  void cancel(const ImageView& view);
  // Loads a picture without a view; `completion` gets it or nothing.
  void load(const std::string& url, Completion completion);

  std::shared_ptr<Image> cachedImage(const std::string& url);
  void clearCache();
  size_t cacheCount() const { return cache_.size(); }
  // The cache keeps at most this many pictures, dropping the least recently used.
  void setCacheCapacity(size_t n);
  // Fetches started since the loader was made (tests read it).
  size_t fetchCount() const { return fetches_; }
  bool isLoading(const std::string& url) const { return pending_.count(url) != 0; }

  // The default decoder: the pixel size of a PNG, JPEG or GIF picture, as an
  // Image named by the address.
  static std::shared_ptr<Image> decodeHeader(const std::string& bytes, const std::string& url);
  // The default fetcher: an HTTP GET; a status outside 2xx is a failure.
  static void fetchOverHttp(const std::string& url, FetchDone done);

 private:
  struct Waiter {
    WeakRef<ImageView> view;  // empty for load()
    bool forView = false;
    Completion completion;
  };
  void start(const std::string& url);
  void finished(const std::string& url, std::optional<std::string> bytes);
  void remember(const std::string& url, std::shared_ptr<Image> image);

  Fetcher fetcher_;
  Decoder decoder_;
  size_t capacity_ = kDefaultCacheCapacity;
  std::list<std::string> order_;  // least recently used first
  std::map<std::string, std::pair<std::shared_ptr<Image>, std::list<std::string>::iterator>> cache_;
  std::map<std::string, std::vector<Waiter>> pending_;
  // The address each view waits for (views that went away are dropped).
  std::map<const ImageView*, std::pair<WeakRef<ImageView>, std::string>> wanted_;
  size_t fetches_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace phone
