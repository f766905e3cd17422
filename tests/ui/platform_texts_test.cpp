// The platform's own texts come from its string table, in the language the
// application runs in: Chinese by default, English when it runs in English.
#include <gtest/gtest.h>

#include "platform/foundation/bundle.h"
#include "platform/ui/bars.h"
#include "platform/ui/text_field.h"

using namespace phone;

namespace {

struct Localization {
  explicit Localization(const std::string& name) { Bundle::main().setLocalization(name); }
  ~Localization() { Bundle::main().setLocalization(""); }
};

}  // namespace

TEST(PlatformTexts, BarItemsSearchFieldAndTabBarSpeakTheApplicationsLanguage) {
  struct Case {
    const char* localization;
    const char *done, *cancel, *edit, *more, *camera;
  } cases[] = {
      {"zh-Hans", "完成", "取消", "编辑", "更多", "相机"},
      {"en", "Done", "Cancel", "Edit", "More", "Camera"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    Localization use(c.localization);
    auto title = [](BarButtonSystemItem s) {
      BarButtonItem item(s);
      return std::static_pointer_cast<Button>(item.view())->currentTitle();
    };
    EXPECT_EQ(title(BarButtonSystemItem::Done), c.done);
    EXPECT_EQ(title(BarButtonSystemItem::Cancel), c.cancel);
    EXPECT_EQ(title(BarButtonSystemItem::Edit), c.edit);
    EXPECT_EQ(title(BarButtonSystemItem::Add), "+");
    // The glyph items show no word; their name is still the table's.
    EXPECT_EQ(title(BarButtonSystemItem::Camera), "");
    EXPECT_EQ(BarButtonItem::systemTitle(BarButtonSystemItem::Camera), c.camera);
    SearchBar bar;
    EXPECT_EQ(bar.cancelButton()->currentTitle(), c.cancel);
    EXPECT_EQ(TabBarItem(TabBarSystemItem::More, 0).title(), c.more);
  }
}

TEST(PlatformTexts, ATextTheTableLacksShowsAsTheEnglishKey) {
  EXPECT_EQ(platformString("Not in any table"), "Not in any table");
  Localization use("en");
  EXPECT_EQ(platformString("Not in any table"), "Not in any table");
}
