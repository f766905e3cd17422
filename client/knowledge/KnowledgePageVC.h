// The web screens of the knowledge base: an article's page (KnowledgeVC),
// the portal entry (KnowledgeBaseVC) and the portal's modal browser
// (KnowledgeBrowserVC). Pages are laid out by the web view, where no script
// runs; an article's links stay on the knowledge server.
#pragma once

#include <memory>

#include "KivSDK/core/BaseVC.h"
#include "client/knowledge/KnowledgeModels.h"
#include "client/knowledge/KnowledgeSupport.h"
#include "platform/ui/controls.h"
#include "platform/ui/web_view.h"

namespace kiv {

// A web view with a large white spinner over it that turns while a page
// loads; a failed load stops it and says so.
class KnowledgeWebBaseVC : public BaseVC, public phone::WebViewDelegate {
 public:
  void viewDidLoad() override;
  const std::shared_ptr<phone::WebView>& webView() const { return webView_; }
  const std::shared_ptr<phone::ActivityIndicatorView>& spinner() const { return spinner_; }

  void webViewDidStartLoad(phone::WebView& view) override;
  void webViewDidFinishLoad(phone::WebView& view) override;
  void webViewDidFailLoad(phone::WebView& view, const phone::WebError& error) override;

 protected:
  void startSpinner();
  void stopSpinner();
  void showFailure();
  std::shared_ptr<phone::WebView> webView_;
  std::shared_ptr<phone::ActivityIndicatorView> spinner_;
};

class KnowledgeVC : public KnowledgeWebBaseVC {
 public:
  static constexpr const char* kCode = "iphone_knowledge_getDetailsById";
  KnowledgeVC() = default;
  explicit KnowledgeVC(std::shared_ptr<Knowledge> knowledge) : knowledge_(std::move(knowledge)) {}
  static std::shared_ptr<KnowledgeVC> initWithKnowledge(std::shared_ptr<Knowledge> knowledge) {
    return std::make_shared<KnowledgeVC>(std::move(knowledge));
  }
  const char* className() const override { return "KnowledgeVC"; }
  void initData(const ScreenInput& input) override;

  void viewDidLoad() override;
  void oncomplete(const SoapResult& result);
  // Only the knowledge server's own pages, over http or https.
  bool webViewShouldStartLoad(phone::WebView& view, const std::string& url, phone::WebNavigationType type) override;

  const std::shared_ptr<Knowledge>& knowledge() const { return knowledge_; }
  // The article the reply brought (none before, or when it brought none).
  const std::shared_ptr<Knowledge>& article() const { return article_; }
  const std::shared_ptr<KnowledgeQuery>& query() const { return query_; }

 private:
  std::shared_ptr<Knowledge> knowledge_, article_;
  std::shared_ptr<KnowledgeQuery> query_;
};

// The portal's modal browser: its back button "返回" closes it.
class KnowledgeBrowserVC : public KnowledgeWebBaseVC {
 public:
  explicit KnowledgeBrowserVC(std::string url) : url_(std::move(url)) {}
  const char* className() const override { return "KnowledgeBrowserVC"; }
  void viewDidLoad() override;
  void webViewDidFinishLoad(phone::WebView& view) override;
  void backPressed(phone::Button& sender) override;
  const std::string& url() const { return url_; }

 private:
  std::string url_;
};

// The portal entry: it opens the browser for the user's area from the
// navigation controller it was pushed on and takes itself off the stack, so
// that closing the browser leaves the user where the entry was chosen.
class KnowledgeBaseVC : public BaseVC {
 public:
  const char* className() const override { return "KnowledgeBaseVC"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  const std::string& portalURL() const { return portalURL_; }
  const std::weak_ptr<phone::ViewController>& browser() const { return browser_; }

 private:
  std::string portalURL_;
  std::weak_ptr<phone::ViewController> browser_;
  bool presented_ = false;
};

}  // namespace kiv
