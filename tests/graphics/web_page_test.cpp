// The web view with the real page engine: a page served on loopback is
// fetched, laid out and drawn, its picture fetched and drawn; links resolve
// against the page's address.
#include <gtest/gtest.h>

#include <atomic>

#include "graphics/render_support.h"
#include "platform/graphics/web_page.h"
#include "platform/ui/facilities/image_loader.h"
#include "platform/ui/web_view.h"
#include "support/http_test_server.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;
using kivtest::isInk;

namespace {

// A solid picture of w x h pixels, as PNG bytes.
std::string solidPNG(int w, int h, const Color& c) {
  auto bitmap = Bitmap::draw(w, h, 1, [&](GraphicsContext& g) {
    g.setFillColor(c);
    g.fillRect({0, 0, double(w), double(h)});
  });
  auto bytes = bitmap->encodePNG();
  // The bytes are copied by range, not as a C string, because PNG data contains zero bytes that
  // would cut a C string short.
  return std::string(bytes.begin(), bytes.end());
}

// Each part of this page serves a check. The 900px spacer makes the page taller than the 400-point
// view, so there is something to scroll. The script would turn the background red if it ran. The
// picture and the link have relative addresses, and the link carries a query that has to survive
// resolving.
const char* const kIndex = R"(<!DOCTYPE html>
<html><head><title>Field guide</title>
<style>body { margin: 0; background: #ffffff; } h1 { font-size: 28px; margin: 10px; color: #000000; }
.spacer { height: 900px; } </style>
<script>document.body.style.background = "#ff0000";</script></head>
<body><h1>Cable check</h1>
<img src="logo.png" width="100" height="60" style="margin-left: 10px">
<p style="margin: 10px"><a href="second.html?from=index">Next step</a></p>
<div class="spacer"></div><p style="margin: 10px">Bottom line</p>
</body></html>)";

// Flattens the delegate calls into strings, so that a test can compare a whole load with one list,
// in order: "start?:" and the address, then "started", then "finished". Every start is allowed.
class Recorder : public WebViewDelegate {
 public:
  std::vector<std::string> events;
  bool webViewShouldStartLoad(WebView&, const std::string& url, WebNavigationType type) override {
    // Only a clicked link is recorded as "link:"; any other navigation type becomes "start?:".
    events.push_back(std::string(type == WebNavigationType::LinkClicked ? "link:" : "start?:") + url);
    return true;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("started"); }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finished"); }
  void webViewDidFailLoad(WebView&, const WebError& e) override { events.push_back("failed:" + std::to_string(e.code)); }
  // Looks at the newest event only. After one load has ended it stays true until another event
  // comes, so a test that waits for a second load must clear the events first or the wait ends at
  // once. Failures are matched by prefix because the error code follows the word.
  bool ended() const {
    return !events.empty() && (events.back() == "finished" || events.back().rfind("failed", 0) == 0);
  }
};

class WebPageRender : public kivtest::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The loader is shared by the whole process. It is emptied before and after each test, so a
    // picture kept from an earlier test cannot stand in for a fetch.
    AsyncImageLoader::shared().clearCache();
    // The handler captures the fixture and reads logo_ only when a request arrives, so it serves
    // whatever the member holds at that time.
    server_.setHandler([this](const testsupport::HttpTestRequest& r) {
      if (r.target == "/web/index.html") return testsupport::HttpTestReply::text(200, kIndex, {{"Content-Type", "text/html; charset=utf-8"}});
      if (r.target == "/web/logo.png") return testsupport::HttpTestReply::text(200, logo_, {{"Content-Type", "image/png"}});
      // Matched by prefix because the link on the index page asks for "second.html?from=index";
      // comparing for equality would miss it.
      if (r.target.rfind("/web/second.html", 0) == 0)
        return testsupport::HttpTestReply::text(200, "<html><body><p>Second page</p></body></html>");
      // Every other target ends here, which is how "/web/missing.html" fails in the test of a
      // failed load.
      return testsupport::HttpTestReply::text(404, "no such page");
    });
    // The view is 320 x 400 points at the window's origin. Rendered at scale 2 that is 640 x 800
    // pixels, and the pixel loops of the tests use these limits.
    web_ = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    // The view gets only a weak reference; the recorder is a member declared before web_, so it is
    // destroyed after the fixture's reference to the view.
    web_->setDelegate(WeakRef<WebViewDelegate>(&recorder_));
    window_->addSubview(web_);
  }
  void TearDown() override {
    web_.reset();
    AsyncImageLoader::shared().clearCache();
    RenderTest::TearDown();
  }
  bool waitForEnd() {
    // Events arrive through the main run loop, so the wait has to run it. The result is false if
    // no end event came within the limit, and callers assert on it.
    return RunLoop::main().runUntil([&] { return recorder_.ended(); }, 10);
  }
  // The first point of the page (page coordinates) with a link under it.
  std::optional<Point> findLink() {
    // Scans row by row in steps of 2 points down and 4 across, so the topmost link is found first.
    // It needs a loaded page; a page without links gives nothing.
    for (double y = 0; y < web_->pageSize().height; y += 2)
      for (double x = 0; x < 320; x += 4)
        if (web_->page()->linkAt({x, y})) return Point{x, y};
    return std::nullopt;
  }

  // Declared before server_ and so destroyed after it, because the server's handler reads this
  // string.
  std::string logo_ = solidPNG(100, 60, Color::rgb255(220, 30, 30));
  testsupport::HttpTestServer server_;
  Recorder recorder_;
  std::shared_ptr<WebView> web_;
};

