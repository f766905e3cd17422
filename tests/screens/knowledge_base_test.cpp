// The knowledge base against the test back office: the boards with their
// pictures, a board's articles, an article laid out with its picture (no
// script runs, links stay on the knowledge server), the portal in its modal
// browser, and every failure stopping its spinner with a message.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/user/UserModel.h"
#include "client/ScreenCatalogue.h"
#include "client/knowledge/KnowledgeListVC.h"
#include "client/knowledge/KnowledgePageVC.h"
#include "client/knowledge/KnowledgeSupport.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/facilities/image_loader.h"
#include "support/screen_fixture.h"

namespace {

// A bare root screen for the portal tests, which compare its pointer with the visible controller
// to prove that closing the browser comes back to this same instance.
class Menu : public kiv::BaseVC {
 public:
  Menu() { setTitle("菜单"); }
  const char* className() const override { return "Menu"; }
};

// Each test starts with an empty picture cache, both knowledge addresses pointing at the test
// server, and a signed-in user. Serving the portal and the articles from one server lets a test
// break either address separately later on.
class KnowledgeBase : public testsupport::BackOfficeScreenTest {
 protected:
  // The base set-up runs first because the server's address is read below it. The settings are
  // reset before the addresses are set, since the reset would otherwise undo them.
  void SetUp() override {
    testsupport::BackOfficeScreenTest::SetUp();
    phone::AsyncImageLoader::shared().clearCache();
    kiv::KnowledgeSettings::reset();
    kiv::KnowledgeSettings::setServerAddress(server->address());
    kiv::KnowledgeSettings::setPortalAddress(server->address());
    signIn("0000002");
  }
  // An empty controller replaces the test's screen before the cache and settings are reset, so the
  // screen is no longer shown when they change. The base tear-down comes last because ui is still
  // needed here.
  void TearDown() override {
    ui->show(std::make_shared<phone::ViewController>());
    phone::AsyncImageLoader::shared().clearCache();
    kiv::KnowledgeSettings::reset();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  // Replaces the global user. The phone number is fixed, which is why the expected portal queries
  // end in mobile=13800000000 whatever the login or net id.
  void signIn(const std::string& netId, const std::string& login = "zhangwei") {
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = login;
    user->mobilePhone = "13800000000";
    user->nativeNetId = netId;
    kiv::Global::setUser(user);
  }
  // Runs the main loop until the condition holds or the time is up, and returns which of the two
  // happened. The UI is settled in both cases, after the result has been taken.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  // Returns the service part of the latest request with this code. An empty value comes back when
  // there was none, so a comparison with an expected field then fails.
  testsupport::Json request(const std::string& code) {
    auto all = testsupport::Json::parse(server->requests());
    const auto& list = all["requests"];
    // Walks backwards so that the newest match wins. The index is unsigned, so it is tested before
    // it is decremented: a size of 3 visits 2, 1, 0, and a size of 0 visits nothing.
    for (size_t i = list.size(); i-- > 0;)
      if (list[i]["code"].string == code) return list[i]["request"]["service"];
    return {};
  }
  std::string placeholderName() { return "knowledge_base_placeholder.png"; }
  // Whether the row shows a picture of the server (not the placeholder).
  bool showsPicture(phone::TableView& table, int row) {
    // A missing cell or image counts as "not yet", so this can be polled while pictures are still
    // arriving.
    auto* cell = table.cellForRow({0, row});
    if (!cell || !cell->imageView()->image()) return false;
    return cell->imageView()->image()->name() != placeholderName();
  }
  // Probes the laid-out page on a grid, 3 points across and 2 down, over a width of 320, and
  // returns the first point whose link equals the address exactly. Links are compared as the page
  // reports them, so callers pass the full address even for a relative link.
  std::optional<phone::Point> findLink(phone::WebView& web, const std::string& url) {
    if (!web.page()) return std::nullopt;
    for (double y = 0; y < web.pageSize().height; y += 2)
      for (double x = 0; x < 320; x += 3)
        if (auto link = web.page()->linkAt({x, y}); link && *link == url) return phone::Point{x, y};
    return std::nullopt;
  }
  // Shows a fresh board list and waits for its request to end, whether it succeeded or not. The
  // check is an EXPECT because a gtest ASSERT can't be used in a function that returns a value.
  std::shared_ptr<kiv::BoardsVC> openBoards() {
    auto boards = std::make_shared<kiv::BoardsVC>();
    ui->show(std::make_shared<kiv::CommonNC>(boards));
    EXPECT_TRUE(pumpUntil([&] { return !boards->spinner()->isAnimating(); }));
    return boards;
  }
  // Expects the alert to be up already, so callers wait for it first. It also dismisses the alert;
  // otherwise the wait for the next screen's alert would be met at once by the old one. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void expectFailureShown(phone::ActivityIndicatorView& spinner) {
    EXPECT_FALSE(spinner.isAnimating());
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->title(), kiv::Global::lang("systemTip"));
    EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("loadFailed"));
    ui->pressAlertButton("确定");
    // Gives a second message time to appear before its absence is checked.
    ui->wait(0.5);
    EXPECT_FALSE(ui->alert()) << "one message per failure";
  }
};

