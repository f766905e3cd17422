// The web view's loading, headless: what its delegate hears, which addresses
// it refuses, its pictures, its links (a stand-in page engine), failures.
#include <gtest/gtest.h>

#include <deque>

#include "platform/foundation/http.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/driver.h"
#include "platform/ui/facilities/image_loader.h"
#include "platform/ui/web_view.h"
#include "support/http_test_server.h"

using namespace phone;

namespace {

// Keeps the delegate calls as one ordered list of strings. The question before a load is logged as
// "link?" or "load?" by its cause, and the allow flag gives the answer.
class Recorder : public WebViewDelegate {
 public:
  std::vector<std::string> events;
  std::optional<WebError> error;
  bool allow = true;
  bool webViewShouldStartLoad(WebView&, const std::string& url, WebNavigationType type) override {
    events.push_back(std::string(type == WebNavigationType::LinkClicked ? "link?" : "load?") + url);
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("started"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finished"); }
  void webViewDidFailLoad(WebView&, const WebError& e) override {
    events.push_back("failed " + e.domain + " " + std::to_string(e.code));
    error = e;
  }
  // Looks only at the latest entry, so the "load?" of a new request makes this false again even if
  // the list was not cleared. A load the delegate turns down gets no ending; tests of that run the
  // loop for a fixed time.
  bool ended() const {
    return !events.empty() && (events.back() == "finished" || events.back().rfind("failed", 0) == 0);
  }
};

// A page engine of our own: a page 320 x 1000 whose top 50 points are a link
// and which names the pictures it was given.
struct FakePage : WebPage {
  std::string link;
  std::vector<std::string> images;
  std::map<std::string, bool> given;  // url -> arrived with a picture
  // The height is fixed, so the page is taller than the 400 point view and can scroll.
  Size layout(Size viewport) override { return {viewport.width, 1000}; }
  void draw(GraphicsContext&, const Rect&) override {}
  std::optional<std::string> linkAt(Point p) override {
    if (p.y < 50 && !link.empty()) return link;
    return std::nullopt;
  }
  std::vector<std::string> imageURLs() const override { return images; }
  void setImage(const std::string& url, std::shared_ptr<Image> image) override { given[url] = image != nullptr; }
};

struct WebViewTest : ::testing::Test {
  // Installs the log handler, page factory and server routes before the view is made. The factory
  // copies nextLink and nextImages into a page when it is created, so a test must set them before
  // the load whose page should have them.
  void SetUp() override {
    RunLoop::main().reset();
    setUiLogHandler([this](const std::string& m) { logged.push_back(m); });
    setWebPageFactory([this](const std::string& html, const std::string& base) -> std::shared_ptr<WebPage> {
      auto page = std::make_shared<FakePage>();
      page->link = nextLink;
      page->images = nextImages;
      lastPage = page;
      bases.push_back(base);
      return page;
    });
    server.setHandler([](const testsupport::HttpTestRequest& r) {
      if (r.target == "/web/index.html") return testsupport::HttpTestReply::text(200, "<p>Index page</p>");
      if (r.target == "/web/second.html") return testsupport::HttpTestReply::text(200, "<p>Second page</p>");
      // The redirect leads to an address that the same handler serves, so one load takes two
      // requests.
      if (r.target == "/web/moved") return testsupport::HttpTestReply::redirect(302, "/web/second.html");
      if (r.target == "/web/broken") return testsupport::HttpTestReply::text(500, "<p>Server error page</p>");
      return testsupport::HttpTestReply::text(404, "none");
    });
    web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    // The view gets a weak reference; the fixture owns the recorder.
    web->setDelegate(WeakRef<WebViewDelegate>(&recorder));
  }
  // The view goes first, while the hooks it may use are still in place. The hooks are process-wide
  // and some capture this fixture, so they must be removed before it is destroyed. Clearing the
  // picture cache keeps one test's pictures out of the next.
  void TearDown() override {
    web.reset();
    setWebPageFactory(nullptr);
    setWebContentLoader(nullptr);
    setUiLogHandler(nullptr);
    AsyncImageLoader::shared().setFetcher(nullptr);
    AsyncImageLoader::shared().clearCache();
    RunLoop::main().reset();
  }
  // Turns the run loop until an ending is logged, with a limit of 10 seconds so that a load that
  // never ends fails the test and does not hang it.
  bool waitForEnd() { return RunLoop::main().runUntil([&] { return recorder.ended(); }, 10); }
  bool loggedAbout(const std::string& what) const {
    for (auto& m : logged)
      if (m.find(what) != std::string::npos) return true;
    return false;
  }

  testsupport::HttpTestServer server;
  Recorder recorder;
  std::shared_ptr<WebView> web;
  // Messages from the UI log, and the base address handed to the factory for each page it made.
  std::vector<std::string> logged, bases;
  std::string nextLink;
  std::vector<std::string> nextImages;
  std::shared_ptr<FakePage> lastPage;
};

TEST_F(WebViewTest, PageIsFetchedAndReportedInOrder) {
  web->loadRequest(server.url("/web/index.html"));
  // Nothing is heard before the run loop turns, but the ask.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"load?" + server.url("/web/index.html")});
  EXPECT_TRUE(web->isLoading());
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"load?" + server.url("/web/index.html"), "started", "finished"}));
  EXPECT_FALSE(web->isLoading());
  // FakePage supplies no text, so this comes from the fetched HTML and not from the page engine.
  EXPECT_EQ(web->textContent(), "Index page");
  EXPECT_EQ(bases, std::vector<std::string>{server.url("/web/index.html")});
  // The size FakePage::layout returned for a viewport 320 wide.
  EXPECT_EQ(web->scrollView()->contentSize(), (Size{320, 1000}));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
}

