// Check boxes, check buttons and radio groups in the current skin: who
// toggles what, which image each state shows, the group's one choice, and a
// skin change.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/skin/UICheckBox.h"
#include "KivSDK/skin/UICheckButton.h"
#include "KivSDK/skin/UIRadioGroup.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/bitmap.h"
#include "support/screen_fixture.h"

namespace {

using kiv::UICheckBox;
using kiv::UICheckButton;
using kiv::UIRadioGroup;

// Whether two images hold the same pixels (both loaded bitmaps).
bool samePixels(const std::shared_ptr<phone::Image>& a, const std::shared_ptr<phone::Image>& b) {
  // The cast gives null for a null pointer or an image that is not a bitmap, and the check below
  // turns that into false. Two missing images therefore count as different, so a comparison can't
  // pass because nothing loaded.
  auto* x = dynamic_cast<phone::Bitmap*>(a.get());
  auto* y = dynamic_cast<phone::Bitmap*>(b.get());
  if (!x || !y || x->pixelWidth() != y->pixelWidth() || x->pixelHeight() != y->pixelHeight()) return false;
  // Sizes are known to be equal here, so the loop bounds of x also hold for y. The comparison is
  // exact, with no tolerance.
  for (int j = 0; j < x->pixelHeight(); ++j)
    for (int i = 0; i < x->pixelWidth(); ++i)
      if (!(x->pixel(i, j) == y->pixel(i, j))) return false;
  return true;
}

// Asks the engine anew on each call, so the same key gives another image once useSkin has run. A
// test that needs the earlier image must fetch it before the change.
std::shared_ptr<phone::Image> skinImage(const std::string& key) {
  return kiv::SkinEngine::sharedSkinEngine()->imageWithKey(key);
}

// Keeps the state each button had at the moment it told its delegate. Two taps on an unchecked
// button leave {true, false}, which shows that the flip comes before the call.
class Counter : public kiv::UICheckButtonDelegate {
 public:
  void checkButtonClicked(UICheckButton& button) override { states.push_back(button.checked()); }
  std::vector<bool> states;
};

class KitCheck : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    screen = std::make_shared<phone::ViewController>();
    ui->show(screen);
    screen->view()->setBackgroundColor(phone::Color::white());
    // Every skin image these widgets use must load.
    for (const char* key : {"checkBoxCheckedImage", "checkBoxUnCheckedImage", "radioCheckedImage",
                            "radioUnCheckedImage"})
      ASSERT_TRUE(dynamic_cast<phone::Bitmap*>(skinImage(key).get())) << key;
  }
  // The key is stored before the reload, so that the engine loads with the new choice in place.
  // Widgets already on screen are not touched here.
  void useSkin(const std::string& key) {
    phone::UserDefaults::standard().setString("skinUsed", key);
    kiv::SkinEngine::reloadSkinEngine();
  }
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> view) {
    screen->view()->addSubview(view);
    return view;
  }
  // Style 0 gives the check-box images and 2 the radio images. setStyle also redraws the icon from
  // the current flag, so the button shows a valid image as soon as it is returned.
  std::shared_ptr<UICheckButton> checkButton(const phone::Rect& frame, const std::string& text, int style) {
    auto b = place(std::make_shared<UICheckButton>(frame));
    b->label()->setText(text);
    b->setStyle(style);
    return b;
  }
  std::shared_ptr<phone::ViewController> screen;
};

TEST_F(KitCheck, ACheckBoxChangesOnlyWhenItsOwnerSetsIt) {
  auto box = place(std::make_shared<UICheckBox>(phone::Rect(20, 60, 22, 22)));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(samePixels(box->imageForState(phone::ControlState::Normal), skinImage("checkBoxUnCheckedImage")));

  // A tap alone changes nothing.
  ASSERT_TRUE(ui->tap(*box));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(samePixels(box->currentImage(), skinImage("checkBoxUnCheckedImage")));

  // The owner's target toggles it, as the login form does.
  box->addAction([b = box.get()] { b->setChecked(!b->isChecked()); }, phone::ControlEvents::TouchUpInside);
  // The action negates the flag it finds, so this first tap after it was added turns false into
  // true.
  ASSERT_TRUE(ui->tap(*box));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(samePixels(box->currentImage(), skinImage("checkBoxCheckedImage")));
  snapshot("kit_checkbox_checked");

  // The flag alone leaves the image.
  box->setIsChecked(false);
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(samePixels(box->currentImage(), skinImage("checkBoxCheckedImage")));
  // The action reads the flag, not the image: the flag is false while the checked image still
  // shows, so this tap checks the box and it takes a second one to uncheck it.
  ASSERT_TRUE(ui->tap(*box));
  EXPECT_TRUE(box->isChecked());
  ASSERT_TRUE(ui->tap(*box));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(samePixels(box->currentImage(), skinImage("checkBoxUnCheckedImage")));
  snapshot("kit_checkbox_unchecked");
}