// The three channel differences are added up and must stay below 20. Against (0, 102, 204), the
// pixel (5, 110, 200) gives 5 + 8 + 4 = 17 and matches, while (10, 110, 200) gives 22 and does
// not.
bool near(const phone::Bitmap::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) < 20;
}

}  // namespace

// Goes from boards to articles to one article by selecting rows, so each screen depends on the one
// before it. Steps that later ones need are therefore ASSERTs.
TEST_F(KnowledgeBase, BoardsArticlesAndAnArticleWithItsPicture) {
  // A slow answer: the spinner turns on the table meanwhile.
  ASSERT_TRUE(server->control(R"({"code": "iphone_knowledge_getAllBoardList", "mode": "delay", "seconds": 0.4, "times": 1})"));
  auto boards = std::make_shared<kiv::BoardsVC>();
  ui->show(std::make_shared<kiv::CommonNC>(boards));
  // Checked before the loop is pumped, while the delayed answer is still outstanding. The rule
  // applies once, so the later requests are not held back.
  ASSERT_TRUE(boards->spinner()->isAnimating());
  EXPECT_EQ(boards->spinner()->center(), (phone::Point{boards->baseTableView()->frame().midX(),
                                                        boards->baseTableView()->frame().midY()}));
  snapshot("knowledge_boards_loading");
  ASSERT_TRUE(pumpUntil([&] { return !boards->spinner()->isAnimating(); }));
  EXPECT_EQ(request("iphone_knowledge_getAllBoardList")["kind"].string, "K");

  // Level "2" only, in reply order.
  auto& table = *boards->baseTableView();
  EXPECT_EQ(ui->rowTexts(table), (std::vector<std::string>{"故障处理", "宽带业务", "安全规范", "外部资料"}));
  // A path and a full address are fetched; no picture, or a file address: the placeholder.
  ASSERT_TRUE(pumpUntil([&] { return showsPicture(table, 0) && showsPicture(table, 1); }));
  // The picture keeps its own 80 by 80 size. The loop below shows that the image view scales it
  // down to 40 by 40, the same frame the placeholder rows have.
  EXPECT_EQ(table.cellForRow({0, 0})->imageView()->image()->size(), (phone::Size{80, 80}));
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(table.cellForRow({0, row})->imageView()->frame(), (phone::Rect{15, 8, 40, 40})) << "fitted in its row";
  for (int row : {2, 3}) {
    ASSERT_TRUE(table.cellForRow({0, row})->imageView()->image());
    EXPECT_EQ(table.cellForRow({0, row})->imageView()->image()->name(), placeholderName()) << row;
  }
  EXPECT_FALSE(ui->alert());
  snapshot("knowledge_boards");

  // A board: its articles.
  ASSERT_TRUE(ui->selectRow(table, {0, 0}));
  auto* articles = ui->visible<kiv::KnowledgesVC>();
  ASSERT_TRUE(articles);
  EXPECT_EQ(ui->navigationTitle(), "故障处理");
  ASSERT_TRUE(pumpUntil([&] { return !articles->spinner()->isAnimating(); }));
  // B21 is the id of the selected board, so this shows that the row's own board was passed on and
  // not just its title.
  EXPECT_EQ(request("iphone_knowledge_getByLabel")["labelId"].string, "B21");
  EXPECT_EQ(ui->rowTexts(*articles->baseTableView()),
            (std::vector<std::string>{"光猫无法上线的处理", "线路故障排查步骤"}));
  EXPECT_EQ(articles->knowledgeAt(0)->viewcount, 128);
  EXPECT_EQ(articles->knowledgeAt(1)->viewcount, 0) << "no viewcount element";
  EXPECT_EQ(articles->knowledgeAt(1)->author, "李工");
  snapshot("knowledge_articles");

  // An article: its HTML under the knowledge server's article folder, with
  // the picture its relative address names.
  ASSERT_TRUE(ui->selectRow(*articles->baseTableView(), {0, 0}));
  auto* page = ui->visible<kiv::KnowledgeVC>();
  ASSERT_TRUE(page);
  EXPECT_EQ(ui->navigationTitle(), "光猫无法上线的处理");
  EXPECT_TRUE(page->spinner()->isAnimating());
  ASSERT_TRUE(pumpUntil([&] { return !page->spinner()->isAnimating(); }));
  EXPECT_EQ(request("iphone_knowledge_getDetailsById")["knowledgeId"].string, "K1001");
  auto& web = *page->webView();
  // The trailing slash matters: with it, images/onu.png resolves inside the knowledge folder,
  // while without it the last segment would be replaced, giving /kbs/jsp/images/onu.png.
  EXPECT_EQ(web.baseURL(), server->address() + "/kbs/jsp/knowledge/");
  EXPECT_FALSE(web.lastError());
  ASSERT_TRUE(web.page());
  EXPECT_EQ(web.page()->imageURLs(), std::vector<std::string>{server->address() + "/kbs/jsp/knowledge/images/onu.png"});
  // Finding the article's text first gives the next check its meaning, since an empty page would
  // also lack the script's output.
  EXPECT_NE(web.textContent().find("PON"), std::string::npos);
  EXPECT_EQ(web.textContent().find("SCRIPT RAN"), std::string::npos) << "the article's script ran";
  EXPECT_TRUE(web.evaluatedScripts().empty());
  auto shot = snapshot("knowledge_article");
  ASSERT_TRUE(shot);
  // Counts the pixels close to the picture's blue. The picture is expected to cover 160 by 80, or
  // 12800 pixels, and more than 80 percent of them, 10240, must match.
  int blue = 0;
  for (int y = 0; y < shot->pixelHeight(); ++y)
    for (int x = 0; x < shot->pixelWidth(); ++x) blue += near(shot->pixel(x, y), 0, 102, 204);
  EXPECT_GT(blue, 160 * 80 * 8 / 10) << "the article's picture is not shown";

  // A link to another host is not followed; one on the server is.
  auto foreign = findLink(web, "http://127.0.0.2:9/phish.html");
  ASSERT_TRUE(foreign) << "no such link on the page";
  // Taken before the tap, so an unchanged count after the short wait proves that no load was
  // started, not merely that none finished.
  size_t loads = web.loadLog().size();
  web.tapPageAt(*foreign);
  ui->wait(0.3);
  EXPECT_EQ(web.loadLog().size(), loads);
  EXPECT_EQ(web.pageURL(), server->address() + "/kbs/jsp/knowledge/");
  EXPECT_FALSE(ui->alert());
  auto related = findLink(web, server->address() + "/kbs/jsp/knowledge/related.html");
  ASSERT_TRUE(related);
  EXPECT_TRUE(web.tapPageAt(*related));
  // The article itself is already loaded, so waiting on isLoading alone could pass too early. The
  // end of the address ties the wait to the new page.
  ASSERT_TRUE(pumpUntil([&] { return !web.isLoading() && web.pageURL().ends_with("related.html"); }));
  EXPECT_FALSE(page->spinner()->isAnimating());
  EXPECT_NE(web.textContent().find("光功率"), std::string::npos);
  snapshot("knowledge_article_related");
}

