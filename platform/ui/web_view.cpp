/*
 * Loads a page over HTTP, from an installed content loader or from a given HTML text, and shows it
 * in a scroll view. start notes the load and defers it, begin tells the delegate and gets the
 * text, received takes the answer, showPage builds the page and asks for its pictures, and finish
 * reports the end once none is pending; fail is the other way out. The deferred steps carry the
 * load's number and do nothing once a newer load or a stop has changed it. Layout, drawing and
 * links are the work of a page object from an installed factory.
 */
#include "platform/ui/web_view.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/http.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/image_loader.h"

namespace phone {

namespace {
// A static inside a function is made at the first call, so a loader can be set even while other
// globals are being initialised. All web views share it.
WebContentLoader& contentLoader() {
  static WebContentLoader l;
  return l;
}
WebPageFactory& pageFactory() {
  static WebPageFactory f;
  return f;
}

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for the negative values a plain char can have.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A page is no bigger than this (what a page of a phone client needs, and a
// guard against a server that sends without end).
constexpr size_t kMaxPageBytes = size_t(8) << 20;
}  // namespace

// Setting an empty loader sends later loads over HTTP again; with an empty factory, pages load but
// nothing is drawn.
void setWebContentLoader(WebContentLoader loader) { contentLoader() = std::move(loader); }
void setWebPageFactory(WebPageFactory factory) { pageFactory() = std::move(factory); }
bool hasWebPageFactory() { return bool(pageFactory()); }

bool isLoadableWebURL(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  if (url.compare(colon, 3, "://") != 0) return false;
  // A host, and nothing that cannot stand in an address.
  size_t hostStart = colon + 3;
  // The host part ends at the first of these, so an '@' further on in a path or query is not taken
  // for a user name.
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.empty() || authority[0] == ':') return false;
  // Spaces and control characters are refused anywhere in the address; bytes above 0x7f pass.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// The page's drawing and its taps: the content of the web view's scroll view,
// as large as the laid-out page.
class WebPageView : public View {
 public:
  explicit WebPageView(WebView* owner) : owner_(owner) { setBackgroundColor(Color::clear()); }
  const char* className() const override { return "WebPageView"; }
  bool drawsCustomContent() const override {
    WebView* w = owner_.get();
    return w && w->page_;
  }
  void drawRect(GraphicsContext& context, const Rect& rect) override {
    WebView* w = owner_.get();
    if (!w || !w->page_) return;
    auto page = w->page_;  // a draw may not outlive the page it started with
    page->draw(context, rect);
  }
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override {}
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override {}
  // Acts on the place where the touch ended, not where it began.
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override {
    WebView* w = owner_.get();
    if (!w || touches.empty()) return;
    Point p = touches.front().locationIn(this);
    // Following a link calls the delegate, which may drop the last reference to the web view.
    auto keep = w->self();
    w->tapPageAt(p);
  }
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override {}

 private:
  WeakRef<WebView> owner_;
};

// One page fetch over HTTP; its callbacks come on the main run loop.
struct WebView::Fetch : HttpConnectionDelegate {
  // Weak, and reset by cancelFetch, so that a late callback of a dropped fetch finds no view.
  WeakRef<WebView> view;
  uint64_t id = 0;
  int status = 0;
  std::string body, answeredURL;
  std::shared_ptr<HttpConnection> connection;

