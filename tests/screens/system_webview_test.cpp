// The web page screen: a menu entry's page laid out with its text and
// picture; addresses that are not http(s) load nothing and are logged; no
// address, or input of another kind, leaves the page blank.
#include <gtest/gtest.h>

#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/system/WebViewVC.h"
#include "settings_support.h"

namespace {

using settingstest::SettingsScreens;

// Opens the page screen with different kinds of input and reads the result from its web view and
// from the log. An address has to pass the screen's check before anything is loaded; after that
// loaded() waits for a page or an error. The tests use loadLog() to tell a load that was never
// started from one that failed.
class WebPage : public SettingsScreens {
 protected:
  void SetUp() override {
    SettingsScreens::SetUp();
    kiv::Global::setDebugLevel(3);
  }
  // No value means an entry without a parameter, which the screen passes over silently; an empty
  // string is a parameter and is logged as a bad address.
  static std::shared_ptr<kiv::MenuModel> entry(std::optional<std::string> parameter) {
    auto m = std::make_shared<kiv::MenuModel>();
    m->menuId = "zw-06";
    m->menuName = "网上营业厅";
    m->linkUri = "WebViewVC";
    m->parameter = std::move(parameter);
    return m;
  }
  kiv::WebViewVC* open(const kiv::ScreenInput& input) {
    auto screen = kiv::BaseVC::initWithData<kiv::WebViewVC>(input);
    screen->setTitle("网上营业厅");
    return push(screen);
  }
  // Not loading is also true before a load has begun, so a page or an error is required as well. A
  // failed load therefore counts as loaded, and the callers check lastError() themselves.
  bool loaded(kiv::WebViewVC& s) {
    return waitFor([&] { return !s.webView()->isLoading() && (s.webView()->page() || s.webView()->lastError()); });
  }
};

TEST_F(WebPage, AMenuEntryOpensItsPageWithTextAndPicture) {
  const std::string url = server->url("/web/index.html");
  auto* screen = open(kiv::ScreenInput(entry(url)));
  ASSERT_TRUE(screen->url());
  EXPECT_EQ(*screen->url(), url);
  phone::WebView* web = screen->webView();
  // The height is 568 - 64 = 504; the pixel scan below skips the same 64 at the top.
  EXPECT_EQ(web->frame(), phone::Rect(0, 0, 320, 568 - 64));
  EXPECT_EQ(web->frame().height(), screen->view()->frame().height());
  ASSERT_TRUE(loaded(*screen));
  EXPECT_FALSE(web->lastError());
  EXPECT_EQ(web->pageURL(), url);
  EXPECT_NE(web->textContent().find("KIV 测试页面"), std::string::npos);
  EXPECT_NE(web->textContent().find("下一页 Next page"), std::string::npos);
  EXPECT_NE(logText().find(url), std::string::npos) << "the address is logged";
  auto picture = snapshot("system_webview_page");
  ASSERT_TRUE(picture);
  // The served picture is one blue (0, 102, 204): it shows somewhere on the page.
  int blue = 0;
  for (int y = 64; y < picture->pixelHeight(); ++y)
    for (int x = 0; x < picture->pixelWidth(); ++x) {
      auto p = picture->pixel(x, y);
      // Each channel may be off by up to 7, which allows for small differences from decoding and
      // drawing.
      if (std::abs(int(p.r) - 0) < 8 && std::abs(int(p.g) - 102) < 8 && std::abs(int(p.b) - 204) < 8) ++blue;
    }
  // Half of a 120 by 60 area, 3600 pixels, is enough; a few stray blue pixels are not.
  EXPECT_GT(blue, 120 * 60 / 2) << "the page's picture is drawn";

  // A link inside the page is followed.
  ASSERT_TRUE(web->page());
  bool followed = false;
  // Probes the page every 4 down and 10 across, so the test does not depend on where the layout
  // puts the link. Both loops stop once a tap is taken.
  for (double y = 0; y < web->pageSize().height && !followed; y += 4)
    for (double x = 0; x < 300 && !followed; x += 10)
      if (web->page()->linkAt({x, y})) followed = web->tapPageAt({x, y});
  ASSERT_TRUE(followed);
  // The address is part of the condition because the first page is also a finished one; without it
  // the wait could end before the second page arrives.
  ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->pageURL() == server->url("/web/second.html"); }));
  EXPECT_NE(web->textContent().find("第二页"), std::string::npos);
  snapshot("system_webview_second_page");
}

TEST_F(WebPage, AddressesThatAreNotHttpLoadNothingAndAreLogged) {
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://127.0.0.1/x", "not a url"}) {
    SCOPED_TRACE(bad);
    auto* screen = open(kiv::ScreenInput(entry(std::string(bad))));
    ui->settle();
    // An empty load log means no load was tried, which is stricter than a load that ended in an
    // error.
    EXPECT_TRUE(screen->webView()->loadLog().empty());
    // The address is logged in quotes, so the empty one can still be found, as a pair of quotes
    // with nothing between.
    EXPECT_NE(logText().find(std::string("not an http or https address, nothing loaded: \"") + bad + "\""),
              std::string::npos);
    nav->popViewController(false);
    ui->settle();
  }
}

TEST_F(WebPage, NoAddressOrInputOfAnotherKindLeavesTheViewBlank) {
  struct Case {
    const char* name;
    kiv::ScreenInput input;
    bool urlSet;
  } cases[] = {
      {"menu entry without a parameter", kiv::ScreenInput(entry(std::nullopt)), false},
      {"a number", kiv::ScreenInput::of(std::any(42)), false},
      {"nothing", kiv::ScreenInput(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Remembers how long the log was, so the search below covers only what this screen adds and
    // not lines from earlier cases.
    const std::string before = logText();
    auto* screen = open(c.input);
    ui->settle();
    EXPECT_EQ(bool(screen->url()), c.urlSet);
    EXPECT_TRUE(screen->webView()->loadLog().empty());
    EXPECT_EQ(logText().find("loading url:", before.size()), std::string::npos) << "nothing is logged";
    if (std::string(c.name) == "a number") snapshot("system_webview_blank");
    nav->popViewController(false);
    ui->settle();
  }
  // A text hands the address over.
  auto* screen = open(kiv::ScreenInput(kiv::Value(server->url("/web/second.html"))));
  ASSERT_TRUE(loaded(*screen));
  EXPECT_NE(screen->webView()->textContent().find("第二页"), std::string::npos);
}

TEST_F(WebPage, APageThatFailsLeavesTheViewBlank) {
  auto* screen = open(kiv::ScreenInput(entry(server->url("/web/missing.html"))));
  ASSERT_TRUE(loaded(*screen));
  // The address itself is valid http, so the screen's check lets it through and the failure comes
  // from the load.
  ASSERT_TRUE(screen->webView()->lastError());
  EXPECT_FALSE(screen->webView()->page());
  EXPECT_EQ(screen->webView()->textContent(), "");
  EXPECT_FALSE(ui->alert()) << "the screen shows no error of its own";
}

}  // namespace
