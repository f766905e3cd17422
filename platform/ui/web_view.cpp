#include "platform/ui/web_view.h"

#include "platform/foundation/run_loop.h"

namespace phone {

namespace {
WebContentLoader& contentLoader() {
  static WebContentLoader l;
  return l;
}
}  // namespace

void setWebContentLoader(WebContentLoader loader) { contentLoader() = std::move(loader); }

WebView::WebView() {
  scroll_ = std::make_shared<ScrollView>();
  scroll_->setAutoresizingMask(Autoresizing::FlexibleSize);
  addSubview(scroll_);
  setBackgroundColor(Color::white());
}
WebView::WebView(const Rect& frame) : WebView() { setFrame(frame); }
WebView::~WebView() { RunLoop::main().cancelPerforms(this); }

void WebView::layoutSubviews() { scroll_->setFrame(bounds()); }

void WebView::start(const std::string& url, const std::string& html, const std::string& base,
                    WebNavigationType type, bool record) {
  auto keep = self();
  if (auto* d = delegate_.get(); d && !d->webViewShouldStartLoad(*this, url.empty() ? base : url, type)) return;
  RunLoop::main().cancelPerforms(this);
  url_ = url;
  html_ = html;
  baseURL_ = base;
  loadLog_.push_back(url.empty() ? "html:" + base : url);
  if (record) {
    if (historyIndex_ + 1 < int(history_.size())) history_.resize(size_t(historyIndex_ + 1));
    history_.push_back({url, html, base});
    historyIndex_ = int(history_.size()) - 1;
  }
  loading_ = true;
  uint64_t id = ++loadId_;
  WeakRef<WebView> ref(this);
  RunLoop::main().post([ref, id] {
    WebView* w = ref.get();
    if (!w || w->loadId_ != id) return;
    if (auto* d = w->delegate_.get()) d->webViewDidStartLoad(*w);
    RunLoop::main().post([ref, id] {
      WebView* w2 = ref.get();
      if (!w2 || w2->loadId_ != id) return;
      w2->loading_ = false;
      std::optional<WebError> error;
      if (!w2->url_.empty() && contentLoader()) {
        WebContent c = contentLoader()(w2->url_);
        if (c.html) w2->html_ = *c.html;
        error = c.error;
      }
      w2->setNeedsDisplay();
      if (auto* d = w2->delegate_.get()) {
        if (error) d->webViewDidFailLoad(*w2, *error);
        else d->webViewDidFinishLoad(*w2);
      }
    });
  });
}

void WebView::loadRequest(const std::string& url) { start(url, "", "", WebNavigationType::Other, true); }
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  start("", html, baseURL, WebNavigationType::Other, true);
}
void WebView::reload() {
  if (historyIndex_ < 0) return;
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::Reload, false);
}
void WebView::stopLoading() {
  ++loadId_;
  loading_ = false;
}
void WebView::goBack() {
  if (!canGoBack()) return;
  --historyIndex_;
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::BackForward, false);
}
void WebView::goForward() {
  if (!canGoForward()) return;
  ++historyIndex_;
  auto e = history_[size_t(historyIndex_)];
  start(e.url, e.html, e.base, WebNavigationType::BackForward, false);
}

std::string WebView::textContent() const {
  std::string out;
  bool inTag = false;
  for (char c : html_) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
  scripts_.push_back(script);
  return "";
}

bool WebView::setLayoutProperty(const std::string& key, const std::string& value) {
  if (key == "scalesPageToFit") return applyParsed(value, parseBool, [&](bool b) { setScalesPageToFit(b); });
  return View::setLayoutProperty(key, value);
}

std::string WebView::describe() const {
  return View::describe() + (url_.empty() ? " html(" + std::to_string(html_.size()) + ")" : " url=" + url_);
}

}  // namespace phone