  void didReceiveResponse(HttpConnection&, const HttpResponse& response) override {
    status = response.status;
    answeredURL = response.url;
    // Each response starts the body afresh, so bytes of an earlier one do not mix with the last.
    body.clear();
  }
  void didReceiveData(HttpConnection&, const std::string& chunk) override { body += chunk; }
  void didFailWithError(HttpConnection&, const HttpError& error) override {
    if (WebView* w = view.get()) w->received(id, std::nullopt, WebError{error.domain, error.code, error.description});
  }
  void didFinishLoading(HttpConnection&) override {
    WebView* w = view.get();
    if (!w) return;
    // Only 200 to 299 counts as a page. A 404 becomes an error with that number in its text and
    // its body is dropped; a status still at 0 also fails.
    if (status < 200 || status > 299)
      w->received(id, std::nullopt,
                  WebError{kWebErrorDomain, kWebErrorHTTPStatus, "The server answered HTTP " + std::to_string(status)});
    else w->received(id, std::move(body), std::nullopt);
  }
};

WebView::WebView() {
  scroll_ = std::make_shared<ScrollView>();
  scroll_->setAutoresizingMask(Autoresizing::FlexibleSize);
  scroll_->setBackgroundColor(Color::clear());
  addSubview(scroll_);
  content_ = std::make_shared<WebPageView>(this);
  scroll_->addSubview(content_);
  setBackgroundColor(Color::white());
}
WebView::WebView(const Rect& frame) : WebView() { setFrame(frame); }
WebView::~WebView() {
  // The deferred steps are registered under this pointer and have to go with it. Unlike
  // stopLoading, nothing is reported to the delegate here.
  RunLoop::main().cancelPerforms(this);
  cancelFetch();
}

void WebView::layoutSubviews() {
  scroll_->setFrame(bounds());
  // Layout runs again only when the size differs from the one last laid out for, so a repeated
  // layout pass costs nothing.
  if (page_ && (bounds().width() != laidOutWidth_ || bounds().height() != laidOutHeight_)) relayout();
}

void WebView::cancelFetch() {
  if (!fetch_) return;
  // The link goes before the cancel, so a callback made during the cancel no longer reaches this
  // view.
  fetch_->view.reset();
  if (fetch_->connection) fetch_->connection->cancel();
  fetch_.reset();
}

void WebView::start(const std::string& url, const std::string& html, const std::string& base,
                    WebNavigationType type, bool record, bool htmlText) {
  auto keep = self();
  // Asked before anything here changes: a refusal leaves the load under way and the page shown
  // alone. For an HTML text the delegate is given the base address.
  if (auto* d = delegate_.get(); d && !d->webViewShouldStartLoad(*this, htmlText ? base : url, type)) return;
  // The load under way gives way to this one.
  if (loading_) stopLoading();
  RunLoop::main().cancelPerforms(this);
  url_ = url;
  html_ = html;
  baseURL_ = base;
  htmlText_ = htmlText;
  loadLog_.push_back(htmlText ? "html:" + base : url);
  if (record) {
    // A new load drops the entries ahead of the current one. With four entries and index 1, the
    // list is cut to two, the new entry is added and the index becomes 2.
    if (historyIndex_ + 1 < int(history_.size())) history_.resize(size_t(historyIndex_ + 1));
    history_.push_back({url, html, base, htmlText});
    historyIndex_ = int(history_.size()) - 1;
  }
  loading_ = true;
  startDelivered_ = false;
  lastError_.reset();
  // From here on, callbacks that carry an earlier number are stale.
  uint64_t id = ++loadId_;
  WeakRef<WebView> ref(this);
  // Deferred to the run loop, so the caller gets control back before the delegate hears of a
  // start. Passing this as the owner lets cancelPerforms withdraw it.
  RunLoop::main().performAfter(0, [ref, id] {
    if (WebView* w = ref.get()) w->begin(id);
  }, this);
}

void WebView::begin(uint64_t id) {
  if (loadId_ != id || !loading_) return;
  auto keep = self();
  // A refused address starts nothing and replaces nothing: the page shown stays.
  if (!htmlText_ && !isLoadableWebURL(url_))
    return fail(id, WebError{kWebErrorDomain, kWebErrorUnsupportedURL, "The URL is not an http or https address."},
                true);
  // Set before the call, so that stopping from inside the callback still reports the cancelled
  // load.
  startDelivered_ = true;
  if (auto* d = delegate_.get()) d->webViewDidStartLoad(*this);
  // The delegate may have stopped this load or begun another in the call above.
  if (loadId_ != id || !loading_) return;
  if (htmlText_) return received(id, html_, std::nullopt);
  if (contentLoader()) {
    // An installed loader answers on the spot and names no answering address, so the page keeps
    // the one asked for. An answer with neither text nor error counts as an empty page.
    WebContent c = contentLoader()(url_);
    if (c.error) return received(id, std::nullopt, c.error);
    return received(id, c.html.value_or(""), std::nullopt);
  }
  auto fetch = std::make_shared<Fetch>();
  fetch->view = WeakRef<WebView>(this);
  fetch->id = id;
  HttpRequest request;
  request.url = url_;
  request.method = "GET";
  request.followRedirects = true;
  request.maxBodyBytes = kMaxPageBytes;
  request.headers = {{"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"}};
  // Stored before the connection starts, because received looks here for the answering address.
  fetch_ = fetch;
  fetch->connection = HttpConnection::start(request, fetch);
  if (!fetch->connection) {
    fetch_.reset();
    fail(id, WebError{kHttpErrorDomain, kHttpErrorUnsupportedURL, "The connection could not be made."});
  }
}

void WebView::received(uint64_t id, std::optional<std::string> body, std::optional<WebError> error) {
  if (loadId_ != id || !loading_) return;
  std::string answeredURL;
  // There is no fetch for an HTML text or an installed loader; the answering address then stays
  // empty.
  if (fetch_ && fetch_->id == id) {
    answeredURL = fetch_->answeredURL;
    fetch_->view.reset();
    // The connection lets go of its delegate once it ended; our hold on it
    // goes on the next turn, outside its own callback.
    RunLoop::main().post([f = fetch_] {});
    fetch_.reset();
  }
  if (error) return fail(id, *error);
  // Callers pass either a body or an error, so past the error check the body has a value.
  html_ = std::move(*body);
  showPage(id, answeredURL);
}

void WebView::showPage(uint64_t id, const std::string& answeredURL) {
  auto keep = self();
  // After redirects, the page's own address is the one that answered.
  pageURL_ = htmlText_ ? baseURL_ : isLoadableWebURL(answeredURL) ? answeredURL : url_;
  // A copy for the page on show: html_ is replaced as soon as the next load starts, while this
  // page may still be visible.
  pageHTML_ = html_;
  page_.reset();
  imagesAsked_.clear();
  imagesPending_ = 0;
  // No view is -1 wide, so the layout counts as out of date until relayout runs.
  laidOutWidth_ = -1;
  if (pageFactory()) page_ = pageFactory()(html_, pageURL_);
  if (page_) {
    relayout();
    // Every picture is counted before any is asked for: a cached one answers
    // at once.
    std::vector<std::string> fetchNow;
    for (const auto& image : page_->imageURLs()) {
      // A picture named twice is asked for once. Addresses refused below are in this list as well
      // and count toward the limit.
      if (std::find(imagesAsked_.begin(), imagesAsked_.end(), image) != imagesAsked_.end()) continue;
      if (imagesAsked_.size() >= kWebViewMaxPictures) {
        uiLog("web view: the page names more than " + std::to_string(kWebViewMaxPictures) +
              " pictures; the others are not loaded");
        break;
      }
      imagesAsked_.push_back(image);
      if (!isLoadableWebURL(image)) {
        uiLog("web view: picture not loaded (not an http or https address): " + image.substr(0, 200));
        // Settled at once as missing, and so not counted as pending.
        page_->setImage(image, nullptr);
        continue;
      }
      fetchNow.push_back(image);
    }
    // With two cached pictures the count goes 2, 1, 0 and reaches zero once. Counted one by one as
    // they are asked for, it would reach zero after the first.
    imagesPending_ = fetchNow.size();
    WeakRef<WebView> ref(this);
    for (const auto& image : fetchNow)
      AsyncImageLoader::shared().load(image, [ref, id, image](std::shared_ptr<Image> picture) {
        if (WebView* w = ref.get()) w->imageArrived(id, image, std::move(picture));
      });
  } else {
    // Without a page object the content is emptied, but the load still goes on to finish.
    pageSize_ = {};
    content_->setFrame({});
    scroll_->setContentSize({});
  }
  content_->setNeedsDisplay();
  setNeedsDisplay();
  noteTreeChanged();
  // Cached pictures may already have brought the count to zero and deferred a finish of their own.
  // The second one then finds loading_ false and does nothing.
  if (imagesPending_ == 0) {
    WeakRef<WebView> ref(this);
    RunLoop::main().performAfter(0, [ref, id] {
      if (WebView* w = ref.get()) w->finish(id);
    }, this);
  }
}

void WebView::imageArrived(uint64_t id, const std::string& url, std::shared_ptr<Image> image) {
  if (loadId_ != id || !page_) return;
  if (!image) uiLog("web view: picture could not be loaded: " + url.substr(0, 200));
  page_->setImage(url, std::move(image));
  // A picture can change the size of the page, so the old layout is marked stale and made again.
  laidOutWidth_ = -1;
  relayout();
  content_->setNeedsDisplay();
  noteTreeChanged();
  // The test for more than zero keeps an unexpected extra answer from taking the count below zero.
  if (imagesPending_ > 0 && --imagesPending_ == 0) {
    WeakRef<WebView> ref(this);
    RunLoop::main().performAfter(0, [ref, id] {
      if (WebView* w = ref.get()) w->finish(id);
    }, this);
  }
}

void WebView::relayout() {
  if (!page_) return;
  double width = bounds().width();
  // Noted even when the width is zero, so the first real size differs from it and layoutSubviews
  // lays the page out then.
  laidOutWidth_ = width;
  laidOutHeight_ = bounds().height();
  if (width <= 0) return;
  pageSize_ = page_->layout(bounds().size);
  content_->setFrame({0, 0, pageSize_.width, pageSize_.height});
  scroll_->setContentSize(pageSize_);
  content_->setNeedsDisplay();
}

// Empties what is shown but leaves the history, so reload can repeat a load that failed.
void WebView::clearPage() {
  page_.reset();
  pageHTML_.clear();
  pageSize_ = {};
  pageURL_.clear();
  imagesAsked_.clear();
  imagesPending_ = 0;
  content_->setFrame({});
  scroll_->setContentSize({});
  scroll_->setContentOffset({0, 0});
  content_->setNeedsDisplay();
  setNeedsDisplay();
  noteTreeChanged();
}

void WebView::fail(uint64_t id, WebError error, bool keepPage) {
  if (loadId_ != id || !loading_) return;
  auto keep = self();
  // State is settled before the delegate is told, so the delegate can start another load from its
  // callback.
  loading_ = false;
  startDelivered_ = false;
  std::string what = htmlText_ ? "an HTML text" : url_.empty() ? "an empty address" : url_.substr(0, 300);
  uiLog("web view: could not load " + what + ": " + error.description + " (" + error.domain + " " +
        std::to_string(error.code) + ")");
  // keepPage is set for a refused address, which never replaced the page on show.
  if (!keepPage) {
    clearPage();
    html_.clear();
  }
  lastError_ = error;
  if (auto* d = delegate_.get()) d->webViewDidFailLoad(*this, error);
}

void WebView::finish(uint64_t id) {
  if (loadId_ != id || !loading_ || imagesPending_ > 0) return;
  auto keep = self();
  // Lowered before the call; otherwise a load begun in the callback would first report this
  // finished one as cancelled.
  loading_ = false;
  if (auto* d = delegate_.get()) d->webViewDidFinishLoad(*this);
}

void WebView::loadRequest(const std::string& url) { start(url, "", "", WebNavigationType::Other, true, false); }
// An HTML text has no address of its own, so the base address stands for it with the delegate and
// as the page's address.
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  start("", html, baseURL, WebNavigationType::Other, true, true);
}
void WebView::reload() {
  if (historyIndex_ < 0) return;
  // A copy, because start takes references and calls the delegate, which could change the history
  // meanwhile.
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::Reload, false, e.htmlText);
}
void WebView::stopLoading() {
  // Both flags are read before they are reset, since they decide below whether the delegate hears
  // of it.
  bool wasLoading = loading_;
  bool started = startDelivered_;
  cancelFetch();
  RunLoop::main().cancelPerforms(this);
  // Makes answers still on their way stale, pictures included. The page already shown stays.
  ++loadId_;
  loading_ = false;
  startDelivered_ = false;
  // A load that was reported as started ends with a failure of its own.
  if (wasLoading && started)
    if (auto* d = delegate_.get())
      d->webViewDidFailLoad(*this, WebError{kWebErrorDomain, kWebErrorCancelled, "The load was cancelled."});
}
// The entry is loaded anew and not recorded, so the entries ahead of it remain for goForward.
void WebView::goBack() {
  if (!canGoBack()) return;
  --historyIndex_;
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::BackForward, false, e.htmlText);
}
void WebView::goForward() {
  if (!canGoForward()) return;
  ++historyIndex_;
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::BackForward, false, e.htmlText);
}

