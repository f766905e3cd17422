// Opening a URL in the desktop window: web addresses go to the desktop's
// browser as an argument list, telephone and settings addresses are told.
#include <gtest/gtest.h>

#include "platform/present/desktop_urls.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"

namespace {

// Runs each address through openURLOnDesktop with a spawn that only records its argument list and
// reports success, so no browser starts. Each case then checks the returned flag, what was spawned
// and which alert is up.
TEST(DesktopURLs, EachKindOfAddressDoesTheNearestHonestThing) {
  phone::UiDriver ui;
  std::vector<std::vector<std::string>> spawned;
  auto spawn = [&](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  };
  struct Case {
    std::string url;
    bool opens;
    std::vector<std::string> argv;  // empty: no program
    std::string told;               // a text of the alert shown, or empty
  } cases[] = {
      {"http://127.0.0.1:18080/kiv/portal/index.html", true, {"xdg-open", "http://127.0.0.1:18080/kiv/portal/index.html"}, ""},
      {"HTTPS://example.test/a?b=1;c", true, {"xdg-open", "HTTPS://example.test/a?b=1;c"}, ""},
      {"http://example.test/a b", false, {}, ""},
      {"tel://10000,,5,13900001111#", true, {}, "10000,,5,13900001111#"},
      {"telprompt://13900001111", true, {}, "13900001111"},
      {"prefs:root=WIFI", true, {}, "网络"},
      {"javascript:alert(1)", false, {}, ""},
      {"file:///etc/passwd", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The recorder is shared by the cases, so without this the second web address would count two
    // programs instead of one.
    spawned.clear();
    EXPECT_EQ(phone::openURLOnDesktop(c.url, spawn), c.opens);
    ui.settle();
    if (c.argv.empty()) {
      EXPECT_TRUE(spawned.empty());
    } else {
      // This stops the test when nothing was spawned, as spawned[0] below would read past the end.
      ASSERT_EQ(spawned.size(), 1u);
      EXPECT_EQ(spawned[0], c.argv);
    }
    if (c.told.empty()) {
      EXPECT_FALSE(ui.alert());
    } else {
      ASSERT_TRUE(ui.alert());
      // Only part of the message has to match. For the tel case that is the number with its commas
      // and # kept but the scheme and slashes gone.
      EXPECT_NE(ui.alert()->message().find(c.told), std::string::npos);
      // The alert has to be gone before the next round: javascript:alert(1) follows the prefs case
      // and expects none.
      ui.pressAlertButton(0);
      ui.settle();
    }
  }
}

TEST(DesktopURLs, TheApplicationOpensThroughTheInstalledHandler) {
  phone::UiDriver ui;
  std::vector<std::vector<std::string>> spawned;
  phone::installDesktopURLHandler([&](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  });
  EXPECT_TRUE(phone::Application::shared().openURL("https://example.test/"));
  EXPECT_FALSE(phone::Application::shared().openURL("mailto:x@example.test"));
  // The shared application outlives this test, while the handler's lambda refers to the local
  // vector, so the handler is taken out before that vector goes.
  phone::Application::shared().setOpenURLHandler(nullptr);
  // Two addresses were opened but one program was started: mailto is refused before spawn, which
  // would have returned true.
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0][1], "https://example.test/");
}

}  // namespace
