// The skin engine: the shipped skins' images and colours, switching, the
// fall-backs of a skin without row or file, names that would leave the skin's
// folders, and colour texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/skin/SkinParser.h"
#include "platform/ui/image.h"
#include "support/kiv_fixture.h"

using kiv::Global;
using kiv::SkinEngine;
namespace fs = std::filesystem;

namespace {

// Each test runs against a newly created database and the resources folder of the current bundle.
// The engine under test is one shared instance that outlives a single call, so tests change the
// skin through useSkin(), which reloads it, and never by setting the preference alone.
class SkinTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    phone::setImageLoader(nullptr);  // headless: an image answers the name it was loaded by
    Global::setDB(kiv::SqlDataManager::create());
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // Global::DB() without checking it again.
    ASSERT_TRUE(Global::DB());
  }
  void TearDown() override {
    // Leaves no engine of this test's folders behind for the next one.
    Global::setDB(nullptr);
    // The order matters: the database is already gone, so an engine built from here on finds no
    // skin row and carries no image or colour into the next test.
    SkinEngine::reloadSkinEngine();
    KivTest::TearDown();
  }

  std::string resources() const { return phone::Bundle::main().resourcesFolder().string(); }

  // Opens and closes the database around one statement, so no connection stays open while an
  // engine reads the same file. The values are bound as parameters, not pasted into the text. A
  // fatal assertion here ends only this helper; the calling test records the failure and runs on.
  void exec(const std::string& sql, const std::vector<std::string>& params = {}) {
    auto db = Global::DB();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execute(sql, params)) << sql << ": " << db->lastErrorMessage();
    db->close();
  }
  // The key doubles as the skin's name, and the logo stays empty. The id is the same for each
  // added row, so tests that add rows one after another delete the earlier one first. With
  // isSystem "1" the file name is relative to the resources folder, with "0" to the Documents
  // folder.
  void addSkinRow(const std::string& key, const std::string& xmlFileName, const std::string& isSystem = "1") {
    exec("INSERT INTO KIV_CL_SKIN (skinId, skinKey, skinName, skinLogo, xmlFileName, isSystem) VALUES (?,?,?,?,?,?)",
         {"9", key, key, "", xmlFileName, isSystem});
  }
  // Makes the parent folders first, so a test can name a file in a folder that does not exist yet;
  // folders already there are left as they are.
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(phone::writeFileAtomically(path, text, fs::perms::owner_all));
  }
  // A skin document with a finder path, public elements and customer elements.
  static std::string skinXml(const std::string& finderPath, const std::string& pub, const std::string& customer = "") {
    // The three arguments go in unescaped: pub and customer are meant to be ready-made elements,
    // and finderPath must hold no markup characters of its own.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><skin><finderPath>" + finderPath + "</finderPath><public>" + pub +
           "</public><customer>" + customer + "</customer></skin>";
  }
  // The way the tests pick a skin: it stores the preference, then reloads, because the shared
  // engine keeps its old skin until then. No value removes the preference, which is a different
  // case from storing an empty text. The database and the skin files must be in place before the
  // call.
  static std::shared_ptr<SkinEngine> useSkin(const std::optional<std::string>& key) {
    if (key)
      phone::UserDefaults::standard().setString("skinUsed", *key);
    else
      phone::UserDefaults::standard().remove("skinUsed");
    SkinEngine::reloadSkinEngine();
    return SkinEngine::sharedSkinEngine();
  }
  static std::string nameOf(const std::shared_ptr<phone::Image>& image) { return image ? image->name() : "<none>"; }

  // The state of an engine that has no skin: the getters answer empty, but temp() still gives an
  // object, so code that reads the template needs no null check.
  static void expectNothing(const SkinEngine& e) {
    EXPECT_FALSE(e.getBackgroundImage());
    EXPECT_FALSE(e.getTopImage());
    EXPECT_FALSE(e.getBottomImage());
    EXPECT_FALSE(e.getLoadingHeaderImage());
    EXPECT_FALSE(e.getLoginHeaderImage());
    EXPECT_FALSE(e.getToolBarImage());
    EXPECT_FALSE(e.getBackgroundColor());
    EXPECT_FALSE(e.getFontColor());
    EXPECT_FALSE(e.imageWithKey("backBtnUnSelectedImage"));
    EXPECT_FALSE(e.colorWithKey("titleColor"));
    EXPECT_FALSE(e.stringWithKey("commonButtonBg"));
    ASSERT_TRUE(e.temp());
  }
};

