// The web view: it is told to load a URL or an HTML text and reports the load
// to its delegate on the run loop: should-start (at once, before anything is
// changed), then did-start on a later turn, then exactly one of did-finish or
// did-fail.
//
// Pages are fetched with an HTTP GET (phone::HttpConnection, redirects
// followed); only "http" and "https" addresses are loaded: any other scheme
// ("file:", "javascript:", "data:", "mailto:", ...) is refused: did-fail with
// kWebErrorUnsupportedURL follows should-start (no did-start) and the page
// shown, if any, stays. A status outside 2xx fails the load. No script runs
// and the page has no way to call into the application.
//
// The HTML is laid out and drawn by a page engine (WebPage) that the graphics
// layer installs with setWebPageFactory() (installGraphics() does); the
// pictures of the page are fetched through AsyncImageLoader::shared() and
// did-finish comes once they arrived or failed. Headless, without an engine,
// the view keeps the HTML and its text (textContent()).
//
// The page scrolls in scrollView(). A tap on a link asks the delegate's
// should-start with LinkClicked and, when allowed, loads the link's address;
// a link to a part of the page shown ("#name") scrolls there instead. A page
// asks for at most kWebViewMaxPictures pictures.
// A load that fails once started leaves the view blank; every failure is
// logged (uiLog).
//
// A loader installed with setWebContentLoader() answers URL loads in place of
// HTTP (tests).
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/scroll_view.h"

namespace phone {

class WebView;

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
  std::string domain;
  int code = 0;
  std::string description;
};

// The web view's own errors. A transport failure keeps the HTTP layer's
// domain and code (kHttpErrorDomain).
constexpr const char* kWebErrorDomain = "WebView";
enum WebErrorCode {
  // The address is not an http or https URL (or not a URL at all).
  kWebErrorUnsupportedURL = 101,
  // The server answered with a status outside 2xx (the description names it).
  kWebErrorHTTPStatus = 102,
  // The load was replaced by another one or stopped.
  kWebErrorCancelled = -999,
};

class WebViewDelegate : public virtual Trackable {
 public:
  virtual bool webViewShouldStartLoad(WebView& view, const std::string& url, WebNavigationType type) { return true; }
  virtual void webViewDidStartLoad(WebView& view) {}
  virtual void webViewDidFinishLoad(WebView& view) {}
  virtual void webViewDidFailLoad(WebView& view, const WebError& error) {}
};

// Answers the content of a URL (an HTML text), or an error.
struct WebContent {
  std::optional<std::string> html;
  std::optional<WebError> error;
};
using WebContentLoader = std::function<WebContent(const std::string& url)>;
void setWebContentLoader(WebContentLoader loader);

// A page laid out for drawing: what the page engine makes of an HTML text.
// Coordinates are points of the page, (0, 0) at its top left.
class WebPage {
 public:
  virtual ~WebPage() = default;
  // Lays the page out for a viewport of that size (points): the content is
  // as wide as the viewport (wider when it does not fit). Answers the size
  // of the content.
  virtual Size layout(Size viewport) = 0;
  // Draws the part `clip` of the page (page coordinates) into the context,
  // whose origin is the page's top left.
  virtual void draw(GraphicsContext& context, const Rect& clip) = 0;
  // The absolute address of the link under a point, or nothing.
  virtual std::optional<std::string> linkAt(Point point) = 0;
  // The absolute addresses of the pictures the page shows, in the order they
  // were found; more may appear after a layout.
  virtual std::vector<std::string> imageURLs() const = 0;
  // A fetched picture (nothing: it could not be loaded). The page must be
  // laid out again afterwards.
  virtual void setImage(const std::string& url, std::shared_ptr<Image> image) = 0;
  // The page's title ("" when it has none).
  virtual std::string title() const { return ""; }
  // Where the element of that id (or the anchor of that name) is, for a
  // link to a part of the same page; nothing when there is none.
  virtual std::optional<Point> anchorPosition(const std::string& name) { return std::nullopt; }
};
// Makes the page of an HTML text; relative addresses resolve against
// `baseURL` (or a <base> of the page). Nothing when no page can be made.
using WebPageFactory = std::function<std::shared_ptr<WebPage>(const std::string& html, const std::string& baseURL)>;
// nullptr: no engine (headless: nothing is laid out or drawn).
void setWebPageFactory(WebPageFactory factory);
bool hasWebPageFactory();