TEST_F(KitCheck, ACheckButtonFlipsItselfOnEachTapAndTellsItsDelegate) {
  auto button = checkButton(phone::Rect(10, 80, 200, 24), "记住密码", 0);
  // Both frames are in the button's own coordinates. The icon is a square of the button's height,
  // 24, set in by 8; the label starts another 8 after it, at 8 + 24 + 8 = 40, and takes the
  // remaining 200 - 40 = 160.
  EXPECT_EQ(button->icon()->frame(), phone::Rect(8, 0, 24, 24));
  EXPECT_EQ(button->label()->frame(), phone::Rect(40, 0, 160, 24));
  EXPECT_EQ(button->label()->font().name, "Arial");
  EXPECT_EQ(button->label()->font().size, 16);
  EXPECT_FALSE(button->checked());
  EXPECT_TRUE(samePixels(button->icon()->image(), skinImage("checkBoxUnCheckedImage")));

  Counter counter;
  button->setDelegate(&counter);
  // A tap on the label is a tap on the button.
  auto* label = button->label().get();
  // The label's bounds are converted out of its own coordinates before the tap. Its center lies at
  // x = 10 + 40 + 80 = 130 and y = 80 + 12 = 92 in the screen's view.
  ASSERT_TRUE(ui->tapAt(label->convertRectTo(label->bounds(), nullptr).center()));
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(samePixels(button->icon()->image(), skinImage("checkBoxCheckedImage")));
  snapshot("kit_checkbutton_checked");
  ASSERT_TRUE(ui->tap(*button));
  EXPECT_FALSE(button->checked());
  EXPECT_TRUE(samePixels(button->icon()->image(), skinImage("checkBoxUnCheckedImage")));
  EXPECT_EQ(counter.states, (std::vector<bool>{true, false}));

  // setChecked writes the flag alone; without a delegate a tap only flips.
  button->setChecked(true);
  EXPECT_TRUE(samePixels(button->icon()->image(), skinImage("checkBoxUnCheckedImage")));
  button->setDelegate(nullptr);
  // The flag was just set to true, so this flip ends at false. The counter stays at its two
  // entries because it is no longer the delegate.
  button->clicked();
  EXPECT_FALSE(button->checked());
  EXPECT_EQ(counter.states.size(), 2u);
}

TEST_F(KitCheck, StylesChooseTheImageKeysAndAnUnknownStyleKeepsThem) {
  struct Case {
    int style;
    bool checked;
    const char* expected;
  } cases[] = {
      {2, true, "radioCheckedImage"},      {2, false, "radioUnCheckedImage"},
      {1, true, "checkBoxCheckedImage"},   {0, false, "checkBoxUnCheckedImage"},
      {3, true, "checkBoxCheckedImage"},  // keeps the check-box keys set before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Starting from style 0 puts the check-box keys in place, which is what the row with style 3
    // relies on.
    auto b = checkButton(phone::Rect(10, 100, 200, 20), "x", 0);
    // This writes the flag without drawing, so the image checked below can only come from the
    // setStyle call after it.
    b->setChecked(c.checked);
    b->setStyle(c.style);
    EXPECT_EQ(b->style(), c.style);
    EXPECT_TRUE(samePixels(b->icon()->image(), skinImage(c.expected)));
    b->removeFromSuperview();
  }
  // After a radio style, 3 keeps the radio keys.
  auto b = checkButton(phone::Rect(10, 100, 200, 20), "x", 2);
  b->setStyle(3);
  EXPECT_EQ(b->checkname(), "radioCheckedImage");
  EXPECT_EQ(b->uncheckname(), "radioUnCheckedImage");
  // Unlike setChecked, this writes the flag and redraws the icon, here with the radio key that
  // style 3 left alone.
  b->setCheckedState(true);
  EXPECT_TRUE(samePixels(b->icon()->image(), skinImage("radioCheckedImage")));
}