// The tolerance of 1e-6 absorbs rounding but is far below one colour step, 1/255 or about 0.0039,
// so a component that is off by one step fails. The first assertion also guards the reads of an
// empty optional below.
void expectColour(const std::optional<phone::Color>& c, double r, double g, double b, double a) {
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->r, r, 1e-6);
  EXPECT_NEAR(c->g, g, 1e-6);
  EXPECT_NEAR(c->b, b, 1e-6);
  EXPECT_NEAR(c->a, a, 1e-6);
}

// Every shipped skin answers each role and each key with its own file, and
// each of those files is shipped.
TEST_F(SkinTest, BothShippedSkinsAnswerEveryImageFromTheirOwnFolder) {
  struct Expect {
    const char* role;
    std::function<std::shared_ptr<phone::Image>(const SkinEngine&)> get;
    const char* file;
  };
  // Each role has a getter of its own rather than a key, so the table holds small functions that
  // call it on whichever engine the loop passes in.
  const std::vector<Expect> roles = {
      {"background", [](auto& e) { return e.getBackgroundImage(); }, "skin_bg.png"},
      // The stand-in is version 8.0: the navigation bar takes the "_ios7" image.
      {"top", [](auto& e) { return e.getTopImage(); }, "skin_nav_bg_ios7.png"},
      {"bottom", [](auto& e) { return e.getBottomImage(); }, "skin_tab_bg.png"},
      {"loading header", [](auto& e) { return e.getLoadingHeaderImage(); }, "skin_loading_header.png"},
      {"login header", [](auto& e) { return e.getLoginHeaderImage(); }, "skin_login_header.png"},
      {"tool bar", [](auto& e) { return e.getToolBarImage(); }, "skin_toolbar_bg.png"},
  };
  // These pairs mirror the customer elements of the skin documents: element name, then bare file
  // name. Both skins use the same file names, so only the folder in the expected path shows which
  // skin answered.
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"backBtnSelectedImage", "skin_back_btn_selected.png"},
      {"backBtnUnSelectedImage", "skin_back_btn.png"},
      {"rightItemSelectedImage", "skin_right_item_selected.png"},
      {"rightItemUnSelectedImage", "skin_right_item.png"},
      {"checkBoxCheckedImage", "skin_checkbox_checked.png"},
      {"checkBoxUnCheckedImage", "skin_checkbox_unchecked.png"},
      {"radioCheckedImage", "skin_radio_checked.png"},
      {"radioUnCheckedImage", "skin_radio_unchecked.png"},
      {"commonButtonBg", "skin_common_btn.png"},
      {"commonLongButtonBg", "skin_common_long_btn.png"},
      {"loginButtonBg", "skin_login_btn.png"},
  };
  for (std::string skin : {"default", "fresh"}) {
    SCOPED_TRACE(skin);
    auto e = useSkin(skin);
    ASSERT_TRUE(e->skin());
    // An unknown key falls back to "default" without an error, so the row's key is checked before
    // the images; otherwise a missing "fresh" row would show up only as wrong paths.
    EXPECT_EQ(e->skin()->skinKey.value_or(""), skin);
    // The folder ends in a separator because the engine joins root, finder path and file name as
    // they stand and adds none.
    const std::string folder = resources() + "/skins/" + skin + "/";
    EXPECT_EQ(e->skinResourcesPath(), folder);
    for (const auto& r : roles) {
      SCOPED_TRACE(r.role);
      EXPECT_EQ(nameOf(r.get(*e)), folder + r.file);
      EXPECT_TRUE(fs::is_regular_file(folder + r.file));
    }
    for (const auto& [key, file] : keys) {
      SCOPED_TRACE(key);
      EXPECT_EQ(nameOf(e->imageWithKey(key)), folder + file);
      // stringWithKey gives the text as written in the skin document, while imageWithKey resolves
      // the same text to an image.
      EXPECT_EQ(e->stringWithKey(key).value_or(""), file);
      EXPECT_TRUE(fs::is_regular_file(folder + file));
    }
    // The plain navigation-bar image ships too, for platforms before 7.0.
    EXPECT_TRUE(fs::is_regular_file(folder + "skin_nav_bg.png"));
    // A row without a logo turns into the file name "?", which fails here with a readable path.
    EXPECT_TRUE(fs::is_regular_file(folder + e->skin()->skinLogo.value_or("?")));
    EXPECT_FALSE(e->imageWithKey("noSuchKey"));
    EXPECT_FALSE(e->colorWithKey("noSuchKey"));
    EXPECT_FALSE(e->stringWithKey("noSuchKey"));
  }
}