// True means that the tap hit a link, even when the delegate refused it.
bool WebView::tapPageAt(Point point) {
  if (!page_) return false;
  auto page = page_;
  std::optional<std::string> link = page->linkAt(point);
  if (!link || link->empty()) return false;
  size_t hash = link->find('#');
  if (hash != std::string::npos && link->substr(0, hash) == pageURL_.substr(0, pageURL_.find('#'))) {
    // A part of this page: it scrolls there, nothing is loaded.
    auto keep = self();
    if (auto* d = delegate_.get(); d && !d->webViewShouldStartLoad(*this, *link, WebNavigationType::LinkClicked))
      return true;
    // The delegate may have put another page in place during the call; the old page's positions no
    // longer apply then.
    if (page_ != page) return true;
    Point to{0, 0};
    if (auto at = page->anchorPosition(link->substr(hash + 1))) to.y = at->y;
    // An anchor at 900 with a largest offset of 600 scrolls to 600, and an unknown anchor goes to
    // the top. The inner max keeps the upper bound from being negative, as clamp needs ordered
    // bounds.
    to.y = std::clamp(to.y, 0.0, std::max(0.0, scroll_->maximumContentOffset().y));
    scroll_->setContentOffset({scroll_->contentOffset().x, to.y});
    return true;
  }
  start(*link, "", "", WebNavigationType::LinkClicked, true, false);
  return true;
}

