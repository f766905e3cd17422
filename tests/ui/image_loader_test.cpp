// The asynchronous image loader: placeholder, cache, failures, views that
// move on, and one fetch over real HTTP.
#include <gtest/gtest.h>

#include <deque>

#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/image_loader.h"
#include "support/http_test_server.h"

using namespace phone;

namespace {

// The bytes of a PNG header of the given pixel size (enough for the default decoder).
std::string pngOf(uint32_t w, uint32_t h) {
  // The signature has no zero byte, so a plain literal is enough here; the later pieces pass an
  // explicit length because a zero byte would end them early.
  std::string b = "\x89PNG\r\n\x1a\n";
  // The chunk length comes first, big-endian: 0x0d is 13, the size of the IHDR data (two 4-byte
  // sizes and the 5 bytes added last).
  b += std::string("\0\0\0\x0d", 4) + "IHDR";
  // Width then height, high byte first: 640 becomes 00 00 02 80.
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b += char((v >> s) & 0xFF);
  // No checksum or pixel data follows, so these bytes suit only a decoder that stops at the
  // header.
  b += std::string("\x08\x06\0\0\0", 5);
  return b;
}

// A fetcher whose answers the test gives, one request at a time.
struct FakeFetcher {
  // Holds the loader's completion, so a fetch stays pending until the test answers it.
  struct Request {
    std::string url;
    AsyncImageLoader::FetchDone done;
  };
  // Answered oldest first, while urls keeps every address asked for, answered or not.
  std::deque<Request> requests;
  std::vector<std::string> urls;
  // The returned function captures this, so the fetcher must stay in place and outlive any loader
  // that may still call it.
  AsyncImageLoader::Fetcher fn() {
    return [this](const std::string& url, AsyncImageLoader::FetchDone done) {
      urls.push_back(url);
      requests.push_back({url, std::move(done)});
    };
  }
  // Runs the completion before returning, so tests can check the result on the next line. An empty
  // optional plays a failed fetch.
  void answer(std::optional<std::string> bytes) {
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_FALSE(requests.empty());
    // Taken off the queue before the completion runs, so a completion that starts another fetch
    // finds the queue consistent.
    auto r = std::move(requests.front());
    requests.pop_front();
    r.done(std::move(bytes));
  }
};

struct ImageLoaderTest : ::testing::Test {
  void SetUp() override { loader.setFetcher(fetcher.fn()); }
  void TearDown() override { RunLoop::main().reset(); }
  // Declared before the loader and so destroyed after it: the loader's fetch function never points
  // at a dead fetcher.
  FakeFetcher fetcher;
  AsyncImageLoader loader;
  std::shared_ptr<Image> placeholder = std::make_shared<Image>("knowledge_base_placeholder.png", Size{40, 40});
};

}  // namespace

TEST_F(ImageLoaderTest, ThePlaceholderShowsUntilThePictureArrivesThenThePictureIsShownAndCached) {
  auto view = std::make_shared<ImageView>();
  std::vector<std::shared_ptr<Image>> got;
  loader.setImage(*view, "http://kb/img/board1.png", placeholder, [&](std::shared_ptr<Image> i) { got.push_back(i); });
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(fetcher.urls, std::vector<std::string>{"http://kb/img/board1.png"});
  EXPECT_TRUE(loader.isLoading("http://kb/img/board1.png"));

  fetcher.answer(pngOf(64, 48));
  ASSERT_NE(view->image(), placeholder);
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->size(), (Size{64, 48}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], view->image());
  EXPECT_EQ(loader.cacheCount(), 1u);

  // Another row with the same picture: served from the cache at once.
  auto other = std::make_shared<ImageView>();
  // The callback has already run when setImage returns, which is why got holds two entries without
  // another answer.
  loader.setImage(*other, "http://kb/img/board1.png", placeholder, [&](std::shared_ptr<Image> i) { got.push_back(i); });
  EXPECT_EQ(other->image(), view->image());
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(loader.fetchCount(), 1u);
  EXPECT_TRUE(fetcher.requests.empty());
}