TEST_F(WebPageRender, ServedPageShowsItsTextAndPicture) {
  ASSERT_TRUE(htmlPagesAvailable());
  web_->loadRequest(server_.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  // The exact list also shows that fetching the picture adds no event of its own and that the end
  // is reported once.
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"start?:" + server_.url("/web/index.html"), "started", "finished"}));
  ASSERT_TRUE(web_->page());
  EXPECT_EQ(web_->page()->title(), "Field guide");
  // The src is "logo.png": the last segment of ".../web/index.html" is dropped and the name put in
  // its place.
  EXPECT_EQ(web_->page()->imageURLs(), std::vector<std::string>{server_.url("/web/logo.png")});
  // The spacer alone takes 900, and the heading, the picture and the two paragraphs come on top of
  // it.
  EXPECT_GT(web_->pageSize().height, 900);
  EXPECT_EQ(web_->scrollView()->contentSize().height, web_->pageSize().height);

  // At scale 2 every pixel coordinate below is twice the page's point: x 600 is point 300, to the
  // right of the picture and the text.
  auto shot = render("web_page_served", 2);
  ASSERT_TRUE(shot);
  // The script did not run: the page stays white.
  EXPECT_LE(colourDistance(shot->pixel(600, 20), 255, 255, 255), 3) << describe(shot->pixel(600, 20));
  // The heading's ink in its band (y 10..50 points).
  int ink = 0;
  for (int y = 20; y < 100; ++y)
    for (int x = 0; x < 400; ++x) ink += isInk(shot->pixel(x, y));
  EXPECT_GT(ink, 200);
  // The picture: 100 x 60 points at x 10, below the heading.
  int redTop = -1;
  // Column 120 is point 60, inside the picture, which spans points 10 to 110. The first matching
  // row is its top edge, and the search stops there.
  for (int y = 0; y < 800 && redTop < 0; ++y)
    if (colourDistance(shot->pixel(120, y), 220, 30, 30) <= 6) redTop = y;
  // Row 90 is point 45. A picture that was never found leaves -1, which fails here too.
  ASSERT_GT(redTop, 90) << "no picture drawn";
  // The picture covers pixels 20 to 220 across and 120 rows down. The samples at 22 and 218 lie
  // just inside its left and right edges, and row +118 just above its lower edge.
  EXPECT_LE(colourDistance(shot->pixel(22, redTop + 60), 220, 30, 30), 6);
  EXPECT_LE(colourDistance(shot->pixel(218, redTop + 118), 220, 30, 30), 6);
  // Four pixels past the right edge the red must be gone, so a picture drawn too wide fails.
  EXPECT_GT(colourDistance(shot->pixel(224, redTop + 60), 220, 30, 30), 100);
  // The link's text is blue.
  int blue = 0;
  // The link's paragraph follows the picture, so the search starts at the picture's lower edge,
  // 120 pixels below its top, and covers 40 points.
  for (int y = redTop + 120; y < redTop + 200; ++y)
    for (int x = 0; x < 300; ++x) {
      auto p = shot->pixel(x, y);
      // White fails this test on red and green, and black fails it on blue, so neither background
      // nor plain text is counted.
      blue += p.b > 150 && p.r < 120 && p.g < 120;
    }
  EXPECT_GT(blue, 30);
}

