/*
 * Puts fetched pictures on image views and keeps recently used ones in memory. A request is
 * answered from the cache or queued in pending_ under its address, and the first in a queue starts
 * the fetch; finished() then decodes the bytes, caches the image and answers the queue. wanted_
 * holds the latest address of each waiting view, which is how an outdated answer is told from a
 * current one. Nothing here locks, so requests and fetch callbacks must run on the same thread.
 */
#include "platform/ui/facilities/image_loader.h"

#include "platform/foundation/http.h"
#include "platform/foundation/run_loop.h"

namespace phone {

namespace {

// Going through uint8_t keeps a byte above 0x7F from being sign-extended. Bytes 0x01 0x90 give
// 400. The caller must have checked that both bytes exist.
uint32_t be16(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]);
}
uint32_t be32(const std::string& b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
// Low byte first, as GIF stores its sizes: 0x90 0x01 gives 400.
uint32_t le16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8);
}

// Collects the body of one GET and answers once.
class FetchDelegate : public HttpConnectionDelegate {
 public:
  explicit FetchDelegate(AsyncImageLoader::FetchDone done) : done_(std::move(done)) {}
  void didReceiveResponse(HttpConnection&, const HttpResponse& response) override {
    status_ = response.status;
    // A further response starts the body afresh, so bytes of an earlier one are not mixed in.
    body_.clear();
  }
  void didReceiveData(HttpConnection&, const std::string& chunk) override { body_ += chunk; }
  void didFailWithError(HttpConnection&, const HttpError&) override { answer(std::nullopt); }
  void didFinishLoading(HttpConnection&) override {
    if (status_ >= 200 && status_ < 300) answer(std::move(body_));
    else answer(std::nullopt);
  }

 private:
  void answer(std::optional<std::string> bytes) {
    if (!done_) return;
    // The callback is moved out before it runs, so a second report, even one made from inside the
    // callback, finds done_ empty and does nothing.
    auto done = std::move(done_);
    done_ = nullptr;
    done(std::move(bytes));
  }
  AsyncImageLoader::FetchDone done_;
  int status_ = 0;
  std::string body_;
};

}  // namespace

AsyncImageLoader& AsyncImageLoader::shared() {
  static AsyncImageLoader loader;
  return loader;
}

AsyncImageLoader::AsyncImageLoader() : fetcher_(&AsyncImageLoader::fetchOverHttp), decoder_(&AsyncImageLoader::decodeHeader) {}

AsyncImageLoader::~AsyncImageLoader() { *alive_ = false; }

void AsyncImageLoader::setFetcher(Fetcher fetcher) {
  fetcher_ = fetcher ? std::move(fetcher) : Fetcher(&AsyncImageLoader::fetchOverHttp);
}

void AsyncImageLoader::setDecoder(Decoder decoder) {
  decoder_ = decoder ? std::move(decoder) : Decoder(&AsyncImageLoader::decodeHeader);
}

void AsyncImageLoader::setImage(ImageView& view, const std::string& url, std::shared_ptr<Image> placeholder,
                                Completion completion) {
  // Views that went away wait no more.
  for (auto it = wanted_.begin(); it != wanted_.end();)
    it = it->second.first ? std::next(it) : wanted_.erase(it);
  if (url.empty()) {
    // The view may still wait for an earlier address; without this its late picture would replace
    // what is shown now.
    wanted_.erase(&view);
    view.setImage(std::move(placeholder));
    if (completion) completion(nullptr);
    return;
  }
  if (auto image = cachedImage(url)) {
    wanted_.erase(&view);
    view.setImage(image);
    if (completion) completion(image);
    return;
  }
  view.setImage(std::move(placeholder));
  WeakRef<ImageView> ref(&view);
  // Overwriting the entry is what gives up an earlier address. The old waiter stays in its queue,
  // and finished() passes over it because the addresses differ.
  wanted_[&view] = {ref, url};
  // Must be asked before the next line, since pending_[url] creates the entry that is being tested
  // for.
  bool first = pending_.count(url) == 0;
  pending_[url].push_back(Waiter{ref, true, std::move(completion)});
  if (first) start(url);
}

// Only the view's claim goes: the fetch runs on and its picture can still be cached, but the
// waiter's completion is not called.
void AsyncImageLoader::cancel(const ImageView& view) { wanted_.erase(&view); }

void AsyncImageLoader::load(const std::string& url, Completion completion) {
  if (url.empty()) {
    if (completion) completion(nullptr);
    return;
  }
  if (auto image = cachedImage(url)) {
    if (completion) completion(image);
    return;
  }
  bool first = pending_.count(url) == 0;
  pending_[url].push_back(Waiter{{}, false, std::move(completion)});
  if (first) start(url);
}

void AsyncImageLoader::start(const std::string& url) {
  ++fetches_;
  // The callback may outlive the loader. It holds only a weak reference to the flag, so it can
  // tell that the loader is gone before it touches this.
  std::weak_ptr<bool> alive = alive_;
  fetcher_(url, [this, alive, url](std::optional<std::string> bytes) {
    auto a = alive.lock();
    if (!a || !*a) return;
    finished(url, std::move(bytes));
  });
}

