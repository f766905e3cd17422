// The web view: it is told to load a URL or an HTML text and reports the load
// to its delegate on the next turns of the run loop (should-start, did-start,
// did-finish). The stand-in fetches nothing; the presenter shows what it can
// (the URL, or the HTML's text), and a loader installed with
// setWebContentLoader() may supply content or fail a load.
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
  // The page's text content (HTML tags dropped), for tests and the presenter.
  std::string textContent() const;
  // Runs JavaScript: the stand-in answers "" and records the script.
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
  void start(const std::string& url, const std::string& html, const std::string& base, WebNavigationType type,
             bool record);
  std::string url_, html_, baseURL_;
  std::vector<std::string> loadLog_, scripts_;
  struct Entry {
    std::string url, html, base;
  };
  std::vector<Entry> history_;
  int historyIndex_ = -1;
  bool loading_ = false, scales_ = false;
  uint64_t loadId_ = 0;
  std::shared_ptr<ScrollView> scroll_;
  WeakRef<WebViewDelegate> delegate_;
};

}  // namespace phone