TEST_F(WebPageRender, PageScrollsToItsBottom) {
  web_->loadRequest(server_.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  auto top = render("web_page_top", 1);
  // The largest offset brings the end of the page to the lower edge of the view.
  web_->scrollView()->setContentOffset(web_->scrollView()->maximumContentOffset());
  auto bottom = render("web_page_bottom", 1);
  ASSERT_TRUE(top && bottom);
  // Counts ink in rows y0 up to but not including y1. Before scrolling, the band from 340 to 400
  // falls within the spacer and must be empty.
  auto inkIn = [](const Bitmap& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 320; ++x) n += isInk(b.pixel(x, y));
    return n;
  };
  // "Bottom line" sits at the end of the page: shown once scrolled there.
  EXPECT_EQ(inkIn(*top, 340, 400), 0);
  EXPECT_GT(inkIn(*bottom, 340, 400), 20);
  // Past the window's web view (y 400 on) nothing of the page is drawn.
  EXPECT_EQ(inkIn(*bottom, 402, 568), 0);
}

TEST_F(WebPageRender, TappedLinkResolvesAgainstThePageAndLoads) {
  web_->loadRequest(server_.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  auto at = findLink();
  ASSERT_TRUE(at) << "no link found on the page";
  EXPECT_EQ(web_->page()->linkAt(*at), server_.url("/web/second.html?from=index"));
  // Text that is no link leads nowhere.
  EXPECT_FALSE(web_->page()->linkAt({20, 25}));
  // Without this the old "finished" would end the next wait at once, and the list would mix both
  // loads.
  recorder_.events.clear();
  ASSERT_TRUE(web_->tapPageAt(*at));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"link:" + server_.url("/web/second.html?from=index"),
                                                        "started", "finished"}));
  EXPECT_EQ(web_->requestURL(), server_.url("/web/second.html?from=index"));
  EXPECT_NE(web_->textContent().find("Second page"), std::string::npos);
  EXPECT_TRUE(web_->canGoBack());
}

TEST_F(WebPageRender, HtmlTextWithBaseFetchesRelativePicturesThere) {
  // The base ends with a slash, so "logo.png" is put straight behind it. The picture has no width
  // or height here, so the layout has to take its size from the fetched data.
  web_->loadHTMLString("<p>Article</p><img src=\"logo.png\"><a href=\"/web/second.html\">more</a>",
                       server_.url("/web/"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(web_->page()->imageURLs(), std::vector<std::string>{server_.url("/web/logo.png")});
  // The picture's own size (100 x 60) once it arrived.
  EXPECT_GE(web_->pageSize().height, 60);
  auto shot = render("web_page_html_string", 1);
  bool red = false;
  // Column 50 lies within a picture 100 points wide near the left edge; the first red row is
  // enough.
  for (int y = 0; y < 200 && !red; ++y) red = colourDistance(shot->pixel(50, y), 220, 30, 30) <= 6;
  EXPECT_TRUE(red);
}

TEST_F(WebPageRender, FailedLoadLeavesTheViewBlank) {
  web_->loadRequest(server_.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  web_->loadRequest(server_.url("/web/missing.html"));
  // Clearing after the call drops the "start?:" entry along with the first load's events.
  // "started" is expected only once the run loop runs.
  recorder_.events.clear();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"started", "failed:" + std::to_string(kWebErrorHTTPStatus)}));
  // The first page must not stay in place after the failure.
  EXPECT_FALSE(web_->page());
  auto shot = render("web_page_failed", 1);
  int ink = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) ink += colourDistance(shot->pixel(x, y), 255, 255, 255) > 3;
  EXPECT_EQ(ink, 0);
}