TEST_F(ImageLoaderTest, AFailedFetchLeavesThePlaceholderAndCachesNothing) {
  auto view = std::make_shared<ImageView>();
  int calls = 0;
  // Starts non-null, so the null check below proves that the callback itself delivered a null
  // image.
  std::shared_ptr<Image> got = placeholder;
  loader.setImage(*view, "http://kb/missing.png", placeholder, [&](std::shared_ptr<Image> i) {
    ++calls;
    got = i;
  });
  fetcher.answer(std::nullopt);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(loader.cacheCount(), 0u);
  // Bytes that are no picture fail the same way.
  loader.setImage(*view, "http://kb/missing.png", placeholder);
  EXPECT_EQ(loader.fetchCount(), 2u);  // tried again
  fetcher.answer(std::string("<html>not found</html>"));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(loader.cacheCount(), 0u);
}

// Two views and a plain load wait on the same address; the single answer completes all three, the
// views' callbacks in the order they asked.
TEST_F(ImageLoaderTest, RequestsForOneAddressShareOneFetch) {
  auto a = std::make_shared<ImageView>(), b = std::make_shared<ImageView>();
  std::vector<std::string> order;
  loader.setImage(*a, "http://kb/x.png", placeholder, [&](auto) { order.push_back("a"); });
  loader.setImage(*b, "http://kb/x.png", placeholder, [&](auto) { order.push_back("b"); });
  std::shared_ptr<Image> plain;
  loader.load("http://kb/x.png", [&](std::shared_ptr<Image> i) { plain = i; });
  EXPECT_EQ(loader.fetchCount(), 1u);
  fetcher.answer(pngOf(10, 10));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a->image(), b->image());
  EXPECT_EQ(plain, a->image());
}

// Three ways for a view to lose interest in a pending fetch: a newer address, destruction and
// cancel. The differing picture sizes tell which answer reached a view.
TEST_F(ImageLoaderTest, AViewGivenAnotherAddressOrGoneDoesNotGetTheOldPicture) {
  auto reused = std::make_shared<ImageView>();
  int oldCalls = 0;
  loader.setImage(*reused, "http://kb/old.png", placeholder, [&](auto) { ++oldCalls; });
  // The row is reused for another board before the first picture came.
  loader.setImage(*reused, "http://kb/new.png", placeholder);
  // Answers come in request order, so this one belongs to the address the view has already left.
  fetcher.answer(pngOf(1, 1));  // old.png
  EXPECT_EQ(reused->image(), placeholder);
  EXPECT_EQ(oldCalls, 0);
  EXPECT_NE(loader.cachedImage("http://kb/old.png"), nullptr);  // still kept for later
  fetcher.answer(pngOf(2, 2));  // new.png
  EXPECT_EQ(reused->image()->size(), (Size{2, 2}));

  auto gone = std::make_shared<ImageView>();
  int goneCalls = 0;
  loader.setImage(*gone, "http://kb/late.png", placeholder, [&](auto) { ++goneCalls; });
  // Drops the test's only reference while the fetch is pending; the answer must then neither touch
  // the view nor call back.
  gone.reset();
  fetcher.answer(pngOf(3, 3));
  EXPECT_EQ(goneCalls, 0);

  auto cancelled = std::make_shared<ImageView>();
  loader.setImage(*cancelled, "http://kb/c.png", placeholder);
  loader.cancel(*cancelled);
  fetcher.answer(pngOf(4, 4));
  EXPECT_EQ(cancelled->image(), placeholder);
}

TEST_F(ImageLoaderTest, AnEmptyAddressShowsThePlaceholderAndFetchesNothing) {
  auto view = std::make_shared<ImageView>();
  bool called = false;
  // Becomes true only if the callback runs within setImage and receives null.
  loader.setImage(*view, "", placeholder, [&](std::shared_ptr<Image> i) { called = i == nullptr; });
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(called);
  EXPECT_EQ(loader.fetchCount(), 0u);
}