TEST_F(WebViewTest, OnlyHttpAndHttpsAddressesAreLoaded) {
  RunLoop::main().setVirtualClock(true);
  std::vector<std::string> asked;
  // Replaces the fetch with one that notes the address, so a load that got past the check would
  // show up in the list, which has to stay empty.
  setWebContentLoader([&](const std::string& url) {
    asked.push_back(url);
    return WebContent{"<p>x</p>", std::nullopt};
  });
  // The entries fail for different reasons: another scheme, no scheme, no host, or a space in the
  // path.
  const char* refused[] = {
      "file:///etc/passwd", "javascript:alert(document.cookie)", "data:text/html,<p>hi</p>",
      "ftp://127.0.0.1/file", "mailto:someone@example.com", "about:blank", "www.example.com/page",
      "http:///no-host", "http://", "", "http://127.0.0.1/a b",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    recorder.events.clear();
    web->loadRequest(url);
    ASSERT_TRUE(waitForEnd());
    // Asked, then refused: nothing started.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{std::string("load?") + url,
                                                         "failed WebView " + std::to_string(kWebErrorUnsupportedURL)}));
    EXPECT_FALSE(web->page());
    EXPECT_TRUE(loggedAbout("could not load"));
  }
  EXPECT_TRUE(asked.empty());
  // Only the check itself is called here, nothing is loaded. The scheme may be in capitals, and
  // user, port, query and fragment are accepted.
  for (const char* url : {"http://127.0.0.1/x", "HTTPS://example.test/y", "http://user@host:8080/p?q#f"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(isLoadableWebURL(url));
  }
  EXPECT_EQ(server.requestCount(), 0u);
  RunLoop::main().setVirtualClock(false);
}