// Puts each kind of failure through all three screens, then covers failures that concern a single
// article, a picture or a screen that has closed.
TEST_F(KnowledgeBase, EveryFailureStopsTheSpinnerAndSaysSo) {
  struct Case {
    const char* name;
    const char* rule;  // for every code
  } cases[] = {
      {"fault", R"({"code": "*", "mode": "fault", "times": 3})"},
      {"http error", R"({"code": "*", "mode": "http_error", "status": 503, "times": 3})"},
      {"not xml", R"({"code": "*", "mode": "nonxml", "times": 3})"},
      {"connection dropped", R"({"code": "*", "mode": "close", "times": 3})"},
      {"no reply document", R"({"code": "*", "mode": "bad_payload", "times": 3})"},
  };
  // The board and the article are built by hand because the lists fail here and leave no rows to
  // select.
  auto board = std::make_shared<kiv::Board>();
  board->boardid = "B21";
  board->name = "故障处理";
  auto article = std::make_shared<kiv::Knowledge>();
  article->knowledgeid = "K1001";
  article->title = "光猫无法上线的处理";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left on the server. Each rule is good for three requests, one
    // for each of the three screens below.
    ASSERT_TRUE(server->reset());
    ASSERT_TRUE(server->control(c.rule));

    auto boards = std::make_shared<kiv::BoardsVC>();
    ui->show(std::make_shared<kiv::CommonNC>(boards));
    ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
    EXPECT_TRUE(boards->tableArray().empty());
    // Has to come before expectFailureShown, which dismisses the alert. One case is enough for the
    // picture, as the message is the same in all of them.
    if (std::string(c.name) == "fault") snapshot("knowledge_boards_failed");
    expectFailureShown(*boards->spinner());

    auto list = kiv::KnowledgesVC::initWithBoard(board);
    ui->show(std::make_shared<kiv::CommonNC>(list));
    ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
    expectFailureShown(*list->spinner());

    auto page = kiv::KnowledgeVC::initWithKnowledge(article);
    ui->show(std::make_shared<kiv::CommonNC>(page));
    ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
    if (std::string(c.name) == "fault") snapshot("knowledge_article_failed");
    expectFailureShown(*page->spinner());
    // A failed reply must not reach the web view at all, not even as an empty page.
    EXPECT_TRUE(page->webView()->loadLog().empty());
  }

  // An article the reply does not bring, and a page that does not load.
  ASSERT_TRUE(server->reset());
  // Here the server answers normally but has no article K9, and the user gets the same message as
  // for a failed request.
  article->knowledgeid = "K9";
  auto missing = kiv::KnowledgeVC::initWithKnowledge(article);
  ui->show(std::make_shared<kiv::CommonNC>(missing));
  ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
  expectFailureShown(*missing->spinner());
  // The article's picture cannot be had (the knowledge server is away): the
  // article shows without it, and the spinner stops.
  kiv::KnowledgeSettings::setServerAddress("http://127.0.0.1:1");
  // Only the knowledge address has changed, so the article's text still comes from the back
  // office. The address stays unreachable until the end of this test, and the board picture check
  // below relies on that.
  article->knowledgeid = "K1001";
  auto unreachable = kiv::KnowledgeVC::initWithKnowledge(article);
  ui->show(std::make_shared<kiv::CommonNC>(unreachable));
  ASSERT_TRUE(pumpUntil([&] { return !unreachable->spinner()->isAnimating(); }));
  EXPECT_FALSE(ui->alert());
  EXPECT_NE(unreachable->webView()->textContent().find("PON"), std::string::npos);

  // An answer for a list that has gone is dropped.
  ASSERT_TRUE(server->control(R"({"code": "*", "mode": "delay", "seconds": 0.3, "times": 1})"));
  {
    // Both the local pointer and the navigation controller's hold on the list end within this
    // block, before the 0.3 second delay is over.
    auto gone = std::make_shared<kiv::BoardsVC>();
    ui->show(std::make_shared<kiv::CommonNC>(gone));
    ui->show(std::make_shared<phone::ViewController>());
  }
  // Longer than the delay, so the late answer arrives while the test is still watching for an
  // alert.
  ui->wait(1);
  EXPECT_FALSE(ui->alert());

  // A board picture that cannot be had: the placeholder stays, no message.
  auto boards = openBoards();
  // Pictures are fetched apart from the list, so the spinner's stop doesn't mean they are done.
  // This leaves time for the fetch to fail.
  ui->wait(0.5);
  EXPECT_FALSE(ui->alert());
  // The first row is one that does get a server picture when the server can be reached, so a
  // placeholder here comes from the failed fetch.
  auto* cell = boards->baseTableView()->cellForRow({0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->imageView()->image()->name(), placeholderName());
}