// Whether a load of this address is allowed: an absolute http or https URL
// with a host.
bool isLoadableWebURL(const std::string& url);

constexpr size_t kWebViewMaxPictures = 100;

class WebView : public View {
 public:
  WebView();
  explicit WebView(const Rect& frame);
  ~WebView() override;
  const char* className() const override { return "WebView"; }

  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL = "");
  void reload();
  void stopLoading();
  void goBack();
  void goForward();
  bool canGoBack() const { return historyIndex_ > 0; }
  bool canGoForward() const { return historyIndex_ + 1 < int(history_.size()); }
  bool isLoading() const { return loading_; }

  // What was last asked: a URL, or an HTML text with its base URL.
  const std::string& requestURL() const { return url_; }
  const std::string& html() const { return html_; }
  const std::string& baseURL() const { return baseURL_; }
  // Every load asked, in order ("url" or "html:<base>").
  const std::vector<std::string>& loadLog() const { return loadLog_; }
  // The text content of the page shown (HTML tags, scripts and styles
  // dropped), for tests and the presenter.
  std::string textContent() const;
  // The address of the page shown (the URL that answered, after redirects,
  // or the base URL of an HTML text); "" when nothing is shown.
  const std::string& pageURL() const { return pageURL_; }
  // The page as laid out (nothing before a load finished, after a failed
  // one, or without a page engine).
  WebPage* page() const { return page_.get(); }
  // The size of the laid-out page in points (0 x 0 when there is none).
  Size pageSize() const { return pageSize_; }
  // The last failure of a load (cleared when a load starts).
  const std::optional<WebError>& lastError() const { return lastError_; }
  // A tap at a point of the page (page coordinates), as a finger would
  // give it: a link there is followed (should-start with LinkClicked).
  // False when there is no link at the point.
  bool tapPageAt(Point point);
  // No script runs: the view answers "" and records the script.
  std::string stringByEvaluatingJavaScript(const std::string& script);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  bool scalesPageToFit() const { return scales_; }
  void setScalesPageToFit(bool s) { scales_ = s; }
  ScrollView* scrollView() const { return scroll_.get(); }
  void setDelegate(WeakRef<WebViewDelegate> d) { delegate_ = std::move(d); }
  WebViewDelegate* delegate() const { return delegate_.get(); }

  void layoutSubviews() override;
  bool setLayoutProperty(const std::string& key, const std::string& value) override;
  std::string describe() const override;

 private:
  friend class WebPageView;
  struct Fetch;
  void start(const std::string& url, const std::string& html, const std::string& base, WebNavigationType type,
             bool record, bool htmlText);
  void begin(uint64_t id);
  void received(uint64_t id, std::optional<std::string> body, std::optional<WebError> error);
  void showPage(uint64_t id, const std::string& answeredURL = "");
  void imageArrived(uint64_t id, const std::string& url, std::shared_ptr<Image> image);
  void relayout();
  void fail(uint64_t id, WebError error, bool keepPage = false);
  void finish(uint64_t id);
  void clearPage();
  void cancelFetch();
  std::string url_, html_, baseURL_, pageURL_, pageHTML_;
  std::vector<std::string> loadLog_, scripts_;
  struct Entry {
    std::string url, html, base;
    bool htmlText = false;
  };
  std::vector<Entry> history_;
  int historyIndex_ = -1;
  bool loading_ = false, scales_ = false, startDelivered_ = false, htmlText_ = false;
  uint64_t loadId_ = 0;
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<View> content_;
  std::shared_ptr<WebPage> page_;
  Size pageSize_;
  double laidOutWidth_ = -1, laidOutHeight_ = -1;
  std::vector<std::string> imagesAsked_;
  size_t imagesPending_ = 0;
  std::optional<WebError> lastError_;
  std::shared_ptr<Fetch> fetch_;
  WeakRef<WebViewDelegate> delegate_;
};

}  // namespace phone