TEST_F(SkinTest, TheShippedSkinsHaveTheirOwnColours) {
  auto def = useSkin("default");
  // 150|16|246 and 0|0|51: a pale blue-grey page, dark grey text.
  ASSERT_TRUE(def->getBackgroundColor());
  // Hue 150 of 255 is about 212 degrees, in the part of the circle where blue is the largest
  // component and red the smallest. Brightness 246/255 gives blue 0.965; saturation 16/255 lowers
  // red to about 0.904.
  EXPECT_GT(def->getBackgroundColor()->b, def->getBackgroundColor()->r);
  // With saturation 0 the three components equal the brightness: 51/255 = 0.2.
  expectColour(def->getFontColor(), 0.2, 0.2, 0.2, 1);
  expectColour(def->colorWithKey("titleColor"), 1, 1, 1, 1);

  auto fresh = useSkin("fresh");
  ASSERT_TRUE(fresh->getBackgroundColor());
  EXPECT_GT(fresh->getBackgroundColor()->g, fresh->getBackgroundColor()->b);
  // Guards against both skins answering the same page colour, which the comparisons within one
  // skin would not notice.
  EXPECT_FALSE(*fresh->getBackgroundColor() == *def->getBackgroundColor());
  ASSERT_TRUE(fresh->getFontColor());
  EXPECT_GT(fresh->getFontColor()->g, fresh->getFontColor()->r);
}

TEST_F(SkinTest, SkinUsedSelectsTheSkinAndFallsBackToDefault) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "default"}, {"", "default"}, {"fresh", "fresh"}, {"noSuchSkin", "default"}};
  // No preference, an empty one and one that names no row must all end at the default skin. The
  // image is compared as well as the row's key, so the fall-back has to reach the folder the
  // images come from.
  for (const auto& [used, expected] : cases) {
    SCOPED_TRACE(used.value_or("<unset>"));
    auto e = useSkin(used);
    ASSERT_TRUE(e->skin());
    EXPECT_EQ(e->skin()->skinKey.value_or(""), expected);
    EXPECT_EQ(nameOf(e->getBackgroundImage()), resources() + "/skins/" + expected + "/skin_bg.png");
  }
  // An engine built directly reads the same preference as the shared one. The last case left it at
  // "noSuchSkin", so this engine too falls back to the default skin.
  EXPECT_EQ(SkinEngine().skin()->skinKey.value_or(""), "default");
}