// Copies what stands outside tags: "a<b>c</b>" gives "ac". Character entities are left as written.
std::string WebView::textContent() const {
  std::string out;
  size_t i = 0;
  const std::string& h = pageHTML_;
  while (i < h.size()) {
    char c = h[i];
    if (c != '<') {
      out += c;
      ++i;
      continue;
    }
    // Comments, scripts and styles carry no text of the page.
    if (h.compare(i, 4, "<!--") == 0) {
      size_t end = h.find("-->", i + 4);
      // A comment that is never closed takes the rest of the page with it.
      i = end == std::string::npos ? h.size() : end + 3;
      continue;
    }
    size_t close = h.find('>', i);
    // A '<' with no '>' after it ends the text there.
    if (close == std::string::npos) break;
    // Seven characters hold "script" and the one after it, which the test below needs.
    std::string tag = lower(h.substr(i + 1, std::min<size_t>(close - i - 1, 7)));
    i = close + 1;
    for (const char* skip : {"script", "style"}) {
      size_t n = std::char_traits<char>::length(skip);
      // The name has to end here, so a tag such as "styled" is not taken for a style block.
      if (tag.compare(0, n, skip) == 0 && (tag.size() == n || !std::isalnum(static_cast<unsigned char>(tag[n])))) {
        // Lowered so that "</SCRIPT>" is found too. Lowering keeps the length, so a position found
        // here also fits the original text.
        std::string lowerRest = lower(h.substr(i));
        size_t end = lowerRest.find(std::string("</") + skip);
        if (end == std::string::npos) i = h.size();
        else {
          size_t gt = h.find('>', i + end);
          i = gt == std::string::npos ? h.size() : gt + 1;
        }
        break;
      }
    }
  }
  return out;
}

// The script is only noted, not run, and the answer is always an empty string.
std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
  scripts_.push_back(script);
  return "";
}

bool WebView::setLayoutProperty(const std::string& key, const std::string& value) {
  // The web view's one key of its own; the others go on to View.
  if (key == "scalesPageToFit") return applyParsed(value, parseBool, [&](bool b) { setScalesPageToFit(b); });
  return View::setLayoutProperty(key, value);
}

std::string WebView::describe() const {
  // An HTML text is given by its length in bytes, a request by its address.
  return View::describe() + (htmlText_ ? " html(" + std::to_string(html_.size()) + ")" : " url=" + url_);
}

}  // namespace phone
