// A bar item's tint colours its own button (its title, or the glyph of a
// system item drawn as one), before and after the button is made.
#include <gtest/gtest.h>

#include "platform/ui/bars.h"
#include "platform/ui/button.h"

using namespace phone;

TEST(BarItemTint, TheTintColoursTheItemsButtonTitle) {
  for (bool viewFirst : {false, true}) {
    BarButtonItem item(BarButtonSystemItem::Camera);
    if (viewFirst) item.view();
    item.setTintColor(Color(1, 1, 1, 1));
    auto button = std::dynamic_pointer_cast<Button>(item.view());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitleColor().r, 1) << viewFirst;
    EXPECT_EQ(button->currentTitle(), "") << "the camera is a glyph";
  }
  // Without a tint: the system blue.
  BarButtonItem plain(BarButtonSystemItem::Camera);
  auto button = std::dynamic_pointer_cast<Button>(plain.view());
  EXPECT_EQ(button->currentTitleColor().r, Color::systemBlue().r);
}
