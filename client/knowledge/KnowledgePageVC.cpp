/*
 * Shows an article or the portal in a web view and handles the entry screen that opens the portal.
 * The base class owns the web view and spinner and, as the web view's delegate, starts and stops
 * the spinner with each load. KnowledgeVC first queries the article, then hands its HTML to the
 * web view; KnowledgeBrowserVC loads its address directly. KnowledgeBaseVC works out that address
 * when its view loads, presents the browser once and then leaves the navigation stack.
 */
#include "client/knowledge/KnowledgePageVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "client/knowledge/KnowledgeParsers.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

// ----- a web view with a spinner -----

void KnowledgeWebBaseVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  webView_ = std::make_shared<phone::WebView>(v->bounds());
  webView_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  webView_->setBackgroundColor(phone::Color::clear());
  webView_->setOpaque(false);
  webView_->setDelegate(this);
  v->addSubview(webView_);
  spinner_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::WhiteLarge);
  spinner_->setAutoresizingMask(phone::Autoresizing::FlexibleMargins);
  // Added after the web view so that the spinner lies above it.
  v->addSubview(spinner_);
}

void KnowledgeWebBaseVC::startSpinner() {
  phone::Rect w = webView_->frame();
  spinner_->setCenter({w.midX(), w.midY()});
  spinner_->startAnimating();
}

void KnowledgeWebBaseVC::stopSpinner() {
  if (spinner_) spinner_->stopAnimating();
}

void KnowledgeWebBaseVC::showFailure() {
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("loadFailed"));
}

void KnowledgeWebBaseVC::webViewDidStartLoad(phone::WebView&) { startSpinner(); }
void KnowledgeWebBaseVC::webViewDidFinishLoad(phone::WebView&) { stopSpinner(); }

// A cancelled load returns before the spinner is touched, because the load that replaced it may
// still be running.
void KnowledgeWebBaseVC::webViewDidFailLoad(phone::WebView&, const phone::WebError& error) {
  // A load replaced by the next one is no failure of the page shown.
  if (error.domain == phone::kWebErrorDomain && error.code == phone::kWebErrorCancelled) return;
  LogUtil::error(error.domain + " " + std::to_string(error.code) + ": " + error.description, className());
  stopSpinner();
  showFailure();
}

// ----- an article -----

void KnowledgeVC::initData(const ScreenInput& input) {
  if (auto k = input.record<Knowledge>()) knowledge_ = k;
}

void KnowledgeVC::viewDidLoad() {
  KnowledgeWebBaseVC::viewDidLoad();
  if (knowledge_) setTitle(knowledge_->title);
  // Started by hand because the web view reports nothing until it has HTML to load; the spinner
  // thus covers the query as well as the page load.
  startSpinner();
  Value::Map data;
  if (knowledge_) data["knowledgeId"] = Value(knowledge_->knowledgeid);
  // Weak, so that a reply arriving after the page was closed is dropped.
  phone::WeakRef<KnowledgeVC> me(this);
  query_ = KnowledgeQuery::send(kCode, std::move(data), this, [me](const SoapResult& r) {
    if (auto* s = me.get()) s->oncomplete(r);
  });
}

void KnowledgeVC::oncomplete(const SoapResult& result) {
  if (!knowledgeReplyArrived(result, kCode)) {
    stopSpinner();
    showFailure();
    return;
  }
  auto parser = ResponseParser::parse<KnowledgeParser>(*replyText(result));
  // Kept apart from knowledge_, the record the list passed in: that one is parsed without content,
  // and only this reply brings the HTML.
  article_ = parser ? parser->knowledge() : nullptr;
  if (!article_) {
    LogUtil::error("the reply brought no article", className());
    stopSpinner();
    showFailure();
    return;
  }
  // The spinner is left turning here; the web view's finish or fail callback stops it. The base
  // address is what relative links and pictures in the HTML resolve against.
  webView_->loadHTMLString(article_->content, KnowledgeSettings::articleBaseAddress());
}

bool KnowledgeVC::webViewShouldStartLoad(phone::WebView&, const std::string& url, phone::WebNavigationType type) {
  // The article itself, loaded with the server's base address.
  if (type == phone::WebNavigationType::Other && url == KnowledgeSettings::articleBaseAddress()) return true;
  // Any other address must be on the knowledge server. Returning false refuses the load, so the
  // article stays on screen and the refused address is only logged.
  if (knowledgeurl::isOnKnowledgeServer(url)) return true;
  LogUtil::info("not followed: " + url, className());
  return false;
}

// ----- the portal's browser -----

void KnowledgeBrowserVC::viewDidLoad() {
  KnowledgeWebBaseVC::viewDidLoad();
  if (title().empty()) setTitle(Global::lang("knowledgePortal"));
  webView_->setScalesPageToFit(true);
  startSpinner();
  webView_->loadRequest(url_);
}

void KnowledgeBrowserVC::webViewDidFinishLoad(phone::WebView& view) {
  KnowledgeWebBaseVC::webViewDidFinishLoad(view);
  // The page's own title replaces the earlier one after each finished load, unless there is no
  // page or its title is empty.
  if (auto* page = view.page(); page && !page->title().empty()) setTitle(page->title());
}

void KnowledgeBrowserVC::backPressed(phone::Button&) {
  // The browser is the root of its own navigation controller: "返回" closes it.
  dismissViewController(true);
}

// ----- the portal entry -----

void KnowledgeBaseVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  auto user = Global::user();
  // With no user present the address is built from three empty strings.
  portalURL_ = KnowledgeSettings::portalURL(user ? user->nativeNetId : "", user ? user->loginName : "",
                                            user ? user->mobilePhone : "");
}

void KnowledgeBaseVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  phone::NavigationController* nav = navigationController();
  // The view can appear more than once, for instance when something covering it closes; the flag
  // keeps the browser from being presented again.
  if (!presented_) {
    presented_ = true;
    auto browser = std::make_shared<KnowledgeBrowserVC>(portalURL_);
    auto browserNav = std::make_shared<CommonNC>(browser);
    browserNav->setModalPresentationStyle(phone::ModalPresentationStyle::PageSheet);
    browser_ = browserNav;
    // From the navigation controller, which stays when this entry goes.
    if (nav) nav->presentViewController(browserNav, true);
    else presentViewController(browserNav, true);
  }
  // Without a navigation controller there is no stack to leave, so the entry stays beneath the
  // browser it presented itself.
  if (!nav) return;
  // Off the stack once the push has ended: the portal is all this entry shows.
  auto navRef = std::weak_ptr<phone::ViewController>(nav->self());
  std::weak_ptr<phone::ViewController> me = self();
  // Posted rather than called, so the pop runs in a later turn of the run loop and not inside this
  // appearance callback. Both screens are held weakly because either may be gone by then.
  phone::RunLoop::main().post([navRef, me] {
    auto n = std::dynamic_pointer_cast<phone::NavigationController>(navRef.lock());
    auto screen = me.lock();
    // Pops only while this entry is still on top; otherwise the pop would remove some other
    // screen.
    if (!n || !screen || n->topViewController() != screen.get()) return;
    n->popViewController(true);
  });
}

}  // namespace kiv