TEST_F(ImageLoaderTest, TheCacheDropsTheLeastRecentlyUsedPicture) {
  loader.setCacheCapacity(2);
  for (std::string u : {"http://kb/1.png", "http://kb/2.png"}) {
    loader.load(u, {});
    fetcher.answer(pngOf(1, 1));
  }
  // The lookup itself counts as a use. Without it picture 1 would be the oldest, and loading 3
  // would evict it instead of 2.
  EXPECT_NE(loader.cachedImage("http://kb/1.png"), nullptr);  // 1 is now the most recent
  loader.load("http://kb/3.png", {});
  fetcher.answer(pngOf(1, 1));
  EXPECT_EQ(loader.cacheCount(), 2u);
  EXPECT_NE(loader.cachedImage("http://kb/1.png"), nullptr);
  EXPECT_EQ(loader.cachedImage("http://kb/2.png"), nullptr);
  loader.clearCache();
  EXPECT_EQ(loader.cacheCount(), 0u);
}

TEST_F(ImageLoaderTest, TheDefaultDecoderReadsThePixelSizeOfCommonPictures) {
  // GIF sizes are little-endian: 20 01 is 0x0120 = 288 wide, 10 00 is 16 high.
  std::string gif = std::string("GIF89a") + std::string("\x20\x01\x10\x00", 4) + std::string(10, '\0');
  // SOI, an APP0 segment, then a baseline frame header of 100 x 300 pixels.
  std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) +
                     std::string("\xFF\xC0\x00\x11\x08\x01\x2C\x00\x64\x03", 10) + std::string(16, '\0');
  struct Case {
    std::string name;
    std::string bytes;
    // Empty means the decoder must return null, as for a PNG of width 0.
    std::optional<Size> size;
  };
  // The JPEG frame stores height before width, big-endian: 01 2C is 300 high, 00 64 is 100 wide.
  std::vector<Case> cases = {
      {"png", pngOf(640, 480), Size{640, 480}},
      {"gif", gif, Size{288, 16}},
      {"jpeg", jpeg, Size{100, 300}},
      {"jpeg without frame", std::string("\xFF\xD8\xFF\xD9", 4), std::nullopt},
      {"empty png", pngOf(0, 10), std::nullopt},
      {"text", "hello", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (auto& c : cases) {
    auto image = AsyncImageLoader::decodeHeader(c.bytes, "http://kb/" + c.name);
    if (!c.size) {
      EXPECT_EQ(image, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->size(), *c.size) << c.name;
    EXPECT_EQ(image->name(), "http://kb/" + c.name);
  }
}

TEST_F(ImageLoaderTest, OverHttpThePictureIsFetchedOnceAndAnErrorStatusKeepsThePlaceholder) {
  // Real sockets answer in real time, so the loop must not run on its virtual clock here.
  RunLoop::main().setVirtualClock(false);
  testsupport::HttpTestServer server([](const testsupport::HttpTestRequest& r) {
    if (r.target == "/kbs/board.png") return testsupport::HttpTestReply::text(200, pngOf(32, 16), {{"Content-Type", "image/png"}});
    return testsupport::HttpTestReply::text(404, "no such picture");
  });
  ASSERT_TRUE(server.listening());
  // A separate loader also starts with an empty cache, so the request count below is its own.
  AsyncImageLoader http;  // the default fetcher
  auto view = std::make_shared<ImageView>();
  bool done = false;
  http.setImage(*view, server.url("/kbs/board.png"), placeholder, [&](auto) { done = true; });
  EXPECT_EQ(view->image(), placeholder);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
  ASSERT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->size(), (Size{32, 16}));
  auto again = std::make_shared<ImageView>();
  // Shown without running the loop again, so it can only come from the cache.
  http.setImage(*again, server.url("/kbs/board.png"), placeholder);
  EXPECT_EQ(again->image(), view->image());
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");

  // Must be cleared first, or the next runUntil would return before the answer came.
  done = false;
  auto missing = std::make_shared<ImageView>();
  http.setImage(*missing, server.url("/kbs/none.png"), placeholder, [&](auto) { done = true; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
  EXPECT_EQ(missing->image(), placeholder);

  // An address that is no http one fails as well, later, on the loop.
  done = false;
  http.setImage(*missing, "ftp://kb/x.png", placeholder, [&](auto) { done = true; });
  // Unlike the empty address, this failure is not reported inside setImage; the callback needs a
  // turn of the loop.
  EXPECT_FALSE(done);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5));
  EXPECT_EQ(missing->image(), placeholder);
}