TEST_F(SkinTest, ReloadSwitchesTheSharedEngineAndOnlyReload) {
  auto first = useSkin("default");
  EXPECT_EQ(SkinEngine::sharedSkinEngine(), first);
  // A new choice alone changes nothing until the reload.
  defaults().setString("skinUsed", "fresh");
  EXPECT_EQ(SkinEngine::sharedSkinEngine(), first);
  EXPECT_EQ(nameOf(SkinEngine::sharedSkinEngine()->getBottomImage()), resources() + "/skins/default/skin_tab_bg.png");

  SkinEngine::reloadSkinEngine();
  auto second = SkinEngine::sharedSkinEngine();
  // The variable first still holds the old engine, so its address cannot have been reused and
  // different pointers prove a new object.
  EXPECT_NE(second, first);
  EXPECT_EQ(nameOf(second->getBottomImage()), resources() + "/skins/fresh/skin_tab_bg.png");
  EXPECT_EQ(nameOf(second->imageWithKey("radioCheckedImage")), resources() + "/skins/fresh/skin_radio_checked.png");

  defaults().setString("skinUsed", "default");
  SkinEngine::reloadSkinEngine();
  EXPECT_EQ(nameOf(SkinEngine::sharedSkinEngine()->getBottomImage()), resources() + "/skins/default/skin_tab_bg.png");
}

// However the skin is missing, the engine exists and answers no image and no
// colour, and says why in the log.
TEST_F(SkinTest, AnEngineWithoutUsableSkinAnswersNothingAndNeverFails) {
  auto folder = ownResources();
  write(folder / "skins" / "broken.xml", "this is not a skin document");
  // This document is well formed and its finder path is a good one, so the root element's name is
  // the only reason left for turning it down.
  write(folder / "skins" / "other.xml",
        "<?xml version=\"1.0\"?><theme><finderPath>/skins/default/</finderPath></theme>");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string log;
  };
  // The cases that add a row put it under "default" while the test asks for "fresh". The engine
  // therefore goes through the fall-back first and then meets the bad file, with no other row left
  // to save it.
  const std::vector<Case> cases = {
      {"no database", [] { Global::setDB(nullptr); }, "no skin row"},
      {"no row at all", [this] { exec("DELETE FROM KIV_CL_SKIN"); }, "no skin row"},
      {"file missing",
       [this] {
         exec("DELETE FROM KIV_CL_SKIN");
         addSkinRow("default", "skins/none.xml");
       },
       "cannot be read"},
      {"file not XML",
       [this] {
         exec("DELETE FROM KIV_CL_SKIN");
         addSkinRow("default", "skins/broken.xml");
       },
       "cannot be read"},
      {"root not skin",
       [this] {
         exec("DELETE FROM KIV_CL_SKIN");
         addSkinRow("default", "skins/other.xml");
       },
       "cannot be read"},
      {"empty file name",
       [this] {
         exec("DELETE FROM KIV_CL_SKIN");
         addSkinRow("default", "");
       },
       "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Global::setDB(kiv::SqlDataManager::create());
    c.arrange();
    // Several cases expect the same log text, so the log is emptied before each engine is built;
    // otherwise a message of an earlier case would satisfy the search.
    kiv::LogUtil::resetForTesting();
    fs::remove_all(data.path() / "Documents" / "logs");
    auto e = useSkin("fresh");
    expectNothing(*e);
    EXPECT_EQ(e->skinResourcesPath(), "");
    EXPECT_NE(logText().find(c.log), std::string::npos) << logText();
    // The fresh database copy of the next case.
    Global::setDB(nullptr);
    // The cases edit the same database file, so without this removal the deleted and added rows of
    // one would still be there for the next. The connection is let go before the file is.
    fs::remove(data.path() / "Documents" / "LORVANE_KIV.sqlite");
  }
}

TEST_F(SkinTest, ASkinFileWithoutFinderPathKeepsItsColoursAndPackageImagesOnly) {
  auto folder = ownResources();
  write(folder / "skins" / "nofinder.xml",
        "<skin><public><backgoundImage>skin_bg.png</backgoundImage><backgoundColor>0|0|255</backgoundColor>"
        "<topBackgoundImage>pkg_top.png</topBackgoundImage></public></skin>");
  // The document names pkg_top.png, but only the "_ios7" variant is written: the engine puts the
  // suffix before the extension for the navigation bar, so the plain name is not needed.
  write(folder / "pkg_top_ios7.png", "png");
  addSkinRow("nofinder", "skins/nofinder.xml");
  auto e = useSkin("nofinder");
  EXPECT_EQ(e->skinResourcesPath(), "");
  // A file of this name lies in the shipped skins' folders, but without a finder path the engine
  // has no folder to look in and tries the package only.
  EXPECT_FALSE(e->getBackgroundImage());
  EXPECT_EQ(nameOf(e->getTopImage()), "pkg_top_ios7.png");
  expectColour(e->getBackgroundColor(), 1, 1, 1, 1);
  EXPECT_NE(logText().find("no finderPath"), std::string::npos);
}