TEST(WebURLs, ResolveAgainstTheBase) {
  // A base ending in a slash keeps its whole path, while one ending in a file name loses that
  // name. A full address or another scheme passes unchanged, and an empty base leaves the
  // reference as it is.
  struct Case {
    const char *base, *reference, *expected;
  } cases[] = {
      {"http://h:8080/kbs/jsp/knowledge/", "a.png", "http://h:8080/kbs/jsp/knowledge/a.png"},
      {"http://h:8080/kbs/jsp/knowledge/", "/img/a.png", "http://h:8080/img/a.png"},
      {"http://h/web/index.html", "second.html?x=1", "http://h/web/second.html?x=1"},
      {"http://h/web/index.html", "https://other/x", "https://other/x"},
      {"http://h/web/index.html", "javascript:alert(1)", "javascript:alert(1)"},
      {"", "a.png", "a.png"},
  };
  for (auto& c : cases) EXPECT_EQ(resolveWebURL(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

}  // namespace

// The test back office's own small site, as the screens will show it.
#include "support/backoffice.h"

namespace {

TEST_F(WebPageRender, BackOfficeSiteShowsItsTextAndPicture) {
  testsupport::BackOffice office;
  ASSERT_GT(office.port(), 0);
  web_->loadRequest(office.url("/web/index.html"));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(recorder_.events.back(), "finished");
  auto shot = render("web_page_backoffice", 2);
  ASSERT_TRUE(shot);
  // The picture (0, 102, 204), 120 x 60 points, at the left margin.
  int picture = 0, ink = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 640; ++x) {
      auto p = shot->pixel(x, y);
      picture += colourDistance(p, 0, 102, 204) <= 6;
      // The picture's blue channel is 204, so the limit of 100 keeps its pixels out of the text
      // count.
      ink += isInk(p) && p.b < 100;
    }
  // 120 x 60 points at scale 2 are 240 x 120 = 28800 pixels; the tolerance of 960 equals four rows
  // of the picture.
  EXPECT_NEAR(picture, 240 * 120, 240 * 4);
  EXPECT_GT(ink, 500);
  auto at = findLink();
  ASSERT_TRUE(at);
  EXPECT_EQ(web_->page()->linkAt(*at), office.url("/web/second.html"));
}

}  // namespace

namespace {

TEST_F(WebPageRender, LinkToAPartOfThePageScrollsThereWithoutLoading) {
  // The 1500px block puts the target well below the view. The 600px block after it is taller than
  // the view's 400, so the target can reach the top instead of being stopped by the end of the
  // page.
  web_->loadHTMLString(
      "<p><a href=\"#end\">To the end</a></p><div style=\"height: 1500px\"></div>"
      "<h2 id=\"end\">The end</h2><div style=\"height: 600px\"></div>",
      "http://127.0.0.1:1/kbs/jsp/knowledge/");
  ASSERT_TRUE(waitForEnd());
  auto at = findLink();
  ASSERT_TRUE(at);
  EXPECT_EQ(web_->page()->linkAt(*at), "http://127.0.0.1:1/kbs/jsp/knowledge/#end");
  recorder_.events.clear();
  ASSERT_TRUE(web_->tapPageAt(*at));
  // A jump within the page gives no end event to wait for. The loop runs for a short fixed time
  // instead, in which a load started by mistake would show up.
  RunLoop::main().runFor(0.05);
  // The delegate is still asked about the tap, but no "started" follows.
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"link:http://127.0.0.1:1/kbs/jsp/knowledge/#end"});
  EXPECT_FALSE(web_->isLoading());
  double y = web_->scrollView()->contentOffset().y;
  // The offset is the 1500px block plus the first paragraph and the margins, which together stay
  // below 100.
  EXPECT_GT(y, 1500);
  EXPECT_LT(y, 1600);
  EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace

namespace {

// Chinese text has no spaces: it still wraps inside its box, and long words
// of other scripts do not hide it.
TEST_F(WebPageRender, ChineseTextWrapsInsideItsBox) {
  // At 16 points a character, 120 points hold seven, so the 23 characters need four lines: 7 + 7 +
  // 7 + 2.
  web_->loadHTMLString(
      "<div style=\"width: 120px; font-size: 16px; line-height: 20px; margin: 0\">"
      "现场技术人员的工单处理说明请仔细阅读每一个步骤</div>",
      "");
  ASSERT_TRUE(waitForEnd());
  auto shot = render("web_page_cjk_wrap", 1);
  int inkRight = 0, rows = 0;
  for (int y = 0; y < 200; ++y) {
    bool any = false;
    for (int x = 0; x < 320; ++x) {
      bool ink = isInk(shot->pixel(x, y));
      any = any || ink;
      // With the usual page margin of 8 the box ends at 128, so ink past 130 has left it.
      if (ink && x > 130) ++inkRight;
    }
    // Counts pixel rows that hold ink, not lines of text. With a line height of 20, two lines give
    // at most 40 rows, so more than 45 needs a third.
    rows += any;
  }
  EXPECT_EQ(inkRight, 0);
  // 23 characters of 16 points in 120 points: three lines at least.
  EXPECT_GT(rows, 45);
}

}  // namespace