TEST_F(KnowledgeBase, APortalEntryOpensTheBrowserAndClosingItLeavesTheMenu) {
  // Must come before createScreen, which finds screens by their registered name.
  kiv::registerAllScreens();
  auto menu = std::make_shared<Menu>();
  auto nav = std::make_shared<kiv::CommonNC>(menu);
  ui->show(nav);
  auto entry = kiv::createScreen("KnowledgeBaseVC");
  ASSERT_TRUE(entry);
  nav->pushViewController(entry, true);
  ui->settle();
  // The entry took itself off the stack; the browser is presented over the menu.
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  EXPECT_EQ(nav->topViewController(), menu.get());
  auto* browser = ui->visible<kiv::KnowledgeBrowserVC>();
  ASSERT_TRUE(browser);
  // The browser is reached through the presented controller, not the stack, which is why the stack
  // above still holds one screen.
  EXPECT_EQ(nav->presentedViewController()->modalPresentationStyle(), phone::ModalPresentationStyle::PageSheet);
  EXPECT_EQ(browser->url(), server->address() + "/index.asp?areaID=GZ&loginName=zhangwei&mobile=13800000000");
  ASSERT_TRUE(pumpUntil([&] { return !browser->spinner()->isAnimating(); }));
  EXPECT_FALSE(ui->alert());
  // The portal page repeats the query it received, so these checks show that the values arrived,
  // beyond the address having been built correctly.
  EXPECT_NE(browser->webView()->textContent().find("areaID=GZ"), std::string::npos);
  EXPECT_NE(browser->webView()->textContent().find("loginName=zhangwei"), std::string::npos);
  EXPECT_NE(browser->webView()->textContent().find("mobile=13800000000"), std::string::npos);
  EXPECT_EQ(ui->navigationTitle(), "知识门户");
  snapshot("knowledge_portal");

  ASSERT_TRUE(browser->leftButton());
  EXPECT_EQ(browser->leftButton()->currentTitle(), "返回");
  ASSERT_TRUE(ui->tap(*browser->leftButton()));
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(ui->visibleController(), menu.get());
  snapshot("knowledge_portal_closed");
}