// Names from skin data are used only when they stay in the skin's folders,
// even where the named file exists.
TEST_F(SkinTest, NamesThatWouldLeaveTheSkinFolderAreRefused) {
  auto folder = ownResources();
  write(folder / "secret.png", "png");  // beside the skin root's folders
  // Only templateRead differs in meaning between the groups of cases: when the skin file's own
  // name is refused, the document is never read and its colours are missing too.
  struct Case {
    const char* what;
    std::string xmlFileName;
    std::string finderPath;
    std::string backgroundImage;
    bool templateRead;
  };
  // Each case spoils one of the three names and keeps the others good, so the refusal has one
  // cause. Several of the bad ones would lead to a real file if simply joined: "/skins/" with
  // "default/skin_bg.png" is the shipped background, so a null answer cannot be put down to a
  // missing file.
  const std::vector<Case> cases = {
      {"image name up a folder", "skins/case.xml", "/skins/default/", "../fresh/skin_bg.png", true},
      {"image name in a sub-folder", "skins/case.xml", "/skins/", "default/skin_bg.png", true},
      {"absolute image name", "skins/case.xml", "/skins/default/", "/etc/hostname", true},
      {"backslash image name", "skins/case.xml", "/skins/default/", "..\\secret.png", true},
      {"finder path up a folder", "skins/case.xml", "/skins/../skins/default/", "skin_bg.png", true},
      {"finder path without leading separator", "skins/case.xml", "skins/default/", "skin_bg.png", true},
      {"finder path with backslash", "skins/case.xml", "/skins\\default/", "skin_bg.png", true},
      {"skin file up a folder", "skins/../skins/case.xml", "/skins/default/", "skin_bg.png", false},
      {"absolute skin file", folder.string() + "/skins/case.xml", "/skins/default/", "skin_bg.png", false},
      {"skin file through dot", "./skins/case.xml", "/skins/default/", "skin_bg.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same image name goes into a public and a customer element, because the role getter and
    // the key lookup must both refuse it.
    write(
        folder / "skins" / "case.xml",
        skinXml(c.finderPath, "<backgoundImage>" + c.backgroundImage + "</backgoundImage><fontColor>0|0|0</fontColor>",
                "<commonButtonBg>" + c.backgroundImage + "</commonButtonBg>"));
    exec("DELETE FROM KIV_CL_SKIN WHERE skinKey='case'");
    addSkinRow("case", c.xmlFileName);
    kiv::LogUtil::resetForTesting();
    fs::remove_all(data.path() / "Documents" / "logs");
    auto e = useSkin("case");
    EXPECT_FALSE(e->getBackgroundImage());
    EXPECT_FALSE(e->imageWithKey("commonButtonBg"));
    // A bad image name or finder path costs the skin its images only; the font colour is still
    // answered. It is absent just where the document itself was not read.
    EXPECT_EQ(e->getFontColor().has_value(), c.templateRead);
    EXPECT_NE(logText().find("refused"), std::string::npos) << logText();
  }
  // Asked directly, too.
  auto e = useSkin("default");
  for (std::string name : {"../../secret.png", "../secret.png", "/etc/hostname", "skins/default/skin_bg.png", ".."})
    EXPECT_FALSE(e->getImageWithPath(name)) << name;
  // The plain name still works, which shows that the refusals above come from the names and not
  // from an engine without a skin.
  EXPECT_TRUE(e->getImageWithPath("skin_bg.png"));
}

TEST_F(SkinTest, ImagePathsJoinRootFinderPathAndNameWithNoSeparatorAdded) {
  auto folder = ownResources();
  write(folder / "skins" / "joined.xml", skinXml("/skins/default", "<backgoundImage>skin_bg.png</backgoundImage>"));
  addSkinRow("joined", "skins/joined.xml");
  auto e = useSkin("joined");
  EXPECT_EQ(e->skinResourcesPath(), folder.string() + "/skins/default");
  EXPECT_FALSE(e->getBackgroundImage());  // ".../skins/defaultskin_bg.png" is no file
}

TEST_F(SkinTest, APackageImageOfTheSameNameWins) {
  auto folder = ownResources();
  fs::copy_file(folder / "skins" / "default" / "skin_tab_bg.png", folder / "skin_tab_bg.png");
  fs::create_directories(folder / "images");
  // The package lookup also searches the images folder and accepts a "@2x" file for the plain
  // name. The image then answers the name that was asked for, without folder or suffix.
  fs::copy_file(folder / "skins" / "default" / "skin_back_btn.png", folder / "images" / "skin_back_btn@2x.png");
  auto e = useSkin("default");
  EXPECT_EQ(nameOf(e->getBottomImage()), "skin_tab_bg.png");
  EXPECT_EQ(nameOf(e->imageWithKey("backBtnUnSelectedImage")), "skin_back_btn.png");
  // This file was not copied into the package, so the lookup goes on to the skin folder and
  // answers a full path.
  EXPECT_EQ(nameOf(e->getBackgroundImage()), folder.string() + "/skins/default/skin_bg.png");
  EXPECT_FALSE(e->getImageWithPath("no_such_image.png"));
  EXPECT_FALSE(e->getImageWithPath(""));
}

TEST_F(SkinTest, ASkinOutsideThePackageLivesInTheDocumentsFolder) {
  auto docs = data.path() / "Documents";
  write(docs / "myskin" / "skin.xml",
        skinXml("/myskin/img/",
                "<backgoundImage>bg.png</backgoundImage><bottomBackgoundImage>skin_tab_bg.png"
                "</bottomBackgoundImage>"));
  write(docs / "myskin" / "img" / "bg.png", "png");
  // The "0" makes Documents the root for both the skin document and its finder path.
  addSkinRow("mine", "myskin/skin.xml", "0");
  auto e = useSkin("mine");
  EXPECT_EQ(e->skinResourcesPath(), docs.string() + "/myskin/img/");
  EXPECT_EQ(nameOf(e->getBackgroundImage()), docs.string() + "/myskin/img/bg.png");
  EXPECT_FALSE(e->getBottomImage());  // the package's skin folders are not this skin's
}

TEST_F(SkinTest, ColourTexts) {
  struct Case {
    const char* text;
    bool ok;
    double r, g, b, a;
  };
  // 128/255 is about 0.50196, clearly outside the tolerance around 0.5, so an alpha divided by 256
  // would fail.
  const double half = 128 / 255.0;
  // Each part is divided by 255, the hue included: 170/255 is two thirds of the circle, 240
  // degrees, which is blue. One bad part refuses the whole text; nothing is clamped or replaced by
  // zero.
  const std::vector<Case> cases = {
      {"0|0|255", true, 1, 1, 1, 1},          // hue, saturation, brightness: white
      {"0|0|0|128", true, 0, 0, 0, half},     // four numbers: the fourth is alpha
      {"0|0|255|255|3", true, 1, 1, 1, 1},    // five: the first three, alpha 1
      {"0|255|255", true, 1, 0, 0, 1},        // full red
      {"85|255|255", true, 0, 1, 0, 1},       // a third round the circle: green
      {"170|255|255", true, 0, 0, 1, 1},      // two thirds: blue
      {"255|255|255", true, 1, 0, 0, 1},      // the whole circle is red again
      {"0|0|127.5", true, 0.5, 0.5, 0.5, 1},  // decimal numbers
      {" 0 | 0 | 255 ", true, 1, 1, 1, 1},    // blanks around the numbers
      {"0|0", false, 0, 0, 0, 0},             // fewer than three parts
      {"", false, 0, 0, 0, 0},
      {"a|b|c", false, 0, 0, 0, 0},     // not numbers
      {"0||255", false, 0, 0, 0, 0},    // an empty part
      {"0|0|256", false, 0, 0, 0, 0},   // above 255
      {"-1|0|0", false, 0, 0, 0, 0},    // below 0
      {"0|0|255|", false, 0, 0, 0, 0},  // a trailing empty alpha
      {"0x10|0|0", false, 0, 0, 0, 0},
      {"#ffffff", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto colour = SkinEngine::strToColor(c.text);
    if (!c.ok) {
      EXPECT_FALSE(colour);
      continue;
    }
    expectColour(colour, c.r, c.g, c.b, c.a);
  }
}

TEST_F(SkinTest, TheParserTakesTheLastElementAndSkipsTextAndComments) {
  kiv::SkinParser p;
  ASSERT_TRUE(
      p.parse("<skin><finderPath>/a/</finderPath><finderPath>/b/</finderPath>"
              "<public><fontColor>1|1|1</fontColor><fontColor>2|2|2</fontColor></public>"
              "<public><backgoundImage>bg.png</backgoundImage></public>"
              "<customer>\n  <!-- a comment -->\n  <k1>one</k1>\n  <k1>uno</k1>\n  <text>t</text><comment>c</comment>"
              "<k2></k2></customer></skin>"));
  EXPECT_EQ(p.finderPath().value_or(""), "/b/");
  // The last "/skin/public" counts, and its missing elements stay empty.
  EXPECT_EQ(p.temp()->backgroundImage, "bg.png");
  // The second public element replaces the first as a whole. Its missing fontColor becomes empty
  // and does not keep the 2|2|2 of the earlier one.
  EXPECT_EQ(p.temp()->fontColor, "");
  // Elements that are really named text and comment are left out too, just like text and comment
  // nodes, so these two names cannot serve as customer keys. An empty element such as k2 stays in
  // the map with an empty text.
  EXPECT_EQ(p.temp()->otherAttrs, (std::map<std::string, std::string>{{"k1", "uno"}, {"k2", ""}}));

  kiv::SkinParser q;
  EXPECT_FALSE(q.parse("<notskin/>"));
  EXPECT_FALSE(q.parse(""));
  EXPECT_FALSE(q.finderPath());
  EXPECT_FALSE(q.parseFile(data.path() / "none.xml"));
}

TEST_F(SkinTest, TheSkinTableListsTheShippedSkins) {
  kiv::SkinBO bo;
  auto all = bo.getAllSkins();
  ASSERT_TRUE(all);
  std::vector<std::string> keys;
  for (const auto& s : *all) keys.push_back(s->skinKey.value_or(""));
  EXPECT_EQ(keys, (std::vector<std::string>{"default", "fresh"}));
  // getData answers the base model type, so the cast is needed to reach the skin's fields; it also
  // fails here if a row were read into another model.
  auto fresh = std::dynamic_pointer_cast<kiv::SkinModel>(bo.getData("fresh"));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->isSystem.value_or(""), "1");
  // Six entries, one for each column that addSkinRow fills.
  EXPECT_EQ(fresh->dictionary()->size(), 6u);
  EXPECT_FALSE(bo.getData("none"));
  // The base's synchronisation hook: skins are not a synchronised set.
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));

  // The table object made after this has no database. Reads answer empty and writes answer false,
  // and the fresh model stays usable because it holds its own values.
  Global::setDB(nullptr);
  kiv::SkinBO closed;
  EXPECT_FALSE(closed.getAllSkins());
  EXPECT_FALSE(closed.getData("default"));
  EXPECT_FALSE(closed.add(*fresh));
  EXPECT_FALSE(closed.update(*fresh));
  EXPECT_FALSE(closed.deleteData("fresh"));
}

}  // namespace