TEST_F(WebViewTest, FailuresLeaveTheViewBlankAndAreLogged) {
  struct Case {
    const char* name;
    std::string url;
    std::string domain;
    int code;
  };
  // A port nobody listens on.
  int closed = [] {
    // The server exists only to obtain a port number. It is destroyed when the lambda returns, so
    // the port is free again and a connection to it should fail.
    testsupport::HttpTestServer gone;
    return gone.port();
  }();
  // A reply with an error status is reported in the web view's own domain, even if it brought a
  // page along. A failed connection keeps the domain and code of the HTTP layer.
  const std::vector<Case> cases = {
      {"not found", server.url("/web/nothing"), kWebErrorDomain, kWebErrorHTTPStatus},
      {"server error page", server.url("/web/broken"), kWebErrorDomain, kWebErrorHTTPStatus},
      {"nobody listens", "http://127.0.0.1:" + std::to_string(closed) + "/web/index.html", kHttpErrorDomain,
       kHttpErrorCannotConnect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good page is loaded first in each round, so that the blank view afterwards is a change
    // caused by the failure.
    web->loadRequest(server.url("/web/index.html"));
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(web->page());
    // Emptied so that the message found below belongs to this failure and not to an earlier round.
    logged.clear();
    recorder.events.clear();
    web->loadRequest(c.url);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(recorder.events.back(), "failed " + c.domain + " " + std::to_string(c.code));
    EXPECT_FALSE(web->page());
    EXPECT_EQ(web->scrollView()->contentSize(), (Size{0, 0}));
    EXPECT_EQ(web->textContent(), "");
    ASSERT_TRUE(web->lastError());
    EXPECT_EQ(web->lastError()->code, c.code);
    EXPECT_TRUE(loggedAbout(c.url)) << (logged.empty() ? "" : logged.back());
  }
}

TEST_F(WebViewTest, RedirectsAreFollowed) {
  web->loadRequest(server.url("/web/moved"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder.events.back(), "finished");
  EXPECT_EQ(web->textContent(), "Second page");
  // Relative addresses of the page resolve against where it came from.
  EXPECT_EQ(web->requestURL(), server.url("/web/moved"));
  // The address asked for and the address of the page are kept apart; only the second follows the
  // redirect, and the page engine gets it as its base.
  EXPECT_EQ(web->pageURL(), server.url("/web/second.html"));
  EXPECT_EQ(bases.back(), server.url("/web/second.html"));
}

TEST_F(WebViewTest, RefusedLoadChangesNothing) {
  web->loadRequest(server.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  recorder.allow = false;
  recorder.events.clear();
  web->loadRequest(server.url("/web/second.html"));
  // No ending will be reported, so the loop runs for a short time in which a wrongly started load
  // could show itself.
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"load?" + server.url("/web/second.html")});
  EXPECT_EQ(web->textContent(), "Index page");
  // The one request is that of the first page.
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(WebViewTest, NewLoadReplacesTheOneUnderWay) {
  web->loadRequest(server.url("/web/index.html"));
  // Called before the run loop turns, so the first load has been asked about but not begun.
  web->loadRequest(server.url("/web/second.html"));
  ASSERT_TRUE(waitForEnd());
  // The first one never started: nothing of it is reported.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"load?" + server.url("/web/index.html"),
                                                       "load?" + server.url("/web/second.html"), "started",
                                                       "finished"}));
  EXPECT_EQ(web->textContent(), "Second page");

  // One that started ends as cancelled when stopped.
  testsupport::HttpTestReply slow = testsupport::HttpTestReply::text(200, "<p>late</p>");
  // The long delay keeps the load under way while the test stops it.
  slow.delayMs = 3000;
  server.enqueue(slow);
  recorder.events.clear();
  web->loadRequest(server.url("/web/slow"));
  // Two entries are the question and "started", the point from which a stop has to be reported.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.events.size() == 2; }, 5));
  web->stopLoading();
  // The cancellation is heard inside stopLoading, with no turn of the run loop.
  EXPECT_EQ(recorder.events.back(), "failed WebView " + std::to_string(kWebErrorCancelled));
  EXPECT_FALSE(web->isLoading());
  RunLoop::main().runFor(0.05);
  // The question, the start and the cancellation: nothing may be reported after that.
  EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(WebViewTest, FinishWaitsForThePicturesAndRefusesOtherSchemes) {
  std::deque<std::pair<std::string, AsyncImageLoader::FetchDone>> fetches;
  // Holds on to the completion callbacks, so the test decides when each picture arrives or fails.
  AsyncImageLoader::shared().setFetcher([&](const std::string& url, AsyncImageLoader::FetchDone done) {
    fetches.emplace_back(url, std::move(done));
  });
  nextImages = {"http://127.0.0.1:1/a.png", "file:///etc/hosts", "data:image/png;base64,AAAA",
                "http://127.0.0.1:1/b.png"};
  // The pictures come from nextImages; FakePage does not read them from the HTML.
  web->loadHTMLString("<img src=a.png>", "http://127.0.0.1:1/");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fetches.size() == 2; }, 5));
  EXPECT_EQ(fetches[0].first, "http://127.0.0.1:1/a.png");
  EXPECT_EQ(fetches[1].first, "http://127.0.0.1:1/b.png");
  ASSERT_TRUE(lastPage);
  // The two addresses that are not HTTP have already been answered with no picture, without a
  // fetch. The other two are still open.
  EXPECT_EQ(lastPage->given, (std::map<std::string, bool>{{"file:///etc/hosts", false},
                                                          {"data:image/png;base64,AAAA", false}}));
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(recorder.events.back(), "started");
  // A picture that arrives and one that fails: then the page is finished.
  std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0", 29);
  fetches[0].second(png);
  RunLoop::main().runFor(0.05);
  // One picture is still outstanding, so the page is not finished yet.
  EXPECT_EQ(recorder.events.back(), "started");
  // An empty result means the fetch failed. It still counts as an answer, so a missing picture
  // does not hold up the page.
  fetches[1].second(std::nullopt);
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder.events.back(), "finished");
  EXPECT_TRUE(lastPage->given["http://127.0.0.1:1/a.png"]);
  EXPECT_FALSE(lastPage->given["http://127.0.0.1:1/b.png"]);
  EXPECT_TRUE(loggedAbout("http://127.0.0.1:1/b.png"));
}