void AsyncImageLoader::finished(const std::string& url, std::optional<std::string> bytes) {
  auto it = pending_.find(url);
  if (it == pending_.end()) return;
  // The queue is taken out before any completion runs. A completion that asks for the same address
  // again then opens a new queue instead of growing the vector being walked.
  std::vector<Waiter> waiters = std::move(it->second);
  pending_.erase(it);
  std::shared_ptr<Image> image = bytes ? decoder_(*bytes, url) : nullptr;
  if (image) remember(url, image);
  std::vector<const ImageView*> served;
  for (auto& w : waiters) {
    if (w.forView) {
      ImageView* v = w.view.get();
      if (!v) continue;
      auto want = wanted_.find(v);
      if (want == wanted_.end() || want->second.second != url) continue;  // given another address since
      if (image) v->setImage(image);
      served.push_back(v);
    }
    if (w.completion) w.completion(image);
  }
  // Claims are dropped only after the whole queue is served, because a view that asked twice for
  // this address has two waiters and both must pass the check above. The pointers serve only as
  // map keys here, so a view destroyed by a completion is not touched.
  for (auto* v : served) {
    auto want = wanted_.find(v);
    if (want != wanted_.end() && want->second.second == url) wanted_.erase(want);
  }
}

std::shared_ptr<Image> AsyncImageLoader::cachedImage(const std::string& url) {
  auto it = cache_.find(url);
  if (it == cache_.end()) return nullptr;
  // A lookup counts as a use. splice moves the node to the recent end without invalidating the
  // iterator kept in cache_.
  order_.splice(order_.end(), order_, it->second.second);
  return it->second.first;
}

void AsyncImageLoader::remember(const std::string& url, std::shared_ptr<Image> image) {
  // Needed because the loop below would stop at an empty list and the picture would then be stored
  // despite a capacity of 0.
  if (capacity_ == 0) return;
  auto it = cache_.find(url);
  if (it != cache_.end()) {
    it->second.first = std::move(image);
    order_.splice(order_.end(), order_, it->second.second);
    return;
  }
  // Makes room before adding: with capacity 2 and a, b held, a the older, storing c drops a. The
  // map entry goes first, as its key is read from the list node that is popped next.
  while (cache_.size() >= capacity_ && !order_.empty()) {
    cache_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(url);
  cache_[url] = {std::move(image), std::prev(order_.end())};
}

void AsyncImageLoader::clearCache() {
  cache_.clear();
  order_.clear();
}

void AsyncImageLoader::setCacheCapacity(size_t n) {
  capacity_ = n;
  while (cache_.size() > capacity_ && !order_.empty()) {
    cache_.erase(order_.front());
    order_.pop_front();
  }
}

std::shared_ptr<Image> AsyncImageLoader::decodeHeader(const std::string& b, const std::string& url) {
  uint32_t w = 0, h = 0;
  // Each branch checks the length before it reads. In a PNG the size follows 8 signature bytes, 4
  // length bytes and the 4 of IHDR, hence offset 16.
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    w = be32(b, 16);
    h = be32(b, 20);
  } else if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
    w = le16(b, 6);
    h = le16(b, 8);
  } else if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) {
    size_t at = 2;
    // Walks the JPEG segments until one holds the frame size. If the data ends first, w and h stay
    // 0 and the result is null.
    while (at + 4 <= b.size()) {
      if (uint8_t(b[at]) != 0xFF) return nullptr;
      uint8_t marker = uint8_t(b[at + 1]);
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      if (marker == 0xD9 || marker == 0xDA) return nullptr;  // no frame header before the data
      uint32_t len = be16(b, at + 2);
      // The three markers left out lie in the same range but carry no picture size.
      bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        // Marker 2, length 2, precision 1, height 2 and width 2 make 9 bytes; the height comes
        // before the width.
        if (at + 9 > b.size()) return nullptr;
        h = be16(b, at + 5);
        w = be16(b, at + 7);
        break;
      }
      if (len < 2) return nullptr;
      // The length counts its own two bytes but not the marker: from offset 2, a length of 16
      // leads to offset 20.
      at += 2 + len;
    }
  }
  if (w == 0 || h == 0) return nullptr;
  return std::make_shared<Image>(url, Size{double(w), double(h)});
}

void AsyncImageLoader::fetchOverHttp(const std::string& url, FetchDone done) {
  HttpRequest request;
  request.url = url;
  request.method = "GET";
  request.followRedirects = true;
  // 8 << 20 is 8,388,608 bytes.
  request.maxBodyBytes = size_t(8) << 20;
  auto delegate = std::make_shared<FetchDelegate>(done);
  if (!HttpConnection::start(request, delegate)) {
    // Not even started (an address that is not http or https): fail later,
    // as a fetch does.
    RunLoop::main().post([done] { done(std::nullopt); });
  }
}

}  // namespace phone