// The first two net ids map to an area, GZ and MM. The others leave areaID empty but still present
// in the query. In the fourth login the space, & and = become %20, %26 and %3D, so x=1 stays part
// of the name instead of becoming a parameter, and the Chinese login is encoded byte by byte as
// UTF-8.
TEST_F(KnowledgeBase, PortalAddressesEncodeTheirValuesAndAnUnknownAreaSendsNothing) {
  struct Case {
    const char* netId;
    const char* login;
    const char* query;
  } cases[] = {
      {"0000002", "zhangwei", "areaID=GZ&loginName=zhangwei&mobile=13800000000"},
      {"0000015", "zhangwei", "areaID=MM&loginName=zhangwei&mobile=13800000000"},
      {"0000001", "zhangwei", "areaID=&loginName=zhangwei&mobile=13800000000"},
      {"", "zhang wei&x=1", "areaID=&loginName=zhang%20wei%26x%3D1&mobile=13800000000"},
      {"0000016", "张伟", "areaID=&loginName=%E5%BC%A0%E4%BC%9F&mobile=13800000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.netId);
    signIn(c.netId, c.login);
    EXPECT_EQ(kiv::KnowledgeSettings::portalURL(c.netId, c.login, "13800000000"),
              server->address() + "/index.asp?" + c.query);
  }
  // The unknown area, end to end: the portal gets the empty value.
  signIn("0000099");
  auto menu = std::make_shared<Menu>();
  auto nav = std::make_shared<kiv::CommonNC>(menu);
  ui->show(nav);
  // Built directly rather than by name, so this test doesn't need the screen registry.
  nav->pushViewController(std::make_shared<kiv::KnowledgeBaseVC>(), false);
  ui->settle();
  auto* browser = ui->visible<kiv::KnowledgeBrowserVC>();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(pumpUntil([&] { return !browser->spinner()->isAnimating(); }));
  // The line break is part of the search: "areaID=" alone would also be found in "areaID=GZ".
  EXPECT_NE(browser->webView()->textContent().find("areaID=\n"), std::string::npos) << browser->webView()->textContent();

  // A portal that does not answer: the browser's spinner stops with a message.
  ASSERT_TRUE(ui->tap(*browser->leftButton()));
  // Set after the first browser is closed and before the next entry is pushed, so only the new
  // browser uses the unreachable address.
  kiv::KnowledgeSettings::setPortalAddress("http://127.0.0.1:1");
  nav->pushViewController(std::make_shared<kiv::KnowledgeBaseVC>(), false);
  ui->settle();
  // Looked up again because the earlier pointer belongs to the browser that was just closed.
  browser = ui->visible<kiv::KnowledgeBrowserVC>();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
  snapshot("knowledge_portal_failed");
  expectFailureShown(*browser->spinner());
}

TEST_F(KnowledgeBase, AddressRules) {
  const std::string s = server->address();
  // A path gets the server's address with exactly one slash between them, whether or not it starts
  // with one. The scheme is matched in any case but the address is kept as written, and one
  // starting with // gets http. No value means there is nothing to fetch.
  struct Picture {
    const char* imageSrc;
    std::optional<std::string> url;
  } pictures[] = {
      {"/kbs/images/a.png", s + "/kbs/images/a.png"},
      {"kbs/images/a.png", s + "/kbs/images/a.png"},
      {"http://pictures.example/a.png", "http://pictures.example/a.png"},
      {"HTTPS://pictures.example/a.png", "HTTPS://pictures.example/a.png"},
      {"//pictures.example/a.png", "http://pictures.example/a.png"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:image/png;base64,AAAA", std::nullopt},
      {"ftp://pictures.example/a.png", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& p : pictures) EXPECT_EQ(kiv::knowledgeurl::pictureURL(p.imageSrc), p.url) << p.imageSrc;

  struct Link {
    std::string url;
    bool followed;
  } links[] = {
      {s + "/kbs/jsp/knowledge/related.html", true},
      {s + "/other/place?x=1", true},
      {"HTTP://127.0.0.1:" + s.substr(s.rfind(':') + 1) + "/x", true},
      {"http://127.0.0.2:" + s.substr(s.rfind(':') + 1) + "/x", false},
      {"http://127.0.0.1:1/x", false},
      {"https://127.0.0.1:" + s.substr(s.rfind(':') + 1) + "/x", false},
      {"http://127.0.0.1:" + s.substr(s.rfind(':') + 1) + "@evil.example/x", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:a@b.c", false},
  };
  for (const auto& l : links) EXPECT_EQ(kiv::knowledgeurl::isOnKnowledgeServer(l.url), l.followed) << l.url;
  // The host is lower-cased and the default port written out, so addresses that differ only in
  // these ways compare as equal.
  EXPECT_EQ(kiv::knowledgeurl::origin("http://Example.COM/a"), "http://example.com:80");
  EXPECT_EQ(kiv::knowledgeurl::origin("https://example.com:443/a"), "https://example.com:443");
}

// The reset drops the addresses given in SetUp and so uncovers the defaults. The article folder is
// derived from the server address and has no setting of its own here.
TEST_F(KnowledgeBase, TheAddressesComeFromTheSettings) {
  kiv::KnowledgeSettings::reset();
  EXPECT_EQ(kiv::KnowledgeSettings::serverAddress(), "http://127.0.0.1:18080");
  EXPECT_EQ(kiv::KnowledgeSettings::portalAddress(), "http://127.0.0.1:18080");
  EXPECT_EQ(kiv::KnowledgeSettings::articleBaseAddress(), "http://127.0.0.1:18080/kbs/jsp/knowledge/");
  kiv::registerAllScreens();
  for (const char* name : {"BoardsVC", "KnowledgeBaseVC", "PaintMaskVC", "AudioMainVC"}) {
    auto screen = kiv::createScreen(name);
    ASSERT_TRUE(screen) << name;
    // Compares the name asked for with the one the screen reports, which catches a name registered
    // for the wrong class.
    EXPECT_STREQ(screen->className(), name);
  }
}