TEST_F(WebViewTest, TapOnALinkAsksTheDelegateAndFollowsIt) {
  UiDriver ui(false);
  auto root = std::make_shared<ViewController>();
  ui.show(root);
  web->setFrame({0, 20, 320, 400});
  root->view()->addSubview(web);
  nextLink = server.url("/web/second.html");
  web->loadRequest(server.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  ui.settle();

  // Refused by the delegate: the page stays.
  recorder.allow = false;
  recorder.events.clear();
  // 30 points down lies within the top 50 that FakePage treats as the link. The driver taps in
  // window coordinates, hence the conversion.
  Point onLink = web->convertPointTo({100, 30}, nullptr);
  ASSERT_TRUE(ui.tapAt(onLink));
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"link?" + server.url("/web/second.html")});
  EXPECT_EQ(web->textContent(), "Index page");

  // Allowed: the link's page is loaded.
  recorder.allow = true;
  recorder.events.clear();
  ASSERT_TRUE(ui.tapAt(onLink));
  ASSERT_TRUE(waitForEnd());
  // A followed link is asked about once, as "link?"; no second "load?" question comes after it.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"link?" + server.url("/web/second.html"), "started", "finished"}));
  EXPECT_EQ(web->textContent(), "Second page");

  // A link the view cannot load is refused, and the page shown stays.
  nextLink = "mailto:team@example.com";
  // The new link only takes effect when the factory builds another page, which the reload brings
  // about.
  web->reload();
  ASSERT_TRUE(waitForEnd());
  recorder.events.clear();
  ASSERT_TRUE(ui.tapAt(onLink));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"link?mailto:team@example.com",
                                                       "failed WebView " + std::to_string(kWebErrorUnsupportedURL)}));
  // This differs from a failed loadRequest, which leaves the view blank: an unsupported link ends
  // in an error but keeps the current page.
  EXPECT_TRUE(web->page());
  EXPECT_EQ(web->textContent(), "Second page");
  EXPECT_FALSE(web->isLoading());

  // Away from any link a tap does nothing; a drag scrolls the page.
  recorder.events.clear();
  // At y = 200 FakePage has no link, so the delegate is not even asked.
  ASSERT_TRUE(ui.tapAt(web->convertPointTo({100, 200}, nullptr)));
  RunLoop::main().runFor(0.05);
  EXPECT_TRUE(recorder.events.empty());
  ui.scrollBy(*web->scrollView(), 0, 300);
  // The page is 1000 high in a 400 point view, which leaves room for the drag. The check asks only
  // for clear movement, not an exact offset.
  EXPECT_GT(web->scrollView()->contentOffset().y, 100);
}

TEST_F(WebViewTest, TextContentLeavesOutScriptsStylesAndComments) {
  // Removes the fake engine, so the HTML below goes through the view's default handling.
  setWebPageFactory(nullptr);
  web->loadHTMLString(
      "<html><head><style>p { color: red }</style><script type=\"text/javascript\">var x = '<p>no</p>';</script>"
      "</head><body><!-- hidden <b>x</b> --><p>Shown</p><SCRIPT>alert(1)</SCRIPT> text</body></html>");
  ASSERT_TRUE(waitForEnd());
  // Tags inside the script string must not count as markup, and the capital SCRIPT must be
  // recognised too. What is left is "Shown" followed by " text".
  EXPECT_EQ(web->textContent(), "Shown text");
  EXPECT_EQ(web->stringByEvaluatingJavaScript("document.title"), "");
}

}  // namespace