TEST_F(KitCheck, ARadioGroupKeepsExactlyOneChoice) {
  // Three radio buttons as the feedback screen has them; the first is checked
  // before it joins, so the group starts with its text and value.
  UIRadioGroup group;
  const char* labels[] = {"建议", "问题", "其他"};
  std::vector<std::shared_ptr<UICheckButton>> buttons;
  for (int i = 0; i < 3; ++i) {
    auto b = checkButton(phone::Rect(20 + 100 * i, 60, 80, 16), labels[i], 2);
    b->label()->setFont(phone::Font::system(12));
    // Gives "0", "1" and "2". The value must be held as a std::string, since valueOf casts to
    // exactly that type and a string literal would make the cast throw.
    b->setValue(std::string(1, char('0' + i)));
    // Must come before add, which takes over the text and value of a button that is already
    // checked. Checking it afterwards would leave the group empty.
    if (i == 0) b->setCheckedState(true);
    group.add(b);
    buttons.push_back(b);
  }
  auto checkedStates = [&] {
    std::vector<bool> out;
    for (auto& b : buttons) out.push_back(b->checked());
    return out;
  };
  // An empty value is tested for first because any_cast on it would throw.
  auto valueOf = [&] { return group.value().has_value() ? std::any_cast<std::string>(group.value()) : "<none>"; };
  EXPECT_EQ(group.children().size(), 3u);
  EXPECT_EQ(group.text(), "建议");
  EXPECT_EQ(valueOf(), "0");
  // The group hears of taps as the delegate of its buttons, so giving a joined button another
  // delegate would cut it off from the group.
  EXPECT_EQ(buttons[1]->delegate(), &group);
  snapshot("kit_radio_first");

  ASSERT_TRUE(ui->tap(*buttons[1]));
  EXPECT_EQ(checkedStates(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(group.text(), "问题");
  EXPECT_EQ(valueOf(), "1");
  EXPECT_TRUE(samePixels(buttons[1]->icon()->image(), skinImage("radioCheckedImage")));
  EXPECT_TRUE(samePixels(buttons[0]->icon()->image(), skinImage("radioUnCheckedImage")));
  snapshot("kit_radio_second");

  // The chosen one tapped again stays chosen and is taken again.
  buttons[2]->setValue(std::string("2"));
  // The tap first flips the button's own flag from true to false, as on any check button; the
  // group then has to set it back for the choice to survive.
  ASSERT_TRUE(ui->tap(*buttons[1]));
  EXPECT_EQ(checkedStates(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(valueOf(), "1");
  ASSERT_TRUE(ui->tap(*buttons[2]));
  EXPECT_EQ(checkedStates(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(group.text(), "其他");
  EXPECT_EQ(valueOf(), "2");
}

TEST_F(KitCheck, AButtonCheckedOnlyAfterJoiningLeavesTheGroupEmpty) {
  UIRadioGroup group;
  auto a = checkButton(phone::Rect(20, 60, 120, 20), "甲", 2);
  auto b = checkButton(phone::Rect(160, 60, 120, 20), "乙", 2);
  a->setValue(std::string("A"));
  b->setValue(std::string("B"));
  group.add(a);
  group.add(b);
  // Sets the flag and the image but does not tell the group, so b looks chosen while the group
  // still has no text or value.
  b->setCheckedState(true);
  EXPECT_EQ(group.text(), "");
  EXPECT_FALSE(group.value().has_value());
  // b was never the group's choice, yet it is unchecked: the group clears its other members, not
  // just the one it last took.
  ASSERT_TRUE(ui->tap(*a));
  EXPECT_EQ(group.text(), "甲");
  EXPECT_FALSE(b->checked());
}

TEST_F(KitCheck, AfterASkinChangeTheNextStateShowsTheNewSkin) {
  auto box = place(std::make_shared<UICheckBox>(phone::Rect(20, 60, 22, 22)));
  auto radio = checkButton(phone::Rect(20, 100, 200, 24), "单选", 2);
  auto check = checkButton(phone::Rect(20, 140, 200, 24), "复选", 0);
  radio->setCheckedState(true);
  // Held from before the change, so the old skin's pixels remain available for comparison.
  auto oldChecked = skinImage("radioCheckedImage");
  useSkin("fresh");
  // If both skins drew this image alike, the checks below could not tell a redrawn widget from a
  // stale one, so the test stops here.
  ASSERT_FALSE(samePixels(oldChecked, skinImage("radioCheckedImage"))) << "the two skins draw alike";
  // Nothing changes until a state is set.
  EXPECT_TRUE(samePixels(radio->icon()->image(), oldChecked));
  // On a check box setChecked also changes the image. On a check button it writes the flag alone,
  // which is why the next two lines use setCheckedState.
  box->setChecked(true);
  radio->setCheckedState(true);
  // The flag was already false, so this shows that setting an unchanged state still fetches the
  // image again.
  check->setCheckedState(false);
  EXPECT_TRUE(samePixels(box->currentImage(), skinImage("checkBoxCheckedImage")));
  EXPECT_TRUE(samePixels(radio->icon()->image(), skinImage("radioCheckedImage")));
  EXPECT_TRUE(samePixels(check->icon()->image(), skinImage("checkBoxUnCheckedImage")));
  snapshot("kit_check_fresh_skin");
}

}  // namespace
