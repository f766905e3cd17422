// Fonts: which installed face the screens' font names draw with, and text
// measurement.
#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"

using namespace phone;

// Resolves each font and compares the family, weight and slant. The style survives a change of
// family: NoSuchFace-Bold falls back to Liberation Sans but stays at 700, and HelveticaNeue-Light
// keeps its 300.
TEST(Fonts, NamedFacesMapToInstalledFamiliesWithWeights) {
  struct Case {
    Font font;
    const char* latin;  // the family for Latin text (when installed)
    int weight;
    bool italic;
  } cases[] = {
      {Font::system(14), "Liberation Sans", 400, false},
      {Font::boldSystem(14), "Liberation Sans", 700, false},
      {Font::named("Helvetica", 12), "Liberation Sans", 400, false},
      {Font::named("Helvetica-Bold", 12), "Liberation Sans", 700, false},
      {Font::named("HelveticaNeue-Light", 12), "Liberation Sans", 300, false},
      {Font::named("Helvetica-Oblique", 12), "Liberation Sans", 400, true},
      {Font::named("Arial", 12), "Liberation Sans", 400, false},
      {Font::named("Arial-BoldMT", 12), "Liberation Sans", 700, false},
      {Font::named("Avenir-Medium", 15), "Noto Sans CJK SC", 500, false},
      {Font::named("Avenir-Heavy", 15), "Noto Sans CJK SC", 800, false},
      {Font::named("STHeitiSC-Medium", 15), "Noto Sans CJK SC", 500, false},
      {Font::named("Courier", 12), "Liberation Mono", 400, false},
      {Font::named("TimesNewRomanPSMT", 12), "Liberation Serif", 400, false},
      {Font::named("NoSuchFace-Bold", 12), "Liberation Sans", 700, false},
  };
  for (auto& c : cases) {
    FontFace face = resolveFont(c.font);
    // The Latin family is compared only where it is installed. Weight, slant and the CJK fallback
    // are checked on every machine.
    if (isFontFamilyInstalled(c.latin)) {
      EXPECT_EQ(latinFamilyFor(c.font), c.latin) << c.font.toString();
    }
    EXPECT_EQ(face.weight, c.weight) << c.font.toString();
    EXPECT_EQ(face.italic, c.italic) << c.font.toString();
    // Every face falls back to Noto CJK for Chinese.
    EXPECT_NE(face.families.find("CJK"), std::string::npos) << c.font.toString() << ": " << face.families;
  }
}

TEST(Fonts, ChineseIsDrawnWithNotoCJK) {
  ASSERT_TRUE(isFontFamilyInstalled("Noto Sans CJK SC")) << "fonts-noto-cjk is needed (tools/install-deps.sh)";
  EXPECT_EQ(cjkFamilyFor(Font::system(17)), "Noto Sans CJK SC");
  EXPECT_EQ(cjkFamilyFor(Font::named("Helvetica", 17)), "Noto Sans CJK SC");
}

TEST(Fonts, MeasurementFollowsTheTextAndTheFont) {
  Font f = Font::system(17);
  // The last two arguments are the width limit and the line limit; zero means no limit for either.
  Size one = measureTextInstalled("工", f, 0, 0);
  Size ten = measureTextInstalled("工单处理中文标签测试", f, 0, 0);
  // CJK characters are an em wide.
  EXPECT_NEAR(one.width, 17, 2);
  // Ten characters of 17 points each make 170, with 4 points allowed for rounding and the face's
  // own advances.
  EXPECT_NEAR(ten.width, 170, 4);
  // Height is compared exactly, because a line counts as the font's line height whatever glyphs it
  // holds.
  EXPECT_EQ(ten.height, f.lineHeight());
  EXPECT_LT(measureTextInstalled("iiii", f, 0, 0).width, measureTextInstalled("MMMM", f, 0, 0).width);
  EXPECT_LT(measureTextInstalled("Order", f, 0, 0).width, measureTextInstalled("Order", Font::boldSystem(17), 0, 0).width);
  EXPECT_LT(measureTextInstalled("Order", Font::system(12), 0, 0).width, measureTextInstalled("Order", f, 0, 0).width);
  // Empty text takes no room at all, not even the height of one line.
  EXPECT_EQ(measureTextInstalled("", f, 0, 0), (Size{0, 0}));
}

TEST(Fonts, WrappingAndLineLimits) {
  Font f = Font::system(15);
  // At 15 points the whole text is about 390 wide. A width of 1000 therefore holds it in one line,
  // while 150 breaks it into 10, 10 and 6 characters, three lines.
  std::string text = "故障单已派发至维护班组，请在规定时限内完成处理并回单";  // 26 characters
  struct Case {
    double width;
    int maxLines;
    int lines;  // expected line count
  } cases[] = {
      {0, 0, 1},      // unbounded: one line
      {1000, 0, 1},   // room enough
      {150, 0, 3},    // 10 characters a line
      {150, 2, 2},    // cut at two lines
      {150, 1, 1},
  };
  for (auto& c : cases) {
    Size s = measureTextInstalled(text, f, c.width, c.maxLines);
    EXPECT_EQ(s.height, c.lines * f.lineHeight()) << c.width << "/" << c.maxLines;
    // A width of zero means unbounded, so there is no limit to hold the result against.
    if (c.width > 0) {
      EXPECT_LE(s.width, c.width) << c.width << "/" << c.maxLines;
    }
  }
  // Newlines break the text even when no width is given, and the line limit counts those lines
  // too: three lines cut at two are two line heights tall.
  EXPECT_EQ(measureTextInstalled("a\nb\nc", f, 0, 0).height, 3 * f.lineHeight());
  EXPECT_EQ(measureTextInstalled("a\nb\nc", f, 0, 2).height, 2 * f.lineHeight());
}

TEST(Fonts, InstalledAsTheViewTreesMeasurer) {
  Font f = Font::system(17);
  std::string text = "Work order 工单";
  // The measurer is global state, so it is removed first; otherwise the estimate could come from
  // one that an earlier test left installed.
  uninstallGraphics();
  Size estimate = measureText(text, f);
  installGraphics();
  EXPECT_EQ(measureText(text, f), measureTextInstalled(text, f, 0, 0));
  // The two measurers must disagree on this text, or the last check could not tell that the
  // estimate is back.
  EXPECT_NE(measureText(text, f), estimate);
  uninstallGraphics();
  EXPECT_EQ(measureText(text, f), estimate);
}

TEST(Fonts, MetricsFitTheLineHeight) {
  // The bounds grow with the size: at 10 points the ascent must exceed 6 and ascent plus descent
  // stay under 16. Descent is a positive distance below the baseline, so the two are added.
  for (double size : {10.0, 14.0, 17.0, 24.0}) {
    FontMetrics m = fontMetrics(Font::system(size));
    EXPECT_GT(m.ascent, size * 0.6) << size;
    EXPECT_GT(m.descent, 0) << size;
    EXPECT_LT(m.ascent + m.descent, size * 1.6) << size;
  }
}
